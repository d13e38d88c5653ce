#pragma once
#include "core/PluginProcessor.h"

// The editor window around the processor. The full editor replaces this frame; it already
// keeps its size in the processor's settings tree.
class Vessimov2AudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public KorvaneGUI::Widgets::MainEditor
{
public:
    explicit Vessimov2AudioProcessorEditor (Vessimov2AudioProcessor& processor);
    ~Vessimov2AudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommand (int command) override;
    void installFile (const juce::String& fullPath) override;

    static constexpr int designWidth = 922;
    static constexpr int designHeight = 518;

    // Makes createEditor build this editor.
    static void install();

private:
    Vessimov2AudioProcessor& processor;
    juce::OwnedArray<juce::Component> retiredComponents;
};

#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>

// The editor's tempo field: the tempo followed by " BPM", edited on a single click over a
// button-shaped background. It writes the tempo its owner lends it, limited to 30..300 beats
// per minute; the owner's value is atomic because the audio thread reads it. Created without
// the show flag (outside the standalone application) it stays empty.
class TempoControl : public juce::Component
{
public:
    TempoControl (std::atomic<int>& tempo, bool show);

    void resized() override;

    // The tempo an edited text gives: its leading integer, limited to 30..300.
    static int tempoFromText (const juce::String& text);

    std::atomic<int>& tempo;
    juce::Label tempoLabel;
    juce::TextButton backgroundButton;

private:
    void updateTempo();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoControl)
};

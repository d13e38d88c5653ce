#pragma once
// The "IR Loader" gear: plays a user's impulse-response file (WAV, AIFF, FLAC at any rate),
// then the impact shaper, level, high-pass, low-pass, pan and polarity.
#include "cabinet/IRConvolver.h"
#include "cabinet/CabinetTail.h"
#include "base/GearProcessor.h"
#include <atomic>

// The chain and the parameter set. Parameter changes (any thread) store targets; the audio
// thread applies them at its next block.
class IRLoaderInternalProcessor final : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit IRLoaderInternalProcessor (juce::AudioProcessor& owner);
    ~IRLoaderInternalProcessor() override;

    void parameterChanged (const juce::String& id, float value) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Message thread: makes the audio file the response (the three load steps); false, with
    // the current response kept, when the bytes are no audio within the bounds.
    bool loadFileData (const juce::String& name, const juce::MemoryBlock& data);
    // Message thread: the convolver's hand-over, while the chain runs.
    PendingWork getPendingWork() { return tail.isOn() ? convolver.getPendingWork() : PendingWork {}; }

    IRConvolver convolver { 200.0f };
    juce::String fileName { "Default" };
    juce::MemoryBlock fileData;
    KorvaneBase::ParameterManager parameters;

private:
    CabinetTail tail;
};

class IRLoaderProcessor final : public GearProcessor
{
public:
    IRLoaderProcessor();

    const juce::String getName() const override { return "IR Loader"; }
    void process (juce::dsp::ProcessContextReplacing<float>& context) override { processor.process (context); }
    void prepare (const juce::dsp::ProcessSpec& spec) override { processor.prepare (spec); }
    KorvaneBase::ParameterManager* getParameterManager() override { return &processor.parameters; }
    void setAutomationValue (int slot, float value) override { processor.parameters.setAutomationValue (slot, value); }
    void saveFileState() override;
    void loadFileState() override;
    PendingWork getPendingWork() override { return processor.getPendingWork(); }
    // The panel (IRLoaderComponent).
    juce::Component* getCustomEditor() override;
    void customEditorDeleted() override;

    IRLoaderInternalProcessor processor { *this };

private:
    CustomEditorHolder view; // after the chain it refers to
};

namespace IRLoaderState
{
// Largest "data" a state may carry (as bytes and as base64 text).
constexpr size_t maxDataBytes = 16 * 1024 * 1024;
} // namespace IRLoaderState

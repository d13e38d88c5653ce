#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include "base/ParameterManager.h"
#include "base/PendingWork.h"
#include "base/SettingsPanelGroup.h"
#include <atomic>
#include <functional>

namespace ModellingDSP
{
// A juce::AudioProcessor with one stereo input "Input" and one stereo output "Output".
// Gear is never run through the AudioProcessor operations, only through GearProcessor's.
class ProcessorBase : public juce::AudioProcessor
{
public:
    ProcessorBase();

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    const juce::String getName() const override { return {}; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
} // namespace ModellingDSP

// A gear's own panel (GearProcessor::getCustomEditor): made on the message thread at the first
// request and owned here until the slot showing it reports that it deleted it; never made twice.
// Declare it after what the panel shows, so that it goes first.
class CustomEditorHolder
{
public:
    // Message thread only: elsewhere, or once the slot deleted the panel, nullptr. make()
    // returns a new panel or nullptr (asked again at the next request).
    template <typename Make>
    juce::Component* get (Make&& make)
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        if (messageManager == nullptr || ! messageManager->isThisTheMessageThread() || deletedBySlot)
            return nullptr;
        if (panel == nullptr)
            panel.reset (make());
        return panel.get();
    }

    // The slot deleted the panel: forget it without deleting it again.
    void slotDeleted() noexcept
    {
        deletedBySlot = true;
        (void) panel.release();
    }

    void reset() { panel.reset(); }

private:
    std::unique_ptr<juce::Component> panel;
    bool deletedBySlot = false;
};

// Base of every piece of gear a slot can hold.
class GearProcessor : public ModellingDSP::ProcessorBase, public juce::AudioProcessorValueTreeState::Listener
{
public:
    GearProcessor() = default;
    ~GearProcessor() override = default;

    void parameterChanged (const juce::String&, float) override {}

    // Audio thread: processes one block in place.
    virtual void process (juce::dsp::ProcessContextReplacing<float>& context) { juce::ignoreUnused (context); }
    // Message thread: prepares for rate, block size and channel count.
    virtual void prepare (const juce::dsp::ProcessSpec& spec) { juce::ignoreUnused (spec); }
    virtual KorvaneBase::ParameterManager* getParameterManager() { return nullptr; }
    virtual juce::String getLayoutXml() { return {}; }
    virtual void setAutomationValue (int slot, float value) { juce::ignoreUnused (slot, value); }
    virtual SettingsPanelGroup getSettingsItems() { return {}; }
    virtual void setOversampling (int choice) { juce::ignoreUnused (choice); }
    virtual void setBpm (int tempo) { bpm = tempo; }
    virtual juce::Component* getCustomEditor() { return nullptr; }
    virtual void customEditorDeleted() {}
    virtual void deactivate() {}
    virtual void loadFactoryCab (juce::String cabinetName) { juce::ignoreUnused (cabinetName); }
    virtual juce::String getDisplayName() { return getName(); }
    // Names the gear's module-preset folder.
    virtual juce::String getModulePresetName() { return getDisplayName(); }
    virtual void saveFileState() {}
    virtual void loadFileState() {}
    // Message thread: loads, rebuilds and hand-overs the gear has not finished. Never called on
    // the audio thread; reads what the audio thread publishes anyway.
    virtual PendingWork getPendingWork() { return {}; }

    // Set to 1 by the gear when its panel must be rebuilt; read and cleared by the slot.
    std::atomic<int> panelRebuildRequest { 0 };
    std::atomic<int> bpm { 120 };
    std::function<void (juce::NamedValueSet)> gearInfoCallback;

protected:
    // Reports an information set (for example "isHead") to the slot.
    void reportGearInfo (const juce::NamedValueSet& info)
    {
        if (gearInfoCallback)
            gearInfoCallback (info);
    }
};

// The empty gear of every slot that holds nothing.
class BlankFXProcessor : public GearProcessor
{
public:
    BlankFXProcessor();
    const juce::String getName() const override { return "None"; }
    juce::String getLayoutXml() override;

    KorvaneBase::ParameterManager parameters;
};

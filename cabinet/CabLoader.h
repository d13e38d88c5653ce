#pragma once
// The "Cab Loader" gear, default of both cab slots: the 3-D cabinet model over a cabinet file,
// then the impact shaper, level, filters, pan, polarity and the output fade-in.
#include "base/PatientThreadPool.h"
#include "cabinet/Cab3D.h"
#include "cabinet/CabinetTail.h"
#include "base/GearParameters.h"
#include "base/GearProcessor.h"
#include "dsp/DualMono.h"
#include <atomic>

namespace Cab3DDSP
{
class Cab3DInternalProcessor final : public juce::AudioProcessorValueTreeState::Listener
{
public:
    explicit Cab3DInternalProcessor (juce::AudioProcessor& owner);
    ~Cab3DInternalProcessor() override;

    void parameterChanged (const juce::String& id, float value) override;
    // Message thread.
    void prepare (const juce::dsp::ProcessSpec& spec);
    // Audio thread.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    // Message thread: names the cabinet at once and reads it on the load pool.
    void changeCab (const juce::File& cabinet);
    // Waits for queued cabinet loads (not on the audio thread); false on timeout.
    bool waitForLoads (int timeoutMs) const;
    // Message thread: loads and rebuilds running, and, while the chain runs, a rebuild the audio
    // thread has yet to post, the convolver's hand-over and the output's fade-in.
    PendingWork getPendingWork();
    juce::String getHeaderText() const;

    juce::String cabPath;
    juce::String cabName { CabFiles::defaultCabName };
    const juce::String defaultCabName { CabFiles::defaultCabName };

    Cab3DProcessing model;
    GearParameters parameters;
    std::atomic<bool> cabLoaded { false }, prepared { false }, loadStarted { false };
    std::atomic<float> outputTarget { 0.0f };      // gain 0 until a cabinet is applied, then 1
    std::atomic<float> outputGainReached { 0.0f }; // the output gain at the end of the last block

private:
    class LoadJob;
    void load (const juce::String& path);
    void moveMicrophone (int speakers);

    CabFileReader reader;
    mutable juce::CriticalSection headerLock;
    juce::String headerText;
    bool yShifted = false, xShifted = false; // load thread only
    std::atomic<float> listenerX { 0.25f }, listenerY { 0.25f };
    std::atomic<int> loadsInFlight { 0 };

    CabinetTail tail;
    ModellingDSP::KorvaneDSP::DualMonoRunner dualMono;
    juce::SmoothedValue<float> outputGain { 0.0f };

    PatientThreadPool loadPool { 1 }; // last: stopped first, before what its jobs use
};
} // namespace Cab3DDSP

class CabLoaderProcessor final : public GearProcessor
{
public:
    CabLoaderProcessor();

    const juce::String getName() const override { return "Cab Loader"; }
    void process (juce::dsp::ProcessContextReplacing<float>& context) override { internal.process (context); }
    void prepare (const juce::dsp::ProcessSpec& spec) override { internal.prepare (spec); }
    KorvaneBase::ParameterManager* getParameterManager() override { return internal.parameters.getManager(); }
    juce::String getLayoutXml() override;
    void setAutomationValue (int slot, float value) override { internal.parameters.setAutomationValue (slot, value); }
    void loadFactoryCab (juce::String name) override
    {
        internal.changeCab (juce::File::isAbsolutePath (name) ? juce::File (name) : juce::File());
    }
    juce::String getDisplayName() override { return internal.cabName; }
    // One module-preset folder for the gear, whatever cabinet it holds.
    juce::String getModulePresetName() override { return getName(); }
    void saveFileState() override;
    void loadFileState() override;
    PendingWork getPendingWork() override { return internal.getPendingWork(); }
    // Message thread: the panel, made at the first request and kept until the slot deletes it.
    juce::Component* getCustomEditor() override;
    void customEditorDeleted() override;

    Cab3DDSP::Cab3DInternalProcessor internal { *this };

private:
    CustomEditorHolder customEditor; // after internal: deleted before what it shows
};

namespace CabLoaderState
{
// The cabinet path to load for a state's "cabfile" text s (empty when s is), looked up in the
// user and factory cabinet folders (each ending in a separator); old-format packs are
// replaced by their converted new-format pack where one exists.
juce::String resolveStateCabFile (const juce::String& s, const juce::String& userFolder,
                                  const juce::String& factoryFolder);
} // namespace CabLoaderState

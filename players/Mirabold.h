#pragma once
// The capture player gear "Mirabold": the capture core (player holder, knob and info panels,
// the capture-load callback and the "RealPlayer" state) inside a GearProcessor.
#include "base/GearProcessor.h"
#include "players/capture/CaptureBrowser.h"
#include "players/capture/CaptureFolder.h"
#include "players/capture/CapturePack.h"
#include "players/capture/CapturePanel.h"
#include "players/capture/CapturePlayer.h"

#include <optional>

namespace ProfilingPlayerGUI
{
class RealPlayerProcessor : private juce::Timer
{
public:
    RealPlayerProcessor (bool rigMode, const juce::MemoryBlock* captureImage);
    ~RealPlayerProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& spec);
    // Audio thread.
    void processBlock (juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    // Audio thread: the next delivery reports "isHead" true.
    void reportDeactivated() noexcept;
    // Message thread: hands a due "isHead" report to the callback now.
    void deliverHeadReport();
    // Message thread: a report waits for the timer's delivery.
    bool hasHeadReportDue() const { return headCallback != nullptr && headPending.load() >= 0; }

    void getStateInformation (juce::MemoryBlock& data);
    void setStateInformation (const void* data, int size);

    // Message thread: the panel update of a capture's knob report (posted). The capture's values
    // become the double-click values and the indicator flags follow the capture. The Gain, Bass,
    // Mid and Treble knobs take the values unless a state was restored after the load began
    // (`loadSerial` older than the restore count): then the knobs keep the restored values, which
    // reach the newly loaded capture.
    void updateAmp (float gain, float bass, float mid, float treble, float master, int loadSerial);

    const bool rigMode;
    // Called on the message thread with each "isHead" report.
    std::function<void (bool)> headCallback;
    ProfilingPlayer::DescriptionHolder description;
    juce::Image picture;
    ProfilingPlayer::CaptureFlags captureFlags { false, false, false };
    bool irDisabled = false;
    std::atomic<bool> isHead { false };
    juce::String lastIRPath { "Default IR" };
    ProfilingPlayer::ProfilePlayerHolder holder;
    AmpPlayerGUI::KnobState knobs { holder };
    LoadCallback loadCallback;
    juce::String currentFile;
    // The stored capture name a state restore could not find or read (as shown: escaped, at most
    // maxShownNameChars characters), until the next load; the info panel shows it, with the
    // reason a file that is there was refused (empty when it is not there).
    juce::String missingCapture, captureRefusal;
    static constexpr int maxShownNameChars = 200;

    // Message thread: the knob and info panels, made when an editor first asks for them (widgets
    // need the window system; a player without an editor never makes them).
    AmpPlayerGUI::AmpControlWidget& getPanel();
    ProfileInfoViewer& getInfoPanel();

private:
    std::unique_ptr<AmpPlayerGUI::AmpControlWidget> panel;
    std::unique_ptr<ProfileInfoViewer> infoPanel;

    // The reference of a restored state whose capture is missing, as stored ("profileFilename",
    // "profileFileBytes"): saves write it back until the next load.
    struct KeptReference
    {
        juce::String name, bytes;
    };
    std::optional<KeptReference> keptReference;

    // State restores so far (updateAmp: a report of a load begun before the latest leaves the knobs).
    int restoreCount = 0;
    juce::String missingNotice() const;
    void setMissingCapture (const juce::String& name, const juce::String& refusal = {});
    void timerCallback() override;
    void reportHead (bool value);

    // -1: nothing due; 0/1: an "isHead" report due from the audio thread or before a callback was set.
    std::atomic<int> headPending { -1 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (RealPlayerProcessor)
};

class RealPlayerEditor;

// The custom editor of the gear: a 922 x 518 holder with the capture-player editor at (0, 64, 922, 382).
class SnapshotHolder : public juce::Component
{
public:
    explicit SnapshotHolder (RealPlayerProcessor& core);
    ~SnapshotHolder() override;
    void resized() override;

    RealPlayerProcessor& core;
    std::unique_ptr<RealPlayerEditor> content;
    ProfileComponentViewer& browser;
};
} // namespace ProfilingPlayerGUI

class SnapshotProcessor : public GearProcessor
{
public:
    SnapshotProcessor();
    ~SnapshotProcessor() override;

    const juce::String getName() const override { return "Mirabold"; }
    void process (juce::dsp::ProcessContextReplacing<float>& context) override { core->processBlock (context); }
    void prepare (const juce::dsp::ProcessSpec& spec) override { core->prepare (spec); }
    KorvaneBase::ParameterManager* getParameterManager() override { return &parameters; }
    juce::String getLayoutXml() override;
    void setAutomationValue (int slot, float value) override { parameters.setAutomationValue (slot, value); }
    void setOversampling (int index) override { core->holder.setOversampling (index); }
    juce::Component* getCustomEditor() override;
    void customEditorDeleted() override;
    void deactivate() override { core->reportDeactivated(); }
    void saveFileState() override;
    void loadFileState() override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    PendingWork getPendingWork() override;

    bool isPowered() const noexcept { return power.load(); }

    const juce::String parameterXml;
    juce::MemoryBlock defaultCapture;
    std::unique_ptr<ProfilingPlayerGUI::RealPlayerProcessor> core;
    KorvaneBase::ParameterManager parameters;
    CustomEditorHolder editor;
    std::atomic<bool> power { true };
};

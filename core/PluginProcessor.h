#pragma once
#include "base/PatientThreadPool.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>
#include "core/Vessimo.h"
#include "core/InputStage.h"
#include "core/CabSection.h"
#include "core/PitchDetector.h"
#include "core/DoubleTracker.h"
#include "core/MidiManager.h"
#include "core/MidiProcessor.h"
#include "core/PresetManager.h"
#include "dsp/EnvelopeFollower.h"
#include "base/LevelWatch.h"
#include "base/ParameterManager.h"
#include "core/IconCache.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/PopupManager.h"
#include "toolkit/SharedData.h"
#include <atomic>

// A cabinet found by the cabinet scan: its name, its pack ("none" for a single file), file and,
// in a pack, its member's name in the pack's index.
struct CabListEntry
{
    juce::String name;
    juce::String packName;
    juce::String filePath;
    juce::String member;

    // The path the cabinet loader reads it by: the file, or "pack_member" for a pack's member.
    juce::String loadPath() const { return member.isEmpty() ? filePath : filePath + "_" + member; }
};

// The system's processor: the fixed signal chain of thirteen gear slots around an input
// stage, a cab-section mixer and an output volume.
class Vessimov2AudioProcessor : public juce::AudioProcessor, public juce::AudioProcessorValueTreeState::Listener
{
public:
    Vessimov2AudioProcessor();
    ~Vessimov2AudioProcessor() override;

    static const char* const parameterDocument;

    const juce::String getName() const override { return "Rigmora"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void onAmpInfo (juce::NamedValueSet info);

    // Message thread: the loads, rebuilds, swaps and hand-overs that change what the rig plays and
    // have not finished (gear swaps, cabinet and impulse-response loads and rebuilds, the
    // convolution engines' builds and cross-overs, neural and capture model loads and swaps).
    // Work waits on other threads or the message loop (serve messages and ask again), or on
    // the audio thread (process blocks). Slots of a section switched off, and cab slots switched
    // off, count only with work off the audio thread: their blocks do not run. The list scans
    // are not counted.
    PendingWork getPendingWork();
    bool hasPendingWork() { return getPendingWork().any(); }

    // Slots in chain order, for the state, the editor and tests.
    Vessimov2::Vessimo* getSlot (const juce::String& slotName);
    static const juce::StringArray& slotNames(); // "pedal0".."pedal4", "amp", "fx0".."fx4", "cab0", "cab1"

    PatientThreadPool pool { 1 };
    Vessimov2::Vessimo ampSlot { &pool, false };
    juce::OwnedArray<Vessimov2::Vessimo> preSlots = makeSlots (pool, 5, true);
    juce::OwnedArray<Vessimov2::Vessimo> postSlots = makeSlots (pool, 5, true);
    juce::OwnedArray<Vessimov2::Vessimo> cabSlots = makeSlots (pool, 2, false);
    CabSection cabSection { cabSlots };
    juce::String parameterXml { parameterDocument };
    std::atomic<bool> ampOn { true }, preOn { true }, postOn { true }, cabOn { true };
    KorvaneBase::ParameterManager parameters;
    std::atomic<int> routing { 3 };
    InputStage inputStage;
    PitchDetector pitchDetector;
    Calibrator calibrator { parameters };
    std::atomic<bool> doubleTrackerOn { false };
    DoubleTracker doubleTracker;
    MidiManager midiManager { parameters };
    MidiProcessor midiProcessor;
    PresetManager presetManager { parameters, ampSlot, preSlots, postSlots, cabSlots };
    std::atomic<float> inputLevel { 0.0f };
    EnvelopeFollower inputMeter;
    std::atomic<float> outputLevel { 0.0f };
    EnvelopeFollower outputMeter;
    // Wake a resting meter display when a level would look different.
    KorvaneBase::LevelWatch inputWatch, outputWatch;
    juce::ValueTree settings { "settings" };
    std::atomic<int> bpm { 120 };
    KorvaneGUI::Widgets::PopupManager popupManager;
    GraphicsStore graphics;
    std::atomic<bool> graphicsLoaded { false };
    std::atomic<bool> running { true };
    juce::Array<juce::File> presetFiles;
    juce::StringArray presetNames;
    std::atomic<bool> presetListReady { false };
    // Guards the hand-over of the start-up scan's lists against a rescan asked for meanwhile.
    juce::CriticalSection presetListLock;
    bool presetRescanWanted = false;
    std::atomic<bool> cabListReady { false };
    IconCache iconCache;
    std::shared_ptr<MySharedData> sharedData = MySharedData::getInstance();
    juce::Array<CabListEntry> cabList;

    // The folders the cabinet list is scanned from: the shared data folder's "Cabs/" (factory
    // cabinets), then the user data folder's "Cabs/" (saved cabinets).
    static juce::Array<juce::File> cabinetFolders();

    // The file the settings tree is kept in: user data folder + "settings.ini".
    static juce::File getSettingsFile();

    // The editor size kept in the settings ("width", "height"): the defaults unless both are
    // numbers within their limits (width 200 to 8000, height 100 to 8000).
    static juce::Point<int> editorSizeFromSettings (const juce::ValueTree& settings, juce::Point<int> defaults);

    // The tempo kept in the settings ("bpm", 30 to 300 beats per minute), else the fallback.
    static int tempoFromSettings (const juce::ValueTree& settings, int fallback);

    // Reads the graphics archive into the store once (the first editor's creation does it).
    void loadGraphicsOnce();

    // Creates the editor; replaced by the real editor when it is linked in.
    static std::function<juce::AudioProcessorEditor*(Vessimov2AudioProcessor&)> editorFactory;

private:
    static juce::OwnedArray<Vessimov2::Vessimo> makeSlots (juce::ThreadPool& slotPool, int count, bool draggable);
    // The chain over at most one prepared block, in chainBuffer; cleared: the host passed silence.
    void processPiece (juce::AudioBuffer<float>& buffer, bool cleared);
    // Every stage works here, never in the device's buffer: a device that takes a block while
    // it is still being made must not play a stage's internal levels. The device's buffer is
    // written once per piece, from the finished and limited result. Sized in prepareToPlay.
    juce::AudioBuffer<float> chainBuffer { 2, 512 };
    void setUpMeter (EnvelopeFollower& meter);
    void prepareMeter (EnvelopeFollower& meter, double sampleRate);
    // The default amp and cabinet loaders in slots that no state or preset filled.
    void fillEmptySlots();
    void loadSettings();
    void saveSettings();
    void scanCabinets();
    juce::dsp::ProcessSpec lastSpec { 44100.0, 512, 2 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vessimov2AudioProcessor)
};

#pragma once
// The capture engine: one player (pre kernel, the amp-stage core, post kernel, compensation)
// and the two-player holder that changes captures by a fade-out, a swap and a fade-in.
// A capture-based amp owns a ProfilePlayer and drives it directly; the capture player gear
// owns a holder.
#include "players/capture/CaptureFile.h"
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ProfilingPlayer
{
// Gain, bass, mid, treble and master in knob units 0..10, reported after a read.
using KnobReport = std::function<void (float, float, float, float, float)>;
// capEnabled, tonestackEnabled, hasPoweramp of the last read.
using CaptureFlags = std::array<bool, 3>;

// The master-knob law of a capture's power stage at position x (0..1).
struct MasterLaw
{
    float drive, post, toneOnlyLevel;
    static MasterLaw of (const ModellingDSP::KorvaneDSP::AmpStageSettings& settings, float x) noexcept;
};

class ProfilePlayer
{
public:
    // The convolvers' loading queue (a background thread) may be shared by several players;
    // without one the player makes its own.
    explicit ProfilePlayer (juce::dsp::ConvolutionMessageQueue* queue = nullptr);

    // Message thread, player not running.
    void prepare (const juce::dsp::ProcessSpec& spec);
    // Audio thread. Leaves the block untouched while nothing is loaded.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // Knob positions 0..1, any thread; applied at the next block.
    void setGain (float x) noexcept { gains.setGain (x); }
    void setMaster (float x) noexcept;
    void setTone (float bass, float mid, float treble) noexcept;
    // Audio thread (or before running): the oversampling index the core moves to.
    void setOversampling (int index) noexcept { core.setOversampling (index); }

    // Message thread, player not running: loads a parsed capture. A capture without the magic
    // or with refused kernels leaves the player unloaded (it then passes its input through).
    // Returns the reason of a refusal (empty when it loaded).
    juce::String load (CaptureFormat::ParsedCapture& capture, bool normalisePost, const KnobReport& report = {},
                       CaptureFlags* flags = nullptr);
    // Hands both kernels to the convolvers (the pre kernel never normalised).
    void loadKernels (juce::AudioBuffer<float> pre, juce::AudioBuffer<float> post, int rate, bool normalisePost);

    bool isLoaded() const noexcept { return loaded.load(); }
    const ModellingDSP::KorvaneDSP::AmpStageSettings& getSettings() const noexcept { return settings; }
    float getCompensation() const noexcept { return compensation; }
    float getKernelRate() const noexcept { return kernelRate.load(); }
    const juce::AudioBuffer<float>& getPreKernel() const noexcept { return preKernel; }
    const juce::AudioBuffer<float>& getPostKernel() const noexcept { return postKernel; }
    const ModellingDSP::KorvaneDSP::AmpCore& getCore() const noexcept { return core; }
    const ModellingDSP::KorvaneDSP::StereoGainStage& getGainStages() const noexcept { return gains; }
    // Audio thread (or before running): per-stage values a capture-based amp sets itself.
    ModellingDSP::KorvaneDSP::StereoGainStage& getGainStages() noexcept { return gains; }

private:
    void applyMaster() noexcept;

    ModellingDSP::KorvaneDSP::AmpStageSettings settings;
    std::atomic<bool> loaded { false };
    std::unique_ptr<juce::dsp::ConvolutionMessageQueue> ownQueue;
    juce::dsp::Convolution preConvolver, postConvolver;
    juce::AudioBuffer<float> preKernel, postKernel;
    std::atomic<float> kernelRate { 0.0f };
    ModellingDSP::KorvaneDSP::StereoGainStage gains { settings };
    ModellingDSP::KorvaneDSP::AmpCore core;
    float compensation = 1.0f;
    std::atomic<float> pendingMaster { 0.5f };
    std::atomic<bool> masterPending { true };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };

    JUCE_DECLARE_NON_COPYABLE (ProfilePlayer)
};

// Reads a whole capture image into a player (all twenty settings): the description and the
// picture are filled when the magic matches. Returns the reason of a refusal, empty when loaded.
juce::String readSnapshotFromMemory (const juce::MemoryBlock& image, DescriptionHolder& description,
                                     juce::Image& picture, ProfilePlayer& player, const KnobReport& report,
                                     bool normalisePost, CaptureFlags* flags = nullptr);

class ProfilePlayerHolder : private juce::Timer
{
public:
    static constexpr float fadeSeconds = 0.2f;
    static constexpr float initialLevelDb = 6.0f;
    enum Tone { gain, bass, mid, treble, master, numTones };

    ProfilePlayerHolder();
    ~ProfilePlayerHolder() override;

    // Message thread, audio not running.
    void prepare (const juce::dsp::ProcessSpec& spec);
    // Audio thread.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // Message thread: read into the standby player, then start the change. loadFromMemory is for
    // a holder whose playing capture is not fading out (construction). A file load that arrives
    // while the playing capture fades out waits until the swap (only the latest waits).
    // Returns the reason when the capture was refused (the change still runs).
    juce::String loadFromMemory (CaptureFlags* flags, const juce::MemoryBlock& image, DescriptionHolder& description,
                                 juce::Image& picture, KnobReport report);
    void loadSnapshotFile (CaptureFlags* flags, const juce::File& file, KnobReport report);
    // Why a file load of this capture would be refused (empty when it would load); reads the
    // file as a load does.
    static juce::String refusalOf (const juce::File& file);

    // Message thread (panel): a tone knob in knob units 0..10, the level in dB.
    void setToneKnob (Tone which, float knobValue);
    void setLevelDb (float db);

    // Audio thread: the slot's oversampling choice.
    void setOversampling (int index) noexcept;

    int getState() const noexcept { return state.load(); }
    bool isInTransition() const noexcept { return transition.load(); }
    // The playing capture fades out towards a swap (blocks move it on).
    bool isFadingOut() const noexcept { return fadingOut.load(); }
    bool isPrepared() const noexcept { return prepared; }
    int getFadeLength() const noexcept { return fadeLength; }
    float getFadeGain() const noexcept { return fade.getCurrentValue(); }
    float getLevelDb() const noexcept { return levelDb; }
    float getLevelGain() const noexcept { return levelGain.load(); }
    int getOversampling() const noexcept { return oversamplingIndex.load(); }
    float getPublished (Tone which) const noexcept { return published[(size_t) which]; }
    bool hasWaitingLoad() const noexcept { return waiting != nullptr; }
    juce::String getLastError() const { return lastError; }
    ProfilePlayer& getPlayer (int entry) noexcept { return *players[(size_t) (entry & 1)]; }

private:
    struct WaitingLoad
    {
        CaptureFlags* flags;
        juce::File file;
        KnobReport report;
    };

    // The parsed file (bounded in size), or nothing when it cannot be read (whyNotRead says why).
    static std::optional<CaptureFormat::ParsedCapture> readCaptureFile (const juce::File& file,
                                                                        juce::String& whyNotRead);
    void timerCallback() override;
    void prepareIfNeeded();
    void startChange();
    void applyToneSettings() noexcept;

    bool prepared = false;
    std::array<std::atomic<float>, numTones> toneSettings;
    std::atomic<bool> settingsChanged { false };
    std::array<float, numTones> published;
    float levelDb = initialLevelDb;
    std::atomic<int> oversamplingIndex { 0 };
    std::atomic<float> levelGain;
    std::atomic<bool> transition { false };
    // Set with a change, cleared by the swap: the standby is about to come in and must not be read into.
    std::atomic<bool> fadingOut { false };
    std::atomic<bool> changeRequested { false };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fade { 1.0f };
    int fadeLength = 0;
    std::array<std::unique_ptr<ProfilePlayer>, 2> players;
    std::atomic<int> state { 0 };
    std::unique_ptr<WaitingLoad> waiting;
    juce::dsp::ConvolutionMessageQueue convolutionQueue;
    juce::String lastError;

    JUCE_DECLARE_NON_COPYABLE (ProfilePlayerHolder)
};
} // namespace ProfilingPlayer

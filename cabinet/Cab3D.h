#pragma once
// The 3-D cabinet model: one recorded cabinet, a microphone placed over its speakers, a
// microphone model, an angle, a distance and a room, rebuilt into the response the cab loader
// plays.
#include "cabinet/CabFiles.h"
#include "cabinet/IRConvolver.h"
#include <array>
#include <atomic>

namespace Cab3DDSP
{
constexpr int maxSpeakers = 6;
// The speakers the microphone field holds (two columns of two): the model plays and the view
// shows at most these; a cabinet file may name up to maxSpeakers.
constexpr int fieldSpeakers = 4;
constexpr int micCount = 11;
constexpr int roomCount = 8;

// Microphone models by "mic" index; the response of each is the embedded "<model>.wav".
extern const char* const micModels[micCount];

struct RoomPreset
{
    float delay1Ms, delay2Ms; // pre-delays of the two noise taps
    float gain1, gain2;
    float attack;                  // tenths of a second
    float decay, sustain, release; // seconds, level, seconds
    const char* name;
};
const std::array<RoomPreset, roomCount>& buildRoomPresetTable();

// Field geometry of the cabinet drawing: 1153 x 1052, speakers of side 518 in two columns.
constexpr float fieldWidth = 1153.0f, fieldHeight = 1052.0f;
constexpr float spacingX = 576.5f, spacingY = 526.0f, speakerSide = 518.0f;
juce::Rectangle<float> speakerRect (int index);

struct SpeakerShaper
{
    float rate = 0.0f, invRate = 0.0f, riseLimit = 0.0f, fallLimit = 0.0f;
    float slewState = 0.0f, feedback = 0.0f;
};

// The rebuild's helpers (job thread).
void shapeSpeakerImpulse (SpeakerShaper& shaper, juce::AudioBuffer<float>& response, float amount, float depth,
                          int rate, bool legacy);
// Multiplies the first count samples of h by the room's envelope at rate fs.
void applyRoomEnvelope (float* h, int count, const RoomPreset& room, double fs);
// The room response of count samples: the two delayed noise taps under the envelope.
juce::AudioBuffer<float> buildRoomResponse (const RoomPreset& room, int count, float rate);
// Convolves channel 0 of target in place with the response normalised to an energy of 1/64,
// keeping the target's length.
void convolveNormalised (juce::AudioBuffer<float>& target, const juce::AudioBuffer<float>& response);
// The embedded response of a microphone file stem at the given rate (empty when missing).
juce::AudioBuffer<float> loadMicResponse (const juce::String& stem, float rate);

class Cab3DProcessing
{
public:
    Cab3DProcessing();
    ~Cab3DProcessing();

    // Load thread or message thread: installs a cabinet (response cut to 200 ms, speakers
    // limited to fieldSpeakers) and asks for a rebuild.
    void applyCab (CabData cabinet);
    // Any thread: the distances from the microphone to each speaker, in speaker spacings.
    void updateDistances() noexcept;
    float getDistance (int speaker) const noexcept
    {
        return distances[(size_t) juce::jlimit (0, maxSpeakers - 1, speaker)].load();
    }
    int getSpeakerCount() const noexcept { return speakerCount.load(); }
    juce::Array<juce::Rectangle<float>> getSpeakerRects() const;
    juce::Image getPicture() const;

    // Audio thread: wakes the rebuild thread (no allocation, no wait).
    void postRebuild() noexcept;
    // The rebuild itself: normally on the model's rebuild thread; tests may call it directly.
    void regenCab();
    // Waits until no rebuild is pending (not on the audio thread); false on timeout.
    bool waitForRebuild (int timeoutMs) const;

    // Parameters, written by the gear's listener on any thread.
    std::atomic<float> micX { 0.25f }, micY { 0.25f }, roomAmount { 0.0f }, distanceAmount { 0.0f };
    std::atomic<int> micIndex { 1 }, roomAlgorithm { 0 };
    std::atomic<bool> angled45 { false }, legacyMode { false };

    std::atomic<bool> running { true }, changed { false }, pending { false }, irAvailable { false };
    std::atomic<bool> pictureChanged { false }, viewRefresh { false };
    int samplesSincePost = 0; // audio thread only

    IRConvolver convolver { -1.0f };

private:
    struct Snapshot;
    bool check() const noexcept { return running.load(); }

    mutable juce::CriticalSection cabLock; // the cabinet fields against a rebuild's snapshot
    juce::Image cabPicture;
    juce::AudioBuffer<float> cabResponse { 1, 0 };
    float cabRate = 0.0f;
    std::atomic<int> speakerCount { 0 };
    std::array<std::atomic<float>, maxSpeakers> distances {};
    SpeakerShaper shaper; // rebuild thread only; fresh at every rebuild

    class RebuildThread;
    std::unique_ptr<RebuildThread> rebuildThread;

    JUCE_DECLARE_NON_COPYABLE (Cab3DProcessing)
};
} // namespace Cab3DDSP

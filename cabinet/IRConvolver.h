#pragma once
// The impulse-response convolver of every cabinet and capture stage.
#include "base/PendingWork.h"
#include "dsp/SharedConvolution.h"
#include <juce_dsp/juce_dsp.h>
#include <atomic>

// Holds one impulse response and convolves blocks with it. Loads (any thread but the audio
// thread) cut the response to the length limit, resample it to the device rate and hand it to
// the audio thread, which takes it over with a single try per block and never waits. Silent
// until the first response is in place. The engine's background work runs on the process's
// shared convolution loader.
class IRConvolver
{
public:
    // maxLengthMs: length limit of a response at its own rate; 0 or less keeps any length.
    explicit IRConvolver (float maxLengthMs);
    ~IRConvolver();

    // Decodes audio file bytes (WAV, AIFF, FLAC); with maxSamples above 0 the response is cut
    // or padded with silence to exactly that many samples. Then loadResponse.
    void loadFromMemory (const void* data, size_t size, int maxSamples);
    // The same from a file.
    void loadFile (const juce::String& path, int maxSamples);

    // Every load: stores the response as given (the source of reloads after a rate change),
    // stores its rate, then loadImpulseResponse. A response that is empty or whose rate lies
    // outside the decoder's bounds is refused: the current response keeps playing.
    void loadResponse (juce::AudioBuffer<float> response, double rate);

    // Takes the response's contents (the caller's buffer is left empty), cuts and resamples it,
    // then hands it over: straight to the engine while nothing is loaded, otherwise into the
    // pending slot (a response still pending is dropped: the latest load wins).
    void loadImpulseResponse (juce::AudioBuffer<float>& response, double rate);

    // Message thread, never during process. At a new device rate the engine's response is
    // rebuilt from the stored response.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Audio thread: convolves the block in place. Non-finite input samples are treated as 0,
    // finite ones clamped to +-sampleLimit (dsp/SampleLimit.h).
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // A copy of the stored response and its rate (0 before any load).
    juce::AudioBuffer<float> getStoredResponse (double& rate) const;
    float getResponseRate() const noexcept { return responseRate.load(); }
    bool isLoaded() const noexcept { return loaded.load(); }
    // The length of the response waiting for the audio thread, -1 when none waits.
    int getPendingLength() const;
    // The length of the response the engine holds (not on the audio thread).
    int getEngineResponseLength() const { return engine.getCurrentIRSize(); }
    // Not on the audio thread: a response waits for the hand-over, for the engine's build on the
    // shared loader (run to its end by this call) or for the engine's cross-over to it.
    PendingWork getPendingWork();

    bool doubleOutput = false;
    bool normalise = true;

private:
    void loadIntoEngine (juce::AudioBuffer<float>&& response, double rate);
    // After the engine was prepared: nothing to cross over to.
    void settleCrossOver();

    const float maxLengthMs;
    float hostRate = 44100.0f;

    juce::AudioBuffer<float> pendingResponse;
    double pendingRate = 0.0;
    bool hasPending = false;
    mutable juce::SpinLock handOverLock;

    SharedConvolutionLoaderHandle loader; // before the engine, which posts to it
    // Zero latency; past the first headLength samples the response runs in longer partitions.
    static constexpr int headLength = 1024;
    juce::dsp::Convolution engine { juce::dsp::Convolution::NonUniform { headLength }, loader->queue };

    mutable juce::CriticalSection storeLock; // stored response and rate against concurrent loads
    juce::AudioBuffer<float> storedResponse;
    std::atomic<float> responseRate { 0.0f };
    std::atomic<bool> loaded { false };
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };

    // Cross-over tracking, counted in hand-overs. The audio thread counts the responses it hands
    // to the engine; a check that found them posted runs the loader and notes them built; from
    // the next block on the engine takes the newest built one and cross-fades to it over its
    // fixed fade, after which the audio thread notes it crossed over.
    std::atomic<int> handedOver { 0 }, built { 0 }, crossedOver { 0 };
    int handOvers = 0, takenOver = 0, crossFadeLeft = 0; // audio thread (and prepare)
    int crossFadeLength = 0;                             // the engine's fade, set by prepare

    JUCE_DECLARE_NON_COPYABLE (IRConvolver)
};

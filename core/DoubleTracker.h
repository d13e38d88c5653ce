#pragma once
#include <juce_dsp/juce_dsp.h>
#include <array>

// Imitates a second, separately played take on channel 0: the channel is replaced by
// one of seven delayed copies of itself (about 27 to 42 ms). Each detected note onset
// moves to the next tap with a 20 ms crossfade, at most once per hold-off period; a
// slow 2 Hz wobble of 0.2 ms keeps the delays moving. Channel 1 is never touched.
class DoubleTracker
{
public:
    static constexpr int numTaps = 7;

    DoubleTracker();

    // Message thread, audio stopped: may allocate.
    void prepare (juce::dsp::ProcessSpec spec);

    // Audio thread: changes channel 0 of the block only; no allocation.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // The tap that is, or is being, faded in.
    int getTapIndex() const noexcept { return tapIndex; }

private:
    bool detectOnset (float x) noexcept;
    void moveTapIfDue (bool onset) noexcept;
    bool anyGainRamping() const noexcept;

    // Tap delays in milliseconds, each added to the wobble value (about 10 ms).
    static constexpr std::array<float, numTaps> tapOffsetsMs { 20.0f, 17.0f, 24.0f, 19.0f, 22.0f, 32.0f, 19.0f };

    bool prepared = false;
    int state = 0; // 0: idle, 2: a move to the next tap is pending
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> delayLine { 44100 };
    std::array<juce::SmoothedValue<float>, numTaps> tapGains;
    float sampleRate = 44100.0f;
    float holdOffReload = 1764.0f;
    float holdOffCounter = 0.0f;
    int tapIndex = 0;

    double lfoRate = 0.0;
    double lfoSampleRate = 44100.0;
    double lfoPhase = 0.0;

    float slowCoeff = std::exp (-8.0f / 44100.0f);
    float fastCoeff = std::exp (-12.0f / 44100.0f);
    float slowLevel = 0.0f;
    float fastLevel = 0.0f;
    float previousDifference = -1.0f;
    int onsetState = 0; // 0: armed, 1: disarmed until the difference falls below 0
};

#pragma once
// The wah pedals: the treadle Wah and the Berrimac auto-wah (a resonant band-pass whose centre
// follows the treadle or the playing level) and the Tumbrel, whose playing level lengthens a
// short delay mixed with the dry signal. Knob values reach the audio thread as atomics that each
// block picks up, so the filter, follower and ramps belong to the audio thread alone.
#include "gear/effects/EffectGear.h"
#include "dsp/EnvelopeFollower.h"
#include "dsp/DelayLine.h"
#include <array>

class WahProcessor : public EffectGear
{
public:
    explicit WahProcessor (const EffectModel& model);
    ~WahProcessor() override;

    // The treadle's frequency span for a range of 0..1: 600 Hz sits at mid travel.
    static juce::NormalisableRange<float> sweepFor (float range) noexcept;
    float getCutoff() const noexcept { return filter.getCutoffFrequency(); }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareEffect (const juce::dsp::ProcessSpec& spec) override;

private:
    void applyRange (float range);

    juce::dsp::StateVariableTPTFilter<float> filter;
    ModellingDSP::KorvaneDSP::LinearRamp wahRamp { 1.0f };
    std::atomic<float> wahTarget { 1.0f }, range { 0.5f };
    float appliedRange = -1.0f;
    juce::NormalisableRange<float> sweep;
    SmoothedGain outputGain { 1.0f };
};

// What the two level-following pedals share: the follower (peak, time constant -2) whose times
// the knobs set, fed with channel 0 or the mean of channels 0 and 1, times 10.
class LevelFollowingGear : public EffectGear
{
public:
    float getEnvelope() const noexcept { return follower.envelope; }
    const EnvelopeFollower& getFollower() const noexcept { return follower; }

protected:
    using EffectGear::EffectGear;

    // Any thread.
    void setAttackMs (float ms) noexcept { attackMs.store (ms, std::memory_order_relaxed); }
    void setReleaseMs (float ms) noexcept { releaseMs.store (ms, std::memory_order_relaxed); }

    // Audio thread: the follower takes the knobs' times.
    void updateFollower() noexcept;
    float follow (const juce::dsp::AudioBlock<float>& block, size_t index) noexcept;
    // Message thread: the times at the new rate, the envelope cleared.
    void prepareFollower (double sampleRate) noexcept;

    EnvelopeFollower follower;

private:
    std::atomic<float> attackMs { 0.0f }, releaseMs { 0.0f };
};

class BerrimacProcessor : public LevelFollowingGear
{
public:
    explicit BerrimacProcessor (const EffectModel& model);
    ~BerrimacProcessor() override;

    float getCutoff() const noexcept { return filter.getCutoffFrequency(); }
    float getResonance() const noexcept { return filter.getResonance(); }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareEffect (const juce::dsp::ProcessSpec& spec) override;

private:
    juce::dsp::StateVariableTPTFilter<float> filter;
    ModellingDSP::KorvaneDSP::LinearRamp frequencyRamp { 150.0f };
    std::atomic<float> baseFrequency { 150.0f }, range { 1.0f }, resonance { 7.06f };
};

class VelkProcessor : public LevelFollowingGear
{
public:
    explicit VelkProcessor (const EffectModel& model);
    ~VelkProcessor() override;

    float getDelaySamples() const noexcept { return delayRamp.getCurrent(); }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareEffect (const juce::dsp::ProcessSpec& spec) override;

private:
    // Written through in prepare: the audio thread never first-touches its pages.
    std::array<ModellingDSP::KorvaneDSP::FractionalDelayLine, 2> lines;
    ModellingDSP::KorvaneDSP::LinearRamp delayRamp { 0.0f };
    std::atomic<float> mix { 0.5f }, range { 0.15f };
    float sampleRate = 44100.0f;
};

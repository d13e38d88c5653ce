#pragma once
// Small pieces shared by the Rudoda, Oskerin, Dravok and Tarquess amps: knob ranges and an
// input gain ramp whose target any thread may set.
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>

namespace ampkit
{
// A range whose mid-travel gives `centre` (JUCE's skew rule, no symmetric skew).
inline juce::NormalisableRange<float> centredRange (float start, float end, float centre)
{
    juce::NormalisableRange<float> range (start, end);
    range.setSkewForCentre (centre);
    return range;
}

// The range's value at knob position p, p clamped to 0..1 (NaN counts as 0).
inline float mapKnob (const juce::NormalisableRange<float>& range, float p) noexcept
{
    const float clamped = std::isnan (p) ? 0.0f : juce::jlimit (0.0f, 1.0f, p);
    return range.convertFrom0to1 (clamped);
}

// A linear gain ramped over a fixed time. setTarget may run on any thread; the audio thread
// picks the target up at its next block, the ramp starting from the current gain.
class RampedGain
{
public:
    explicit RampedGain (double rampSeconds = 0.02) { gain.setRampDurationSeconds (rampSeconds); }

    void setTarget (float linear) noexcept { target.store (linear, std::memory_order_relaxed); }
    float getTarget() const noexcept { return target.load (std::memory_order_relaxed); }

    // New ramp length for the rate; the gain jumps to its target.
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        gain.setGainLinear (getTarget());
        gain.prepare (spec);
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
    {
        gain.setGainLinear (getTarget());
        gain.process (context);
    }

private:
    std::atomic<float> target { 1.0f };
    juce::dsp::Gain<float> gain;
};
} // namespace ampkit

#pragma once
// Containers built from constant tables: a stereo chain of filters described by groups
// of five floats, a one-knob tone section tilting between two such chains, and a chain
// of tube stages at the host rate.
#include "dsp/Filter.h"
#include "dsp/Tube.h"
#include "dsp/Shaping.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

// One filter of a chain table: a type as the tables hold it (peakType, ...), frequency (Hz),
// Q, gain (dB) and whether it starts on.
struct FilterGroup
{
    float type, hz, q, dB;
    bool on = true;
};

// The flat groups of five values that FilterChain and ToneSection take, one group a filter.
juce::Array<float> filterGroups (std::initializer_list<FilterGroup> filters);

class FilterChain
{
public:
    enum class Form { plain, gainSmoothing };

    // Groups of (type number of a FilterType, frequency Hz, Q, gain dB, on flag); values
    // after the last complete group are ignored, and so are groups whose type number names
    // no FilterType.
    explicit FilterChain (juce::Array<float> groups, Form form = Form::plain);

    void prepare (const juce::dsp::ProcessSpec& spec);

    // Channel 0 through the left filters in order, channel 1 (when present) through the right ones.
    void process (const juce::dsp::ProcessContextReplacing<float>& context);
    float processLeft (float x);
    float processRight (float x);

    // Sets group i's gain on both filters to its table gain times `amount`.
    void applyAmount();

    int getNumGroups() const noexcept { return left.size(); }

    std::atomic<float> amount { 1.0f };
    juce::OwnedArray<Filter> left, right;
    juce::Array<float> gains;
    juce::Array<bool> onFlags;
    float sampleRate = 44100.0f;
};

class ToneSection
{
public:
    ToneSection (juce::Array<float> upperGroups, juce::Array<float> lowerGroups);

    // Knob 0..1: above 0.5 the upper chain is boosted, below it the lower one. Any thread.
    void setTone (float knob);
    void process (const juce::dsp::ProcessContextReplacing<float>& context);
    void prepare (const juce::dsp::ProcessSpec& spec);

    float getToneAmount() const noexcept { return toneAmount.load (std::memory_order_relaxed); }

    juce::NormalisableRange<float> toneRange { -1.0f, 1.0f, 1.0e-7f, 1.0f };
    FilterChain upper, lower;

private:
    std::atomic<float> toneAmount { 0.0f };
    float sampleRate = 44100.0f;
};

class TubeCascade
{
public:
    explicit TubeCascade (int numberOfStages);

    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    int numStages;
    juce::OwnedArray<StereoProcessor<Tube>> stages;
};

} // namespace KorvaneDSP
} // namespace ModellingDSP

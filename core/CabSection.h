#pragma once
#include "core/Vessimo.h"

// Runs the two cab slots in parallel on copies of the block and mixes them.
class CabSection
{
public:
    explicit CabSection (juce::OwnedArray<Vessimov2::Vessimo>& cabSlots) : slots (cabSlots) {}

    void prepare (const juce::dsp::ProcessSpec& spec);
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    // Weight of cab slot 1 when both are on; slot 0 gets 1 - mix.
    std::atomic<float> mix { 0.5f };

private:
    juce::AudioBuffer<float> workBuffer, sumBuffer;
    juce::OwnedArray<Vessimov2::Vessimo>& slots;
};

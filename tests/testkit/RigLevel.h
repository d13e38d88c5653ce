#pragma once
// The level at which the processor plays a DI: RMS against the DI's, and the largest sample.
#include "core/PluginProcessor.h"
#include <cmath>

namespace testkit
{
struct RigLevel
{
    double db = 0.0; // RMS level of both output channels against the DI's, dB
    float peak = 0.0f;
    double leftDb = 0.0, rightDb = 0.0; // each output channel's RMS level against the DI's, dB
};

// The RMS level of channels [first, first + count).
inline double rmsLevel (const juce::AudioBuffer<float>& b, int first, int count)
{
    double energy = 0.0;
    for (int ch = first; ch < first + count; ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            energy += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return std::sqrt (energy / (double) juce::jmax (1, count * b.getNumSamples()));
}

inline double rmsLevel (const juce::AudioBuffer<float>& b)
{
    return rmsLevel (b, 0, b.getNumChannels());
}

// A DI on input 1 alone, as a guitar is plugged in: the second input silent.
inline juce::AudioBuffer<float> onInputOne (const juce::AudioBuffer<float>& di)
{
    juce::AudioBuffer<float> b (2, di.getNumSamples());
    b.copyFrom (0, 0, di, 0, 0, di.getNumSamples());
    b.clear (1, 0, di.getNumSamples());
    return b;
}

// Plays the stereo DI through the prepared processor in blocks of its block size (a last part
// shorter than a block is left out of the levels). The DI's level is that of its first channel,
// input 1, where a guitar is plugged in; its second channel may be silent.
inline RigLevel playLevel (Vessimov2AudioProcessor& p, const juce::AudioBuffer<float>& di)
{
    const int blockSize = juce::jmax (1, p.getBlockSize());
    const int length = di.getNumSamples() / blockSize * blockSize;
    juce::AudioBuffer<float> in (2, length), out (2, length), block (2, blockSize);
    juce::MidiBuffer midi;
    for (int ch = 0; ch < 2; ++ch)
        in.copyFrom (ch, 0, di, ch, 0, length);
    for (int start = 0; start < length; start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, in, ch, start, blockSize);
        p.processBlock (block, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, blockSize);
    }
    const double reference = rmsLevel (in, 0, 1);
    auto dbOf = [reference] (double rms) { return juce::Decibels::gainToDecibels (rms / reference, -200.0); };
    return { dbOf (rmsLevel (out)), out.getMagnitude (0, length), dbOf (rmsLevel (out, 0, 1)),
             dbOf (rmsLevel (out, 1, 1)) };
}
} // namespace testkit

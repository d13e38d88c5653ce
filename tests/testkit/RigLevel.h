#pragma once
// The level at which the processor plays a DI: RMS against the DI's, and the largest sample.
#include "core/PluginProcessor.h"
#include <cmath>

namespace testkit
{
struct RigLevel
{
    double db = 0.0; // RMS level against the DI's, dB
    float peak = 0.0f;
};

inline double rmsLevel (const juce::AudioBuffer<float>& b)
{
    double energy = 0.0;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            energy += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return std::sqrt (energy / (double) juce::jmax (1, b.getNumChannels() * b.getNumSamples()));
}

// Plays the stereo DI through the prepared processor in blocks of its block size (a last part
// shorter than a block is left out of both levels).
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
    return { juce::Decibels::gainToDecibels (rmsLevel (out) / rmsLevel (in), -200.0), out.getMagnitude (0, length) };
}
} // namespace testkit

#pragma once
// A deterministic guitar-like DI signal for level tests: plucked strings (Karplus-Strong) of a
// few notes in turn, peaking at a given level, the same on every channel.
#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace testkit
{
inline juce::AudioBuffer<float> pluckedStrings (double rate, int channels, float peak = 0.7f)
{
    const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 }; // the open strings
    const int noteLength = (int) (rate * 0.5);
    juce::AudioBuffer<float> out (channels, noteLength * (int) std::size (notes));
    out.clear();
    juce::Random random (1234);
    int start = 0;
    for (const double frequency : notes)
    {
        std::vector<float> line ((size_t) juce::roundToInt (rate / frequency));
        for (auto& v : line)
            v = random.nextFloat() * 2.0f - 1.0f;
        float first = 0.0f, second = 0.0f;
        for (int i = 0; i < noteLength; ++i)
        {
            const auto k = (size_t) i % line.size();
            const float next = line[(k + 1) % line.size()];
            const float v = line[k];
            line[k] = 0.996f * 0.5f * (v + next);
            // A pickup and its cable: two gentle low-passes (about 3 kHz).
            first += 0.33f * (v - first);
            second += 0.33f * (first - second);
            for (int c = 0; c < channels; ++c)
                out.setSample (c, start + i, second);
        }
        start += noteLength;
    }
    const float largest = out.getMagnitude (0, 0, out.getNumSamples());
    if (largest > 0.0f)
        out.applyGain (peak / largest);
    return out;
}
} // namespace testkit

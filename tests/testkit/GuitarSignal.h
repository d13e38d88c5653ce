#pragma once
// A deterministic guitar-like DI signal for level tests: plucked strings (Karplus-Strong) of a
// few notes in turn, peaking at a given level, the same on every channel.
#include <juce_audio_basics/juce_audio_basics.h>
#include <vector>

namespace testkit
{
// How the strings are played and picked up.
struct Strings
{
    double noteSeconds = 0.5; // each open string rings this long
    float pickup = 0.33f;     // the pickup and cable: two one-pole low-passes (0.33: about 3 kHz; 1: none)
};

// A brighter DI: shorter notes, the pickup and cable low-pass near 7 kHz.
inline constexpr Strings brightStrings { 0.25, 0.6f };

inline juce::AudioBuffer<float> pluckedStrings (double rate, int channels, float peak = 0.7f, Strings how = {})
{
    const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 }; // the open strings
    const int noteLength = (int) (rate * how.noteSeconds);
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
            first += how.pickup * (v - first);
            second += how.pickup * (first - second);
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

#pragma once
// Deterministic guitar-like DI signals for level tests, made of plucked strings (Karplus-Strong),
// the same on every channel: the open strings in turn, and a riff of chords and single notes.
#include <juce_audio_basics/juce_audio_basics.h>
#include <algorithm>
#include <cmath>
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

// One note of a riff: the strings it sounds (Hz, struck in turn from the first), when it starts,
// how long until the hand damps it, how hard it is picked (the attack's amplitude per string) and
// whether the picking hand mutes the strings at the bridge.
struct RiffNote
{
    double startSeconds, lengthSeconds;
    std::vector<double> frequencies;
    float strength = 1.0f;
    bool palmMuted = false;
};

namespace riff
{
constexpr double strumSeconds = 0.012;     // between the strings of a strummed chord
constexpr double ringSecondsAt100Hz = 8.0; // a string's decay to -60 dB; higher strings die sooner
constexpr double mutedRingSeconds = 0.3;   // the same for a string muted at the bridge
constexpr double dampSeconds = 0.012;      // time constant of the hand damping a string at the note's end
constexpr double dampedTail = 5.0;         // damping time constants played after a note's end
constexpr float pickSoftness = 0.5f;       // a one-pole low-pass over the pick's noise (1: none)
constexpr float pickPosition = 0.14f;      // along the string from the bridge: a notch in the attack
constexpr float pickup = 0.33f;            // the pickup and cable low-pass, as in Strings
constexpr float mutedPickup = 0.25f;       // the same, darker, for a muted string

// The notes of the riff (Hz).
constexpr double E2 = 82.41, B2 = 123.47, E3 = 164.81, G3 = 196.0, Gs3 = 207.65, A3 = 220.0, B3 = 246.94, D4 = 293.66,
                 E4 = 329.63;
} // namespace riff

// A riff as an electric guitar's DI carries it: a strummed chord that rings, palm-muted power
// chords, single notes short and sustained. 1.46 s; peaking at 0.7 its RMS is -19.1 dBFS, a crest
// factor of 16 dB.
inline const std::vector<RiffNote>& guitarRiffNotes()
{
    using namespace riff;
    static const std::vector<RiffNote> notes {
        { 0.00, 0.50, { E2, B2, E3, Gs3, B3, E4 }, 0.65f }, // E major, let ring
        { 0.50, 0.10, { E2, B2, E3 }, 0.7f, true },         // palm-muted power chords
        { 0.60, 0.10, { E2, B2, E3 }, 0.6f, true },
        { 0.70, 0.10, { E2, B2, E3 }, 0.7f, true },
        { 0.80, 0.12, { G3 }, 1.0f }, // single notes, short and sustained
        { 0.92, 0.18, { A3 }, 0.9f },
        { 1.10, 0.30, { D4 }, 1.0f },
    };
    return notes;
}

// The riff, peaking at the given level.
inline juce::AudioBuffer<float> guitarRiff (double rate, int channels, float peak = 0.7f)
{
    const auto& notes = guitarRiffNotes();
    double end = 0.0;
    for (const auto& n : notes)
        end = std::max (end, n.startSeconds + n.lengthSeconds + riff::dampedTail * riff::dampSeconds);
    const int length = (int) std::ceil (end * rate);
    std::vector<float> mono ((size_t) length, 0.0f);
    juce::Random random (4321);
    for (const auto& n : notes)
    {
        for (size_t s = 0; s < n.frequencies.size(); ++s)
        {
            const double frequency = n.frequencies[s];
            const int start = (int) std::lround ((n.startSeconds + (double) s * riff::strumSeconds) * rate);
            const int release = (int) std::lround ((n.startSeconds + n.lengthSeconds) * rate);
            const int stop =
                std::min (length, release + (int) std::lround (riff::dampedTail * riff::dampSeconds * rate));
            // The string: noise, softened by the pick and notched at the pick position.
            std::vector<float> line ((size_t) juce::roundToInt (rate / frequency));
            const auto notch = (size_t) juce::roundToInt (riff::pickPosition * (float) line.size());
            for (auto& v : line)
                v = random.nextFloat() * 2.0f - 1.0f;
            float smooth = 0.0f;
            for (int pass = 0; pass < 2; ++pass)
                for (auto& v : line)
                    v = smooth += riff::pickSoftness * (v - smooth);
            std::vector<float> excitation (line);
            for (size_t k = 0; k < line.size(); ++k)
                line[k] = n.strength * (excitation[k] - excitation[(k + line.size() - notch) % line.size()]);
            const double ring = n.palmMuted ? riff::mutedRingSeconds : riff::ringSecondsAt100Hz * 100.0 / frequency;
            const float loss = (float) std::pow (10.0, -3.0 / (ring * frequency));
            const float tone = n.palmMuted ? riff::mutedPickup : riff::pickup;
            const float damping = (float) std::exp (-1.0 / (riff::dampSeconds * rate));
            float first = 0.0f, second = 0.0f, hand = 1.0f;
            for (int i = start; i < stop; ++i)
            {
                const auto k = (size_t) (i - start) % line.size();
                const float v = line[k];
                line[k] = loss * 0.5f * (v + line[(k + 1) % line.size()]);
                first += tone * (v - first);
                second += tone * (first - second);
                if (i >= release)
                    hand *= damping;
                mono[(size_t) i] += hand * second;
            }
        }
    }
    juce::AudioBuffer<float> out (channels, length);
    for (int c = 0; c < channels; ++c)
        out.copyFrom (c, 0, mono.data(), length);
    const float largest = out.getMagnitude (0, 0, length);
    if (largest > 0.0f)
        out.applyGain (peak / largest);
    return out;
}
} // namespace testkit

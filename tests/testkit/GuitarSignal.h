#pragma once
// Deterministic guitar-like DI signals for level tests, the same on every channel: the open strings
// in turn (Karplus-Strong), and riffs of chords and single notes (plucked strings summed from their
// partials, as a magnetic pickup hears them).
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
constexpr double strumSeconds = 0.012;   // between the strings of a strummed chord
constexpr double ringSeconds = 8.0;      // a low partial's decay to -60 dB
constexpr double ringCornerHz = 450.0;   // above it a partial's decay time falls with its frequency squared
constexpr double mutedRingSeconds = 0.3; // the same for a string muted at the bridge
constexpr double mutedCornerHz = 250.0;  // the palm damps the upper partials sooner
constexpr double inharmonicity = 5.0e-5; // the string's stiffness: partial n at n f sqrt (1 + B n^2)
constexpr double highestPartialHz = 12000.0;
constexpr double dampSeconds = 0.012; // time constant of the hand damping a string at the note's end
constexpr double dampedTail = 5.0;    // damping time constants played after a note's end

// The notes of the riffs (Hz).
constexpr double E2 = 82.41, G2 = 98.0, A2 = 110.0, B2 = 123.47, D3 = 146.83, E3 = 164.81, G3 = 196.0, Gs3 = 207.65,
                 A3 = 220.0, B3 = 246.94, Cs4 = 277.18, E4 = 329.63;
} // namespace riff

// How a guitar carries its strings into the DI. A string plucked at rest moves, under a magnetic
// pickup, with partial n at an amplitude of sin (n pi pick) sin (n pi pickup) / n (positions along
// the string from the bridge, as fractions of its length); the pick's rounded edge softens the
// pluck, the pickup's inductance against the cable's capacitance is a resonant low-pass, and
// the strings' brightness sets how long the upper partials ring (new strings ring longer).
struct GuitarVoice
{
    double pickPosition;
    double pickupPosition;
    double pickWidthHz; // the pick's edge: a first-order roll-off from here
    double resonanceHz; // the pickup and cable
    double resonanceQ;
    double ringCornerHz = riff::ringCornerHz; // the strings: above it a partial's decay time falls with f^2
};

struct Riff
{
    const char* name;
    GuitarVoice voice;
    std::vector<RiffNote> notes;
};

namespace riff
{
// An E riff: a strummed chord that rings, palm-muted power chords, single notes on the low
// strings, short and sustained. 1 s.
inline const std::vector<RiffNote>& eNotes()
{
    static const std::vector<RiffNote> notes {
        { 0.00, 0.35, { E2, B2, E3, Gs3, B3, E4 }, 0.65f }, // E major, let ring
        { 0.35, 0.07, { E2, B2, E3 }, 0.7f, true },         // palm-muted power chords
        { 0.42, 0.07, { E2, B2, E3 }, 0.6f, true },
        { 0.49, 0.07, { E2, B2, E3 }, 0.7f, true },
        { 0.56, 0.08, { G2 }, 1.0f }, // single notes, short and sustained
        { 0.64, 0.13, { A2 }, 0.9f },
        { 0.77, 0.21, { D3 }, 1.0f },
    };
    return notes;
}

// An A riff: an open chord, palm-muted fifths, a power chord, single notes and a double stop.
// 1 s.
inline const std::vector<RiffNote>& aNotes()
{
    static const std::vector<RiffNote> notes {
        { 0.00, 0.21, { A2, E3, A3, Cs4, E4 }, 0.6f }, // A major, let ring
        { 0.21, 0.06, { A2, E3 }, 0.7f, true },        // palm-muted fifths
        { 0.27, 0.06, { A2, E3 }, 0.6f, true },
        { 0.33, 0.06, { A2, E3 }, 0.7f, true },
        { 0.39, 0.17, { G2, D3, G3 }, 0.7f }, // G power chord
        { 0.56, 0.08, { E2 }, 1.0f },         // single notes, then a double stop held
        { 0.64, 0.08, { G2 }, 0.9f },
        { 0.72, 0.26, { D3, A3 }, 1.0f },
    };
    return notes;
}

// A rock riff in E: power chords that ring around the palm-muted low string. 1 s.
inline const std::vector<RiffNote>& powerChordNotes()
{
    static const std::vector<RiffNote> notes {
        // E5, let ring, then the low string palm-muted four times
        { 0.00, 0.28, { E2, B2, E3 }, 1.0f },
        { 0.28, 0.06, { E2 }, 0.9f, true },
        { 0.34, 0.06, { E2 }, 0.8f, true },
        { 0.40, 0.06, { E2 }, 0.9f, true },
        { 0.46, 0.06, { E2 }, 0.8f, true },
        // G5, and E5 again, held
        { 0.52, 0.18, { G2, D3, G3 }, 0.9f },
        { 0.70, 0.25, { E2, B2, E3 }, 1.0f },
    };
    return notes;
}
} // namespace riff

// An E riff on a humbucker at the neck, picked a little nearer the bridge than the pickup with a
// soft pick, on old strings: darker than the picked guitars below (1 % of its energy above 1 kHz).
inline const Riff& darkHumbuckerRiff()
{
    static const Riff played { "dark neck humbucker", { 0.18, 0.25, 4000.0, 2800.0, 1.6 }, riff::eNotes() };
    return played;
}

// Picked electric guitars from a neck humbucker to a bridge single coil, darkest first: where
// the pickup sits and how it resonates with the cable, where and with what the strings are
// picked, and how bright the strings are.
inline const std::vector<Riff>& pickedGuitarRiffs()
{
    static const std::vector<Riff> riffs {
        { "neck humbucker", { 0.12, 0.25, 6000.0, 3000.0, 2.0, 1000.0 }, riff::eNotes() },
        { "middle single coil", { 0.15, 0.16, 10000.0, 4000.0, 4.0, 1400.0 }, riff::eNotes() },
        { "bridge humbucker", { 0.2, 0.1, 8000.0, 3000.0, 3.5, 1200.0 }, riff::aNotes() },
        { "bridge single coil", { 0.34, 0.075, 12000.0, 3000.0, 6.0, 1400.0 }, riff::powerChordNotes() },
    };
    return riffs;
}

// A riff played as a DI carries it, peaking at the given level.
inline juce::AudioBuffer<float> guitarRiff (double rate, int channels, float peak, const Riff& played)
{
    const auto& voice = played.voice;
    double end = 0.0;
    for (const auto& n : played.notes)
        end = std::max (end, n.startSeconds + n.lengthSeconds + riff::dampedTail * riff::dampSeconds);
    const int length = (int) std::ceil (end * rate);
    std::vector<double> mono ((size_t) length, 0.0);
    const double pi = juce::MathConstants<double>::pi;
    const double damping = std::exp (-1.0 / (riff::dampSeconds * rate));
    // A partial: its amplitude, and a decaying phasor whose sine is the string's velocity from the
    // pluck on, turned each sample.
    struct Partial
    {
        double amplitude, re, im, turnRe, turnIm;
    };
    std::vector<Partial> partials;
    for (const auto& n : played.notes)
    {
        const double ring = n.palmMuted ? riff::mutedRingSeconds : riff::ringSeconds;
        const double corner = n.palmMuted ? riff::mutedCornerHz : voice.ringCornerHz;
        for (size_t s = 0; s < n.frequencies.size(); ++s)
        {
            partials.clear();
            for (int k = 1;; ++k)
            {
                const double hz = k * n.frequencies[s] * std::sqrt (1.0 + riff::inharmonicity * k * k);
                if (hz > std::min (riff::highestPartialHz, 0.45 * rate))
                    break;
                const double x = hz / voice.resonanceHz;
                const double pickup = 1.0 / std::hypot (1.0 - x * x, x / voice.resonanceQ);
                const double pick = 1.0 / std::hypot (1.0, hz / voice.pickWidthHz);
                const double decay = std::log (1000.0) / ring * (1.0 + (hz / corner) * (hz / corner));
                const double radius = std::exp (-decay / rate), angle = 2.0 * pi * hz / rate;
                partials.push_back ({ n.strength * std::sin (k * pi * voice.pickPosition)
                                          * std::sin (k * pi * voice.pickupPosition) / k * pick * pickup,
                                      1.0, 0.0, radius * std::cos (angle), radius * std::sin (angle) });
            }
            const int start = (int) std::lround ((n.startSeconds + (double) s * riff::strumSeconds) * rate);
            const int release = (int) std::lround ((n.startSeconds + n.lengthSeconds) * rate);
            const int stop =
                std::min (length, release + (int) std::lround (riff::dampedTail * riff::dampSeconds * rate));
            double hand = 1.0;
            for (int i = start; i < stop; ++i)
            {
                double v = 0.0;
                for (auto& p : partials)
                {
                    v += p.amplitude * p.im;
                    const double re = p.re * p.turnRe - p.im * p.turnIm;
                    p.im = p.re * p.turnIm + p.im * p.turnRe;
                    p.re = re;
                }
                if (i >= release)
                    hand *= damping;
                mono[(size_t) i] += hand * v;
            }
        }
    }
    juce::AudioBuffer<float> out (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            out.setSample (c, i, (float) mono[(size_t) i]);
    const float largest = out.getMagnitude (0, 0, length);
    if (largest > 0.0f)
        out.applyGain (peak / largest);
    return out;
}
} // namespace testkit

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

// How a guitar carries its strings into the DI. A string plucked at rest moves, under a magnetic
// pickup, with partial n at an amplitude of sin (n pi pick) sin (n pi pickup) / n (positions along
// the string from the bridge, as fractions of its length); the pick's rounded edge softens the
// pluck, and the pickup's inductance against the cable's capacitance is a resonant low-pass.
struct GuitarVoice
{
    double pickPosition;
    double pickupPosition;
    double pickWidthHz; // the pick's edge: a first-order roll-off from here
    double resonanceHz; // the pickup and cable
    double resonanceQ;
};

struct Riff
{
    GuitarVoice voice;
    std::vector<RiffNote> notes;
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

// An E riff on a humbucker at the neck, picked a little nearer the bridge than the pickup with a
// soft pick: a strummed chord that rings, palm-muted power chords, single notes on the low strings,
// short and sustained. 1.46 s; peaking at 0.7 its RMS is -19.2 dBFS (a crest factor of 16 dB),
// 36 % of its energy below 200 Hz.
inline const Riff& humbuckerRiff()
{
    using namespace riff;
    static const Riff played {
        { 0.18, 0.25, 4000.0, 2800.0, 1.6 },
        {
            { 0.00, 0.50, { E2, B2, E3, Gs3, B3, E4 }, 0.65f }, // E major, let ring
            { 0.50, 0.10, { E2, B2, E3 }, 0.7f, true },         // palm-muted power chords
            { 0.60, 0.10, { E2, B2, E3 }, 0.6f, true },
            { 0.70, 0.10, { E2, B2, E3 }, 0.7f, true },
            { 0.80, 0.12, { G2 }, 1.0f }, // single notes, short and sustained
            { 0.92, 0.18, { A2 }, 0.9f },
            { 1.10, 0.30, { D3 }, 1.0f },
        },
    };
    return played;
}

// A brighter A riff on a single coil at the neck, picked near the bridge with a hard pick: an
// open chord, palm-muted fifths, a power chord, single notes and a double stop. 1.46 s; peaking
// at 0.7 its RMS is -19.0 dBFS (a crest factor of 16 dB), 28 % of its energy below 200 Hz, 4 %
// above 1 kHz (the humbucker riff: 1 %).
inline const Riff& singleCoilRiff()
{
    using namespace riff;
    static const Riff played {
        { 0.11, 0.25, 8000.0, 5000.0, 2.5 },
        {
            { 0.00, 0.30, { A2, E3, A3, Cs4, E4 }, 0.6f }, // A major, let ring
            { 0.30, 0.08, { A2, E3 }, 0.7f, true },        // palm-muted fifths
            { 0.38, 0.08, { A2, E3 }, 0.6f, true },
            { 0.46, 0.08, { A2, E3 }, 0.7f, true },
            { 0.54, 0.25, { G2, D3, G3 }, 0.7f }, // G power chord
            { 0.79, 0.12, { E2 }, 1.0f },         // single notes, then a double stop held
            { 0.91, 0.12, { G2 }, 0.9f },
            { 1.03, 0.37, { D3, A3 }, 1.0f },
        },
    };
    return played;
}

// A riff played as a DI carries it, peaking at the given level.
inline juce::AudioBuffer<float> guitarRiff (double rate, int channels, float peak = 0.7f,
                                            const Riff& played = humbuckerRiff())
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
        const double corner = n.palmMuted ? riff::mutedCornerHz : riff::ringCornerHz;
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

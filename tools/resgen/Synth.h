#pragma once
// Deterministic audio synthesis shared by the stand-in generators: filters, responses, WAV images.
#include <juce_core/juce_core.h>
#include <vector>

namespace resgen
{
using Samples = std::vector<double>;
constexpr double sampleRate = 44100.0;
constexpr double pi = 3.14159265358979323846;

enum class WavFormat { pcm16, pcm24, float32 };

// A RIFF WAVE file with one channel at sampleRate: "fmt " (16 bytes) and "data", nothing else.
juce::MemoryBlock wavFile (const Samples& samples, WavFormat format);

// Scales the signal so that its largest magnitude is peak.
void normalise (Samples& s, double peak);

// Second-order sections (RBJ cookbook, at sampleRate) run over a signal in place.
struct Biquad
{
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    // type 0 low-pass, 1 high-pass, otherwise peak
    static Biquad make (int type, double frequency, double q, double gainDb);
    void run (Samples& s) const;
};

Samples impulse (size_t length);

// The tone of a loudspeaker cabinet: decay, cut-offs, two resonances and an air band (none at
// 0 dB). The players normalise a response's energy, so the share of it above the guitar's
// range sets how loud a guitar comes through.
struct CabinetVoice
{
    double decaySamples = 260.0;
    double highPass = 75.0;
    double lowResonance = 110.0, lowGainDb = 5.0;
    double upperResonance = 2600.0, upperGainDb = 4.0;
    double lowPass = 5200.0;
    double airFrequency = 8000.0, airGainDb = 0.0;
};

// The voice of a stand-in cabinet as the players hear it: an air band that carries enough of
// the energy that the default rig (whose cab section and convolvers apply fixed gains to a
// normalised response) keeps a guitar near its own level.
CabinetVoice levelled (CabinetVoice voice);

// A loudspeaker-cabinet-like response: decaying noise shaped by the voice's filters.
Samples cabinetResponse (size_t length, juce::uint32 seed, const CabinetVoice& voice = {});
} // namespace resgen

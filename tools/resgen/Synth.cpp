/*
 * Builds one-channel WAV images from sample vectors, scales signals to a peak, and filters them
 * with second-order sections. cabinetResponse chains these pieces: seeded noise with a decaying
 * envelope plus a spike at sample 0, then a high-pass, two peaks, an optional air peak and a
 * low-pass, then normalise to 0.9. Each Biquad::run starts from zero state, so the sections are
 * independent and run in the order they are called.
 */
#include "tools/resgen/Synth.h"
#include "tools/artkit/ArtKit.h"
#include <algorithm>
#include <cmath>

namespace resgen
{
juce::MemoryBlock wavFile (const Samples& samples, WavFormat format)
{
    // Block size: pcm16 gives 2 bytes, pcm24 gives 3, and float32 gives 4.
    const int bytesPerSample = format == WavFormat::pcm16 ? 2 : format == WavFormat::pcm24 ? 3 : 4;
    const auto dataBytes = (juce::uint32) (samples.size() * (size_t) bytesPerSample);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size counts everything after this field, which is 36 header bytes plus the data.
    // For example, 100 pcm16 samples give 200 data bytes, so the field holds 236.
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Format tag 3 marks IEEE float and 1 marks integer PCM.
    out.writeShort (format == WavFormat::float32 ? 3 : 1);
    out.writeShort (1);
    out.writeInt ((int) sampleRate);
    out.writeInt ((int) sampleRate * bytesPerSample);
    out.writeShort ((short) bytesPerSample);
    out.writeShort ((short) (bytesPerSample * 8));
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    for (const double s : samples)
    {
        // Clamping before scaling keeps ±1 at integer full scale, so large values cannot wrap
        // around.
        const double v = juce::jlimit (-1.0, 1.0, s);
        if (format == WavFormat::float32)
            out.writeFloat ((float) v);
        else if (format == WavFormat::pcm16)
            out.writeShort ((short) std::lround (v * 32767.0));
        else
        {
            // The sample is written little-endian in three bytes, and a negative value keeps its
            // two's-complement low bytes.
            const auto i = (juce::int32) std::lround (v * 8388607.0);
            out.writeByte ((char) (i & 0xff));
            out.writeByte ((char) ((i >> 8) & 0xff));
            out.writeByte ((char) ((i >> 16) & 0xff));
        }
    }
    return out.getMemoryBlock();
}

void normalise (Samples& s, double peak)
{
    double largest = 0.0;
    for (double v : s)
        largest = std::max (largest, std::abs (v));
    // A silent signal is left as it is, which avoids dividing by zero.
    if (largest > 0.0)
        for (double& v : s)
            v *= peak / largest;
}

Biquad Biquad::make (int type, double frequency, double q, double gainDb)
{
    const double w = 2.0 * pi * frequency / sampleRate, cw = std::cos (w), alpha = std::sin (w) / (2.0 * q);
    // a is the square root of the linear gain, so the peak section's gain at its centre frequency
    // is a², that is gainDb.
    const double a = std::pow (10.0, gainDb / 40.0);
    double b[3], d[3];
    if (type == 0) // low-pass
    {
        b[0] = (1 - cw) / 2;
        b[1] = 1 - cw;
        b[2] = (1 - cw) / 2;
        d[0] = 1 + alpha;
        d[1] = -2 * cw;
        d[2] = 1 - alpha;
    }
    else if (type == 1) // high-pass
    {
        b[0] = (1 + cw) / 2;
        b[1] = -(1 + cw);
        b[2] = (1 + cw) / 2;
        d[0] = 1 + alpha;
        d[1] = -2 * cw;
        d[2] = 1 - alpha;
    }
    else // peak
    {
        b[0] = 1 + alpha * a;
        b[1] = -2 * cw;
        b[2] = 1 - alpha * a;
        d[0] = 1 + alpha / a;
        d[1] = -2 * cw;
        d[2] = 1 - alpha / a;
    }
    // Everything is divided by d[0], so run can use a0 = 1 implicitly.
    return { b[0] / d[0], b[1] / d[0], b[2] / d[0], d[1] / d[0], d[2] / d[0] };
}

void Biquad::run (Samples& s) const
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (double& v : s)
    {
        const double y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        v = y;
    }
}

Samples impulse (size_t length)
{
    Samples s (length, 0.0);
    if (length > 0)
        s[0] = 1.0;
    return s;
}

CabinetVoice levelled (CabinetVoice voice)
{
    voice.lowPass = 19000.0;
    voice.airFrequency = 8000.0;
    voice.airGainDb = 8.0;
    return voice;
}

Samples cabinetResponse (size_t length, juce::uint32 seed, const CabinetVoice& voice)
{
    artkit::Random random (seed);
    Samples s (length);
    for (size_t i = 0; i < length; ++i)
        s[i] = random.nextSigned() * std::exp (-(double) i / voice.decaySamples);
    // The spike gives the response a strong direct onset above the noise.
    s[0] += 4.0;
    Biquad::make (1, voice.highPass, 0.7, 0).run (s);
    Biquad::make (2, voice.lowResonance, 1.2, voice.lowGainDb).run (s);
    Biquad::make (2, voice.upperResonance, 1.4, voice.upperGainDb).run (s);
    // With the default voice's airGainDb of 0, no air section is applied.
    if (voice.airGainDb != 0.0)
        Biquad::make (2, voice.airFrequency, 0.9, voice.airGainDb).run (s);
    Biquad::make (0, voice.lowPass, 0.7, 0).run (s);
    normalise (s, 0.9);
    return s;
}
} // namespace resgen

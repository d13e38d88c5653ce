/*
 * Helpers that drive a SingleSampleProcess block one sample at a time and build deterministic
 * input signals. gainAt and run advance the block they are given, so its state carries over
 * between calls. Tests therefore sometimes call gainAt once only to let a ramp settle. Input
 * vectors come from constant, noise and sine, and maxAbs gives the peak from an optional start
 * index.
 */
#pragma once
// Helpers shared by the block tests.
#include "dsp/SingleSampleProcess.h"
#include <cmath>
#include <functional>
#include <vector>

namespace dsptest
{
// Steady-state gain of a block for a sine of the given frequency.
inline double gainAt (ModellingDSP::KorvaneDSP::SingleSampleProcess& block, double hz, double rate,
                      double amplitude = 0.01, double seconds = 0.5)
{
    const int n = (int) (rate * seconds);
    double inSum = 0.0, outSum = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const float x = (float) (amplitude * std::sin (2.0 * M_PI * hz * i / rate));
        const float y = block.processSample (x);
        // Only the second half is summed, so the block's start-up transient does not skew the RMS
        // ratio.
        if (i >= n / 2)
        {
            inSum += (double) x * x;
            outSum += (double) y * y;
        }
    }
    return std::sqrt (outSum / inSum);
}

inline std::vector<float> run (ModellingDSP::KorvaneDSP::SingleSampleProcess& block, const std::vector<float>& in)
{
    std::vector<float> out;
    out.reserve (in.size());
    for (float x : in)
        out.push_back (block.processSample (x));
    return out;
}

inline std::vector<float> constant (int n, float v)
{
    return std::vector<float> ((size_t) n, v);
}

inline std::vector<float> noise (int n, float amplitude, unsigned seed = 1)
{
    std::vector<float> v ((size_t) n);
    // The seed is mixed before use, so each seed gives a different but repeatable sequence, and a
    // given seed always gives the same one.
    unsigned s = seed * 2654435761u + 1u;
    for (auto& x : v)
    {
        s = s * 1664525u + 1013904223u;
        // The top 24 bits of the linear congruential state are mapped onto [-1, 1) and then scaled
        // by amplitude.
        x = amplitude * ((float) (s >> 8) / (float) (1u << 24) * 2.0f - 1.0f);
    }
    return v;
}

inline std::vector<float> sine (int n, double hz, double rate, float amplitude)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * hz * i / rate));
    return v;
}

inline float maxAbs (const std::vector<float>& v, size_t from = 0)
{
    float m = 0.0f;
    for (size_t i = from; i < v.size(); ++i)
        m = std::max (m, std::abs (v[i]));
    return m;
}
} // namespace dsptest

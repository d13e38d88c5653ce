#pragma once
// Small numeric helpers shared by the blocks.
#include <cmath>
#include <limits>

namespace ModellingDSP
{
namespace KorvaneDSP
{
// A recursive block's state after a step: values far below hearing become 0 (long before
// they turn denormal), and so do non-finite ones, so that a NaN or an infinity that
// reached the block is forgotten as soon as its input is finite again.
template <typename T>
inline T settleState (T v, T tiny) noexcept
{
    return std::abs (v) < tiny || ! std::isfinite (v) ? T (0) : v;
}

// tanh of a float within 1 ulp of the correctly rounded value (glibc's tanhf: 2 ulp), about
// half its cost: 1 - 2 / (e^2|x| + 1) in double. NaN stays NaN, +-inf gives +-1.
inline float fastTanh (float x) noexcept
{
    const double a = std::abs ((double) x);
    if (! (a >= 0x1.0p-12)) // tanh x = x - x^3/3: x itself rounds within half an ulp
        return x;
    if (a > 9.1) // within 3e-8 of 1
        return std::copysign (1.0f, x);
    const double r = 1.0 - 2.0 / (std::exp (a + a) + 1.0);
    return std::copysign ((float) r, x);
}

// A setting truncated to an integer; NaN gives 0 and huge values saturate.
inline int truncToInt (float v) noexcept
{
    if (std::isnan (v))
        return 0;
    if (v >= 2147483520.0f)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return (int) v;
}

inline int truncToInt (double v) noexcept
{
    if (std::isnan (v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return (int) v;
}

// 10^(dB / 20) above -100 dB, else 0, in single precision.
inline float dbToGain (float db) noexcept
{
    return db > -100.0f ? (float) std::pow (10.0f, db * 0.05f) : 0.0f;
}

// A usable sample rate: positive and finite, else 44100.
inline double usableRate (double rate) noexcept
{
    return (rate > 0.0 && rate < 1.0e7) ? rate : 44100.0;
}
} // namespace KorvaneDSP
} // namespace ModellingDSP

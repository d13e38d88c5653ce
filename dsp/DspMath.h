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

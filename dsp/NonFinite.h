#pragma once
// Guards against NaN and infinite samples, which would otherwise stay in recursive state
// and silence a block until it is prepared again.
#include <juce_dsp/juce_dsp.h>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ModellingDSP::KorvaneDSP
{
// True when any of the n samples is a NaN or an infinity (all exponent bits set). A plain
// loop over the bit patterns, which the compiler vectorises: this runs after every slot.
inline bool anyNonFinite (const float* x, size_t n) noexcept
{
    unsigned bad = 0;
    for (size_t i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, x + i, sizeof bits);
        bad |= (bits & 0x7f800000u) == 0x7f800000u ? 1u : 0u;
    }
    return bad != 0;
}

// Sets the non-finite samples of the block to 0; true when there were any.
inline bool removeNonFinite (const juce::dsp::AudioBlock<float>& block) noexcept
{
    bool found = false;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* x = block.getChannelPointer (ch);
        if (! anyNonFinite (x, block.getNumSamples()))
            continue;
        found = true;
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (x[i]))
                x[i] = 0.0f;
    }
    return found;
}

// As removeNonFinite, and clamps the finite samples to +-limit: a sample of absurd size (a
// float's maximum, say) would charge slow recursive state for seconds.
inline void limitSamples (const juce::dsp::AudioBlock<float>& block, float limit) noexcept
{
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* x = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            x[i] = std::isfinite (x[i]) ? juce::jlimit (-limit, limit, x[i]) : 0.0f;
    }
}
} // namespace ModellingDSP::KorvaneDSP

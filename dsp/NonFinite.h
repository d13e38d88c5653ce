#pragma once
// Guards against NaN and infinite samples, which would otherwise stay in recursive state
// and silence a block until it is prepared again.
#include <juce_dsp/juce_dsp.h>
#include <cmath>

namespace ModellingDSP::KorvaneDSP
{
// Sets the non-finite samples of the block to 0; true when there were any.
inline bool removeNonFinite (const juce::dsp::AudioBlock<float>& block) noexcept
{
    bool found = false;
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* x = block.getChannelPointer (ch);
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (x[i]))
            {
                x[i] = 0.0f;
                found = true;
            }
    }
    return found;
}
} // namespace ModellingDSP::KorvaneDSP

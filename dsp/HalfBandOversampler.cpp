/*
 * Oversamples by powers of two through cascaded 2x stages, each a pair of all-pass chains. The
 * first stage uses 13 coefficients with a narrow transition and later stages use 4 with a wide
 * one; both sets are designed once. processSamplesUp fills a buffer per channel and stage, each
 * twice the length of the one before. The last stage's buffers are what getOutputChannels exposes.
 * processSamplesDown then walks back down the stages into a destination, using the length and
 * channel count left by the last up-sampling call, so it must follow processSamplesUp.
 */
#include "dsp/HalfBandOversampler.h"
#include "dsp/HalfBandDesign.h"
#include "dsp/DspMath.h"
#include <cmath>

namespace ModellingDSP
{
namespace KorvaneDSP
{

void HalfBandAllPassPair::setCoefficients (const std::vector<double>& coefficients)
{
    // Coefficients are narrowed to float for the per-sample arithmetic.
    coefs.assign (coefficients.begin(), coefficients.end());
    // The state holds one slot per coefficient plus two for the chains' inputs, and all of it
    // starts at zero.
    mem.assign (coefs.size() + 2, 0.0f);
}

void HalfBandAllPassPair::clear()
{
    std::fill (mem.begin(), mem.end(), 0.0f);
}

namespace
{
inline float flushTiny (float v) noexcept
{
    // Each section output passes through settleState with a 1e-30 threshold before it is stored or
    // fed on.
    return KorvaneDSP::settleState (v, 1.0e-30f);
}
}

// Each section: out = (in - lastOut) * a + lastIn; mem[i] keeps the last output of section
// i - 2 (the last input of section i), mem[0] and mem[1] the chains' last inputs.
void HalfBandAllPassPair::run (float& s0, float& s1) noexcept
{
    const int n = (int) coefs.size();
    float* m = mem.data();
    int i = 0;
    // Sections go in pairs: even coefficient i works on chain 0 and coefficient i + 1 on chain 1.
    for (; i + 1 < n; i += 2)
    {
        const int cnt = i + 2;
        const float t0 = (s0 - m[cnt]) * coefs[(size_t) i] + m[cnt - 2];
        const float t1 = (s1 - m[cnt + 1]) * coefs[(size_t) i + 1] + m[cnt - 1];
        m[cnt - 2] = s0;
        m[cnt - 1] = s1;
        s0 = flushTiny (t0);
        s1 = flushTiny (t1);
    }

    // With an odd count the last coefficient belongs to chain 0 only, and chain 1's sample passes
    // unchanged. For 13 coefficients, i is 12 here and cnt is 14, so m[14] holds this section's
    // previous output and m[12] its previous input.
    if (i < n)
    {
        const int cnt = n + 1;
        const float t0 = (s0 - m[cnt]) * coefs[(size_t) i] + m[cnt - 2];
        m[cnt - 2] = s0;
        m[cnt - 1] = s1;
        s0 = flushTiny (t0);
        m[cnt] = s0;
    }
    else
    {
        // With an even count, the final outputs are stored as the last pair's previous outputs for
        // the next call.
        m[n] = s0;
        m[n + 1] = s1;
    }
}

//==============================================================================
void HalfBandOversampler::prepare (int newFactor, int channels, int maxBlockLength)
{
    // The design runs only once per object, on the first prepare.
    if (! designed)
    {
        firstCoefficients = HalfBandDesign::coefficients (firstStageCoefficients, firstStageTransition);
        laterCoefficients = HalfBandDesign::coefficients (laterStageCoefficients, laterStageTransition);
        designed = true;
    }

    newFactor = std::max (1, newFactor);
    channels = std::clamp (channels, 0, maximumChannels);
    maxBlockLength = std::max (0, maxBlockLength);

    // With an unchanged configuration and enough room, only the filter and buffer state is cleared
    // and the allocations are kept.
    if (prepared && newFactor == factor && channels == numChannels && blockLength >= maxBlockLength)
    {
        clearAll();
        return;
    }

    numChannels = channels;
    blockChannels = channels;
    factor = newFactor;
    // The stage count is floor(log2(factor)), capped at 6. A factor of 6 gives 2 stages and a
    // factor of 1 gives none; factor itself is stored as given.
    numStages = std::min ((int) (std::log ((double) newFactor) / std::log (2.0)), maximumStages);

    upFilters.assign ((size_t) (numChannels * numStages), {});
    downFilters.assign ((size_t) (numChannels * numStages), {});
    for (int c = 0; c < numChannels; ++c)
    {
        for (int s = 0; s < numStages; ++s)
        {
            const auto& coefficients = s == 0 ? firstCoefficients : laterCoefficients;
            upFilters[(size_t) (c * numStages + s)].setCoefficients (coefficients);
            downFilters[(size_t) (c * numStages + s)].setCoefficients (coefficients);
        }
    }

    // At least one buffer per channel, so the zero-stage case has a buffer to pass samples
    // through.
    buffers.assign ((size_t) (numChannels * std::max (numStages, 1)), {});
    // Zeroing capacity forces setBlockLength to allocate the new layout.
    capacity = 0;
    blockLength = 0;
    setBlockLength (maxBlockLength);
    prepared = true;
}

void HalfBandOversampler::setBlockLength (int n)
{
    n = std::max (0, n);
    // Buffers only grow; shorter blocks reuse the existing ones.
    if (n > capacity)
    {
        // Only reached when a block exceeds the length given to prepare.
        capacity = n;
        for (int c = 0; c < numChannels; ++c)
        {
            if (numStages == 0)
                buffers[(size_t) c].assign ((size_t) capacity, 0.0f);
            else
                for (int s = 0; s < numStages; ++s)
                    buffers[(size_t) (c * numStages + s)].assign ((size_t) capacity << (s + 1), 0.0f);
        }

        // The pointers are rebuilt after every reallocation, since assign can move the data.
        outputChannels.assign ((size_t) numChannels, nullptr);
        for (int c = 0; c < numChannels; ++c)
            outputChannels[(size_t) c] = buffer (c, std::max (numStages - 1, 0));
    }
    blockLength = n;
}

void HalfBandOversampler::clearAll()
{
    for (auto& b : buffers)
        std::fill (b.begin(), b.end(), 0.0f);
    for (auto& f : upFilters)
        f.clear();
    for (auto& f : downFilters)
        f.clear();
}

void HalfBandOversampler::processSamplesUp (const juce::dsp::AudioBlock<float>& block)
{
    if (! prepared)
        return;

    // Channels beyond the prepared ones have no state or buffers: they are left out.
    blockChannels = std::min ((int) block.getNumChannels(), numChannels);
    // Samples beyond blockLength are ignored.
    const int n = std::min (blockLength, (int) block.getNumSamples());

    for (int c = 0; c < blockChannels; ++c)
    {
        const float* x = block.getChannelPointer ((size_t) c);

        if (numStages == 0)
        {
            std::copy (x, x + n, buffer (c, 0));
            continue;
        }

        float* out = buffer (c, 0);
        auto& first = upFilters[(size_t) (c * numStages)];
        for (int i = 0; i < n; ++i)
            first.upsample (x[i], out[2 * i], out[2 * i + 1]);

        for (int s = 1; s < numStages; ++s)
        {
            const float* in = buffer (c, s - 1);
            float* o = buffer (c, s);
            auto& f = upFilters[(size_t) (c * numStages + s)];
            // Stage s reads n·2^s samples from the previous buffer and writes twice as many.
            const int len = n << s;
            for (int i = 0; i < len; ++i)
                f.upsample (in[i], o[2 * i], o[2 * i + 1]);
        }
    }
}

void HalfBandOversampler::processSamplesDown (int channel, float* destination)
{
    // The channel must be one that the last processSamplesUp handled.
    if (! prepared || channel < 0 || channel >= blockChannels || destination == nullptr)
        return;

    const int n = blockLength;

    if (numStages == 0)
    {
        std::copy (buffer (channel, 0), buffer (channel, 0) + n, destination);
        return;
    }

    // Each stage halves the length and writes into the buffer of the stage below, overwriting the
    // up-sampled data held there.
    for (int s = numStages - 1; s >= 1; --s)
    {
        const float* in = buffer (channel, s);
        float* o = buffer (channel, s - 1);
        auto& f = downFilters[(size_t) (channel * numStages + s)];
        const int len = n << s;
        for (int i = 0; i < len; ++i)
            o[i] = f.downsample (in + 2 * i);
    }

    const float* in = buffer (channel, 0);
    auto& first = downFilters[(size_t) (channel * numStages)];
    for (int i = 0; i < n; ++i)
        destination[i] = first.downsample (in + 2 * i);
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

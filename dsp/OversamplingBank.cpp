/*
 * Runs the owner's stages at one of five oversampling factors, hiding each change of factor behind
 * an output fade. setFactor only records the request and ramps the fade down. applyFade marks a
 * pending change once the fade has reached 0. The next block's applyPendingFactor clears that
 * block, makes the request active, re-runs prepareCallback at the new rate and fades back in.
 * upsample records the factor used for the block, so downsample uses the same oversampler.
 */
#include "dsp/OversamplingBank.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

OversamplingBank::OversamplingBank()
{
    for (int i = 0; i < numFactors; ++i)
        oversamplers.push_back (std::make_unique<HalfBandOversampler>());
}

OversamplingBank::~OversamplingBank()
{
    // Destroys the oversamplers from last to first.
    while (! oversamplers.empty())
        oversamplers.pop_back();
}

juce::dsp::ProcessSpec OversamplingBank::oversampledSpecFor (int index) const noexcept
{
    auto spec = baseSpec;
    // The oversampled rate in whole hertz.
    spec.sampleRate = (double) (long long) (baseSpec.sampleRate * (double) factorForIndex (index));
    return spec;
}

void OversamplingBank::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (int i = 0; i < numFactors; ++i)
        oversamplers[(size_t) i]->prepare (i == 0 ? 2 : factorForIndex (i), (int) spec.numChannels,
                                           (int) spec.maximumBlockSize);

    baseSpec = spec;
    // A 50 ms fade, which is 2205 samples at 44100 Hz.
    const double n = std::floor (0.05 * spec.sampleRate);
    fade.reset (n > 0.0 ? (int) n : 0);
    fade.setCurrentAndTarget (1.0f);
    pendingFactorChange = 0;
    // prepare adopts the requested factor at once and drops any pending change.
    activeFactorIndex = factorIndex;
    oversampledSpec = oversampledSpecFor (activeFactorIndex);
    if (prepareCallback)
        prepareCallback();
}

void OversamplingBank::setFactor (int index)
{
    index = juce::jlimit (0, numFactors - 1, index);
    if (index == factorIndex)
        return;
    factorIndex = index;
    // The running factor fades out first and changes once the output is silent; a request
    // back to it before then fades back in.
    if (pendingFactorChange == 0)
        fade.setTarget (index == activeFactorIndex ? 1.0f : 0.0f);
}

void OversamplingBank::applyPendingFactor (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (pendingFactorChange != 1)
        return;

    // The context replaces in place, so clearing it also silences the input to the newly prepared
    // stages for this block.
    context.getOutputBlock().clear();
    activeFactorIndex = factorIndex;
    oversampledSpec = oversampledSpecFor (activeFactorIndex);
    if (prepareCallback)
        prepareCallback();
    fade.setTarget (1.0f);
    pendingFactorChange = 0;
}

juce::dsp::ProcessContextReplacing<float> OversamplingBank::upsample (
    const juce::dsp::ProcessContextReplacing<float>& context)
{
    blockFactorIndex = activeFactorIndex;
    auto& block = context.getOutputBlock();
    // Index 0 runs the stages in place at the base rate.
    if (blockFactorIndex == 0)
        return context;

    auto& o = *oversamplers[(size_t) blockFactorIndex];
    const int n = (int) block.getNumSamples();
    o.setBlockLength (n);
    o.processSamplesUp (block);

    // Only as many channels as the oversampler was prepared for are exposed.
    const auto channels = std::min (block.getNumChannels(), (size_t) o.getNumChannels());
    upsampledBlock = juce::dsp::AudioBlock<float> (o.getOutputChannels(), channels, 0, (size_t) o.getUpsampledLength());
    return juce::dsp::ProcessContextReplacing<float> (upsampledBlock);
}

void OversamplingBank::downsample (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (blockFactorIndex == 0)
        return;

    auto& block = context.getOutputBlock();
    auto& o = *oversamplers[(size_t) blockFactorIndex];
    // Only channels 0 and 1 are down-sampled back.
    if (block.getNumChannels() >= 1)
        o.processSamplesDown (0, block.getChannelPointer (0));
    if (block.getNumChannels() >= 2)
        o.processSamplesDown (1, block.getChannelPointer (1));
}

void OversamplingBank::applyFade (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto numChannels = block.getNumChannels();
    const int n = (int) block.getNumSamples();
    float* left = numChannels >= 1 ? block.getChannelPointer (0) : nullptr;
    float* right = numChannels >= 2 ? block.getChannelPointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        const float v = fade.getNext();
        if (left != nullptr)
            left[i] *= v;
        if (right != nullptr)
            right[i] *= v;
        // The switch is armed only once the ramp has settled at exactly 0.
        if (! fade.isSmoothing() && v == 0.0f)
            pendingFactorChange = 1;
    }
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

#include "dsp/PrePostConvolution.h"
#include "dsp/Resample.h"
#include "dsp/NonFinite.h"

namespace
{
// An engine never forgets a NaN or infinity once it is in its history: such input samples
// play as silence, and an engine whose output still turns non-finite starts afresh.
void convolve (juce::dsp::Convolution& engine, const juce::dsp::ProcessContextReplacing<float>& context)
{
    using ModellingDSP::KorvaneDSP::removeNonFinite;
    removeNonFinite (context.getOutputBlock());
    engine.process (context);
    if (removeNonFinite (context.getOutputBlock()))
        engine.reset();
}
} // namespace

PrePostConvolution::PrePostConvolution (const float* values, int first)
    : firstLength (juce::jlimit (1, responseLength, first))
{
    table.clear();
    if (values != nullptr)
        table.copyFrom (0, 0, values, tableLength);
    firstResponse.clear();
    secondResponse.clear();
}

PrePostConvolution::PrePostConvolution (const float* values) : PrePostConvolution (values, responseLength)
{
}

void PrePostConvolution::load (juce::dsp::Convolution& engine, const juce::AudioBuffer<float>& response)
{
    auto resampled = resampleAudioBuffer (response, 44100.0f, sampleRate);
    if (resampled.getNumSamples() < 1)
    {
        resampled.setSize (1, 1);
        resampled.clear();
    }
    {
        // Never called on the audio thread: posts to the shared loader under its lock.
        const juce::SpinLock::ScopedLockType post (loader->postLock);
        engine.loadImpulseResponse (std::move (resampled), (double) sampleRate, juce::dsp::Convolution::Stereo::no,
                                    juce::dsp::Convolution::Trim::no,
                                    normalise ? juce::dsp::Convolution::Normalise::yes
                                              : juce::dsp::Convolution::Normalise::no);
    }
    // Builds the engine here, from the command just posted; processing then never posts.
    engine.prepare (spec);
    const juce::SpinLock::ScopedLockType post (loader->postLock);
    engine.reset();
}

void PrePostConvolution::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    sampleRate = (float) spec.sampleRate;
    rateScale = (float) std::sqrt (44100.0 / (double) sampleRate);

    firstResponse.setSize (1, firstLength);
    firstResponse.copyFrom (0, 0, table, 0, 0, firstLength);
    secondResponse.setSize (1, responseLength);
    secondResponse.copyFrom (0, 0, table, 0, responseLength, responseLength);

    load (preEngine, firstResponse);
    load (postEngine, secondResponse);
}

void PrePostConvolution::processPre (const juce::dsp::ProcessContextReplacing<float>& context, float gain)
{
    convolve (preEngine, context);
    auto& block = context.getOutputBlock();
    block.multiplyBy (rateScale);
    block.multiplyBy (gain);
}

void PrePostConvolution::processPost (const juce::dsp::ProcessContextReplacing<float>& context, float gain)
{
    convolve (postEngine, context);
    auto& block = context.getOutputBlock();
    block.multiplyBy (rateScale);
    block.multiplyBy (0.425f);
    block.multiplyBy (gain);
}

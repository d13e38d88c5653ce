/*
 * Carries out the work common to effect gear. It attaches the row's parameter document and filters
 * each parameter change through the power flag and the range limits before the gear's hook sees
 * it. Each block is gated on power and has its samples limited before processEffect runs.
 * SmoothedGain takes its target atomically from any thread and ramps to it on the audio thread.
 */
#include "gear/effects/EffectGear.h"
#include "base/BuiltInLayouts.h"
#include "base/BuiltInParameters.h"
#include "dsp/NonFinite.h"
#include "dsp/SampleLimit.h"

EffectGear::EffectGear (const EffectModel& row) : model (row)
{
}

EffectGear::~EffectGear() = default;

void EffectGear::attachParameters (InitialCalls initialCalls)
{
    // If the row's document is missing, debug builds assert and an empty document is attached
    // instead.
    const char* document = BuiltInParameters::find (model.parameters);
    jassert (document != nullptr);
    parameters.attach (model.modelId, juce::String::fromUTF8 (document != nullptr ? document : ""));

    // The initial calls go through parameterChanged, so they are power-filtered and sanitised like
    // any later change.
    for (const auto& [id, value] : initialCalls)
        parameterChanged (id, value);
}

void EffectGear::detachParameters()
{
    parameters.detach();
}

juce::String EffectGear::getLayoutXml()
{
    return BuiltInLayouts::find (model.layout);
}

void EffectGear::parameterChanged (const juce::String& parameterId, float value)
{
    // An id that followPower takes stops here; every other value reaches handleParameter already
    // sanitised.
    if (! parameters.followPower (parameterId, value))
        handleParameter (parameterId, parameters.sanitise (parameterId, value));
}

void EffectGear::process (juce::dsp::ProcessContextReplacing<float>& context)
{
    // With power off the block passes through untouched and no effect state advances.
    if (! parameters.isPowerOn())
        return;
    // No effect sees a non-finite sample or one of absurd size (a float's maximum would
    // overflow filter and oversampler states).
    ModellingDSP::KorvaneDSP::limitSamples (context.getOutputBlock(), ModellingDSP::KorvaneDSP::sampleLimit);
    processEffect (context);
}

void EffectGear::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareEffect (spec);
}

void EffectGear::setOversampling (int choice)
{
    // While off the gear stands still; the slot repeats its choice before every block, so a
    // change made meanwhile starts with the first block after switching on.
    if (model.oversampled && parameters.isPowerOn())
        setEffectOversampling (choice);
}

//==============================================================================
namespace EffectPath
{
void scale (const juce::dsp::ProcessContextReplacing<float>& context, float factor) noexcept
{
    context.getOutputBlock().multiplyBy (factor);
}
} // namespace EffectPath

void SmoothedGain::prepare (double sampleRate, float rampSeconds) noexcept
{
    // Setting current to target cancels any ramp in progress, so the gain stands still right after
    // prepare.
    ramp.setCurrentAndTarget (getTarget());
    ramp.reset (ModellingDSP::KorvaneDSP::LinearRamp::lengthFor (sampleRate, rampSeconds));
}

void SmoothedGain::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    // The target is read once per block, so a change made during a block waits for the next one.
    ramp.setTarget (getTarget());
    auto& block = context.getOutputBlock();
    const auto numChannels = block.getNumChannels();
    const int n = (int) block.getNumSamples();

    // With no ramp running, one multiply covers the whole block at the standing gain.
    if (! ramp.isSmoothing())
    {
        block.multiplyBy (ramp.getNext());
        return;
    }

    // Samples are the outer loop so every channel gets the same gain at each sample and the
    // channels stay in step.
    for (int i = 0; i < n; ++i)
    {
        const float g = ramp.getNext();
        for (size_t ch = 0; ch < numChannels; ++ch)
            block.getChannelPointer (ch)[i] *= g;
    }
}

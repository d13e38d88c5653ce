#include "gear/effects/EffectGear.h"
#include "core/base/BuiltInLayouts.h"
#include "core/base/BuiltInParameters.h"
#include "dsp/NonFinite.h"
#include "dsp/SampleLimit.h"

#include <cmath>

namespace
{
const EffectModel& modelFor (const char* modelId)
{
    if (const auto* m = EffectModels::find (modelId))
        return *m;
    jassertfalse; // every effect class names an effect row of the registry
    static const EffectModel unknown { "", "", "", GearKind::effect, 0, PanelFormat::pedal, false, false, "", "", {}, nullptr };
    return unknown;
}
} // namespace

EffectGear::EffectGear (const char* modelId) : model (modelFor (modelId))
{
}

EffectGear::~EffectGear()
{
    // Derived destructors detach before their members go; this covers one that failed to.
    jassert (! attached);
    detachParameters();
}

void EffectGear::attachParameters (InitialCalls initialCalls)
{
    jassert (! parameters.has_value());
    const char* document = BuiltInParameters::find (model.modelId);
    jassert (document != nullptr);
    parameters.emplace (*this, model.modelId, juce::String::fromUTF8 (document != nullptr ? document : ""));

    for (const auto& id : parameters->parameterIds)
        if (auto* p = parameters->valueTreeState.getParameter (id))
        {
            const auto& range = p->getNormalisableRange();
            limits.push_back ({ id, juce::jmin (range.start, range.end), juce::jmax (range.start, range.end),
                                p->convertFrom0to1 (p->getDefaultValue()) });
        }

    for (const auto& id : parameters->parameterIds)
        parameters->valueTreeState.addParameterListener (id, this);
    attached = true;

    for (const auto& [id, value] : initialCalls)
        parameterChanged (id, value);
}

void EffectGear::detachParameters()
{
    if (! parameters.has_value())
        return;
    for (const auto& id : parameters->parameterIds)
        parameters->valueTreeState.removeParameterListener (id, this);
    attached = false;
    parameters.reset();
}

juce::String EffectGear::getLayoutXml()
{
    return BuiltInLayouts::find (model.layout);
}

void EffectGear::setAutomationValue (int slot, float value)
{
    if (parameters)
        parameters->setAutomationValue (slot, value);
}

float EffectGear::sanitise (const juce::String& parameterId, float value) const noexcept
{
    for (const auto& l : limits)
        if (l.id == parameterId)
            return std::isnan (value) ? l.defaultValue : juce::jlimit (l.minimum, l.maximum, value);
    return value;
}

void EffectGear::parameterChanged (const juce::String& parameterId, float value)
{
    // Any value but exactly 1 (NaN too) switches the gear off.
    if (parameterId == "power")
        powerOn.store (value == 1.0f, std::memory_order_relaxed);
    else
        handleParameter (parameterId, sanitise (parameterId, value));
}

void EffectGear::process (juce::dsp::ProcessContextReplacing<float>& context)
{
    if (! powerOn.load (std::memory_order_relaxed))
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
    if (model.oversampled && powerOn.load (std::memory_order_relaxed))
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
    ramp.setCurrentAndTarget (getTarget());
    ramp.reset (ModellingDSP::KorvaneDSP::LinearRamp::lengthFor (sampleRate, rampSeconds));
}

void SmoothedGain::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    ramp.setTarget (getTarget());
    auto& block = context.getOutputBlock();
    const auto numChannels = block.getNumChannels();
    const int n = (int) block.getNumSamples();

    if (! ramp.isSmoothing())
    {
        block.multiplyBy (ramp.getNext());
        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const float g = ramp.getNext();
        for (size_t ch = 0; ch < numChannels; ++ch)
            block.getChannelPointer (ch)[i] *= g;
    }
}

/*
 * Builds the parameter set from a document on attach, records each parameter's plain range and
 * default for sanitise, and registers the one listener on every parameter. Detach stops the
 * listening before it drops the set. Reads and sets go through the set while it is attached;
 * otherwise they do nothing or return the given fallback.
 */
#include "base/GearParameters.h"

#include <cmath>

GearParameters::GearParameters (juce::AudioProcessor& o, juce::AudioProcessorValueTreeState::Listener& l)
    : owner (o),
      listener (l)
{
}

GearParameters::~GearParameters()
{
    // Owners detach before the members their listener uses go; this covers one that failed to.
    jassert (! manager.has_value());
    detach();
}

void GearParameters::attach (const juce::String& name, const juce::String& document)
{
    jassert (! manager.has_value());
    manager.emplace (owner, name, document);

    for (const auto& id : manager->parameterIds)
        if (auto* p = manager->valueTreeState.getParameter (id))
        {
            const auto& range = p->getNormalisableRange();
            // jmin and jmax order the two ends, so a range written high to low still clamps. The
            // default is stored as a plain value.
            limits.push_back ({ id, juce::jmin (range.start, range.end), juce::jmax (range.start, range.end),
                                p->convertFrom0to1 (p->getDefaultValue()) });
        }

    // Listening starts only after every range is recorded, so values can already be sanitised by
    // the first callback.
    for (const auto& id : manager->parameterIds)
        manager->valueTreeState.addParameterListener (id, &listener);
}

void GearParameters::detach()
{
    if (! manager.has_value())
        return;
    for (const auto& id : manager->parameterIds)
        manager->valueTreeState.removeParameterListener (id, &listener);
    manager.reset();
}

void GearParameters::setAutomationValue (int slot, float value)
{
    if (manager)
        manager->setAutomationValue (slot, value);
}

bool GearParameters::followPower (const juce::String& parameterId, float value) noexcept
{
    if (parameterId != "power")
        return false;
    powerOn.store (value == 1.0f, std::memory_order_relaxed);
    return true;
}

float GearParameters::sanitise (const juce::String& parameterId, float value) const noexcept
{
    for (const auto& l : limits)
        if (l.id == parameterId)
            return std::isnan (value) ? l.defaultValue : juce::jlimit (l.minimum, l.maximum, value);
    return value;
}

juce::RangedAudioParameter* GearParameters::find (const juce::String& parameterId) const
{
    return manager ? manager->valueTreeState.getParameter (parameterId) : nullptr;
}

float GearParameters::read (const juce::String& parameterId, float fallback) const
{
    auto* value = manager ? manager->valueTreeState.getRawParameterValue (parameterId) : nullptr;
    return value != nullptr ? value->load() : fallback;
}

void GearParameters::set (juce::RangedAudioParameter* parameter, float plainValue)
{
    // For a linear range of 0 to 10, a plain value of 5 is sent as 0.5.
    if (parameter != nullptr)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

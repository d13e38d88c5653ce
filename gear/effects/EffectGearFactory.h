#pragma once
// Effect gear by model id, for the gear factory.
#include "base/GearProcessor.h"
#include <memory>

// The effect gear of this model id (the registry row's id, matched exactly), or null for an id
// that names no effect.
std::unique_ptr<GearProcessor> createEffectGear (const juce::String& modelId);

// Every effect model id of the registry, in registry order.
juce::StringArray getEffectGearModelIds();

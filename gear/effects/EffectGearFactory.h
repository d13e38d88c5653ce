#pragma once
// Effect gear by model id, for the gear factory.
#include "core/base/GearProcessor.h"
#include <memory>

// The effect gear of this model id (matched exactly), or null for an id whose gear is not
// built here (the factory then keeps its stand-in).
std::unique_ptr<GearProcessor> createEffectGear (const juce::String& modelId);

// Every model id createEffectGear builds, in catalogue order.
juce::StringArray getEffectGearModelIds();

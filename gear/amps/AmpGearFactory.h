#pragma once
// Amplifier gear by model id, for the gear factory.
#include "core/base/GearProcessor.h"
#include <memory>

// The amp gear of this model id (matched exactly), or null for an id that names no amp here.
std::unique_ptr<GearProcessor> createAmpGear (const juce::String& modelId);

// Every model id createAmpGear builds, in table order.
juce::StringArray getAmpGearModelIds();

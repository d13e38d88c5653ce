#pragma once
// Amplifier gear by model id, for the gear factory.
#include "base/GearProcessor.h"
#include <memory>

// The amp gear of this model id (the registry row's id, matched exactly), or null for an id
// that names no amp.
std::unique_ptr<GearProcessor> createAmpGear (const juce::String& modelId);

// Every amp model id of the registry, in registry order.
juce::StringArray getAmpGearModelIds();

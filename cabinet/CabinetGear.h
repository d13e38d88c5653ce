#pragma once
// Gear of the cab slots built by this layer.
#include "base/GearProcessor.h"
#include <memory>

// The gear of a cab-slot model id ("IRLoader", "CabLoader"), or null for ids of other layers.
std::unique_ptr<GearProcessor> createCabinetGear (const juce::String& modelId);

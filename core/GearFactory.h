#pragma once
#include "base/GearProcessor.h"
#include <functional>
#include <memory>

// Builds the gear named by a model id; never fails: an id that names no gear gives the empty gear.
std::unique_ptr<GearProcessor> createGear (const juce::String& modelId);

// Extra gear for tests and tools, asked before the built-in ids (null result: not handled).
using GearMaker = std::function<std::unique_ptr<GearProcessor> (const juce::String& modelId)>;
void setExtraGearMaker (GearMaker maker);

// Whether a model id names gear (a registry model or the extra maker's), not the empty gear.
bool namesGear (const juce::String& modelId);

// Every built-in model id of the gear registry except the collection models, in registry order.
juce::StringArray getBuiltInModelIds();

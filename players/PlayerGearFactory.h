#pragma once
// Player gear by model id, for the gear factory.
#include "base/GearProcessor.h"
#include <memory>

// The player gear of this model id (matched exactly), or null for an id that names no player.
std::unique_ptr<GearProcessor> createPlayerGear (const juce::String& modelId);

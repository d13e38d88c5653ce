#pragma once
#include "base/BuiltInLayouts.h"
#include "base/BuiltInParameters.h"
#include "base/GearRegistry.h"

// The built-in documents that the registry row of a model id names (the id matched exactly, as
// GearRegistry::find matches it): the layout text, empty for none; the parameter document, or null.
inline juce::String layoutOfModel (const juce::String& modelId)
{
    const auto* row = GearRegistry::find (modelId);
    return row != nullptr ? BuiltInLayouts::find (row->layout) : juce::String();
}

inline const char* parametersOfModel (const juce::String& modelId)
{
    const auto* row = GearRegistry::find (modelId);
    return row != nullptr ? BuiltInParameters::find (row->parameters) : nullptr;
}

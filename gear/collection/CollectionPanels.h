#pragma once
// The layout documents of the collection models' panels, made from the panel of each model's
// row. The layout files under resources/layouts/collection are written from them by tools/panelgen.
#include "gear/collection/CollectionModels.h"

namespace Collection
{
// The layout document of a model's panel.
juce::String makePanelLayout (const ModelRow& row);

// The document of a display name (exact, case-sensitive), built once; empty for other names.
juce::String panelLayoutFor (const juce::String& displayName);
} // namespace Collection

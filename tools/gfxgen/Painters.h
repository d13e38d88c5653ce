#pragma once
#include "tools/gfxgen/ImageCatalog.h"
#include <map>

namespace gfxgen
{
// Draws one image of the archive with JUCE's software renderer. Menu icons show a miniature of
// a background that was rendered before them (looked up by name in rendered).
juce::Image renderImage (const ImageSpec& spec, const std::map<juce::String, juce::Image>& rendered);

// Where a background draws the label of one of its controls (absolute layout units).
struct PlacedLabel
{
    juce::String widgetId;
    juce::StringArray lines; // the label's words, on one or two lines
    juce::Rectangle<float> area;   // empty when no place was found
    float fontHeight = 0.0f;
};

// The labels of a background's controls (every widget that isLabelled and lies on the panel),
// each next to its control's picture, clear of every picture and of the other labels.
std::vector<PlacedLabel> placeLabels (const ImageSpec& background);
} // namespace gfxgen

#pragma once
#include "tools/gfxgen/ImageCatalog.h"
#include <map>

namespace gfxgen
{
// Draws one image of the archive with JUCE's software renderer. Menu icons show a miniature of
// a background that was rendered before them (looked up by name in rendered).
juce::Image renderImage (const ImageSpec& spec, const std::map<juce::String, juce::Image>& rendered);
} // namespace gfxgen

#pragma once
#include <juce_graphics/juce_graphics.h>

// Small helpers shared by the asset generators. Everything here is deterministic: the same
// inputs give the same pixels and the same encoded bytes on every run.
namespace artkit
{
// PNG bytes of the image (juce::PNGImageFormat; no timestamps or other varying chunks).
juce::MemoryBlock encodePng (const juce::Image& image);

// 32-bit FNV-1a hash of the UTF-8 bytes of the text.
juce::uint32 hashOf (const juce::String& text);

// A colour chosen from the text's hash with the given saturation and brightness.
juce::Colour colourFor (const juce::String& seed, float saturation, float brightness);

// A font of the fixed typeface the generators draw text with (DejaVu Sans, regular or bold,
// loaded from Debian's fonts-dejavu-core when present; JUCE's default sans-serif otherwise).
juce::Font font (float height, bool bold);

// Linear congruential generator with a fixed sequence for a given seed.
class Random
{
public:
    explicit Random (juce::uint32 seed) : state (seed == 0 ? 0x9e3779b9u : seed) {}

    juce::uint32 nextInt();
    float nextFloat();  // 0 .. 1
    float nextSigned(); // -1 .. 1

private:
    juce::uint32 state;
};

// Draws text centred in the area, shrinking the font until it fits the area's width.
void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height, bool bold,
                     juce::Colour colour);
// Writes the bytes to the file (creating its folder) unless it already holds exactly them.
bool saveIfChanged (const juce::File& file, const juce::MemoryBlock& data);
} // namespace artkit

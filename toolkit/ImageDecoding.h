#pragma once
#include <juce_graphics/juce_graphics.h>

// Decoding of pictures from untrusted data (the graphics archive): the declared size is checked
// before anything is allocated, and malformed data gives a null image, never a crash.
namespace ImageLimits
{
constexpr int maxSide = 65535;
constexpr juce::int64 maxPixels = (juce::int64) 1 << 24;

// Reads the width and height from a PNG, JPEG or GIF header; false when the data is none of
// these or its header is unreadable.
bool readImageSize (const void* data, size_t size, int& width, int& height);

// True when the data is a PNG, JPEG or GIF whose declared size is within the limits.
bool isWithinLimits (const void* data, size_t size);

// Decodes PNG (libpng), JPEG (libjpeg) or the first frame of a GIF (giflib) within the limits;
// anything else gives a null image.
juce::Image decodeBounded (const void* data, size_t size);
} // namespace ImageLimits

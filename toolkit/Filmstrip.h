#pragma once
#include <juce_graphics/juce_graphics.h>

// One image holds all frames of a widget, either as a vertical strip or as a grid of ten
// columns filled column by column; the chosen frame is drawn stretched over the widget.
namespace KorvaneGUI::Filmstrip
{
// Frame for proportion p (0..1): the nearest integer (halves to even, single precision) to
// (frames - 1 - o) x p, o = 1 with the offset, so the last frame is then never chosen.
// Always within 0 .. frames - 1 (0 when frames < 1).
int chooseFrame (float proportion, int frames, bool wantsOffset);

// Source rectangle of frame index: a vertical strip when frames >= 11, the image is narrower
// than tall and not fat; otherwise the grid of 10 columns and frames / 10 rows. Layouts
// with fewer than ten frames have no grid and are read as a vertical strip. The rectangle
// is clipped to the image; empty when there is nothing to draw.
juce::Rectangle<int> frameSource (int imageWidth, int imageHeight, int frames, bool fat, int index);

// Source rectangle of frame index in a vertical strip of frames cells (switches, hot spots);
// empty for an index outside 0 .. frames - 1.
juce::Rectangle<int> stripSource (int imageWidth, int imageHeight, int frames, int index);

// Draws the source rectangle of the image stretched over (0, 0, width, height); nothing for a
// null image or an empty source.
void drawFrame (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source, int width, int height);
} // namespace KorvaneGUI::Filmstrip

/*
 * Picks and draws frames of a widget's filmstrip image. chooseFrame maps a slider proportion to a
 * frame number. frameSource turns that number into a source rectangle, either in the vertical
 * strip or in the ten-column grid. drawFrame stretches that rectangle over the widget.
 */
#include "toolkit/Filmstrip.h"
#include "toolkit/Numbers.h"

namespace KorvaneGUI::Filmstrip
{
int chooseFrame (float proportion, int frames, bool wantsOffset)
{
    if (frames < 1)
        return 0;
    // NaN counts as 0, and other values are clamped to 0..1, so 1.7 acts as 1.
    const float p = std::isnan (proportion) ? 0.0f : juce::jlimit (0.0f, 1.0f, proportion);
    // Example: 60 frames with the offset give 58 steps; p = 0.5 gives frame 29 and p = 1 gives
    // frame 58, so frame 59 is never reached.
    const float steps = (float) (frames - 1 - (wantsOffset ? 1 : 0));
    const float product = steps * p;
    return juce::jlimit (0, frames - 1, Numbers::roundHalfEven (product));
}

juce::Rectangle<int> stripSource (int imageWidth, int imageHeight, int frames, int index)
{
    if (frames < 1 || imageWidth <= 0 || imageHeight <= 0 || index < 0 || index >= frames)
        return {};
    // Integer division: a 300-pixel-high strip of 7 frames has 42-pixel cells, and the last 6
    // pixels are never read.
    const int cell = imageHeight / frames;
    return juce::Rectangle<int> (0, index * cell, imageWidth, cell).getIntersection ({ 0, 0, imageWidth, imageHeight });
}

juce::Rectangle<int> frameSource (int imageWidth, int imageHeight, int frames, bool fat, int index)
{
    if (frames < 1 || imageWidth <= 0 || imageHeight <= 0)
        return {};
    index = juce::jlimit (0, frames - 1, index);

    const int rows = frames / 10;
    // With fewer than ten frames rows is 0, which the grid path would divide by, so such layouts
    // fall back to the strip.
    const bool strip = (frames >= 11 && imageWidth < imageHeight && ! fat) || rows == 0;
    if (strip)
        return stripSource (imageWidth, imageHeight, frames, index);

    const int columnWidth = imageWidth / 10;
    const int rowHeight = imageHeight / rows;
    // Example: 120 frames give 12 rows; frame 25 sits in column 25 / 12 = 2, row 25 % 12 = 1.
    const juce::Rectangle<int> cell ((index / rows) * columnWidth, (index % rows) * rowHeight, columnWidth, rowHeight);
    return cell.getIntersection ({ 0, 0, imageWidth, imageHeight });
}

void drawFrame (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source, int width, int height)
{
    if (! image.isValid() || source.isEmpty() || width <= 0 || height <= 0)
        return;
    g.drawImage (image, 0, 0, width, height, source.getX(), source.getY(), source.getWidth(), source.getHeight(),
                 false);
}
} // namespace KorvaneGUI::Filmstrip

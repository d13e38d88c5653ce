/*
 * Lays out and draws the face of a button or drop-down from chained areas. backgroundArea gives
 * the background for a widget size, innerArea shrinks it by the margin and moves it by the
 * offsets, and imageArea places the image inside by mode. drawFaceImage and drawCaption paint into
 * those areas; setFaceImage stores the layout and image they use.
 */
#include "toolkit/WidgetFace.h"
#include "toolkit/GraphicsStore.h"

namespace KorvaneGUI::Widgets
{
void WidgetFace::setFaceImage (const juce::String& imageName, const juce::String& basePath, int margin, int offsetX,
                               int offsetY, float alpha, int mode)
{
    imageMargin = margin;
    imageOffsetX = offsetX;
    imageOffsetY = offsetY;
    image = resolveWidgetImage (imageName, basePath);
    // Set whatever image resolves to; drawFaceImage still skips an invalid image.
    hasImage = true;
    imageAlpha = alpha;
    imageMode = mode;
}

juce::Rectangle<float> WidgetFace::backgroundArea (int width, int height)
{
    // For example, 100 by 30 gives (1, 1, 98, 24); widths of 2 or less and heights of 6 or less
    // give 0.
    return { 1.0f, 1.0f, width > 2 ? (float) (width - 2) : 0.0f, height > 6 ? (float) (height - 6) : 0.0f };
}

juce::Rectangle<float> WidgetFace::innerArea (juce::Rectangle<float> background) const
{
    const float m = (float) imageMargin;
    // Two pixels per side plus the margin; e.g. a 98 by 24 background with margin 2 gives 90 by 16
    // at (5, 5) before the offsets.
    const float w = juce::jmax (juce::jmax (background.getWidth() - 4.0f, 0.0f) - 2.0f * m, 0.0f);
    const float h = juce::jmax (juce::jmax (background.getHeight() - 4.0f, 0.0f) - 2.0f * m, 0.0f);
    return { 3.0f + m + (float) imageOffsetX, 3.0f + m + (float) imageOffsetY, w, h };
}

juce::Rectangle<int> WidgetFace::imageArea (juce::Rectangle<float> inner) const
{
    const float x = inner.getX(), y = inner.getY(), w = inner.getWidth(), h = inner.getHeight();
    // Mode 0 ignores x, margin and offset horizontally: an h-by-h square at x 4, e.g. (4, y, 16,
    // 16) for h = 16.
    if (imageMode == 0)
        return { 4, (int) y, (int) h, (int) h };
    // Mode 2 puts the square flush with the inner area's right edge; any other mode uses the whole
    // inner area.
    if (imageMode == 2)
        return { (int) (x + w - h), (int) y, (int) h, (int) h };
    return { (int) x, (int) y, (int) w, (int) h };
}

void WidgetFace::drawFaceImage (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area, bool tinted)
{
    if (picture.isValid())
        g.drawImageWithin (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                           juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, tinted);
}

void WidgetFace::drawCaption (juce::Graphics& g, juce::Rectangle<float> inner, bool enabled) const
{
    g.setColour (enabled ? captionColour : captionColour.withAlpha (0.13f));
    g.setFont (captionFont);
    const bool besideImage = imageMode == 2 && captionJustification == juce::Justification::centredLeft;
    // The caption's left edge moves in by half the inner height, e.g. from x 5 to 13 when the
    // height is 16.
    const auto area = besideImage ? inner.withX (inner.getX() + inner.getHeight() / 2.0f) : inner;
    g.drawText (caption, area, juce::Justification (captionJustification), true);
}
} // namespace KorvaneGUI::Widgets

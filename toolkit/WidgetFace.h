#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KorvaneGUI::Widgets
{
// The image and caption of buttons and drop-downs: an image area inside a rounded background
// rectangle, and a caption over the same area.
class WidgetFace
{
public:
    int imageMode = 1; // 0 square at the left, 1 fitted into the inner area, 2 square at the right
    int imageMargin = 0;
    int imageOffsetX = 0, imageOffsetY = 0;
    float imageAlpha = 1.0f;
    juce::String caption;
    juce::Font captionFont;
    juce::Colour captionColour { 0x00000000 };
    int captionJustification = juce::Justification::centred;
    juce::Image image;
    bool hasImage = false;

    // Stores margin, offsets, alpha and mode, and takes the embedded picture of the name.
    void setFaceImage (const juce::String& imageName, const juce::String& basePath, int margin, int offsetX,
                       int offsetY, float alpha, int mode);

    // Background rectangle (1, 1, bw, bh) of a widget of the given size.
    static juce::Rectangle<float> backgroundArea (int width, int height);

    // The inner area of a background rectangle, less the margin, moved by the offsets.
    juce::Rectangle<float> innerArea (juce::Rectangle<float> background) const;

    // Where the image of the current mode goes within the inner area (truncated to integers).
    juce::Rectangle<int> imageArea (juce::Rectangle<float> inner) const;

    // Draws the image centred and only reduced in size, filling its alpha with the current
    // colour when tinted.
    static void drawFaceImage (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area, bool tinted);

    // Draws the caption (at alpha 0.13 while disabled), beside a right-hand image when the mode
    // is 2 and the caption is left-justified.
    void drawCaption (juce::Graphics& g, juce::Rectangle<float> inner, bool enabled) const;
};
} // namespace KorvaneGUI::Widgets

/*
 * Holds the two combo widgets and the helpers they share. The helpers fill the items from one
 * ";"-separated text and look up the selected caption. Each widget keeps its own items array,
 * parallel to the juce ids that start at 1. Each paint recomputes the caption from that array, so
 * the caption follows the selection. ComboBox paints in the WidgetFace style and offers the
 * automation menu. ComboBoxButtons draws only centred text between two arrow buttons.
 */
#include "toolkit/ComboBoxes.h"

namespace KorvaneGUI::Widgets
{
juce::StringArray addItemsFromText (juce::ComboBox& box, const juce::String& text)
{
    auto items = juce::StringArray::fromTokens (text, ";", "");
    // Ids are assigned in order from 1, so "a;b;c" gives a=1, b=2, c=3.
    box.addItemList (items, 1);
    return items;
}

juce::String selectedItemText (const juce::ComboBox& box, const juce::StringArray& items)
{
    const int id = box.getSelectedId();
    // Id 0 (nothing selected) becomes -1 and yields empty text. Id 3 with three items reads
    // items[2].
    return juce::isPositiveAndBelow (id - 1, items.size()) ? items[id - 1] : juce::String();
}

//==============================================================================
ComboBox::ComboBox() : juce::ComboBox (juce::String())
{
    captionFont = juce::Font (14.0f);
    captionColour = juce::Colour (0xffffffff);
    captionJustification = juce::Justification::centredLeft;
}

ComboBox::~ComboBox()
{
    attachment.reset();
}

void ComboBox::setItemsFromText (const juce::String& text)
{
    items = addItemsFromText (*this, text);
}

void ComboBox::setImages (const juce::String& imageName, const juce::String& basePath, int margin, int offsetX,
                          int offsetY, float alpha, int mode)
{
    setFaceImage (imageName, basePath, margin, offsetX, offsetY, alpha, mode);
}

void ComboBox::mouseDown (const juce::MouseEvent& e)
{
    // A right click without a manager keeps the normal juce behaviour and opens the item list.
    if (isRightButtonPress (e) && parameterManager != nullptr)
    {
        showWidgetMenu (createShortMenu (*this), *this);
        return;
    }
    juce::ComboBox::mouseDown (e);
}

void ComboBox::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void ComboBox::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void ComboBox::paint (juce::Graphics& g)
{
    caption = selectedItemText (*this, items);

    const auto r = backgroundArea (getWidth(), getHeight());
    // Disabled boxes get a fainter wash, 0.04 instead of 0.16.
    g.setColour (juce::Colours::white.withAlpha (isEnabled() ? 0.16f : 0.04f));
    g.fillRoundedRectangle (r, 4.0f);
    // Hover stacks a second wash of the same alpha.
    if (hovered)
        g.fillRoundedRectangle (r, 4.0f);

    const auto inner = innerArea (r);
    // Only image modes 1 and 2 draw the face image; other modes show just the caption.
    if (hasImage && (imageMode == 1 || imageMode == 2))
    {
        g.setOpacity (imageAlpha);
        drawFaceImage (g, image, imageArea (inner), false);
        g.setOpacity (1.0f);
    }
    drawCaption (g, inner, isEnabled());
}

//==============================================================================
ComboBoxButtons::ComboBoxButtons() : juce::ComboBox (juce::String())
{
    rightArrow.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xb6")));
    leftArrow.setButtonText (juce::String (juce::CharPointer_UTF8 ("\xe2\x97\x80")));
    for (auto* arrow : { &rightArrow, &leftArrow })
    {
        // Transparent button colour, so only the arrow glyph is visible.
        arrow->setColour (juce::TextButton::buttonColourId, juce::Colour (0x00000000));
        addAndMakeVisible (*arrow);
    }
}

void ComboBoxButtons::setItemsFromText (const juce::String& text)
{
    items = addItemsFromText (*this, text);
}

void ComboBoxButtons::resized()
{
    const int W = getWidth(), H = getHeight();
    // The arrows are squares of side H at each end: with W=120 and H=20 they span 0..20 and
    // 100..120.
    leftArrow.setBounds (0, 0, H, H);
    rightArrow.setBounds (W - H, 0, H, H);
}

void ComboBoxButtons::paint (juce::Graphics& g)
{
    caption = selectedItemText (*this, items);
    // Disabled text keeps its colour at alpha 0.13.
    g.setColour (isEnabled() ? captionColour : captionColour.withAlpha (0.13f));
    g.setFont (captionFont);
    g.drawText (caption, getLocalBounds(), juce::Justification::centred, true);
}
} // namespace KorvaneGUI::Widgets

#pragma once
#include <juce_audio_processors/juce_audio_processors.h>
#include "toolkit/AutomationMenu.h"
#include "toolkit/WidgetFace.h"

namespace KorvaneGUI::Widgets
{
// Fills a combo box from one text with ";" between the items; the first item gets id 1.
juce::StringArray addItemsFromText (juce::ComboBox& box, const juce::String& text);

// The caption of the selected item (empty when nothing or an unknown id is selected).
juce::String selectedItemText (const juce::ComboBox& box, const juce::StringArray& items);

// Drop-down of the player and cabinet views, drawn like a Button and bindable to a choice parameter.
class ComboBox : public juce::ComboBox, public AutomationTarget, public WidgetFace
{
public:
    ComboBox();
    ~ComboBox() override;

    void setItemsFromText (const juce::String& text);
    void setImages (const juce::String& imageName, const juce::String& basePath, int margin, int offsetX, int offsetY,
                    float alpha, int mode);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void resized() override {}
    void paint (juce::Graphics& g) override;

    juce::StringArray items;
    bool hovered = false;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBox)
};

// The layout's "combo": the selected item's text between two arrow buttons.
class ComboBoxButtons : public juce::ComboBox
{
public:
    ComboBoxButtons();

    void setItemsFromText (const juce::String& text);

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void resized() override;
    void paint (juce::Graphics& g) override;

    juce::StringArray items;
    juce::TextButton rightArrow, leftArrow;
    juce::String caption;
    juce::Font captionFont { 14.0f };
    juce::Colour captionColour { 0xffffffff };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxButtons)
};
} // namespace KorvaneGUI::Widgets

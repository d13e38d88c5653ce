#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// A read-only list of text lines with alternating row shades. The owner replaces `items`,
// then calls listBox.updateContent() and repaints.
class SimpleListBox : public juce::Component, public juce::ListBoxModel
{
public:
    SimpleListBox();
    ~SimpleListBox() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int rowHeight = 22;
    // Alpha of the white shade of a row.
    static float rowShadeAlpha (int row) { return row % 2 == 0 ? 0.1f : 0.05f; }

    juce::ListBox listBox;
    juce::StringArray items;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleListBox)
};

/*
 * Lays a juce::ListBox over a faint rounded panel and acts as its own model. Rows come straight
 * from items, and each row is drawn as a shaded rounded strip with its text in translucent white.
 */
#include "toolkit/SimpleListBox.h"

SimpleListBox::SimpleListBox()
{
    listBox.setModel (this);
    addAndMakeVisible (listBox);
    listBox.setRowHeight (rowHeight);
    // A fully transparent list background lets this component's panel show through.
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00ffffff));
}

SimpleListBox::~SimpleListBox()
{
    // Clears the model first so the list box, destroyed after this body, does not call back into
    // this object.
    listBox.setModel (nullptr);
}

int SimpleListBox::getNumRows()
{
    return items.size();
}

void SimpleListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    g.setColour (juce::Colours::white.withAlpha (rowShadeAlpha (row)));
    // Inset 2 pixels on each side; the selected flag is ignored, so selected rows look like the
    // rest.
    g.fillRoundedRectangle (2.0f, 2.0f, (float) juce::jmax (width - 4, 0), (float) juce::jmax (height - 4, 0), 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.75f));
    // A row past the end of items reads as an empty string.
    g.drawText (items[row], 10, 0, width - 10, height, juce::Justification::centredLeft, true);
}

void SimpleListBox::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white.withAlpha (0.025f));
    g.fillRoundedRectangle (2.0f, 2.0f, (float) juce::jmax (getWidth() - 4, 0), (float) juce::jmax (getHeight() - 4, 0),
                            4.0f);
}

void SimpleListBox::resized()
{
    listBox.setBounds (getLocalBounds());
}

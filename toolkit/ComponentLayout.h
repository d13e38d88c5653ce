#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

namespace KorvaneGUI::Widgets
{
class PopupManager;
}

// Builds a gear panel's widgets from its layout document: the root's direct children
// "knob", "vu", "toggle", "combo", "hotspot" and "switch3" (any letter case) each make one
// widget, "background" sets the reference rectangle and the background picture's name;
// every other element is skipped. Numbers are truncated toward zero.
class ComponentLayout
{
public:
    explicit ComponentLayout (const juce::String& basePath = {});

    // Deletes the widgets of the list (last first), empties the bounds list and clears the
    // background image, then appends one widget per element in document order and its
    // rectangle (layout units) to bounds at the same index. Knobs keep a weak reference to
    // the popup manager. With noImages set the widgets keep only their picture names;
    // otherwise pictures are also taken from the embedded resources by file name.
    // A text that does not parse yields no widgets and keeps the background rectangle and name.
    void loadFromXml (const juce::String& layoutText, juce::OwnedArray<juce::Component>& widgets,
                      juce::Array<juce::Rectangle<int>>& bounds, juce::Rectangle<int>& backgroundBounds,
                      KorvaneGUI::Widgets::PopupManager* popupManager, bool noImages = true);

    juce::String basePath;
    juce::Image backgroundImage;
    juce::String backgroundImageName;
};

#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class GraphicsStore;

// Placing a panel built by ComponentLayout into its slot.
namespace PanelLayout
{
// Gives every knob (switches included), toggle and hot spot the store's picture of its
// picture name; meters and combo boxes get none.
void assignImages (const juce::OwnedArray<juce::Component>& widgets, const GraphicsStore& store);

// v x s rounded to the nearest integer (halves to even), the product in single precision.
int scaled (int v, float s);

// Scales the layout to the slot's height and centres it horizontally: s = slot height /
// background height (1 when the background has no height). The background becomes
// (dx, 0, W, H) in pixels; every widget becomes a visible child of the slot at its scaled
// rectangle moved by dx (a widget without a rectangle gets (dx, 0, 0, 0)); a toggle's hit area
// becomes the smallest integer rectangle holding it scaled, and a hot spot's areas are scaled
// with the panel (each edge rounded). Returns s.
float placeWidgets (juce::Component& slot, const juce::OwnedArray<juce::Component>& widgets,
                    const juce::Array<juce::Rectangle<int>>& layoutBounds, juce::Rectangle<int>& backgroundBounds);
} // namespace PanelLayout

/*
 * Fits a panel's widgets into a slot by giving them their pictures and then scaling the whole
 * layout to the slot's height. assignImages gives each picture-bearing widget its image from the
 * store. placeWidgets takes one scale factor from the heights, centres the scaled background
 * across the slot, and moves every widget, toggle hit area and hot spot area by that factor.
 * Widget rectangles are matched to layoutBounds by index. backgroundBounds is overwritten with
 * pixel values, so the caller's layout-unit background is gone after the call.
 */
#include "toolkit/PanelLayout.h"
#include "toolkit/Buttons.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/Knob.h"
#include "toolkit/Numbers.h"

using namespace KorvaneGUI::Widgets;

namespace PanelLayout
{
void assignImages (const juce::OwnedArray<juce::Component>& widgets, const GraphicsStore& store)
{
    for (auto* widget : widgets)
    {
        // Knob is tried first, then Toggle, then HotSpot, and any other widget keeps whatever
        // image it had.
        if (auto* knob = dynamic_cast<Knob*> (widget))
            knob->image = store.getImage (knob->imageName);
        else if (auto* toggle = dynamic_cast<Toggle*> (widget))
            toggle->image = store.getImage (toggle->imageName);
        else if (auto* spot = dynamic_cast<HotSpot*> (widget))
            spot->image = store.getImage (spot->imageName);
    }
}

int scaled (int v, float s)
{
    return KorvaneGUI::Numbers::roundHalfEven ((float) v * s);
}

namespace
{
juce::Rectangle<int> scaleRectangle (juce::Rectangle<int> r, float s, int dx)
{
    // Width and height come from the scaled far edge minus the scaled near edge, so neighbours
    // still meet. With s = 1.5, (1, w 1) gives x 2 and right 3, and (2, w 1) gives x 3 and right
    // roundHalfEven(4.5) = 4.
    const int x = scaled (r.getX(), s), y = scaled (r.getY(), s);
    return { x + dx, y, scaled (r.getX() + r.getWidth(), s) - x, scaled (r.getY() + r.getHeight(), s) - y };
}

juce::Rectangle<int> enclosingScaled (juce::Rectangle<int> r, float s)
{
    using KorvaneGUI::Numbers::truncateToInt;
    // Floor on the near edges and ceil on the far ones, so the result always covers the scaled
    // area. With s = 1.5, (1, w 1) becomes left 1, right 3, width 2.
    const int left = truncateToInt (std::floor ((float) r.getX() * s)),
              top = truncateToInt (std::floor ((float) r.getY() * s));
    const int right = truncateToInt (std::ceil ((float) (r.getX() + r.getWidth()) * s));
    const int bottom = truncateToInt (std::ceil ((float) (r.getY() + r.getHeight()) * s));
    return { left, top, right - left, bottom - top };
}
// Areas side by side stay side by side: every edge is rounded on its own.
juce::Array<juce::Rectangle<int>> scaledAreas (const juce::Array<juce::Rectangle<int>>& areas, float s)
{
    juce::Array<juce::Rectangle<int>> result;
    for (const auto& r : areas)
        result.add (scaleRectangle (r, s, 0));
    return result;
}
} // namespace

float placeWidgets (juce::Component& slot, const juce::OwnedArray<juce::Component>& widgets,
                    const juce::Array<juce::Rectangle<int>>& layoutBounds, juce::Rectangle<int>& backgroundBounds)
{
    // The ratio is divided in double before narrowing to float; a background of zero height keeps
    // the layout unscaled.
    const float s =
        backgroundBounds.getHeight() > 0 ? (float) ((double) slot.getHeight() / backgroundBounds.getHeight()) : 1.0f;

    const auto background = scaleRectangle (backgroundBounds, s, 0);
    // Integer halves: a slot 301 wide and a background 200 wide give dx = 150 - 100 = 50.
    const int dx = slot.getWidth() / 2 - background.getWidth() / 2;
    backgroundBounds = { dx, 0, background.getWidth(), background.getHeight() };

    for (int i = 0; i < widgets.size(); ++i)
    {
        auto* widget = widgets.getUnchecked (i);
        slot.addAndMakeVisible (widget);
        // Widgets past the end of layoutBounds get an empty rectangle, which scales to (dx, 0, 0,
        // 0).
        const auto r = i < layoutBounds.size() ? layoutBounds.getReference (i) : juce::Rectangle<int>();
        widget->setBounds (scaleRectangle (r, s, dx));
        // Hit areas and hot spot areas are scaled but not shifted by dx.
        if (auto* toggle = dynamic_cast<Toggle*> (widget))
            toggle->hitArea = enclosingScaled (toggle->layoutHitArea, s);
        else if (auto* spot = dynamic_cast<HotSpot*> (widget))
            spot->hotspots = scaledAreas (spot->layoutHotspots, s);
    }
    return s;
}
} // namespace PanelLayout

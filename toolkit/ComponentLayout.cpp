/*
 * Turns a layout XML text into widgets. An anonymous-namespace builder per tag reads that tag's
 * attributes with fallback texts. loadFromXml then sets the component id, optionally loads the
 * picture, and appends widget and rectangle at the same index. The caller's lists are emptied
 * before parsing, so a text that fails to parse leaves them empty.
 */
#include "toolkit/ComponentLayout.h"
#include "toolkit/Buttons.h"
#include "toolkit/ComboBoxes.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/Knob.h"
#include "toolkit/Meters.h"
#include "toolkit/Numbers.h"

using namespace KorvaneGUI::Widgets;
namespace Numbers = KorvaneGUI::Numbers;

namespace
{
int number (const juce::XmlElement& e, const char* name, const char* fallback)
{
    // The fallback text is used when the attribute is absent, and the result is truncated, so
    // "12.7" gives 12.
    return Numbers::readTruncated (e.getStringAttribute (name, fallback));
}

juce::Rectangle<int> rectangle (const juce::XmlElement& e, const char* fallbackXY)
{
    // x and y fall back to fallbackXY, and w and h to 10; an empty element with fallback "10"
    // gives (10,10,10,10).
    return { number (e, "x", fallbackXY), number (e, "y", fallbackXY), number (e, "w", "10"), number (e, "h", "10") };
}

bool flag (const juce::XmlElement& e, const char* name, const char* value)
{
    // Exact, case-sensitive match: "True" does not count as "true".
    return e.getStringAttribute (name) == value;
}

std::unique_ptr<juce::Component> makeKnob (const juce::XmlElement& e, PopupManager* popup)
{
    auto knob = std::make_unique<Knob>();
    knob->frames = number (e, "frames", "60");
    knob->imageName = e.getStringAttribute ("image");
    // wantsOffset is on unless the attribute is exactly "false"; fat, tempo and reverse are off
    // unless it is exactly "true".
    knob->wantsOffset = ! flag (e, "wantsOffset", "false");
    knob->fat = flag (e, "fat", "true");
    knob->tempo = flag (e, "tempo", "true");
    knob->reverse = flag (e, "reverse", "true");
    knob->text = e.getStringAttribute ("text");
    if (flag (e, "orientation", "horizontal"))
        knob->setSliderStyle (juce::Slider::LinearHorizontal);
    // Without a popup manager, the knob keeps its own default.
    if (popup != nullptr)
        knob->popupManager = popup;
    knob->captionBelow = true; // the panel's art labels it under the knob
    return knob;
}

std::unique_ptr<juce::Component> makeSwitch (const juce::XmlElement& e)
{
    auto s = std::make_unique<Switch3>();
    s->frames = number (e, "frames", "60");
    s->imageName = e.getStringAttribute ("image");
    return s;
}

std::unique_ptr<juce::Component> makeVUMeter (const juce::XmlElement& e)
{
    auto meter = std::make_unique<VUMeter>();
    meter->frames = number (e, "frames", "60");
    meter->imageName = e.getStringAttribute ("image");
    meter->wantsOffset = ! flag (e, "wantsOffset", "false");
    meter->fat = flag (e, "fat", "true");
    meter->number = Numbers::readWholeNumber (e.getStringAttribute ("number", "0"));
    return meter;
}

// The hit area: x2, y2 (default 0) and w2, h2 (default the element's own size).
juce::Rectangle<int> hitArea (const juce::XmlElement& e, juce::Rectangle<int> element)
{
    // An element (10,10,40,20) with no hit attributes gets the hit area (0,0,40,20), the whole
    // widget in its own coordinates.
    const int w2 = e.hasAttribute ("w2") ? number (e, "w2", "0") : element.getWidth();
    const int h2 = e.hasAttribute ("h2") ? number (e, "h2", "0") : element.getHeight();
    return { number (e, "x2", "0"), number (e, "y2", "0"), w2, h2 };
}

std::unique_ptr<juce::Component> makeToggle (const juce::XmlElement& e, juce::Rectangle<int> element)
{
    auto toggle = std::make_unique<Toggle>();
    toggle->imageName = e.getStringAttribute ("image");
    // Both rectangles start equal; layoutHitArea keeps the unscaled copy.
    toggle->layoutHitArea = toggle->hitArea = hitArea (e, element);
    const int radio = Numbers::readWholeNumber (e.getStringAttribute ("radio", "0"));
    // Zero or negative radio values leave the toggle out of any radio group.
    if (radio > 0)
        toggle->setRadioGroupId (radio, juce::sendNotification);
    return toggle;
}

std::unique_ptr<juce::Component> makeHotSpot (const juce::XmlElement& e)
{
    auto spot = std::make_unique<HotSpot>();
    spot->imageName = e.getStringAttribute ("image");
    const auto areas = e.getStringAttribute ("hotspots");
    // An empty attribute is skipped, leaving frames at 2 and no rectangles, so the spot never
    // takes a click.
    if (areas.isNotEmpty())
        spot->setHotspots (areas);
    return spot;
}

std::unique_ptr<juce::Component> makeCombo (const juce::XmlElement& e)
{
    auto combo = std::make_unique<ComboBoxButtons>();
    combo->setItemsFromText (e.getStringAttribute ("items"));
    return combo;
}

void loadEmbeddedImage (juce::Component& widget, const juce::String& basePath)
{
    // Only knobs, toggles and hot spots get their picture here; meters, switches and combos keep
    // only the name.
    if (auto* knob = dynamic_cast<Knob*> (&widget))
        knob->image = resolveWidgetImage (knob->imageName, basePath);
    else if (auto* toggle = dynamic_cast<Toggle*> (&widget))
        toggle->image = resolveWidgetImage (toggle->imageName, basePath);
    else if (auto* spot = dynamic_cast<HotSpot*> (&widget))
        spot->image = resolveWidgetImage (spot->imageName, basePath);
}
} // namespace

ComponentLayout::ComponentLayout (const juce::String& base) : basePath (base)
{
}

void ComponentLayout::loadFromXml (const juce::String& layoutText, juce::OwnedArray<juce::Component>& widgets,
                                   juce::Array<juce::Rectangle<int>>& bounds, juce::Rectangle<int>& backgroundBounds,
                                   PopupManager* popupManager, bool noImages)
{
    // The background name is overwritten only when a background element appears.
    backgroundImage = juce::Image();
    bounds.clear();
    widgets.clear (true); // deletes the last widget first

    const auto root = juce::parseXML (layoutText);
    // On a parse failure, the lists stay empty and the background rectangle and name are
    // untouched.
    if (root == nullptr)
        return;

    // Only direct children of the root are read; nested elements are ignored.
    for (auto* e : root->getChildIterator())
    {
        const auto tag = e->getTagName();
        if (tag.equalsIgnoreCase ("background"))
        {
            backgroundImageName = e->getStringAttribute ("image");
            // The background rectangle defaults to position 0,0, while widgets default to 10,10.
            // With several background elements, the last one wins.
            backgroundBounds = rectangle (*e, "0");
            continue;
        }

        const auto element = rectangle (*e, "10");
        std::unique_ptr<juce::Component> widget;
        if (tag.equalsIgnoreCase ("knob"))
            widget = makeKnob (*e, popupManager);
        else if (tag.equalsIgnoreCase ("vu"))
            widget = makeVUMeter (*e);
        else if (tag.equalsIgnoreCase ("toggle"))
            widget = makeToggle (*e, element);
        else if (tag.equalsIgnoreCase ("combo"))
            widget = makeCombo (*e);
        else if (tag.equalsIgnoreCase ("hotspot"))
            widget = makeHotSpot (*e);
        else if (tag.equalsIgnoreCase ("switch3"))
            widget = makeSwitch (*e);
        else
            continue;

        widget->setComponentID (e->getStringAttribute ("id"));
        if (! noImages)
            loadEmbeddedImage (*widget, basePath);
        // The OwnedArray now owns and later deletes the widget.
        widgets.add (widget.release());
        // Added right after the widget, so bounds[i] always belongs to widgets[i].
        bounds.add (element);
    }
}

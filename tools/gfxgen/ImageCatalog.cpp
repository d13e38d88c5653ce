#include "tools/gfxgen/ImageCatalog.h"
#include <map>

namespace gfxgen
{
int ImageSpec::imageWidth() const
{
    return grid ? cellWidth * 10 : cellWidth;
}

int ImageSpec::imageHeight() const
{
    return grid ? cellHeight * juce::jmax (1, frames / 10) : cellHeight * frames;
}

juce::Rectangle<int> ImageSpec::frameBounds (int frame) const
{
    if (! grid)
        return { 0, frame * cellHeight, cellWidth, cellHeight };
    const int rows = juce::jmax (1, frames / 10);
    return { (frame / rows) * cellWidth, (frame % rows) * cellHeight, cellWidth, cellHeight };
}

juce::String recordNameFor (const juce::String& imageReference)
{
    return imageReference.fromLastOccurrenceOf ("/", false, false);
}

namespace
{
// Numbers read as the layout loader reads them: leading decimal number, fraction dropped.
int wholeNumber (const juce::XmlElement& e, const char* attribute, int fallback)
{
    if (! e.hasAttribute (attribute))
        return fallback;
    return (int) e.getStringAttribute (attribute).getFloatValue();
}

juce::Rectangle<int> boundsOf (const juce::XmlElement& e)
{
    return { wholeNumber (e, "x", 10), wholeNumber (e, "y", 10), wholeNumber (e, "w", 10), wholeNumber (e, "h", 10) };
}

juce::Rectangle<int> clickAreaOf (const juce::XmlElement& e)
{
    if (! (e.hasAttribute ("x2") || e.hasAttribute ("y2") || e.hasAttribute ("w2") || e.hasAttribute ("h2")))
        return {};
    const auto b = boundsOf (e);
    return { wholeNumber (e, "x2", 0), wholeNumber (e, "y2", 0), wholeNumber (e, "w2", b.getWidth()),
             wholeNumber (e, "h2", b.getHeight()) };
}

std::vector<juce::Rectangle<int>> hotspotsOf (const juce::XmlElement& e)
{
    std::vector<juce::Rectangle<int>> areas;
    for (const auto& group : juce::StringArray::fromTokens (e.getStringAttribute ("hotspots"), ";", ""))
    {
        const auto n = juce::StringArray::fromTokens (group, ",", "");
        if (n.size() == 4)
            areas.push_back ({ n[0].getIntValue() / 2, n[1].getIntValue() / 2, n[2].getIntValue() / 2, n[3].getIntValue() / 2 });
    }
    return areas;
}

bool isWidgetTag (const juce::XmlElement& e)
{
    for (auto* tag : { "knob", "xknob", "switch3", "toggle", "hotspot", "vu", "combo", "graphic" })
        if (e.getTagName().equalsIgnoreCase (tag))
            return true;
    return false;
}

PanelKind panelKindOf (const juce::String& backgroundId, juce::Rectangle<int> bounds)
{
    if (backgroundId == "PedalPanel")
        return PanelKind::pedal;
    if (backgroundId == "FXPanel")
        return PanelKind::rack;
    if (backgroundId == "AmpPanel" || bounds.getWidth() > bounds.getHeight())
        return PanelKind::amp;
    return bounds.getWidth() * 2 < bounds.getHeight() ? PanelKind::rack : PanelKind::pedal;
}

ImageKind knobKindOf (const juce::XmlElement& e, juce::Rectangle<int> b, const juce::String& name)
{
    if (e.getStringAttribute ("orientation") == "horizontal")
        return ImageKind::slider;
    if (name.containsIgnoreCase ("Expression"))
        return ImageKind::expression;
    if (b.getHeight() > b.getWidth() * 8 / 5)
        return ImageKind::fader;
    return ImageKind::knob;
}

ImageSpec widgetSpec (const juce::XmlElement& e, const juce::String& name)
{
    ImageSpec s;
    s.name = name;
    const auto b = boundsOf (e);
    s.cellWidth = juce::jmax (4, b.getWidth());
    s.cellHeight = juce::jmax (4, b.getHeight());
    s.widgetId = e.getStringAttribute ("id");

    const auto tag = e.getTagName().toLowerCase();
    if (tag == "knob" || tag == "xknob" || tag == "vu")
    {
        s.kind = tag == "vu" ? ImageKind::meter : knobKindOf (e, b, name);
        s.frames = juce::jmax (1, wholeNumber (e, "frames", 60));
        // The loader reads a vertical strip when there are 11 or more frames, the image is narrower
        // than tall and "fat" is not "true", and a grid of 10 columns otherwise. Below 10 frames a
        // grid would have no rows, so such images stay strips.
        const bool fat = e.getStringAttribute ("fat") == "true";
        s.grid = (fat || s.frames < 11) && s.frames >= 10;
    }
    else if (tag == "switch3")
    {
        s.kind = ImageKind::switch3;
        s.frames = 3;
    }
    else if (tag == "toggle")
    {
        s.kind = ImageKind::toggle;
        s.frames = 2;
        s.clickArea = clickAreaOf (e);
        s.radioGroup = juce::jmax (0, e.getStringAttribute ("radio").getIntValue());
    }
    else if (tag == "hotspot")
    {
        s.kind = ImageKind::hotspot;
        s.hotspots = hotspotsOf (e);
        s.frames = s.hotspots.empty() ? 2 : (int) s.hotspots.size();
    }
    else
    {
        s.kind = ImageKind::still;
    }
    return s;
}
} // namespace

juce::StringArray referencedImages (const juce::String& layoutText)
{
    juce::StringArray names;
    if (auto xml = juce::parseXML (layoutText))
        for (auto* e : xml->getChildIterator())
        {
            const auto name = recordNameFor (e->getStringAttribute ("image"));
            if (name.isNotEmpty() && (e->getTagName().equalsIgnoreCase ("background") || isWidgetTag (*e)))
                names.addIfNotAlreadyThere (name);
        }
    return names;
}

std::vector<ImageSpec> collectImages (const std::vector<LayoutSource>& layouts, const std::vector<MenuIcon>& icons)
{
    std::vector<ImageSpec> specs;
    std::map<juce::String, size_t> byName;
    std::map<juce::String, juce::String> backgroundOfKey;

    auto add = [&] (ImageSpec spec)
    {
        auto found = byName.find (spec.name);
        if (found == byName.end())
        {
            byName[spec.name] = specs.size();
            specs.push_back (std::move (spec));
            return;
        }
        auto& first = specs[found->second];
        if (first.kind == spec.kind && first.kind != ImageKind::background)
        {
            first.cellWidth = juce::jmax (first.cellWidth, spec.cellWidth);
            first.cellHeight = juce::jmax (first.cellHeight, spec.cellHeight);
        }
    };

    for (const auto& layout : layouts)
    {
        auto xml = juce::parseXML (layout.text);
        if (xml == nullptr)
            continue;

        // The panel: the last background element, as the loader takes it.
        juce::String panelId;
        juce::Rectangle<int> panelBounds;
        for (auto* e : xml->getChildIterator())
            if (e->getTagName().equalsIgnoreCase ("background"))
            {
                panelId = e->getStringAttribute ("id");
                panelBounds = { wholeNumber (*e, "x", 0), wholeNumber (*e, "y", 0), wholeNumber (*e, "w", 10), wholeNumber (*e, "h", 10) };
            }

        std::vector<PanelWidget> widgets;
        for (auto* e : xml->getChildIterator())
            if (isWidgetTag (*e))
            {
                PanelWidget w { e->getTagName().toLowerCase(), e->getStringAttribute ("id"), boundsOf (*e), {} };
                const auto click = clickAreaOf (*e);
                if (! click.isEmpty())
                    w.clickArea = click + w.bounds.getPosition();
                widgets.push_back (w);
            }

        for (auto* e : xml->getChildIterator())
        {
            const auto name = recordNameFor (e->getStringAttribute ("image"));
            if (name.isEmpty())
                continue;

            if (e->getTagName().equalsIgnoreCase ("background"))
            {
                ImageSpec s;
                s.name = name;
                s.kind = ImageKind::background;
                s.cellWidth = juce::jmax (16, panelBounds.getWidth());
                s.cellHeight = juce::jmax (16, panelBounds.getHeight());
                s.panel = panelKindOf (panelId, panelBounds);
                s.title = layout.title;
                s.widgets = widgets;
                backgroundOfKey.emplace (layout.key, name);
                add (std::move (s));
            }
            else if (isWidgetTag (*e))
            {
                auto spec = widgetSpec (*e, name);
                spec.panel = panelKindOf (panelId, panelBounds);
                add (std::move (spec));
            }
        }
    }

    for (const auto& icon : icons)
    {
        ImageSpec s;
        s.name = icon.fileName;
        s.kind = ImageKind::menuIcon;
        s.cellWidth = s.cellHeight = 64;
        s.label = icon.label;
        auto found = backgroundOfKey.find (icon.layoutKey);
        if (found != backgroundOfKey.end())
            s.thumbnailOf = found->second;
        add (std::move (s));
    }
    return specs;
}
} // namespace gfxgen

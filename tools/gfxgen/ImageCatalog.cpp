/*
 * Turns layout XML into the list of images the archive must hold. collectImages reads each
 * layout's panel (its last background) and its widgets, works out how far each picture must shrink
 * so that pictures on a panel keep clear of each other, and shrinks further any picture whose
 * widget's label finds no place. It then emits one spec per record name in layout order, followed
 * by menu icons that point at their layout's background. ImageSpec's frame geometry follows the
 * strip-or-grid choice made in widgetSpec, and labelFor splits widget ids into known words for
 * printed labels.
 */
#include "tools/gfxgen/ImageCatalog.h"
#include "tools/gfxgen/Painters.h"
#include <limits>
#include <map>

namespace gfxgen
{
int ImageSpec::imageWidth() const
{
    // A grid is always ten cells wide; a strip is one cell wide.
    return grid ? cellWidth * 10 : cellWidth;
}

int ImageSpec::imageHeight() const
{
    // A grid has frames / 10 rows, at least 1. For example, 30 frames of height 40 make an image 3
    // × 40 = 120 tall as a grid and 1200 tall as a strip.
    return grid ? cellHeight * juce::jmax (1, frames / 10) : cellHeight * frames;
}

juce::Rectangle<int> ImageSpec::frameBounds (int frame) const
{
    if (! grid)
        return { 0, frame * cellHeight, cellWidth, cellHeight };
    const int rows = juce::jmax (1, frames / 10);
    // Grid frames fill each column top to bottom before moving to the next. With 30 frames (3
    // rows), frame 7 sits in column 7 / 3 = 2, row 7 % 3 = 1.
    return { (frame / rows) * cellWidth, (frame % rows) * cellHeight, cellWidth, cellHeight };
}

std::vector<LayoutSource> readLayoutFolder (const juce::File& folder)
{
    std::vector<LayoutSource> layouts;
    auto files = folder.findChildFiles (juce::File::findFiles, true, "*.xml");
    // Sorting keeps the order of layouts, and of everything built from them, the same on every
    // run.
    files.sort();
    for (const auto& file : files)
    {
        // The key is the path below the folder, with forward slashes on every platform.
        const auto key = file.getRelativePathFrom (folder).replaceCharacter ('\\', '/');
        layouts.push_back ({ key, titleForKey (key), file.loadFileAsString() });
    }
    return layouts;
}

juce::String recordNameFor (const juce::String& imageReference)
{
    // Keeps the text after the last '/', or the whole reference when it has none.
    return imageReference.fromLastOccurrenceOf ("/", false, false);
}

namespace
{
// Numbers read as the layout loader reads them: leading decimal number, fraction dropped.
int wholeNumber (const juce::XmlElement& e, const char* attribute, int fallback)
{
    if (! e.hasAttribute (attribute))
        return fallback;
    // getFloatValue reads the leading number and the cast truncates toward zero: "12.7" gives 12,
    // "-3.9" gives -3, and text with no number gives 0.
    return (int) e.getStringAttribute (attribute).getFloatValue();
}

juce::Rectangle<int> boundsOf (const juce::XmlElement& e)
{
    // Each missing coordinate defaults to 10.
    return { wholeNumber (e, "x", 10), wholeNumber (e, "y", 10), wholeNumber (e, "w", 10), wholeNumber (e, "h", 10) };
}

juce::Rectangle<int> clickAreaOf (const juce::XmlElement& e)
{
    // With none of the four attributes there is no click area (an empty rectangle). A missing x2
    // or y2 defaults to 0 and a missing w2 or h2 to the widget's size, all relative to the widget;
    // collectImages adds the widget's position later.
    if (! (e.hasAttribute ("x2") || e.hasAttribute ("y2") || e.hasAttribute ("w2") || e.hasAttribute ("h2")))
        return {};
    const auto b = boundsOf (e);
    return { wholeNumber (e, "x2", 0), wholeNumber (e, "y2", 0), wholeNumber (e, "w2", b.getWidth()),
             wholeNumber (e, "h2", b.getHeight()) };
}

std::vector<juce::Rectangle<int>> hotspotsOf (const juce::XmlElement& e)
{
    std::vector<juce::Rectangle<int>> areas;
    // Groups are separated by ';' and each needs exactly four comma-separated numbers; other
    // groups are skipped. Values are halved with integer division: "10,21,30,41" gives 5,10,15,20.
    for (const auto& group : juce::StringArray::fromTokens (e.getStringAttribute ("hotspots"), ";", ""))
    {
        const auto n = juce::StringArray::fromTokens (group, ",", "");
        if (n.size() == 4)
            areas.push_back (
                { n[0].getIntValue() / 2, n[1].getIntValue() / 2, n[2].getIntValue() / 2, n[3].getIntValue() / 2 });
    }
    return areas;
}

bool isWidgetTag (const juce::XmlElement& e)
{
    // A case-insensitive match against the eight widget tags.
    for (auto* tag : { "knob", "xknob", "switch3", "toggle", "hotspot", "vu", "combo", "graphic" })
        if (e.getTagName().equalsIgnoreCase (tag))
            return true;
    return false;
}

PanelKind panelKindOf (const juce::String& backgroundId, juce::Rectangle<int> bounds)
{
    // Known panel ids decide first. Otherwise a panel wider than tall is an amp, one more than
    // twice as tall as wide is a rack, and the rest are pedals: 200×500 is a rack, 200×300 a
    // pedal.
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
    // The checks run in order: horizontal orientation, then an "Expression" name, then a tall
    // shape. The height must exceed width × 8 / 5 in integer maths, so a width of 30 needs a
    // height of at least 49 to make a fader.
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
    // Cells are never smaller than 4 pixels on either side.
    s.cellWidth = juce::jmax (4, b.getWidth());
    s.cellHeight = juce::jmax (4, b.getHeight());
    s.widgetId = e.getStringAttribute ("id");

    const auto tag = e.getTagName().toLowerCase();
    if (tag == "knob" || tag == "xknob" || tag == "vu")
    {
        s.kind = tag == "vu" ? ImageKind::meter : knobKindOf (e, b, name);
        // The frame count defaults to 60 and is at least 1.
        s.frames = juce::jmax (1, wholeNumber (e, "frames", 60));
        // The loader reads a vertical strip when there are 11 or more frames, the image is narrower
        // than tall and "fat" is not "true", and a grid of 10 columns otherwise. Below 10 frames a
        // grid would have no rows, so such images stay strips.
        const bool fat = e.getStringAttribute ("fat") == "true";
        // So 10 frames always make a grid, 60 frames make a strip unless "fat" is set (then a
        // grid), and 5 frames stay a strip even when fat.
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
        // A missing, non-numeric or negative radio attribute gives group 0.
        s.radioGroup = juce::jmax (0, e.getStringAttribute ("radio").getIntValue());
    }
    else if (tag == "hotspot")
    {
        s.kind = ImageKind::hotspot;
        s.hotspots = hotspotsOf (e);
        // Each hot-spot area gets one frame; with no areas listed there are two frames.
        s.frames = s.hotspots.empty() ? 2 : (int) s.hotspots.size();
    }
    else
    {
        // Combo, graphic and any other widget tag get the still kind.
        s.kind = ImageKind::still;
    }
    return s;
}

// Widgets whose picture the panel shows: the kinds that the loader builds and the slot gives a
// picture from the archive.
bool showsPicture (const juce::String& tag)
{
    return tag == "knob" || tag == "switch3" || tag == "toggle" || tag == "hotspot";
}

// A region a picture covers: a disc (knob faces) or a rectangle.
struct Shape
{
    bool disc = false;
    juce::Rectangle<float> box;
};

bool overlaps (const Shape& a, const Shape& b, float margin)
{
    // Two discs clash when their centres are closer than the sum of their radii plus the margin,
    // taking the box width as the diameter.
    if (a.disc && b.disc)
        return a.box.getCentre().getDistanceFrom (b.box.getCentre())
               < a.box.getWidth() * 0.5f + b.box.getWidth() * 0.5f + margin;
    if (a.disc != b.disc)
    {
        const auto& disc = a.disc ? a : b;
        const auto& rect = a.disc ? b : a;
        const auto centre = disc.box.getCentre();
        // This is the rectangle point nearest the disc centre, found by clamping; it is the centre
        // itself when the centre lies inside the rectangle.
        const auto nearest = juce::Point<float> (juce::jlimit (rect.box.getX(), rect.box.getRight(), centre.x),
                                                 juce::jlimit (rect.box.getY(), rect.box.getBottom(), centre.y));
        return centre.getDistanceFrom (nearest) < disc.box.getWidth() * 0.5f + margin;
    }
    // Each rectangle grows by half the margin, so two rectangles clash when the gap between them
    // is under the full margin.
    return a.box.expanded (margin * 0.5f).intersects (b.box.expanded (margin * 0.5f));
}

// Pictures drawn at a fixed place (hot-spot areas, switches inside a click area) do not shrink.
bool hasFixedArt (const PanelWidget& w)
{
    return (w.tag == "hotspot" && ! w.hotspots.empty()) || (w.tag == "toggle" && ! w.clickArea.isEmpty());
}

// The regions the widget's picture covers when drawn at the given scale.
std::vector<Shape> shapesOf (const PanelWidget& w, ImageKind kind, float scale)
{
    std::vector<Shape> shapes;
    const auto b = w.bounds.toFloat();
    if (w.tag == "hotspot" && ! w.hotspots.empty())
    {
        for (const auto& area : w.hotspots)
            shapes.push_back ({ false, area.toFloat() });
    }
    else if (w.tag == "toggle" && ! w.clickArea.isEmpty())
    {
        // The switch fills the click area; its lamp (with its glow) sits above it on tall
        // widgets, else beside it: right when there is room, otherwise left.
        const auto area = w.clickArea.toFloat();
        shapes.push_back ({ false, area });
        juce::Point<float> lamp;
        float glow = 0.0f;
        if (b.getHeight() >= 100.0f)
        {
            // The lamp sits above the click area by 40% of the space above it, at most 46 pixels:
            // a 50-pixel gap puts it 20 pixels above.
            lamp = { b.getCentreX(), area.getY() - juce::jmin (46.0f, (area.getY() - b.getY()) * 0.4f) };
            glow = 6.0f * 2.6f;
        }
        else
        {
            // The lamp goes right of the click area when at least 10 pixels remain before the
            // widget's right edge, otherwise left, and 8 pixels out either way.
            lamp = { area.getRight() + 10.0f < b.getRight() ? area.getRight() + 8.0f : area.getX() - 8.0f,
                     area.getCentreY() };
            glow = juce::jmin (4.0f, b.getHeight() * 0.15f) * 2.6f;
        }
        // A square twice the glow across, centred on the lamp and clipped to the widget, so a lamp
        // near or past the edge adds a smaller or empty box.
        shapes.push_back (
            { false, juce::Rectangle<float> (glow * 2.0f, glow * 2.0f).withCentre (lamp).getIntersection (b) });
    }
    else if (kind == ImageKind::knob)
    {
        // A knob face is a disc as wide as the widget's shorter side, scaled about the centre.
        const float d = juce::jmin (b.getWidth(), b.getHeight()) * scale;
        shapes.push_back ({ true, b.withSizeKeepingCentre (d, d) });
    }
    else
    {
        shapes.push_back ({ false, b.withSizeKeepingCentre (b.getWidth() * scale, b.getHeight() * scale) });
    }
    return shapes;
}

bool shapesOverlap (const std::vector<Shape>& a, const std::vector<Shape>& b)
{
    // Pictures closer than 2 pixels count as overlapping.
    constexpr float margin = 2.0f;
    for (const auto& x : a)
        for (const auto& y : b)
            if (overlaps (x, y, margin))
                return true;
    return false;
}
} // namespace

juce::StringArray referencedImages (const juce::String& layoutText)
{
    juce::StringArray names;
    // A layout that fails to parse gives no names. Names are unique, kept in order of first use,
    // and taken only from background and widget elements.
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
    struct Panel
    {
        const LayoutSource* source;
        std::unique_ptr<juce::XmlElement> xml;
        juce::String id;
        juce::Rectangle<int> bounds;
        std::vector<PanelWidget> widgets;
        std::vector<ImageKind> kinds; // per widget
    };

    // The panels and their widgets as the loader reads them.
    std::vector<Panel> panels;
    for (const auto& layout : layouts)
    {
        // A layout that does not parse is dropped and contributes no specs.
        Panel panel { &layout, juce::parseXML (layout.text), {}, {}, {}, {} };
        if (panel.xml == nullptr)
            continue;
        // The panel: the last background element, as the loader takes it.
        for (auto* e : panel.xml->getChildIterator())
            if (e->getTagName().equalsIgnoreCase ("background"))
            {
                panel.id = e->getStringAttribute ("id");
                // Unlike widgets, a panel's missing x and y default to 0.
                panel.bounds = { wholeNumber (*e, "x", 0), wholeNumber (*e, "y", 0), wholeNumber (*e, "w", 10),
                                 wholeNumber (*e, "h", 10) };
            }
        for (auto* e : panel.xml->getChildIterator())
            if (isWidgetTag (*e))
            {
                PanelWidget w {
                    e->getTagName().toLowerCase(), e->getStringAttribute ("id"), boundsOf (*e), {}, {}, {}, {}
                };
                const auto click = clickAreaOf (*e);
                // The click area is moved from widget to panel coordinates so it can be compared
                // with other pictures.
                if (! click.isEmpty())
                    w.clickArea = click + w.bounds.getPosition();
                // Only widgets with a shown picture get an image name. The others keep an empty
                // name and are left out of every clash check and label shrink.
                if (showsPicture (w.tag))
                    w.image = recordNameFor (e->getStringAttribute ("image"));
                if (w.tag == "hotspot")
                    for (const auto& area : hotspotsOf (*e))
                        w.hotspots.push_back (area + w.bounds.getPosition());
                // Kinds are kept in step with the widgets by index. The image name matters here
                // because an "Expression" name turns a knob into an expression pedal.
                panel.kinds.push_back (widgetSpec (*e, w.image).kind);
                panel.widgets.push_back (std::move (w));
            }
        panels.push_back (std::move (panel));
    }

    // Each picture shrinks until, on every panel, it leaves the pictures of the other widgets
    // uncovered (both of two pictures in each other's way shrink alike).
    std::map<juce::String, float> scaleOf;
    for (const auto& panel : panels)
        for (size_t i = 0; i < panel.widgets.size(); ++i)
            for (size_t j = i + 1; j < panel.widgets.size(); ++j)
            {
                const auto& a = panel.widgets[i];
                const auto& b = panel.widgets[j];
                // Pairs that lack two pictures, or where neither picture is allowed to shrink, are
                // skipped.
                if (a.image.isEmpty() || b.image.isEmpty() || (hasFixedArt (a) && hasFixedArt (b)))
                    continue;
                // Both pictures are tried at the same scale t.
                auto clash = [&] (float t)
                { return shapesOverlap (shapesOf (a, panel.kinds[i], t), shapesOf (b, panel.kinds[j], t)); };
                if (! clash (1.0f))
                    continue;
                // Pictures never shrink below a third: a clash left then is a fault of the layout.
                float low = 0.35f, high = 1.0f;
                // Bisection keeps low at a clash-free scale (or the floor) and high at a scale
                // that clashes; 20 halvings leave a gap of 0.65 / 2^20.
                for (int step = 0; step < 20; ++step)
                {
                    const float mid = 0.5f * (low + high);
                    (clash (mid) ? high : low) = mid;
                }
                for (const auto* w : { &a, &b })
                    if (! hasFixedArt (*w))
                    {
                        auto found = scaleOf.find (w->image);
                        // scaleOf is keyed by image name, so a picture used on several panels or
                        // by several widgets keeps the smallest scale that any clash demanded.
                        // Fixed-art widgets are never entered.
                        scaleOf[w->image] = found == scaleOf.end() ? low : juce::jmin (found->second, low);
                    }
            }
    auto scaleFor = [&] (const juce::String& image)
    {
        auto found = scaleOf.find (image);
        // Pictures that never took part in a clash keep full size.
        return found == scaleOf.end() ? 1.0f : found->second;
    };
    // Recomputes each widget's covered boxes from the current scales. It must run again whenever
    // scaleOf changes, because the widgets, with these boxes, are handed to placeLabels below.
    auto placeArt = [&]
    {
        for (auto& panel : panels)
            for (size_t i = 0; i < panel.widgets.size(); ++i)
            {
                auto& w = panel.widgets[i];
                w.art.clear();
                if (w.image.isEmpty())
                    continue;
                const float t = scaleFor (w.image);
                if (panel.kinds[i] == ImageKind::knob)
                {
                    // The face is drawn in the stretched cell: the whole scaled cell counts.
                    const auto b = w.bounds.toFloat();
                    // Knob art is the whole scaled cell, not the disc used for clash checks, and
                    // roundArt marks it as round.
                    w.art.push_back (b.withSizeKeepingCentre (b.getWidth() * t, b.getHeight() * t));
                    w.roundArt = true;
                    continue;
                }
                for (const auto& shape : shapesOf (w, panel.kinds[i], t))
                    w.art.push_back (shape.box);
            }
    };
    placeArt();

    // A control whose label finds no free place has its picture shrunk, a step at a time.
    for (int round = 0; round < 6; ++round)
    {
        bool shrunk = false;
        for (const auto& panel : panels)
        {
            // A background spec is assembled as it would be drawn, only so that placeLabels can
            // report which labels have no place, shown by an empty area.
            ImageSpec background;
            background.kind = ImageKind::background;
            background.cellWidth = juce::jmax (16, panel.bounds.getWidth());
            background.cellHeight = juce::jmax (16, panel.bounds.getHeight());
            background.panel = panelKindOf (panel.id, panel.bounds);
            background.title = panel.source->title;
            background.widgets = panel.widgets;
            for (const auto& label : placeLabels (background))
            {
                if (! label.area.isEmpty())
                    continue;
                for (const auto& w : panel.widgets)
                    if (w.id == label.widgetId && w.image.isNotEmpty() && ! hasFixedArt (w)
                        && scaleFor (w.image) > 0.45f)
                    {
                        // A picture is cut by 0.8 only while it is above 0.45, so a full-size
                        // picture goes 1 → 0.8 → 0.64 → 0.512 → 0.41 over successive rounds and
                        // then stops shrinking.
                        scaleOf[w.image] = scaleFor (w.image) * 0.8f;
                        shrunk = true;
                    }
            }
        }
        // Stops once a round shrinks nothing, whether every label found a place or the remaining
        // pictures are already at their lower limit.
        if (! shrunk)
            break;
        placeArt();
    }

    std::vector<ImageSpec> specs;
    std::map<juce::String, size_t> byName;
    std::map<juce::String, juce::String> backgroundOfKey;

    // The first spec of a name wins. A later spec of the same non-background kind only widens the
    // first one's cell to the larger width and height, and a spec of another kind is dropped.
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

    // Specs follow each layout's element order, so every panel background comes before the icons
    // appended after all layouts.
    for (const auto& panel : panels)
    {
        for (auto* e : panel.xml->getChildIterator())
        {
            const auto name = recordNameFor (e->getStringAttribute ("image"));
            if (name.isEmpty())
                continue;

            if (e->getTagName().equalsIgnoreCase ("background"))
            {
                ImageSpec s;
                s.name = name;
                s.kind = ImageKind::background;
                s.cellWidth = juce::jmax (16, panel.bounds.getWidth());
                s.cellHeight = juce::jmax (16, panel.bounds.getHeight());
                s.panel = panelKindOf (panel.id, panel.bounds);
                s.title = panel.source->title;
                s.widgets = panel.widgets;
                // emplace keeps the first background met for each layout key.
                backgroundOfKey.emplace (panel.source->key, name);
                add (std::move (s));
            }
            else if (isWidgetTag (*e))
            {
                auto spec = widgetSpec (*e, name);
                spec.panel = panelKindOf (panel.id, panel.bounds);
                // The picture carries the shrink settled above into its drawing.
                spec.artScale = scaleFor (name);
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
        // An icon whose layout key has no background gets no thumbnail name.
        if (found != backgroundOfKey.end())
            s.thumbnailOf = found->second;
        add (std::move (s));
    }
    return specs;
}

const juce::StringArray& labelWords()
{
    // Built once, on the first call; spell() matches runs only against these lower-case words.
    static const juce::StringArray words =
        juce::StringArray::fromTokens ("aggr agrr attack balance band bass bias blend boost bright brite cap ch chan "
                                       "channel clarity clean cl cr crunch "
                                       "decay delay depth down drive edge eq feedback focus freq ft gain green hi high "
                                       "highs hold hp hs kill knee ld lead "
                                       "level low lp ls master mid middle mids mix oct orange output post power pre "
                                       "pres presence range rate ratio rd react "
                                       "red release resonance rhythm ride sensitivity shape shift size threshold tight "
                                       "tone treble up volume wah wave wide width",
                                       " ", "");
    return words;
}

namespace
{
// The run of lower-case letters spelt with the fewest known words, or the run itself.
juce::StringArray spell (const juce::String& run)
{
    const int n = run.length();
    // best[k] is the fewest words that spell the first k letters, and from[k] is where the last of
    // those words starts; positions no word sequence can reach stay at int max.
    std::vector<int> best ((size_t) n + 1, std::numeric_limits<int>::max()), from ((size_t) n + 1, -1);
    best[0] = 0;
    // The strict < keeps the first split found among equally short ones.
    for (int end = 1; end <= n; ++end)
        for (int start = 0; start < end; ++start)
            if (best[(size_t) start] != std::numeric_limits<int>::max() && best[(size_t) start] + 1 < best[(size_t) end]
                && labelWords().contains (run.substring (start, end)))
            {
                best[(size_t) end] = best[(size_t) start] + 1;
                from[(size_t) end] = start;
            }
    // A run that no sequence of known words covers exactly comes back whole.
    if (best[(size_t) n] == std::numeric_limits<int>::max())
        return { run };
    juce::StringArray words;
    // Walks from[] back from the end: for "bassgain", from[8] = 4 and from[4] = 0, giving "bass"
    // and "gain".
    for (int end = n; end > 0; end = from[(size_t) end])
        words.insert (0, run.substring (from[(size_t) end], end));
    return words;
}
} // namespace

juce::String labelFor (const juce::String& id)
{
    auto s = id;
    for (auto* prefix : { "_LD_", "_CR_", "_CL_" })
        if (s.startsWith (prefix))
            s = s.substring (4);
    // Leading underscores are trimmed only after any prefix has been removed.
    s = s.trimCharactersAtStart ("_");
    if (s.isEmpty() || juce::CharacterFunctions::isDigit (s[0]))
        return s.toUpperCase(); // "16k", "125"

    // Runs: at camel-case humps, between digits and the letters after them, and between a word
    // of three or more letters and the digits after it ("b1freq" is "b1" and "freq").
    juce::StringArray runs;
    juce::String current;
    int letters = 0;
    for (int i = 0; i < s.length(); ++i)
    {
        const auto c = s[i];
        const juce::juce_wchar previous = i > 0 ? s[i - 1] : 0;
        const bool digit = juce::CharacterFunctions::isDigit (c),
                   wasDigit = juce::CharacterFunctions::isDigit (previous);
        const bool hump = juce::CharacterFunctions::isUpperCase (c) && juce::CharacterFunctions::isLowerCase (previous);
        // letters counts the letters in the current run. So "b1freq" does not split at the digit
        // (only one letter before it) but splits before "f", while "drive2" splits before the
        // digit.
        if (i > 0 && (hump || (! digit && wasDigit) || (digit && ! wasDigit && letters > 2)))
        {
            runs.add (current);
            current.clear();
            letters = 0;
        }
        current << c;
        letters = digit ? letters : letters + 1;
    }
    runs.add (current);

    juce::StringArray words;
    for (const auto& run : runs)
    {
        const auto lower = run.toLowerCase();
        // Runs made only of letters are spelt into words; runs with digits or other marks stay as
        // one lower-case word, so "b1freq" becomes "B1 FREQ".
        if (lower.containsOnly ("abcdefghijklmnopqrstuvwxyz"))
            words.addArray (spell (lower));
        else
            words.add (lower);
    }
    return words.joinIntoString (" ").toUpperCase();
}

bool isLabelled (const PanelWidget& w)
{
    // Knobs and three-way switches get labels, as do toggles that have no click area, except the
    // one with id "power".
    return w.tag == "knob" || w.tag == "switch3" || (w.tag == "toggle" && w.id != "power" && w.clickArea.isEmpty());
}
} // namespace gfxgen

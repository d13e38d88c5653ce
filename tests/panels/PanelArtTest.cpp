// Every built-in panel as a slot shows it, drawn from the archive that the build generates: no
// picture covers another widget's picture, knobs of panels whose geometry is our own do not
// overlap, and every control carries a readable label in words. Pictures of the panels are kept
// under the build folder (panel-shots/; all of them with RIG_PANEL_SHOTS_ALL=1).
#include "base/BuiltInLayouts.h"
#include "base/GearRegistry.h"
#include "tests/testkit/ModelDocuments.h"
#include "toolkit/Buttons.h"
#include "toolkit/ComponentLayout.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/Knob.h"
#include "toolkit/PanelLayout.h"
#include "tools/artkit/ArtKit.h"
#include "tools/gfxgen/Painters.h"
#include "tests/testkit/TestKit.h"
#include "tests/toolkit/ToolkitTestKit.h"
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

using namespace KorvaneGUI::Widgets;

namespace
{
// Panels whose widget geometry is fixed by the gear's design: their widgets keep their places
// even where the rectangles overlap, and only the stand-in pictures make room.
const std::set<juce::String> fixedGeometry { "Ammerlin", "Brindor",  "Carvash",    "Dravok",         "Grallow",
                                             "Kettrix",  "Oskerin",  "Pindlewick", "QuenlowHaldrun", "Seltharn",
                                             "Sybrand",  "Tarquess", "Thrennic",   "Vaylith",        "Yolvek",
                                             "Zentor",   "Wah" };

constexpr int opaque = 64; // alpha from which a pixel counts as covered

// The pictures a control shows in its extreme states (off and on, turned down and up), none for
// a widget without a picture.
std::vector<juce::Image> pictureStates (juce::Component& w)
{
    std::vector<juce::Image> states;
    auto snapshot = [&] { states.push_back (w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f)); };
    if (auto* toggle = dynamic_cast<Toggle*> (&w))
    {
        if (toggle->image.isValid())
            for (bool on : { false, true })
            {
                toggle->setToggleState (on, juce::dontSendNotification);
                snapshot();
            }
    }
    else if (auto* knob = dynamic_cast<Knob*> (&w))
    {
        if (knob->image.isValid())
            for (double p : { 0.0, 1.0 })
            {
                knob->setValue (knob->proportionOfLengthToValue (p), juce::dontSendNotification);
                snapshot();
            }
    }
    else if (auto* spot = dynamic_cast<HotSpot*> (&w))
    {
        if (spot->image.isValid())
            snapshot();
    }
    return states;
}

struct PanelView : juce::Component
{
    juce::Image background;
    juce::Rectangle<int> backgroundBounds;
    void paint (juce::Graphics& g) override { g.drawImage (background, backgroundBounds.toFloat()); }
};

// A panel built as the gear slot builds it.
struct Panel
{
    ComponentLayout layout;
    juce::OwnedArray<juce::Component> widgets;
    juce::Array<juce::Rectangle<int>> bounds;
    juce::Rectangle<int> layoutBackground; // the background's place in the layout
    juce::Rectangle<int> background;       // and in the view
    PanelView view;
    float scale = 1.0f; // view pixels per layout unit

    // At a scale of the size of its layout.
    Panel (const juce::String& text, const GraphicsStore& store, float scale = 1.0f)
        : Panel (text, store,
                 [scale] (juce::Rectangle<int> b)
                 {
                     return juce::Point<int> (juce::roundToInt ((float) b.getWidth() * scale),
                                              juce::roundToInt ((float) b.getHeight() * scale));
                 })
    {
    }

    // In a view of the given size, as a slot of that size shows it.
    Panel (const juce::String& text, const GraphicsStore& store, juce::Point<int> viewSize)
        : Panel (text, store, [viewSize] (juce::Rectangle<int>) { return viewSize; })
    {
    }

    template <typename ViewSize>
    Panel (const juce::String& text, const GraphicsStore& store, ViewSize&& viewSizeFor)
    {
        layout.loadFromXml (text, widgets, bounds, layoutBackground, nullptr, true);
        background = layoutBackground;
        const auto size = viewSizeFor (background);
        view.setSize (size.x, size.y);
        PanelLayout::assignImages (widgets, store);
        view.background = store.getImage (layout.backgroundImageName);
        scale = PanelLayout::placeWidgets (view, widgets, bounds, background);
        view.backgroundBounds = background;
    }

    ~Panel() { view.removeAllChildren(); }

    // For every pixel of the panel, the index of the widget whose picture covers it (-1 for
    // none); clashes counts the pixels that two pictures cover, by pair of widget ids.
    std::vector<int> coverage (std::map<juce::String, int>& clashes)
    {
        std::vector<int> owner ((size_t) (view.getWidth() * view.getHeight()), -1);
        for (int i = 0; i < widgets.size(); ++i)
        {
            auto* w = widgets[i];
            for (const auto& image : pictureStates (*w))
            {
                const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                    {
                        const int px = w->getX() + x, py = w->getY() + y;
                        if (pixels.getPixelColour (x, y).getAlpha() < opaque || px < 0 || py < 0
                            || px >= view.getWidth() || py >= view.getHeight())
                            continue;
                        auto& o = owner[(size_t) (py * view.getWidth() + px)];
                        if (o >= 0 && o != i)
                            ++clashes[widgets[o]->getComponentID() + " / " + w->getComponentID()];
                        o = i;
                    }
            }
        }
        return owner;
    }
};

const std::vector<gfxgen::LayoutSource>& folderLayouts()
{
    static const auto layouts = gfxgen::readLayoutFolder (juce::File (RIG_LAYOUTS_FOLDER));
    return layouts;
}

// The backgrounds that the build draws for the layout folder, by record name.
const std::map<juce::String, const gfxgen::ImageSpec*>& folderBackgrounds()
{
    static const auto specs = gfxgen::collectImages (folderLayouts(), {});
    static const auto backgrounds = []
    {
        std::map<juce::String, const gfxgen::ImageSpec*> found;
        for (const auto& s : specs)
            if (s.kind == gfxgen::ImageKind::background)
                found.emplace (s.name, &s);
        return found;
    }();
    return backgrounds;
}

// The name a panel goes by here: the model id of the registry row that names its document, else
// the document's file stem ("legacy/PELLIARD.xml" is "PELLIARD").
juce::String nameOf (const gfxgen::LayoutSource& source)
{
    if (const auto* row = GearRegistry::findByLayout (source.key))
        return row->modelId;
    return source.key.fromLastOccurrenceOf ("/", false, false).upToLastOccurrenceOf (".xml", false, false);
}

bool isWordOrShort (const juce::String& word)
{
    return word.length() <= 3 || word.containsAnyOf ("0123456789")
           || gfxgen::labelWords().contains (word.toLowerCase());
}
} // namespace

TEST (PanelArt, LabelsAreWords)
{
    EXPECT_EQ (gfxgen::labelFor ("edgelead"), "EDGE LEAD");
    EXPECT_EQ (gfxgen::labelFor ("volumeclean"), "VOLUME CLEAN");
    EXPECT_EQ (gfxgen::labelFor ("shifttreblerhythm"), "SHIFT TREBLE RHYTHM");
    EXPECT_EQ (gfxgen::labelFor ("orangeRedChannel"), "ORANGE RED CHANNEL");
    EXPECT_EQ (gfxgen::labelFor ("_CR_presence"), "PRESENCE");
    EXPECT_EQ (gfxgen::labelFor ("b1freq"), "B1 FREQ");
    EXPECT_EQ (gfxgen::labelFor ("gain1lead"), "GAIN 1 LEAD");
    EXPECT_EQ (gfxgen::labelFor ("16k"), "16K");
    EXPECT_EQ (gfxgen::labelFor ("zzfoo"), "ZZFOO"); // unknown words stay whole
}

// Channel buttons whose ids shorten the channel's name are labelled with the whole word.
TEST (PanelArt, ChannelButtonsAreLabelledInWholeWords)
{
    const struct
    {
        const char *title, *id, *label;
    } cases[] = { { "Dravok", "RD", "RED" },   { "Dravok", "FT", "FAT" },     { "Dravok", "CL", "CLEAN" },
                  { "Kettrix", "ld", "LEAD" }, { "Kettrix", "cr", "CRUNCH" }, { "Kettrix", "cl", "CLEAN" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.title) + " " + c.id);
        juce::StringArray read;
        for (const auto& [name, spec] : folderBackgrounds())
            if (spec->title == c.title)
                for (const auto& label : gfxgen::placeLabels (*spec))
                    if (label.widgetId == c.id)
                        read.add (label.lines.joinIntoString (" "));
        EXPECT_EQ (read, juce::StringArray (c.label));
    }
}

TEST (PanelArt, EveryBuiltInPanelIsFromTheLayoutFolder)
{
    std::set<juce::String> texts;
    for (const auto& layout : folderLayouts())
        texts.insert (layout.text);
    for (const auto& key : BuiltInLayouts::getKeys())
        EXPECT_EQ (texts.count (BuiltInLayouts::find (key)), 1u) << key;
}

TEST (PanelArt, PicturesAndLabelsOfEveryPanelStayClearOfEachOther)
{
    const juce::File archive (RIG_GFX_ARCHIVE);
    ASSERT_TRUE (archive.existsAsFile()) << archive.getFullPathName();
    GraphicsStore store;
    store.load (archive);

    const auto& backgrounds = folderBackgrounds();

    const std::set<juce::String> shotsOf { "Carvash", "Kettrix", "Tarquess", "Zentor", "Cadrow",
                                           "Wah",     "Ossiter", "Quasset",  "Z-IV",   "KVVerb" };
    const bool allShots = juce::SystemStats::getEnvironmentVariable ("RIG_PANEL_SHOTS_ALL", {}).isNotEmpty();
    const juce::File shots (RIG_PANEL_SHOTS);
    shots.createDirectory();
    int panelsDrawn = 0;
    for (const auto& source : folderLayouts())
    {
        const auto name = nameOf (source);
        SCOPED_TRACE (name.toStdString());
        Panel panel (source.text, store);
        if (panel.background.isEmpty() || ! panel.view.background.isValid())
            continue;
        ++panelsDrawn;

        // Knobs of our own geometry do not overlap.
        if (fixedGeometry.count (name) == 0)
            for (int i = 0; i < panel.widgets.size(); ++i)
                for (int j = i + 1; j < panel.widgets.size(); ++j)
                {
                    auto isKnob = [&] (int k) {
                        return dynamic_cast<Knob*> (panel.widgets[k]) != nullptr
                               && dynamic_cast<Switch3*> (panel.widgets[k]) == nullptr;
                    };
                    if (isKnob (i) && isKnob (j))
                        EXPECT_FALSE (panel.bounds[i].intersects (panel.bounds[j]))
                            << panel.widgets[i]->getComponentID() << " / " << panel.widgets[j]->getComponentID();
                }

        // No picture covers another.
        std::map<juce::String, int> clashes;
        const auto owner = panel.coverage (clashes);
        for (const auto& [pair, pixels] : clashes)
            ADD_FAILURE() << "pictures overlap: " << pair << " (" << pixels << " pixels)";

        // Every control is labelled, in words, where no picture covers the label, and the label
        // is drawn.
        const auto found = backgrounds.find (gfxgen::recordNameFor (panel.layout.backgroundImageName));
        ASSERT_NE (found, backgrounds.end());
        const auto& spec = *found->second;
        if (spec.title == source.title) // a background shared by several panels is drawn for the first
        {
            const auto labels = gfxgen::placeLabels (spec);
            for (const auto& w : spec.widgets)
                if (gfxgen::isLabelled (w)
                    && w.bounds.intersects (juce::Rectangle<int> (spec.cellWidth, spec.cellHeight)))
                    EXPECT_TRUE (
                        std::any_of (labels.begin(), labels.end(), [&] (auto& l) { return l.widgetId == w.id; }))
                        << w.id;
            for (const auto& label : labels)
            {
                SCOPED_TRACE (label.widgetId.toStdString());
                if (label.area.isEmpty())
                {
                    ADD_FAILURE() << "label left out";
                    continue;
                }
                for (const auto& line : label.lines)
                    for (const auto& word : juce::StringArray::fromTokens (line, " ", ""))
                        EXPECT_TRUE (isWordOrShort (word)) << "raw id: " << line;

                const auto area =
                    label.area.getSmallestIntegerContainer().getIntersection (panel.view.getLocalBounds());
                int covered = 0;
                float darkest = 1.0f, brightest = 0.0f;
                for (int y = area.getY(); y < area.getBottom(); ++y)
                    for (int x = area.getX(); x < area.getRight(); ++x)
                    {
                        covered += owner[(size_t) (y * panel.view.getWidth() + x)] >= 0 ? 1 : 0;
                        const auto b = panel.view.background.getPixelAt (x, y).getPerceivedBrightness();
                        darkest = juce::jmin (darkest, b);
                        brightest = juce::jmax (brightest, b);
                    }
                EXPECT_EQ (covered, 0) << "label under a picture";
                EXPECT_GT (brightest - darkest, 0.3f) << "no text drawn";
            }
        }

        // Pictures of a few panels of each kind, of every panel with a fault, and of all panels
        // when RIG_PANEL_SHOTS_ALL is set.
        if (shotsOf.count (name) > 0 || ::testing::Test::HasFailure() || allShots)
        {
            const auto shot = panel.view.createComponentSnapshot (panel.view.getLocalBounds(), true, 1.0f);
            auto file = shots.getChildFile (name + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
    }
    EXPECT_GT (panelsDrawn, 100);
}

TEST (PanelArt, ChannelAreasOfARealPanelFollowItsSize)
{
    GraphicsStore store;
    store.load (juce::File (RIG_GFX_ARCHIVE));
    for (float scale : { 0.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        Panel panel (layoutOfModel ("Carvash"), store, scale);
        panel.view.setVisible (true);
        HotSpot* channel = nullptr;
        for (auto* w : panel.widgets)
            if (w->getComponentID() == "channel")
                channel = dynamic_cast<HotSpot*> (w);
        ASSERT_NE (channel, nullptr);

        // The middle of each channel's area, in layout units; the hot spot is unbound, so a
        // click selects the frame itself.
        const juce::Point<float> middles[] = { { 256.0f, 302.0f }, { 341.0f, 302.0f }, { 525.0f, 302.0f } };
        for (int i : { 2, 0, 1 })
        {
            const auto inPanel = middles[i] * scale;
            ASSERT_EQ (panel.view.getComponentAt (inPanel.roundToInt()), channel) << i;
            channel->mouseDown (toolkittest::mouseEvent (*channel, inPanel - channel->getPosition().toFloat(),
                                                         juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
            EXPECT_EQ (channel->selectedIndex, i);
        }
        // Between the areas the knobs below the hot spot take the click.
        EXPECT_NE (panel.view.getComponentAt ((juce::Point<float> (370.0f, 302.0f) * scale).roundToInt()), channel);
    }
}

namespace
{
// Panels whose crowded labels still sit above some knobs, where the value pop-up opens.
const std::set<juce::String> captionsAboveKnobs { "_Torbek", "Quasset" };

// Where the editor shows a panel of each kind at its design size: the slot's area, and the
// editor's bars that lie over it (in slot coordinates).
struct SlotPlace
{
    juce::Rectangle<int> slot;
    std::vector<juce::Rectangle<int>> covers;
};

bool slotPlaceFor (const juce::String& panelId, SlotPlace& place)
{
    // Pedal and rack tiles are 172 x 380 with a 32-pixel strip under the panel; the amp holder
    // is the whole canvas, under the header (3, 3, 916, 55) and the footer (280, 450, 359, 55).
    if (panelId == "PedalPanel" || panelId == "FXPanel")
        place = { { 0, 0, 172, 348 }, {} };
    else if (panelId == "AmpPanel")
        place = { { 0, 0, 922, 518 }, { { 3, 3, 916, 55 }, { 280, 450, 359, 55 } } };
    else
        return false;
    return true;
}

juce::String backgroundIdOf (const juce::String& layoutText)
{
    if (auto xml = juce::parseXML (layoutText))
        for (auto* e : xml->getChildIterator())
            if (e->hasTagName ("background"))
                return e->getStringAttribute ("id");
    return {};
}

// The ink of text written in an area of an image: the pixels that differ from their row's
// background (the area's outermost pixels) by at least half the text's contrast.
struct Ink
{
    juce::Rectangle<int> area; // in the image
    std::vector<bool> mask;    // row by row over the area
};

Ink inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    const int w = area.getWidth(), h = area.getHeight();
    if (w < 3 || h < 1)
        return {};
    std::vector<float> difference ((size_t) (w * h));
    float contrast = 0.0f;
    for (int y = 0; y < h; ++y)
    {
        auto brightness = [&] (int x)
        { return image.getPixelAt (area.getX() + x, area.getY() + y).getPerceivedBrightness(); };
        const float background = 0.5f * (brightness (0) + brightness (w - 1));
        for (int x = 0; x < w; ++x)
        {
            auto& d = difference[(size_t) (y * w + x)];
            d = std::abs (brightness (x) - background);
            contrast = juce::jmax (contrast, d);
        }
    }
    Ink ink { area, std::vector<bool> ((size_t) (w * h)) };
    for (size_t i = 0; i < ink.mask.size(); ++i)
        ink.mask[i] = contrast > 0.0f && difference[i] >= 0.5f * contrast;
    return ink;
}

// The smallest box around the ink of the area (empty without ink).
juce::Rectangle<int> inkBox (const juce::Image& image, juce::Rectangle<int> area)
{
    const auto ink = inkIn (image, area);
    const int w = ink.area.getWidth();
    juce::Rectangle<int> box;
    for (size_t i = 0; i < ink.mask.size(); ++i)
        if (ink.mask[i])
        {
            const juce::Rectangle<int> pixel (ink.area.getX() + (int) i % w, ink.area.getY() + (int) i / w, 1, 1);
            box = box.isEmpty() ? pixel : box.getUnion (pixel);
        }
    return box;
}

// The height in pixels of the capitals written in the area of the image: the median height of
// the glyphs' ink, each glyph a connected set of ink pixels. 0 without ink.
int capitalInkHeight (const juce::Image& image, juce::Rectangle<int> area)
{
    auto inkOfArea = inkIn (image, area);
    auto& ink = inkOfArea.mask;
    const int w = inkOfArea.area.getWidth(), h = inkOfArea.area.getHeight();
    std::vector<int> heights;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start)
    {
        if (! ink[(size_t) start])
            continue;
        int top = h, bottom = -1;
        ink[(size_t) start] = false;
        stack.assign (1, start);
        while (! stack.empty())
        {
            const int p = stack.back();
            stack.pop_back();
            const int px = p % w, py = p / w;
            top = juce::jmin (top, py);
            bottom = juce::jmax (bottom, py);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = px + dx, ny = py + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && ink[(size_t) (ny * w + nx)])
                    {
                        ink[(size_t) (ny * w + nx)] = false;
                        stack.push_back (ny * w + nx);
                    }
                }
        }
        heights.push_back (bottom - top + 1);
    }
    if (heights.empty())
        return 0;
    std::sort (heights.begin(), heights.end());
    return heights[heights.size() / 2];
}

juce::File slotShots()
{
    return testkit::programFile().getParentDirectory().getChildFile ("screenshots").getChildFile ("panels");
}
} // namespace

// Every built-in panel in the slot that shows it, at the design size: every widget and every
// label lies inside the visible area and clear of the editor's bars, and labels are readable
// (capital letters at least minimumCapHeight pixels high). Pictures at 1x and 0.5x are kept
// under tests/screenshots/panels.
TEST (PanelArt, EveryPanelFitsItsSlotAtTheDesignSize)
{
    GraphicsStore store;
    store.load (juce::File (RIG_GFX_ARCHIVE));
    const auto& backgrounds = folderBackgrounds();
    slotShots().createDirectory();

    int checked = 0;
    for (const auto& source : folderLayouts())
    {
        const auto name = nameOf (source);
        SCOPED_TRACE (name.toStdString());
        SlotPlace place;
        if (! slotPlaceFor (backgroundIdOf (source.text), place))
            continue;

        for (float zoom : { 1.0f, 0.5f })
        {
            Panel panel (source.text, store,
                         juce::Point<int> (juce::roundToInt ((float) place.slot.getWidth() * zoom),
                                           juce::roundToInt ((float) place.slot.getHeight() * zoom)));
            if (panel.layoutBackground.isEmpty())
                break;
            const auto& layout = panel.layout;
            const auto& widgets = panel.widgets;
            const auto& bounds = panel.bounds;
            const auto& layoutBackground = panel.layoutBackground;
            const auto& background = panel.background;
            auto& view = panel.view;
            const float s = panel.scale;

            if (zoom == 1.0f)
            {
                ++checked;
                const auto visible = view.getLocalBounds();
                for (int i = 0; i < widgets.size(); ++i)
                {
                    auto* w = widgets[i];
                    // Widgets wholly off the panel (as the empty gear's) are not part of it.
                    if (w->getBounds().isEmpty() || ! bounds[i].intersects (layoutBackground))
                        continue;
                    // A hot spot may span the panel; only its clickable areas count.
                    std::vector<juce::Rectangle<int>> parts { w->getBounds() };
                    if (auto* spot = dynamic_cast<HotSpot*> (w); spot != nullptr && ! spot->hotspots.isEmpty())
                    {
                        parts.clear();
                        for (auto r : spot->hotspots)
                            parts.push_back (r + w->getPosition());
                    }
                    else if (auto* toggle = dynamic_cast<Toggle*> (w); toggle != nullptr && ! toggle->hitArea.isEmpty())
                        parts = { toggle->hitArea + w->getPosition() };
                    for (const auto& r : parts)
                    {
                        EXPECT_TRUE (visible.contains (r))
                            << "widget cut: " << w->getComponentID() << " " << r.toString();
                        for (const auto& c : place.covers)
                        {
                            if (! c.intersects (r))
                                continue;
                            // A widget of fixed geometry may reach under a bar with the clear or
                            // soft rim of its picture (its shadow), not with its solid part.
                            int hidden = c.getIntersection (r).getWidth() * c.getIntersection (r).getHeight();
                            if (fixedGeometry.count (name) > 0)
                            {
                                hidden = 0;
                                const auto picture = w->createComponentSnapshot (w->getLocalBounds(), true, 1.0f);
                                const auto under = c.getIntersection (w->getBounds()) - w->getPosition();
                                for (int y = under.getY(); y < under.getBottom(); ++y)
                                    for (int x = under.getX(); x < under.getRight(); ++x)
                                        hidden += picture.getPixelAt (x, y).getAlpha() >= 160 ? 1 : 0;
                            }
                            EXPECT_EQ (hidden, 0)
                                << "widget under a bar: " << w->getComponentID() << " " << r.toString();
                        }
                    }
                }

                // The labels are measured on the panel as the slot shows it.
                const auto shown = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
                int smallestInk = 0;
                juce::String smallestLabel;

                // The empty gear has no picture and no labels.
                const auto found = backgrounds.find (gfxgen::recordNameFor (layout.backgroundImageName));
                const auto labels = found != backgrounds.end() ? gfxgen::placeLabels (*found->second)
                                                               : std::vector<gfxgen::PlacedLabel>();
                for (const auto& label : labels)
                {
                    if (label.area.isEmpty())
                        continue;
                    const auto r = juce::Rectangle<float> (label.area.getX() * s + (float) background.getX(),
                                                           label.area.getY() * s, label.area.getWidth() * s,
                                                           label.area.getHeight() * s);
                    EXPECT_TRUE (visible.toFloat().contains (r))
                        << "label cut: " << label.widgetId << " " << r.toString();
                    for (const auto& c : place.covers)
                        EXPECT_FALSE (c.toFloat().intersects (r))
                            << "label under a bar: " << label.widgetId << " " << r.toString();
                    const int inkHeight = capitalInkHeight (shown, r.getSmallestIntegerContainer().expanded (1));
                    EXPECT_GE (inkHeight, (int) gfxgen::minimumCapHeight)
                        << "label too small: " << label.widgetId << " " << label.lines.joinIntoString (" ");
                    if (smallestLabel.isEmpty() || inkHeight < smallestInk)
                    {
                        smallestInk = inkHeight;
                        smallestLabel = label.lines.joinIntoString (" ");
                    }

                    // A knob's value pop-up (above the knob, 35 high, 1.35 times as wide) leaves
                    // the knob's own label readable, on panels whose geometry is our own.
                    if (fixedGeometry.count (name) > 0 || captionsAboveKnobs.count (name) > 0)
                        continue;
                    // Faders (far taller or wider than round knobs) are left out.
                    for (auto* w : widgets)
                        if (w->getComponentID() == label.widgetId && dynamic_cast<Knob*> (w) != nullptr
                            && dynamic_cast<Switch3*> (w) == nullptr
                            && juce::jmax (w->getWidth(), w->getHeight())
                                   < 2 * juce::jmin (w->getWidth(), w->getHeight()))
                        {
                            const auto b = w->getBounds();
                            const int pw = (int) ((float) b.getWidth() * 1.35f);
                            const juce::Rectangle<int> popup (b.getCentreX() - pw / 2, b.getY() - 35, pw, 35);
                            EXPECT_FALSE (popup.toFloat().intersects (r))
                                << "pop-up over the label: " << label.widgetId;
                        }
                }
                if (smallestLabel.isNotEmpty())
                    std::printf ("smallest capital ink: %s %d px (%s)\n", name.toRawUTF8(), smallestInk,
                                 smallestLabel.toRawUTF8());
            }

            // The picture, with the editor's bars drawn over it.
            auto shot = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
            {
                juce::Graphics g (shot);
                g.setColour (juce::Colour (0xf0302e30));
                for (const auto& c : place.covers)
                    g.fillRect ((c.toFloat() * zoom));
            }
            auto file = slotShots().getChildFile (name + (zoom == 1.0f ? "-1x.png" : "-0.5x.png"));
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (shot, out);
        }
    }
    EXPECT_GT (checked, 100);
}

namespace
{
// What a user sees of a panel in its slot at the design size (view pixels): the ink of each
// label and the picture of each control.
struct SeenLabel
{
    juce::String widgetId, text;
    juce::Rectangle<int> ink;
    float spaceWidth; // of the label's font as drawn
};

struct SeenControl
{
    juce::String id;
    juce::Rectangle<int> box; // where the picture (or a clickable area of a hot spot) shows
    bool toggle = false;
};

struct SeenPanel
{
    std::vector<SeenLabel> labels;
    std::vector<SeenControl> controls;
};

// The gap between two boxes (0 where they touch or overlap).
float gapBetween (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    const int dx = juce::jmax (0, a.getX() - b.getRight(), b.getX() - a.getRight());
    const int dy = juce::jmax (0, a.getY() - b.getBottom(), b.getY() - a.getBottom());
    return std::hypot ((float) dx, (float) dy);
}

bool shareRows (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    return a.getY() < b.getBottom() && b.getY() < a.getBottom();
}

bool shareColumns (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    return a.getX() < b.getRight() && b.getX() < a.getRight();
}

// Where a label stands next to its control: "below", "above", "left", "right", or "aslant" when
// its middle is off the control's rows and columns both.
juce::String sideOf (juce::Rectangle<int> label, juce::Rectangle<int> control)
{
    const auto c = label.getCentre();
    if (c.x >= control.getX() && c.x < control.getRight())
        return c.y >= control.getCentreY() ? "below" : "above";
    if (c.y >= control.getY() && c.y < control.getBottom())
        return c.x >= control.getCentreX() ? "right" : "left";
    return "aslant";
}

const SeenControl* controlOf (const SeenPanel& panel, const juce::String& id)
{
    for (const auto& c : panel.controls)
        if (c.id == id)
            return &c;
    return nullptr;
}

// The controls of the given ids in groups: two that `together` holds for are in one group, and so
// is every control joined to either. Per control id, the id that names its group.
std::map<juce::String, juce::String> joinedGroups (
    const SeenPanel& panel, const juce::StringArray& ids,
    const std::function<bool (juce::Rectangle<int>, juce::Rectangle<int>)>& together)
{
    std::map<juce::String, juce::String> groupOf;
    for (const auto& id : ids)
    {
        const auto* c = controlOf (panel, id);
        groupOf[id] = id;
        for (const auto& [other, first] : groupOf)
        {
            if (first == groupOf[id] || ! together (c->box, controlOf (panel, other)->box))
                continue;
            const auto joined = groupOf[id], into = first;
            for (auto& [k, group] : groupOf) // the two groups are one
                if (group == joined)
                    group = into;
        }
    }
    return groupOf;
}

// Controls share a row where each one's middle lies in the other's height, a column where each
// one's middle lies in the other's width.
bool shareRow (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    return a.contains (a.getCentreX(), b.getCentreY()) && b.contains (b.getCentreX(), a.getCentreY());
}

bool shareColumn (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    return a.contains (b.getCentreX(), a.getCentreY()) && b.contains (a.getCentreX(), b.getCentreY());
}

// The sides of their controls that the labels of each group stand on, a fault for every group
// labelled more than one way round.
void checkOneSidePerGroup (const std::map<juce::String, juce::String>& groupOf,
                           const std::map<juce::String, juce::String>& sides, const juce::String& kind,
                           std::vector<std::string>& faults)
{
    std::map<juce::String, std::set<juce::String>> groupSides;
    std::map<juce::String, juce::StringArray> groupIds;
    for (const auto& [id, first] : groupOf)
    {
        groupSides[first].insert (sides.at (id));
        groupIds[first].add (id);
    }
    for (const auto& [first, set] : groupSides)
        if (set.size() > 1)
        {
            juce::StringArray list;
            for (const auto& side : set)
                list.add (side);
            faults.push_back (("one " + kind + " (" + groupIds[first].joinIntoString (" ") + ") labelled "
                               + list.joinIntoString (", "))
                                  .toStdString());
        }
}

// The side of its control that each label stands on, by control id.
std::map<juce::String, juce::String> labelSides (const SeenPanel& panel)
{
    std::map<juce::String, juce::String> sides;
    for (const auto& label : panel.labels)
        if (const auto* own = controlOf (panel, label.widgetId))
            sides[label.widgetId] = sideOf (label.ink, own->box);
    return sides;
}

juce::StringArray idsOf (const std::map<juce::String, juce::String>& sides)
{
    juce::StringArray ids;
    for (const auto& [id, side] : sides)
        ids.add (id);
    return ids;
}

// Two labels of different controls are apart: on a shared line band by at least this many
// space widths (one space is a gap between words of one label), stacked by at least the height
// of a capital (about twice the gap between the lines of one label).
constexpr float spacesBetweenLabels = 2.0f;

struct LabelRule
{
    const char* name;
    std::function<void (const SeenPanel&, std::vector<std::string>&)> check;
};

const LabelRule labelRules[] = {
    { "a label is nearer to its control than to any other",
      [] (const SeenPanel& panel, std::vector<std::string>& faults)
      {
          for (const auto& label : panel.labels)
          {
              const auto* own = controlOf (panel, label.widgetId);
              if (own == nullptr)
              {
                  faults.push_back ((label.text + ": its control shows no picture").toStdString());
                  continue;
              }
              const float toOwn = gapBetween (label.ink, own->box);
              for (const auto& other : panel.controls)
                  if (&other != own && gapBetween (label.ink, other.box) <= toOwn)
                      faults.push_back ((label.text + " is " + juce::String (gapBetween (label.ink, other.box), 1)
                                         + " px from " + other.id + ", " + juce::String (toOwn, 1) + " px from "
                                         + own->id)
                                            .toStdString());
          }
      } },
    { "labels of different controls stand apart",
      [] (const SeenPanel& panel, std::vector<std::string>& faults)
      {
          for (size_t i = 0; i < panel.labels.size(); ++i)
              for (size_t j = i + 1; j < panel.labels.size(); ++j)
              {
                  const auto &a = panel.labels[i], &b = panel.labels[j];
                  if (a.widgetId == b.widgetId)
                      continue;
                  const auto pair = a.text + " / " + b.text;
                  if (shareRows (a.ink, b.ink))
                  {
                      const int gap = juce::jmax (a.ink.getX() - b.ink.getRight(), b.ink.getX() - a.ink.getRight());
                      const float needed = spacesBetweenLabels * juce::jmax (a.spaceWidth, b.spaceWidth);
                      if ((float) gap < needed)
                          faults.push_back ((pair + ": " + juce::String (gap) + " px apart on a line, "
                                             + juce::String (needed, 1) + " needed")
                                                .toStdString());
                  }
                  else if (shareColumns (a.ink, b.ink))
                  {
                      const int gap = juce::jmax (a.ink.getY() - b.ink.getBottom(), b.ink.getY() - a.ink.getBottom());
                      if ((float) gap < gfxgen::minimumCapHeight)
                          faults.push_back ((pair + ": " + juce::String (gap) + " px apart stacked, "
                                             + juce::String (gfxgen::minimumCapHeight, 0) + " needed")
                                                .toStdString());
                  }
              }
      } },
    { "a panel puts its labels the same way round",
      [] (const SeenPanel& panel, std::vector<std::string>& faults)
      {
          // Below (or above) its control, or beside it where a row has no room: one side across a
          // row of controls, one vertical and one horizontal side on the panel, none aslant.
          const auto sides = labelSides (panel);
          std::map<juce::String, juce::StringArray> used;
          for (const auto& [id, side] : sides)
          {
              if (side == "aslant")
                  faults.push_back ((id + ": label aslant of its control").toStdString());
              else
                  used[side == "below" || side == "above" ? "vertical" : "horizontal"].addIfNotAlreadyThere (side);
          }
          for (const auto& [axis, list] : used)
              if (list.size() > 1)
                  faults.push_back (("labels " + list.joinIntoString (" and ") + " of their controls").toStdString());
          checkOneSidePerGroup (joinedGroups (panel, idsOf (sides), shareRow), sides, "row", faults);
      } },
    { "a column of toggles is labelled one way round",
      [] (const SeenPanel& panel, std::vector<std::string>& faults)
      {
          // Stacked toggles: their labels all below, or all beside on one side.
          const auto sides = labelSides (panel);
          juce::StringArray toggles;
          for (const auto& id : idsOf (sides))
              if (controlOf (panel, id)->toggle)
                  toggles.add (id);
          checkOneSidePerGroup (joinedGroups (panel, toggles, shareColumn), sides, "column", faults);
      } },
};
} // namespace

// Every built-in panel in its slot at the design size, as the user sees it: each label names its
// own control (nearest to it, apart from other labels, on the same side as the panel's others).
TEST (PanelArt, EveryLabelNamesItsOwnControl)
{
    GraphicsStore store;
    store.load (juce::File (RIG_GFX_ARCHIVE));
    const auto& backgrounds = folderBackgrounds();

    int checked = 0, failing = 0;
    for (const auto& source : folderLayouts())
    {
        const auto name = nameOf (source);
        SlotPlace place;
        if (! slotPlaceFor (backgroundIdOf (source.text), place))
            continue;
        Panel panel (source.text, store, juce::Point<int> (place.slot.getWidth(), place.slot.getHeight()));
        const auto found = backgrounds.find (gfxgen::recordNameFor (panel.layout.backgroundImageName));
        // The empty gear has no picture; a background shared by several panels is labelled for
        // the first.
        if (panel.layoutBackground.isEmpty() || found == backgrounds.end() || found->second->title != source.title)
            continue;
        ++checked;

        const auto shown = panel.view.createComponentSnapshot (panel.view.getLocalBounds(), true, 1.0f);
        const float s = panel.scale;
        SeenPanel seen;
        for (const auto& label : gfxgen::placeLabels (*found->second))
        {
            if (label.area.isEmpty())
                continue;
            const auto area =
                juce::Rectangle<float> (label.area.getX() * s + (float) panel.background.getX(), label.area.getY() * s,
                                        label.area.getWidth() * s, label.area.getHeight() * s);
            const auto font = artkit::font (label.fontHeight, true).withHorizontalScale (label.horizontalScale);
            seen.labels.push_back ({ label.widgetId, label.lines.joinIntoString (" "),
                                     inkBox (shown, area.getSmallestIntegerContainer().expanded (1)),
                                     font.getStringWidthFloat (" ") * s });
        }
        for (auto* w : panel.widgets)
        {
            if (w->getBounds().isEmpty())
                continue;
            if (auto* spot = dynamic_cast<HotSpot*> (w); spot != nullptr && ! spot->hotspots.isEmpty())
            {
                for (auto r : spot->hotspots)
                    seen.controls.push_back ({ w->getComponentID(), r + w->getPosition() });
                continue;
            }
            juce::Rectangle<int> box;
            for (const auto& image : pictureStates (*w))
                for (int y = 0; y < image.getHeight(); ++y)
                    for (int x = 0; x < image.getWidth(); ++x)
                        if (image.getPixelAt (x, y).getAlpha() >= opaque)
                        {
                            const juce::Rectangle<int> pixel (w->getX() + x, w->getY() + y, 1, 1);
                            box = box.isEmpty() ? pixel : box.getUnion (pixel);
                        }
            if (! box.isEmpty())
                seen.controls.push_back ({ w->getComponentID(), box, dynamic_cast<Toggle*> (w) != nullptr });
        }

        std::vector<std::string> faults;
        for (const auto& label : seen.labels)
            if (label.ink.isEmpty())
                faults.push_back ((label.text + ": no ink").toStdString());
        for (const auto& rule : labelRules)
        {
            std::vector<std::string> ruleFaults;
            rule.check (seen, ruleFaults);
            for (const auto& f : ruleFaults)
                faults.push_back (std::string (rule.name) + ": " + f);
        }
        std::string report;
        for (const auto& f : faults)
            report += "\n  " + f;
        failing += faults.empty() ? 0 : 1;
        EXPECT_TRUE (faults.empty()) << name << ":" << report;
    }
    std::printf ("panels whose labels fail: %d of %d\n", failing, checked);
    EXPECT_GT (checked, 100);
}

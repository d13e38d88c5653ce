// Panels whose channels are too crowded for whole labels, or that repeat a set of knobs per
// channel, name each channel once, in a caption over its controls: the caption is drawn in the
// archive's background, above every control of its channel, clear of every picture and label, and
// no label of the channel repeats its name.
#include "toolkit/GraphicsStore.h"
#include "tools/gfxgen/Painters.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <map>

namespace
{
// How far the brightness of the image varies over an area (0 where nothing is drawn).
float contrastIn (const juce::Image& image, juce::Rectangle<int> area)
{
    float darkest = 1.0f, brightest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto b = image.getPixelAt (x, y).getPerceivedBrightness();
            darkest = juce::jmin (darkest, b);
            brightest = juce::jmax (brightest, b);
        }
    return brightest - darkest;
}

// The images that the build draws for the layout folder.
std::vector<gfxgen::ImageSpec> imageSpecs()
{
    return gfxgen::collectImages (gfxgen::readLayoutFolder (juce::File (RIG_LAYOUTS_FOLDER)), {});
}

// The backgrounds among them.
std::vector<gfxgen::ImageSpec> backgroundSpecs()
{
    std::vector<gfxgen::ImageSpec> backgrounds;
    for (auto& s : imageSpecs())
        if (s.kind == gfxgen::ImageKind::background)
            backgrounds.push_back (std::move (s));
    return backgrounds;
}

// How red an area is on average: red above the larger of green and blue (a lit lamp).
float rednessOf (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            sum += (c.getFloatRed() - juce::jmax (c.getFloatGreen(), c.getFloatBlue())) * c.getFloatAlpha();
        }
    return area.isEmpty() ? 0.0f : (float) (sum / area.getWidth() / area.getHeight());
}
} // namespace

TEST (PanelCaptions, EachChannelIsNamedOnceAboveItsControls)
{
    GraphicsStore store;
    store.load (juce::File (RIG_GFX_ARCHIVE));
    const std::map<juce::String, juce::StringArray> channels { { "Carvash", { "LEAD", "RHYTHM", "CLEAN" } },
                                                               { "Rudoda", { "ORANGE", "RED" } },
                                                               { "Torbek+", { "GREEN", "RED" } },
                                                               { "Zentor", { "LEAD", "RHYTHM" } },
                                                               { "Vaylith", { "MODERN", "VINTAGE" } } };
    // Channels whose controls carry the channel in an id prefix rather than in a word.
    const std::map<juce::String, juce::String> prefixes { { "MODERN", "_CR_" }, { "VINTAGE", "_LD_" } };
    int captioned = 0;
    for (const auto& s : backgroundSpecs())
    {
        SCOPED_TRACE (s.title.toStdString());
        const auto captions = gfxgen::placeCaptions (s);
        const auto expected = channels.find (s.title);
        if (expected == channels.end())
        {
            EXPECT_TRUE (captions.empty());
            continue;
        }
        ++captioned;
        juce::StringArray names;
        for (const auto& c : captions)
            names.add (c.text);
        EXPECT_EQ (names, expected->second);

        const auto image = store.getImage (s.name);
        ASSERT_TRUE (image.isValid());
        const auto labels = gfxgen::placeLabels (s);
        for (const auto& c : captions)
        {
            SCOPED_TRACE (c.text.toStdString());
            const auto text = c.area.getSmallestIntegerContainer();
            EXPECT_GT (contrastIn (image, text), 0.3f) << "caption not drawn";
            // The rules run out to both ends of the channel.
            for (float end : { c.span.getStart() + 2.0f, c.span.getEnd() - 3.0f })
                EXPECT_GT (contrastIn (image, { (int) end, text.getY(), 2, text.getHeight() }), 0.3f) << end;

            // The channel's controls: those whose id names this channel and no other, or carries
            // its prefix.
            int members = 0;
            for (const auto& w : s.widgets)
            {
                const auto words = juce::StringArray::fromTokens (gfxgen::labelFor (w.id), " ", "");
                int named = 0;
                for (const auto& channel : expected->second)
                    named += words.contains (channel) ? 1 : 0;
                const auto prefix = prefixes.find (c.text);
                const bool member =
                    prefix != prefixes.end() ? w.id.startsWith (prefix->second) : named == 1 && words.contains (c.text);
                if (! gfxgen::isLabelled (w) || ! member)
                    continue;
                ++members;
                for (const auto& a : w.art)
                    EXPECT_LE (c.area.getBottom(), a.getY()) << w.id;
                for (const auto& l : labels)
                    if (l.widgetId == w.id)
                        EXPECT_FALSE (l.lines.joinIntoString (" ").containsWholeWord (c.text)) << w.id;
            }
            EXPECT_GT (members, 1);

            // Nothing else stands on the caption or its rules.
            const juce::Rectangle<float> band (c.span.getStart(), c.area.getY(), c.span.getLength(),
                                               c.area.getHeight());
            for (const auto& l : labels)
                EXPECT_FALSE (l.area.intersects (band)) << l.widgetId;
            for (const auto& w : s.widgets)
                for (const auto& a : w.art)
                    EXPECT_FALSE (a.intersects (band)) << w.id;
        }
    }
    EXPECT_EQ (captioned, (int) channels.size());
}

// A panel that repeats a set of controls (one per channel) tells the sets apart: labels that read
// alike stand under different captions (one of them may stand under none).
TEST (PanelCaptions, LabelsThatReadAlikeStandUnderDifferentCaptions)
{
    int repeats = 0;
    for (const auto& s : backgroundSpecs())
    {
        SCOPED_TRACE (s.title.toStdString());
        const auto captions = gfxgen::placeCaptions (s);
        // The caption over a control's picture: the nearest above it whose rules span its middle.
        auto captionOver = [&] (const juce::String& id)
        {
            const gfxgen::PlacedCaption* over = nullptr;
            for (const auto& w : s.widgets)
                if (w.id == id && ! w.art.empty())
                    for (const auto& c : captions)
                        if (c.span.contains (w.art.front().getCentreX()) && c.area.getBottom() <= w.art.front().getY()
                            && (over == nullptr || c.area.getY() > over->area.getY()))
                            over = &c;
            return over != nullptr ? over->text : juce::String();
        };
        const auto labels = gfxgen::placeLabels (s);
        for (size_t i = 0; i < labels.size(); ++i)
            for (size_t j = i + 1; j < labels.size(); ++j)
            {
                const auto text = labels[i].lines.joinIntoString (" ");
                if (text != labels[j].lines.joinIntoString (" "))
                    continue;
                ++repeats;
                EXPECT_NE (captionOver (labels[i].widgetId), captionOver (labels[j].widgetId))
                    << labels[i].widgetId << " / " << labels[j].widgetId << " both read " << text;
            }
    }
    EXPECT_GT (repeats, 0);
}

// A switch that picks one of two channels names both its ends: the word of the channel that each
// position picks stands beside the half of the rocker that is lit in that position, drawn in the
// archive's background, clear of every picture, label and caption; the switch keeps its label.
TEST (PanelCaptions, ChannelSwitchesNameTheChannelOfEachEnd)
{
    GraphicsStore store;
    store.load (juce::File (RIG_GFX_ARCHIVE));
    const struct
    {
        const char *title, *id;
        const char* words[2]; // the channel of parameter value 0, of 1
    } switches[] = { { "Vaylith", "channel", { "VINTAGE", "MODERN" } } };

    const auto specs = imageSpecs();
    for (const auto& c : switches)
    {
        SCOPED_TRACE (c.title);
        const auto background =
            std::find_if (specs.begin(), specs.end(),
                          [&] (auto& s) { return s.kind == gfxgen::ImageKind::background && s.title == c.title; });
        ASSERT_NE (background, specs.end());
        const auto widget = std::find_if (background->widgets.begin(), background->widgets.end(),
                                          [&] (auto& w) { return w.id == c.id; });
        ASSERT_NE (widget, background->widgets.end());
        ASSERT_FALSE (widget->art.empty());
        const auto art = widget->art.front();
        const auto picture =
            std::find_if (specs.begin(), specs.end(), [&] (auto& s) { return s.name == widget->image; });
        ASSERT_NE (picture, specs.end());
        ASSERT_EQ (picture->frames, 2);
        const auto strip = store.getImage (widget->image);
        const auto panel = store.getImage (background->name);
        ASSERT_TRUE (strip.isValid() && panel.isValid());

        const auto words = gfxgen::placePositionWords (*background);
        const auto labels = gfxgen::placeLabels (*background);
        const auto captions = gfxgen::placeCaptions (*background);
        EXPECT_EQ (words.size(), 2u);
        EXPECT_TRUE (std::any_of (labels.begin(), labels.end(),
                                  [&] (auto& l) { return l.widgetId == c.id && ! l.area.isEmpty(); }));
        bool litTop[2] = {};
        for (int value : { 0, 1 })
        {
            SCOPED_TRACE (c.words[value]);
            // The half of the picture that is lit in this position.
            const auto frame = picture->frameBounds (value);
            const float top = rednessOf (strip, frame.withHeight (frame.getHeight() / 2));
            const float bottom = rednessOf (strip, frame.withTrimmedTop (frame.getHeight() / 2));
            EXPECT_GT (std::abs (top - bottom), 0.05f) << "no half lit";
            litTop[value] = top > bottom;
            const auto half =
                litTop[value] ? art.withHeight (art.getHeight() / 2) : art.withTrimmedTop (art.getHeight() / 2);

            const auto word = std::find_if (words.begin(), words.end(),
                                            [&] (auto& w) { return w.lines.joinIntoString (" ") == c.words[value]; });
            ASSERT_NE (word, words.end());
            EXPECT_EQ (word->widgetId, c.id);
            EXPECT_TRUE (half.getVerticalRange().contains (word->area.getCentreY()))
                << word->area.toString() << " beside " << half.toString();
            // Beside the switch, a few units off its side.
            const float gap = juce::jmax (word->area.getX() - art.getRight(), art.getX() - word->area.getRight());
            EXPECT_GE (gap, 0.0f);
            EXPECT_LT (gap, 10.0f);
            EXPECT_GT (contrastIn (panel, word->area.getSmallestIntegerContainer()), 0.3f) << "word not drawn";
            for (const auto& w : background->widgets)
                for (const auto& a : w.art)
                    EXPECT_FALSE (a.intersects (word->area)) << w.id;
            for (const auto& l : labels)
                EXPECT_FALSE (l.area.intersects (word->area)) << l.widgetId;
            for (const auto& caption : captions)
                EXPECT_FALSE (caption.area.intersects (word->area)) << caption.text;
        }
        EXPECT_NE (litTop[0], litTop[1]);
    }
}

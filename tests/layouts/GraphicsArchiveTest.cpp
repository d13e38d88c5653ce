// The graphics archive generator: it must draw every image that a built-in layout or the gear
// menu names, in the form the widgets read it, and write the same bytes on every run.
#include "base/BuiltInLayouts.h"
#include "tests/layouts/EmbeddedDocuments.h"
#include "tools/gfxgen/Archive.h"
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace
{
// The layouts are every built-in key, followed by every embedded XML document keyed by its file
// name without the last extension; "Prosk.xml" gives "Prosk". Both "CHORUS.xml" entries give the
// key "CHORUS", and parameters.xml is included as well.
std::vector<gfxgen::LayoutSource> builtInLayouts()
{
    std::vector<gfxgen::LayoutSource> layouts;
    for (const auto& key : BuiltInLayouts::getKeys())
        layouts.push_back ({ key, gfxgen::titleForKey (key), BuiltInLayouts::find (key) });
    // Panels carried only as embedded documents.
    for (const auto& d : embeddedDocuments())
    {
        const auto key = d.fileName.upToLastOccurrenceOf (".", false, false);
        layouts.push_back ({ key, gfxgen::titleForKey (key), d.text });
    }
    return layouts;
}

const std::vector<gfxgen::ImageSpec>& allSpecs()
{
    // Specs are collected once per test process and shared by every test. The vector never
    // changes, so pointers from specNamed stay valid.
    static const auto specs = gfxgen::collectImages (builtInLayouts(), gfxgen::menuIcons());
    return specs;
}

const gfxgen::ImageSpec* specNamed (const juce::String& name)
{
    // This is a linear scan that returns the first spec with the name, or null if none has it.
    for (const auto& s : allSpecs())
        if (s.name == name)
            return &s;
    return nullptr;
}

// A few images of every kind: backgrounds of the three panel formats, a knob, a treadle, grid and
// strip faders, a horizontal slider, toggles of several shapes, switches, a hot spot and icons.
std::vector<gfxgen::ImageSpec> sampleSpecs()
{
    std::vector<gfxgen::ImageSpec> specs;
    // A missing name records a failure, but the loop keeps collecting. Later checks then run on
    // the specs that were found.
    for (auto* name : { "WahBG.png",
                        "QuenlowBG.png",
                        "GeqBG.png",
                        "KobrinKnob.png",
                        "WahExpression20.png",
                        "EqualizerFader.png",
                        "CarvashFader.png",
                        "GeqKnob.png",
                        "OssiterPower.png",
                        "QuenlowPower.png",
                        "KettrixPower.png",
                        "KettrixLD.png",
                        "TorbekLedGreen.png",
                        "PindlewickChannel.png",
                        "AmmerlinPrePostSwitch.png",
                        "AmmerlinChannel.png",
                        "YolvekAggr.png",
                        "CarvashChannelSwitch.png",
                        "wah.png",
                        "namicon.png" })
        if (const auto* spec = specNamed (name))
            specs.push_back (*spec);
        else
            ADD_FAILURE() << "no image " << name;
    return specs;
}

juce::Image decode (const juce::MemoryBlock& png)
{
    return juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
}

// MemoryBlock's own comparison hands null pointers to memcmp for empty blocks.
bool sameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
}

// Only a's width and height are used, and b is read at the same offsets. Both rectangles come from
// one spec's frameBounds. The check returns at the first differing pixel.
bool sameFrames (const juce::Image& image, juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (image.getPixelAt (a.getX() + x, a.getY() + y).getARGB()
                != image.getPixelAt (b.getX() + x, b.getY() + y).getARGB())
                return false;
    return true;
}
} // namespace

TEST (GraphicsArchive, HoldsEveryImageThatALayoutOrTheGearMenuNames)
{
    std::set<juce::String> names;
    // Each image must be described only once, since set::insert reports a repeat as false.
    for (const auto& s : allSpecs())
        EXPECT_TRUE (names.insert (s.name).second) << "described twice: " << s.name;

    // Every image named by any layout, built-in or embedded, must have exactly one spec.
    for (const auto& layout : builtInLayouts())
        for (const auto& image : gfxgen::referencedImages (layout.text))
            EXPECT_EQ (names.count (image), 1u) << layout.key << ": " << image;

    for (const auto& icon : gfxgen::menuIcons())
    {
        EXPECT_EQ (names.count (icon.fileName), 1u) << icon.fileName;
        // Menu icon file names must already be lowercase.
        EXPECT_EQ (icon.fileName, icon.fileName.toLowerCase()) << icon.fileName;
    }
    // These icon names are mapped through recordNameFor before lookup, including one with a folder
    // prefix.
    for (auto* icon : { "iconmarrowby.png", "icon coskin.png", "iconsaffel clean.png", "iconhobbet.png",
                        "torbekicon.png", "pedalpack/hoxley.png", "geq.png", "chorusfx.png", "playericon.png" })
        EXPECT_EQ (names.count (gfxgen::recordNameFor (icon)), 1u) << icon;

    // Names reached through different folders are one record.
    EXPECT_EQ (gfxgen::recordNameFor ("@Graphics/Amps/Doravo2/Batch4/LusarnKnob.png"), "LusarnKnob.png");
    // A plain name with no folder comes back unchanged.
    EXPECT_EQ (gfxgen::recordNameFor ("TollickBG.png"), "TollickBG.png");
}

TEST (GraphicsArchive, ImagesTakeTheFormTheirWidgetsRead)
{
    struct Expected
    {
        const char* name;
        gfxgen::ImageKind kind;
        int frames;
        bool grid;
        int cellWidth, cellHeight;
    };
    using K = gfxgen::ImageKind;
    // Each row fixes a spec's kind, frame count, grid flag and cell size. Three fader specs use
    // the grid form, and the rest use strips.
    const Expected expected[] = {
        { "QuenlowBG.png", K::background, 1, false, 922, 518 },
        { "OssiterBG.png", K::background, 1, false, 291, 475 },
        { "GeqBG.png", K::background, 1, false, 248, 649 },
        { "TollickPanel.png", K::background, 1, false, 291, 475 },
        { "WahExpression20.png", K::expression, 20, false, 224, 316 },
        { "WahKnob.png", K::knob, 60, false, 50, 55 },
        { "EqualizerFader.png", K::fader, 60, true, 21, 110 },
        { "FaderbZentor.png", K::fader, 60, true, 33, 75 },
        { "kb400.png", K::fader, 60, true, 49, 100 },
        { "CarvashFader.png", K::fader, 60, false, 23, 56 },
        { "GeqKnob.png", K::slider, 60, false, 180, 36 },
        { "AmmerlinChannel.png", K::switch3, 3, false, 55, 28 },
        { "SybrandChannel.png", K::switch3, 3, false, 48, 66 },
        { "OssiterPower.png", K::toggle, 2, false, 247, 357 },
        { "KettrixLD.png", K::toggle, 2, false, 42, 28 },
        { "CarvashChannelSwitch.png", K::hotspot, 3, false, 297, 22 },
        { "lathomKnob.png", K::knob, 60, false, 85, 85 },
        { "iconmarrowby.png", K::menuIcon, 1, false, 64, 64 },
    };
    for (const auto& e : expected)
    {
        SCOPED_TRACE (e.name);
        const auto* s = specNamed (e.name);
        ASSERT_NE (s, nullptr);
        EXPECT_EQ (s->kind, e.kind);
        EXPECT_EQ (s->frames, e.frames);
        EXPECT_EQ (s->grid, e.grid);
        EXPECT_EQ (s->cellWidth, e.cellWidth);
        EXPECT_EQ (s->cellHeight, e.cellHeight);
    }

    // A strip of 11 or more frames must be narrower than tall, or the widget reads it as a grid.
    for (const auto& s : allSpecs())
        if (! s.grid && s.frames >= 11)
            EXPECT_LT (s.imageWidth(), s.imageHeight()) << s.name;

    // Only this rectangle of the power image is clickable.
    EXPECT_EQ (specNamed ("OssiterPower.png")->clickArea, juce::Rectangle<int> (23, 254, 200, 100));
    const auto* hotspot = specNamed ("CarvashChannelSwitch.png");
    // The hot spot image must have exactly three areas; the first two are checked by position.
    ASSERT_EQ (hotspot->hotspots.size(), 3u);
    EXPECT_EQ (hotspot->hotspots[0], juce::Rectangle<int> (4, 6, 12, 12));
    EXPECT_EQ (hotspot->hotspots[1], juce::Rectangle<int> (89, 6, 12, 12));
    // KettrixLD must belong to radio group 122.
    EXPECT_EQ (specNamed ("KettrixLD.png")->radioGroup, 122);

    // Grid frames fill the ten columns column by column.
    const auto* grid = specNamed ("EqualizerFader.png");
    // The 60 frames fill ten columns of six. Width is 10 × 21 = 210 and height is 6 × 110 = 660.
    // Frame 1 is row 1 of column 0, at y 110. Frame 6 starts column 1, at x 21. Frame 59 is column
    // 9, row 5, at (189, 550).
    EXPECT_EQ (grid->imageWidth(), 210);
    EXPECT_EQ (grid->imageHeight(), 6 * 110);
    EXPECT_EQ (grid->frameBounds (1), juce::Rectangle<int> (0, 110, 21, 110));
    EXPECT_EQ (grid->frameBounds (6), juce::Rectangle<int> (21, 0, 21, 110));
    EXPECT_EQ (grid->frameBounds (59), juce::Rectangle<int> (189, 550, 21, 110));
}

TEST (GraphicsArchive, DrawsEveryFrameDistinctAndTheSameBytesOnEveryRun)
{
    const auto specs = sampleSpecs();
    // The archive is rendered twice from the same specs, so the two results can be compared byte
    // for byte.
    const auto first = gfxgen::renderArchive (specs);
    const auto second = gfxgen::renderArchive (specs);
    ASSERT_EQ (first.size(), specs.size());
    ASSERT_EQ (second.size(), specs.size());

    for (size_t i = 0; i < specs.size(); ++i)
    {
        const auto& s = specs[i];
        SCOPED_TRACE (s.name);
        EXPECT_EQ (first[i].name, s.name);
        // Both runs must write identical bytes for each image.
        EXPECT_TRUE (sameBytes (first[i].data, second[i].data));

        const auto image = decode (first[i].data);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), s.imageWidth());
        EXPECT_EQ (image.getHeight(), s.imageHeight());
        // Each frame must differ from the one before it, so a widget stepping through the frames
        // always shows a change.
        for (int f = 1; f < s.frames; ++f)
            EXPECT_FALSE (sameFrames (image, s.frameBounds (f - 1), s.frameBounds (f)))
                << "frames " << f - 1 << " and " << f;
    }
}

TEST (GraphicsArchive, RecordsRoundTripThroughTheFileFormat)
{
    // The records include a block of three bytes, an empty block under a non-ASCII UTF-8 name, and
    // a zeroed block of 1000 bytes.
    std::vector<gfxgen::ArchiveRecord> records { { "a.png", juce::MemoryBlock ("abc", 3) },
                                                 { juce::String (juce::CharPointer_UTF8 ("n\xc3\xa4me.png")), {} },
                                                 { "last.png", juce::MemoryBlock (1000, true) } };
    juce::MemoryOutputStream out;
    gfxgen::writeArchive (out, records);
    const auto bytes = out.getMemoryBlock();

    // name, zero byte, 64-bit little-endian size, data
    ASSERT_GE (bytes.getSize(), 17u);
    // 17 bytes is "a.png" (5), a zero byte, the 8-byte size 3, then "abc".
    EXPECT_EQ (std::memcmp (bytes.getData(), "a.png\0\x03\0\0\0\0\0\0\0abc", 17), 0);

    const auto back = gfxgen::readArchive (bytes);
    ASSERT_EQ (back.size(), records.size());
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ (back[i].name, records[i].name);
        EXPECT_TRUE (sameBytes (back[i].data, records[i].data));
    }

    // A record cut short keeps the bytes that are there.
    juce::MemoryBlock truncated (bytes.getData(), bytes.getSize() - 10);
    // Cutting 10 bytes leaves the last record, declared as 1000 bytes, with 990. It is still
    // returned as a third record.
    const auto cut = gfxgen::readArchive (truncated);
    ASSERT_EQ (cut.size(), 3u);
    EXPECT_EQ (cut[2].data.getSize(), 990u);
}

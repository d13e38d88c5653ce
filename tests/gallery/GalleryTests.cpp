/*
 * Draws the plugin's themed menus, dialogs, progress bars, meters, knobs, sliders, lists and title
 * bar, saves each picture under the build folder and checks chosen pixels against expected colours
 * within a tolerance. Gallery owns a theme and a one-colour stage. Its show() swaps the component
 * under test onto the stage, sizes both alike and snapshots the whole stage, so pixels the
 * component leaves untouched read as the window colour. Tests that paint straight into an Image
 * through a theme method need no X display, while those that snapshot components skip without one.
 * Pure helpers of the widgets (ring arc, lit meter blocks, knob angles, slider thumb) and the
 * tempo path into the processor are checked by value.
 */
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/TestKit.h"
#include "core/PluginProcessor.h"
#include "toolkit/ComponentLayout.h"
#include "toolkit/NativeTheme.h"
#include "toolkit/PopupManager.h"
#include "toolkit/SimpleListBox.h"
#include "toolkit/TempoControl.h"
#include "toolkit/VectorKnob.h"
#include <cmath>

using namespace gallery;
using KorvaneGUI::Widgets::VectorKnob;
using KorvaneGUI::Widgets::VectorSlider;
using NativeGUI::NativeTheme;

namespace
{
// The stage fill, and the default colour under translucent expectations; a pixel equal to it means
// nothing was painted there.
const juce::Colour windowBackground (0xff29292b);

// A stage in the window colour drawn with the theme, holding one component of the given size.
struct Gallery
{
    // Declared before the stage so it is built first and destroyed last; members go in reverse
    // order, so the stage never outlives the theme it points at.
    NativeTheme theme;
    Stage stage { windowBackground };

    // Components added later find the theme through their parent, so only the stage needs it set.
    Gallery() { stage.setLookAndFeel (&theme); }
    ~Gallery()
    {
        // Children are detached first, then the stage's pointer to the theme is cleared while the
        // theme still exists.
        stage.removeAllChildren();
        stage.setLookAndFeel (nullptr);
    }

    juce::Image show (juce::Component& c, int w, int h, const juce::String& name)
    {
        // Removing the old child first keeps one component per picture when a Gallery is reused
        // across show() calls, as in the list and knob tests.
        stage.removeAllChildren();
        stage.setSize (w, h);
        stage.addAndMakeVisible (c);
        c.setBounds (0, 0, w, h);
        // The snapshot covers the whole stage at scale 1, so image coordinates equal the
        // component's own coordinates.
        auto image = snapshot (stage);
        savePicture (image, name);
        return image;
    }
};

// The colour an ARGB value gives when painted over another: over (0x80000000, c) is c with the
// half-opaque top value blended over it, as a translucent fill on the stage would come out.
juce::Colour over (juce::uint32 top, juce::Colour below = windowBackground)
{
    return below.overlaidWith (juce::Colour (top));
}

// A point at an angle (degrees, 0 up, clockwise) on the ellipse of radii (rx, ry) about (cx, cy).
juce::Point<int> onArc (float cx, float cy, float rx, float ry, float degrees)
{
    // 0 degrees points up and angles grow clockwise, hence sine for x and a subtracted cosine for
    // y, with screen y growing downwards.
    const float a = juce::degreesToRadians (degrees);
    // Half a pixel comes off both coordinates before rounding, so the result names the pixel whose
    // area holds the arc point, e.g. x 20.7 gives roundToInt (20.2) = 20 where plain rounding
    // would give 21.
    return { juce::roundToInt (cx + rx * std::sin (a) - 0.5f), juce::roundToInt (cy - ry * std::cos (a) - 0.5f) };
}
} // namespace

// Painted straight into an image, so no display is needed. The booleans follow JUCE's
// drawPopupMenuItem order (separator, active, highlighted, ticked, submenu): a ticked item with a
// shortcut, a highlighted item, a 10-pixel separator row, an inactive item with a submenu, then a
// section header.
TEST (Gallery, PopupMenuItemsAndHighlight)
{
    NativeTheme theme;
    juce::Image image (juce::Image::ARGB, 200, 120, true);
    {
        juce::Graphics g (image);
        theme.drawPopupMenuBackground (g, 200, 120);
        theme.drawPopupMenuItem (g, { 0, 4, 200, 24 }, false, true, false, true, false, "Ticked", "Ctrl+T", nullptr,
                                 nullptr);
        theme.drawPopupMenuItem (g, { 0, 28, 200, 24 }, false, true, true, false, false, "Highlighted", {}, nullptr,
                                 nullptr);
        theme.drawPopupMenuItem (g, { 0, 52, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        theme.drawPopupMenuItem (g, { 0, 62, 200, 24 }, false, false, false, false, true, "Inactive", {}, nullptr,
                                 nullptr);
        theme.drawPopupMenuSectionHeader (g, { 0, 86, 200, 30 }, "Section");
    }
    savePicture (image, "popup-menu");

    // (100, 60) lies in the separator row from 52 to 62, so the separator must leave the menu
    // background there.
    EXPECT_TRUE (near (image.getPixelAt (100, 60), juce::Colour (0xff393939))); // background under the separator rows
    // Row 28 to 52 is highlighted; x 190 is right of its text, and sampling at y 30 and 49 checks
    // that the highlight fills the row to both edges.
    EXPECT_TRUE (near (image.getPixelAt (190, 30), juce::Colour (NativeTheme::accent))); // highlighted row
    EXPECT_TRUE (near (image.getPixelAt (190, 49), juce::Colour (NativeTheme::accent)));
    // y 16 falls in the ticked row from 4 to 28, which is not highlighted.
    EXPECT_TRUE (near (image.getPixelAt (190, 16), juce::Colour (0xff393939)));    // plain row
    // x 1 sits on the left edge at y 100; the tolerance of 40 lets an antialiased outline pass.
    EXPECT_TRUE (near (image.getPixelAt (1, 100), juce::Colour (0xff474747), 40)); // outline
}

// Each icon type gets its own Gallery and AlertWindow inside the loop, so one case's stage state
// cannot carry into the next.
TEST (Gallery, AlertBoxWithTitleStripAndIcon)
{
    REQUIRE_DISPLAY();
    installQuietXErrorHandler();
    struct Case
    {
        juce::MessageBoxIconType type;
        juce::String name;
    };
    for (const auto& c : { Case { juce::MessageBoxIconType::WarningIcon, "alert-warning" },
                           Case { juce::MessageBoxIconType::InfoIcon, "alert-info" },
                           Case { juce::MessageBoxIconType::NoIcon, "alert-plain" } })
    {
        // Adds the case name to any failure message raised in this iteration.
        SCOPED_TRACE (c.name);
        Gallery gallery;
        juce::AlertWindow alert ("Cabinet pack", "The pack could not be read.", c.type);
        alert.addButton ("OK", 1);
        // The dialog fills the 320 x 140 stage, so w below mirrors that width for the icon sample.
        const auto image = gallery.show (alert, 320, 140, c.name);
        const int w = 320;

        // y 12 falls in the title strip, expected as half-opaque black over the body colour that y
        // 40 shows.
        EXPECT_TRUE (near (image.getPixelAt (5, 12), over (0x80000000, juce::Colour (0xff393939)))); // title strip
        EXPECT_TRUE (near (image.getPixelAt (5, 40), juce::Colour (0xff393939)));                    // body
        // Beside the glyph, inside the icon shape.
        const auto iconPixel = image.getPixelAt (w - 29, 53);
        // The icon fills are translucent, expected over the body colour within 6; without an icon
        // the same spot shows plain body colour.
        if (c.type == juce::MessageBoxIconType::WarningIcon)
            EXPECT_TRUE (near (iconPixel, over (0x66ff2a00, juce::Colour (0xff393939)), 6));
        else if (c.type == juce::MessageBoxIconType::InfoIcon)
            EXPECT_TRUE (near (iconPixel, over (0x6600b0b9, juce::Colour (0xff393939)), 6));
        else
            EXPECT_TRUE (near (iconPixel, juce::Colour (0xff393939)));
    }
}

// Needs a display because each bar is snapshotted through the stage.
TEST (Gallery, StripedAndRingProgressBars)
{
    REQUIRE_DISPLAY();
    Gallery gallery;
    // The expected stripe colour: the accent at 0.85 alpha over the bar's fill colour.
    const auto stripe = juce::Colour (0xff0f529b).overlaidWith (juce::Colour (NativeTheme::accent).withAlpha (0.85f));

    for (double value : { 0.5, 1.0 })
    {
        double progress = value;
        // ProgressBar keeps a reference to progress, so the double is declared just before it and
        // lives as long as the bar.
        juce::ProgressBar bar (progress);
        bar.setPercentageDisplay (false);
        const auto image = gallery.show (bar, 240, 24, value < 1.0 ? "progress-half" : "progress-full");

        // Along the middle row of the fill both the bar colour and the stripe colour appear.
        const int fillEnd = 2 + (int) (juce::jmin (value, 0.999) * 236.0);
        int bars = 0, stripes = 0;
        // x runs from 8 to 6 pixels short of fillEnd on the middle row, clear of the ends; more
        // than 10 pixels of each colour shows that bar and stripes alternate.
        for (int x = 8; x < fillEnd - 6; ++x)
        {
            const auto p = image.getPixelAt (x, 12);
            bars += near (p, juce::Colour (0xff0f529b), 4) ? 1 : 0;
            stripes += near (p, stripe, 4) ? 1 : 0;
        }
        EXPECT_GT (bars, 10) << value;
        EXPECT_GT (stripes, 10) << value;
        // At 0.5 the fill stops at 120, so x 200 shows the track; at 1.0 x 238 lies just past 237,
        // with tolerance 20 for the antialiased edge.
        if (value < 1.0)
            EXPECT_TRUE (near (image.getPixelAt (200, 12), juce::Colour (0xff393939))); // unfilled
        else
            EXPECT_TRUE (near (image.getPixelAt (238, 12), juce::Colour (0xff393939), 20)); // 0.999 of the width
    }

    // A square bar spins a ring and never shows its text.
    double progress = 0.3;
    // A 48 x 48 bar is square, which the theme draws as a ring; the text set next must not appear.
    juce::ProgressBar ring (progress);
    ring.setTextToDisplay ("XXXXXXXX");
    const auto image = gallery.show (ring, 48, 48, "progress-ring");
    EXPECT_TRUE (near (image.getPixelAt (24, 24), windowBackground)); // centre: no text
    int bright = 0;
    // 120 samples on radius 20, every 3 degrees; some but not all must be bright, so the ring
    // shows an arc rather than a full circle or nothing.
    for (int a = 0; a < 360; a += 3)
    {
        const auto p = onArc (24.0f, 24.0f, 20.0f, 20.0f, (float) a);
        bright += image.getPixelAt (p.x, p.y).getBrightness() > 0.5f ? 1 : 0;
    }
    EXPECT_GT (bright, 0);
    EXPECT_LT (bright, 120);

    // Arc sweep over one turn of rotation.
    EXPECT_EQ (NativeTheme::ringArc (0.0f), juce::Range<float> (0.0f, 22.5f));
    EXPECT_EQ (NativeTheme::ringArc (135.0f), juce::Range<float> (135.0f, 135.0f + 22.5f + 157.5f));
    EXPECT_FLOAT_EQ (NativeTheme::ringArc (270.0f).getLength(), 22.5f + 315.0f * 0.5f);
}

// Painted straight into an image; seven 10-pixel blocks start at x 3, leaving 3 pixels at each
// side of the 76-pixel width.
TEST (Gallery, SevenBlockMeterAtSeveralLevels)
{
    NativeTheme theme;
    const int w = 76, h = 20; // blocks of 10 pixels
    struct Case
    {
        float level;
        int lit;
    };
    // Level 0.07 still lights no block, 0.5 lights 4, 0.86 lights 6 and only 1.0 lights all 7.
    for (const auto& c : { Case { 0.0f, 0 }, Case { 0.07f, 0 }, Case { 0.5f, 4 }, Case { 0.86f, 6 }, Case { 1.0f, 7 } })
    {
        SCOPED_TRACE (c.level);
        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (image);
            g.fillAll (windowBackground);
            theme.drawLevelMeter (g, w, h, c.level);
        }
        // The level is written with two decimals, e.g. "meter-0.50".
        savePicture (image, "meter-" + juce::String (c.level, 2));
        EXPECT_EQ (NativeTheme::litMeterBlocks (c.level), c.lit);
        for (int i = 0; i < 7; ++i)
        {
            // An unlit block shows 0x99808080 over the window colour; lit blocks 0 to 5 show
            // 0x80add8e6 over it, and a lit seventh block the opaque 0xffff0000.
            const auto expected =
                i >= c.lit ? over (0x99808080) : (i < 6 ? over (0x80add8e6) : juce::Colour (0xffff0000));
            // Samples the centre of block i, x = 3 + 10 i + 5, e.g. 8 for block 0 and 68 for block
            // 6, at half the height.
            EXPECT_TRUE (near (image.getPixelAt (3 + i * 10 + 5, h / 2), expected)) << "block " << i;
        }
    }
}

TEST (Gallery, TempoControlClampsAndFeedsTheProcessor)
{
    REQUIRE_DISPLAY();
    Gallery gallery;
    // The control reads and writes this atomic directly.
    std::atomic<int> tempo { 120 };
    TempoControl control (tempo, true);
    auto image = gallery.show (control, 80, 26, "tempo-control");
    EXPECT_EQ (control.tempoLabel.getText(), "120 BPM");
    // (40, 2) is near the top edge, inside the raised face that surrounds the label.
    EXPECT_TRUE (near (image.getPixelAt (40, 2), juce::Colour (0xff585858), 8)); // raised face around the label
    bool anyText = false;
    // Some pixel of the middle row between x 10 and 70 must be bright enough to be label text.
    for (int x = 10; x < 70; ++x)
        anyText |= image.getPixelAt (x, 13).getBrightness() > 0.8f;
    EXPECT_TRUE (anyText);

    struct Case
    {
        const char* typed;
        int tempo;
    };
    // Typed text is read as a number and clamped to 30 through 300: "500" gives 300, "12", "-90"
    // and "letters" give 30, "140.7" is cut to 140 and "300 BPM" keeps its leading 300.
    for (const auto& c : { Case { "500", 300 }, Case { "12", 30 }, Case { "letters", 30 }, Case { "140.7", 140 },
                           Case { "300 BPM", 300 }, Case { "31", 31 }, Case { "-90", 30 } })
    {
        // The synchronous notification runs the label's listener before setText returns, so both
        // checks see its result.
        control.tempoLabel.setText (c.typed, juce::sendNotificationSync);
        EXPECT_EQ (tempo.load(), c.tempo) << c.typed;
        // The label is rewritten to the clamped value plus " BPM", so an out-of-range entry does
        // not stay shown.
        EXPECT_EQ (control.tempoLabel.getText(), juce::String (c.tempo) + " BPM");
    }

    // Built with false it has no child label and paints nothing, leaving the stage colour at its
    // centre.
    TempoControl hidden (tempo, false);
    EXPECT_EQ (hidden.getNumChildComponents(), 0);
    image = gallery.show (hidden, 80, 26, "tempo-control-hidden");
    EXPECT_TRUE (near (image.getPixelAt (40, 13), windowBackground));
}

// Runs the processor without a display; the control writes straight into processor.bpm.
TEST (Gallery, TempoReachesTheGearThroughTheProcessor)
{
    Vessimov2AudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    TempoControl control (processor.bpm, true);
    // The same gear sits in a pre slot and a post slot, so both paths must receive the tempo.
    processor.preSlots[1]->setGear ("Delay", nullptr, false);
    processor.postSlots[3]->setGear ("Delay", nullptr, false);

    // The standalone player's play head states no tempo: the control's value stays.
    struct NoTempo : juce::AudioPlayHead
    {
        // A position without a tempo: the processor must keep the value the control set.
        juce::Optional<PositionInfo> getPosition() const override { return PositionInfo(); }
    } noTempo;
    processor.setPlayHead (&noTempo);
    control.tempoLabel.setText ("87", juce::sendNotificationSync);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    processor.processBlock (buffer, midi);
    // After the blocks the processor keeps 87 and passes it on to the gear in both slots.
    EXPECT_EQ (processor.bpm.load(), 87);
    EXPECT_EQ (processor.preSlots[1]->getPlayingGear()->bpm.load(), 87);
    EXPECT_EQ (processor.postSlots[3]->getPlayingGear()->bpm.load(), 87);

    // A host that states a tempo wins.
    struct HostTempo : juce::AudioPlayHead
    {
        // A host position carrying 133 BPM; one block is enough for it to replace 87 in the gear.
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (133.0);
            return info;
        }
    } host;
    processor.setPlayHead (&host);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.preSlots[1]->getPlayingGear()->bpm.load(), 133);
    // The play heads are locals declared after the processor and destroyed before it, so its
    // pointer to them is cleared first.
    processor.setPlayHead (nullptr);
}

TEST (Gallery, SimpleListBoxRows)
{
    REQUIRE_DISPLAY();
    Gallery gallery;
    SimpleListBox list;
    auto image = gallery.show (list, 200, 130, "list-empty");
    // An empty list still paints a faint backdrop: 2.5 percent white over the window colour.
    const auto backdrop = windowBackground.overlaidWith (juce::Colours::white.withAlpha (0.025f));
    EXPECT_TRUE (near (image.getPixelAt (100, 11), backdrop));

    list.items = { "Model: Stand-in", "Rate: 48000 Hz", "Loudness: -18 dB", "Gain: 0 dB", "Tone: flat" };
    // updateContent makes the list box read the new items before the next snapshot.
    list.listBox.updateContent();
    list.repaint();
    image = gallery.show (list, 200, 130, "list-five");
    // Rows are 22 pixels high; row r is sampled at its middle, y = 22 r + 11, e.g. 55 for row 2,
    // at x 195 near the right edge.
    for (int row = 0; row < 5; ++row)
    {
        const auto expected =
            backdrop.overlaidWith (juce::Colours::white.withAlpha (SimpleListBox::rowShadeAlpha (row)));
        EXPECT_TRUE (near (image.getPixelAt (195, row * 22 + 11), expected)) << "row " << row;
    }
    // y 121 is below the fifth row, so only the backdrop shows there.
    EXPECT_TRUE (near (image.getPixelAt (195, 5 * 22 + 11), backdrop)); // below the rows

    // A selected row looks like any other.
    list.listBox.selectRow (1);
    // Selection must not change how row 1 paints; its pixel is compared with the picture taken
    // before selecting.
    const auto selected = gallery.show (list, 200, 130, "list-selected");
    EXPECT_EQ (selected.getPixelAt (195, 33), image.getPixelAt (195, 33));
}

TEST (Gallery, VectorKnobArcModesAndSlider)
{
    REQUIRE_DISPLAY();
    Gallery gallery;
    const juce::Colour track (0xffb2b2b2);
    // A 104 x 104 knob: s = 1, t = 8, track radii (44, 42) about (52, 50), value arc radii (36, 34).
    struct Case
    {
        int mode;
        double p;
        float inside, outside; // angles on and off the value arc
    };
    // Mode 0 arcs run from -127 degrees, mode 1 from 0: mode 0 at 0.25 covers -127 to -63.5, so
    // -95 lies on it; mode 1 at 0.25 covers -63.5 to 0 and at 0.75 covers 0 to 63.5, so -31.75 and
    // 31.75 lie halfway; mode 0 at 1.0 covers -127 to 127, leaving 180 at the bottom off it.
    const Case cases[] = { { 0, 0.25, -95.0f, 60.0f },
                           { 1, 0.25, -31.75f, 60.0f },
                           { 1, 0.75, 31.75f, -60.0f },
                           { 2, 0.25, 60.0f, -100.0f },
                           { 0, 1.0, 120.0f, 180.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.p));
        VectorKnob knob;
        knob.setRange (0.0, 1.0);
        knob.setValue (c.p, juce::dontSendNotification);
        knob.arcMode = c.mode;
        const auto image =
            gallery.show (knob, 104, 104, "vector-knob-mode" + juce::String (c.mode) + "-" + juce::String (c.p, 2));
        const auto in = onArc (52.0f, 50.0f, 36.0f, 34.0f, c.inside);
        const auto out = onArc (52.0f, 50.0f, 36.0f, 34.0f, c.outside);
        // On the value radii the inside angle must be track colour within 6, and the outside angle
        // must differ from it by more than 40.
        EXPECT_TRUE (near (image.getPixelAt (in.x, in.y), track, 6));
        EXPECT_FALSE (near (image.getPixelAt (out.x, out.y), track, 40));
        // The background track at -60 degrees on the outer radii keeps its own colour in every
        // mode and value.
        const auto onTrack = onArc (52.0f, 50.0f, 44.0f, 42.0f, -60.0f);
        EXPECT_TRUE (near (image.getPixelAt (onTrack.x, onTrack.y), juce::Colour (0xff585858), 6));
    }

    // valueAngle (0) is the start of travel; the ranges below fix the arcs the cases above sample.
    EXPECT_FLOAT_EQ (VectorKnob::valueAngle (0.0), -127.0f);
    EXPECT_TRUE (VectorKnob::valueArc (0, 0.0).isEmpty());
    // Mode 1 at 0.5 gives an empty arc, since that value sits at 0 degrees.
    EXPECT_TRUE (VectorKnob::valueArc (1, 0.5).isEmpty());
    EXPECT_EQ (VectorKnob::valueArc (1, 0.25), juce::Range<float> (-63.5f, 0.0f));
    EXPECT_EQ (VectorKnob::valueArc (0, 1.0), juce::Range<float> (-127.0f, 127.0f));

    // Hovering brightens the track; leaving restores it.
    VectorKnob knob;
    knob.setRange (0.0, 1.0);
    const auto onTrack = onArc (52.0f, 50.0f, 44.0f, 42.0f, -60.0f);
    // hovered is set directly, without a mouse event; the track then draws 1.4 times brighter.
    knob.hovered = true;
    auto image = gallery.show (knob, 104, 104, "vector-knob-hovered");
    EXPECT_TRUE (
        near (image.getPixelAt (onTrack.x, onTrack.y), juce::Colour (0xff585858).withMultipliedBrightness (1.4f), 6));

    // The mouse brightens both widgets while over them and hides the value popup on leaving.
    KorvaneGUI::Widgets::PopupManager popup;
    // Added as a hidden child, so isVisible() starts false and only the mouse handlers change it.
    gallery.stage.addChildComponent (popup);
    // Builds an event from the main mouse source with c as both event and originating component,
    // stamped with the current time.
    auto mouseEvent = [] (juce::Component& c)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &c, &c, now, {}, now, 1, false);
    };
    VectorSlider hoverSlider;
    // Both widgets are driven through the Knob base, each pointed at the same popup.
    for (KorvaneGUI::Widgets::Knob* w : std::initializer_list<KorvaneGUI::Widgets::Knob*> { &knob, &hoverSlider })
    {
        w->popupManager = &popup;
        w->mouseEnter (mouseEvent (*w));
        EXPECT_TRUE (popup.isVisible());
        w->mouseExit (mouseEvent (*w));
        EXPECT_FALSE (popup.isVisible());
    }
    // mouseExit cleared the knob's hovered flag, while mouseEnter sets the slider's.
    EXPECT_FALSE (knob.hovered);
    hoverSlider.mouseEnter (mouseEvent (hoverSlider));
    EXPECT_TRUE (hoverSlider.hovered);
    gallery.stage.removeChildComponent (&popup);

    // Slider 200 x 26: L = 170, left 15, centre 100, thumb at p x 170 + 15.
    VectorSlider slider;
    slider.setRange (0.0, 1.0);
    slider.setValue (0.75, juce::dontSendNotification);
    image = gallery.show (slider, 200, 26, "vector-slider");
    EXPECT_FLOAT_EQ (VectorSlider::thumbX (200, 0.75f), 142.5f);
    // x 115 lies between the centre 100 and the thumb, where the groove is 1.6 times brighter; x
    // 60, left of the centre, keeps the plain groove colour.
    EXPECT_TRUE (near (image.getPixelAt (115, 13), juce::Colour (0xff403f3f).withMultipliedBrightness (1.6f)));
    EXPECT_TRUE (near (image.getPixelAt (60, 13), juce::Colour (0xff403f3f)));
    // x 142 is the thumb itself; y 3 above the groove shows the window colour.
    EXPECT_TRUE (near (image.getPixelAt (142, 13), juce::Colour (0xff585858)));
    EXPECT_TRUE (near (image.getPixelAt (60, 3), windowBackground));
    EXPECT_FLOAT_EQ (VectorSlider::thumbX (30, 0.9f), 15.0f); // narrow: no travel, thumb at the centre
}

TEST (Gallery, SharedThemeIsOneAndLeavesTheDefaultRoleBeforeItGoes)
{
    // getSharedTheme hands out shared ownership of one object while any holder is alive.
    auto first = NativeGUI::getSharedTheme();
    auto second = NativeGUI::getSharedTheme();
    EXPECT_EQ (first.get(), second.get());
    // The shared theme becomes JUCE's default look-and-feel while both holders exist.
    juce::LookAndFeel::setDefaultLookAndFeel (&first->theme);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->theme);
    // Releasing both holders must leave JUCE's default not pointing at a NativeTheme; the next
    // call builds a new one whose highlighted menu background is the accent.
    second.reset();
    first.reset();
    // JUCE's own default again, never a dangling one; the next caller gets a fresh theme.
    EXPECT_EQ (dynamic_cast<NativeTheme*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    auto third = NativeGUI::getSharedTheme();
    EXPECT_EQ (third->theme.findColour (juce::PopupMenu::highlightedBackgroundColourId),
               juce::Colour (NativeTheme::accent));
}

// Painted straight into an image; the window is never added to the desktop.
TEST (Gallery, WindowTitleBarAndButtons)
{
    NativeTheme theme;
    juce::DocumentWindow window ("Rigmora", windowBackground, juce::DocumentWindow::allButtons, false);
    window.setLookAndFeel (&theme);
    window.setSize (300, 100);
    juce::Image image (juce::Image::ARGB, 300, 26, true);
    {
        juce::Graphics g (image);
        // A 300 x 26 bar with the title area starting at x 0 and 230 wide, no icon, drawn
        // inactive.
        theme.drawDocumentWindowTitleBar (window, g, 300, 26, 0, 230, nullptr, false);
    }
    savePicture (image, "title-bar");
    // At y 13, halfway down, the bar must sit midway between 0xff454547 and 0xff393939; the top
    // row shows 0xff5c5c5c.
    EXPECT_TRUE (near (image.getPixelAt (5, 13),
                       juce::Colour (0xff454547).interpolatedWith (juce::Colour (0xff393939), 0.5f), 4));
    EXPECT_TRUE (near (image.getPixelAt (5, 0), juce::Colour (0xff5c5c5c), 4));

    // JUCE's title-bar button flags: 1 minimise, 2 maximise, 4 close; each must give a button with
    // its name.
    for (int type : { 1, 2, 4 })
    {
        std::unique_ptr<juce::Button> button (theme.createDocumentWindowButton (type));
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getName(), type == 1 ? "minimise" : type == 2 ? "maximise" : "close");
    }
    // 3 combines two flags and names no single button, so none is created.
    EXPECT_EQ (theme.createDocumentWindowButton (3), nullptr);
    // The window's pointer to the theme is cleared before either local is destroyed.
    window.setLookAndFeel (nullptr);
}

TEST (Gallery, LayoutLeavesUnknownKindsOut)
{
    ComponentLayout layout;
    juce::OwnedArray<juce::Component> widgets;
    juce::Array<juce::Rectangle<int>> bounds;
    juce::Rectangle<int> background;
    // loadFromXml fills widgets and bounds from the document's elements and the panel rectangle
    // into background.
    layout.loadFromXml (R"(<Components>
          <background w="200" h="100"/>
          <xknob id="gain" x="0" y="0" w="40" h="40" image="Knob.png"/>
          <knob id="delay" x="40" y="0" w="40" h="40" image="Knob.png" tempo="true"/>
        </Components>)",
                        widgets, bounds, background, nullptr);
    // Only the knob element is built; the xknob element is left out, so one widget remains.
    ASSERT_EQ (widgets.size(), 1);
    auto* knob = dynamic_cast<KorvaneGUI::Widgets::Knob*> (widgets[0]);
    ASSERT_NE (knob, nullptr);
    // tempo="true" is carried onto the knob.
    EXPECT_TRUE (knob->tempo);
    knob->setRange (0.0, 15.0, 1.0);
    knob->setValue (8.0, juce::dontSendNotification);
    // With tempo on, value 8 of the whole steps 0 to 15 reads as a note length instead of a
    // number.
    EXPECT_EQ (knob->getPopupText(), " 1/4 T ");
}

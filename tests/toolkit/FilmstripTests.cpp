/*
 * Checks the arithmetic behind filmstrip drawing: which frame a proportion selects, which
 * rectangle of the image holds a frame, and how knobs and meters feed their values into that
 * choice. chooseFrame and frameSource are tested as plain functions over case tables, with
 * SCOPED_TRACE naming the failing row. The widget tests then check the proportion a Knob or
 * VUMeter derives from its own range or level, plus the tempo popup text and the VectorMeter fill
 * and clip tests.
 */
#include <gtest/gtest.h>
#include "toolkit/Filmstrip.h"
#include "toolkit/Knob.h"
#include "toolkit/Meters.h"

using namespace KorvaneGUI;

TEST (Filmstrip, FrameChoice)
{
    struct Case
    {
        float p;
        int frames;
        bool offset;
        int expected;
    };
    // With offset on, the proportion is spread over frames minus 2: 0.5 of 60 gives 0.5 × 58 = 29,
    // 0.25 of 20 gives 4.5, which rounds to 4, 0.75 of 20 gives 13.5, which rounds to 14, and 1.0
    // of 5 gives 3. Without offset it uses frames minus 1, so 0.5 of 2 gives 0 and 0.51 gives 1.
    // Proportions outside 0 to 1 and NaN are clamped, and zero, one or negative frame counts give
    // 0.
    const Case cases[] = {
        { 0.0f, 60, true, 0 },   { 1.0f, 60, true, 58 },
        { 0.5f, 60, true, 29 },  { 1.0f, 60, false, 59 },
        { 0.25f, 20, true, 4 },  { 0.75f, 20, true, 14 }, // halves go to even
        { 0.3f, 20, true, 5 },   { 1.0f, 20, true, 18 },
        { 1.0f, 20, false, 19 }, { 1.0f, 1, true, 0 },
        { 1.0f, 1, false, 0 },   { 0.5f, 0, true, 0 }, // one frame or none
        { 1.0f, -5, false, 0 },  { 2.0f, 60, true, 58 },
        { -1.0f, 60, true, 0 },  { std::numeric_limits<float>::quiet_NaN(), 60, true, 0 },
        { 0.5f, 2, false, 0 },   { 0.51f, 2, false, 1 },
        { 1.0f, 5, true, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "p " << c.p << " frames " << c.frames << " offset " << c.offset);
        EXPECT_EQ (Filmstrip::chooseFrame (c.p, c.frames, c.offset), c.expected);
    }
}

TEST (Filmstrip, FrameSourceInStripAndGridForm)
{
    using R = juce::Rectangle<int>;
    struct Case
    {
        const char* what;
        int w, h, frames;
        bool fat;
        int index;
        R expected;
    };
    // Traced from the rows: a grid has ten columns of width w / 10 and frames / 10 rows, and it
    // fills each column from top to bottom first. In the 1000 × 600 image, index 7 is column 1,
    // row 1 at (100, 100). With 25 frames in a 200 × 100 image there are 2 rows of 20 × 50 cells,
    // so index 24 falls in column 12 at x 240, outside the image, and the rectangle is clipped to
    // empty.
    const Case cases[] = {
        { "tall strip", 100, 6000, 60, false, 29, R (0, 2900, 100, 100) },
        { "strip last frame", 100, 6000, 60, false, 59, R (0, 5900, 100, 100) },
        { "wide image is a grid", 1000, 600, 60, false, 7, R (100, 100, 100, 100) },
        { "grid first column", 1000, 600, 60, false, 5, R (0, 500, 100, 100) },
        { "grid last frame", 1000, 600, 60, false, 59, R (900, 500, 100, 100) },
        { "fat forces the grid on a tall image", 100, 6000, 60, true, 7, R (10, 1000, 10, 1000) },
        { "ten frames are a grid of one row", 100, 1000, 10, false, 3, R (30, 0, 10, 1000) },
        { "fewer than ten frames: strip", 50, 90, 3, false, 2, R (0, 60, 50, 30) },
        { "one frame: the whole image", 40, 40, 1, false, 0, R (0, 0, 40, 40) },
        { "no frames: nothing", 40, 40, 0, false, 0, R() },
        { "negative frames: nothing", 40, 40, -3, false, 0, R() },
        { "index out of range is clamped", 100, 6000, 60, false, 75, R (0, 5900, 100, 100) },
        { "negative index is clamped", 100, 6000, 60, false, -4, R (0, 0, 100, 100) },
        { "grid cells beyond the image are clipped away", 200, 100, 25, false, 24, R() },
        { "image smaller than the frame count", 10, 20, 60, false, 5, R() },
        { "null image", 0, 0, 60, false, 5, R() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto source = Filmstrip::frameSource (c.w, c.h, c.frames, c.fat, c.index);
        if (c.expected.isEmpty())
            EXPECT_TRUE (source.isEmpty()) << source.toString();
        else
            EXPECT_EQ (source, c.expected);
    }
}

TEST (Filmstrip, KnobUsesItsRangeReverseAndThreeFrameRule)
{
    Widgets::Knob knob;
    knob.setRange (0.0, 10.0, 0.01);
    knob.setValue (5.0, juce::dontSendNotification);
    // A range of 0 to 10 at value 5 is proportion 0.5, and with the default 60 frames and offset
    // this gives 29.
    EXPECT_EQ (knob.getFrameIndex(), 29);

    knob.reverse = true;
    knob.setValue (2.0, juce::dontSendNotification);
    EXPECT_DOUBLE_EQ (knob.valueToProportionOfLength (2.0), 0.8);
    EXPECT_EQ (knob.getFrameIndex(), 46); // 58 x 0.8 = 46.4
    EXPECT_NEAR (knob.proportionOfLengthToValue (0.8), 2.0, 1e-9);

    knob.reverse = false;
    knob.frames = 3;
    knob.setRange (0.0, 2.0, 1.0);
    knob.setValue (2.0, juce::dontSendNotification);
    // With three frames, the maximum value reaches the last frame, index 2, where the offset rule
    // would give 1 × (3 − 2) = 1.
    EXPECT_EQ (knob.getFrameIndex(), 2);

    Widgets::VUMeter meter;
    meter.level = 0.5f;
    EXPECT_EQ (meter.getFrameIndex(), 29);
    meter.frames = 3; // no three-frame special case for meters
    meter.level = 1.0f;
    EXPECT_EQ (meter.getFrameIndex(), 1);
}

TEST (Filmstrip, TempoKnobPopupTextAndVectorMeter)
{
    Widgets::Knob knob;
    knob.setRange (0.0, 20.0, 1.0);
    knob.tempo = true;
    knob.setValue (3.0, juce::dontSendNotification);
    // Values 3 and 15 map to note-length text padded with spaces, and 16 maps to no text.
    EXPECT_EQ (knob.getPopupText(), " 1/2 ");
    knob.setValue (15.0, juce::dontSendNotification);
    EXPECT_EQ (knob.getPopupText(), " 1/32 ");
    knob.setValue (16.0, juce::dontSendNotification);
    EXPECT_EQ (knob.getPopupText(), "");

    using VM = Widgets::VectorMeter;
    // emptyFraction is 0 at or above full level and 1 at zero, very low or NaN levels; showsClip
    // switches between −1.5 and −0.5 dB.
    EXPECT_FLOAT_EQ (VM::emptyFraction (1.0f), 0.0f);
    EXPECT_TRUE (VM::showsClip (1.0f));
    EXPECT_NEAR (VM::emptyFraction (0.5f), 0.1f, 0.001f);
    EXPECT_FALSE (VM::showsClip (0.5f));
    EXPECT_FLOAT_EQ (VM::emptyFraction (0.001f), 1.0f);
    EXPECT_FLOAT_EQ (VM::emptyFraction (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (VM::emptyFraction (2.0f), 0.0f);
    EXPECT_TRUE (VM::showsClip (juce::Decibels::decibelsToGain (-0.5f)));
    EXPECT_FALSE (VM::showsClip (juce::Decibels::decibelsToGain (-1.5f)));
    EXPECT_FLOAT_EQ (VM::emptyFraction (std::numeric_limits<float>::quiet_NaN()), 1.0f);
}

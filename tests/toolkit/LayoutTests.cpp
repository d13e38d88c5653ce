/*
 * Checks how ComponentLayout turns component documents into widgets, rectangles and a background,
 * and how PanelLayout and WidgetFace then size and draw them. Loaded keeps one layout and its
 * three lists across calls, so later loads in the same test show what a new document replaces or
 * keeps. Each case loads text with the no-images flag and inspects the widget kinds, the
 * attributes copied onto them, how numbers are parsed, and what happens after bad text. The
 * remaining tests scale a loaded panel into a slot, check button face geometry and opacity, and
 * load every built-in document from LayoutTable.
 */
#include "tests/toolkit/ToolkitTestKit.h"
#include "toolkit/Buttons.h"
#include "toolkit/ComboBoxes.h"
#include "toolkit/ComponentLayout.h"
#include "toolkit/Knob.h"
#include "toolkit/Meters.h"
#include "toolkit/PanelLayout.h"

using namespace KorvaneGUI::Widgets;

namespace
{
struct Loaded
{
    ComponentLayout layout;
    juce::OwnedArray<juce::Component> widgets;
    juce::Array<juce::Rectangle<int>> bounds;
    juce::Rectangle<int> background;

    // Adds an XML declaration and a Components root around the children before loading.
    void load (const juce::String& children, PopupManager* popup = nullptr)
    {
        loadDocument ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Components>" + children + "</Components>", popup);
    }

    void loadDocument (const juce::String& text, PopupManager* popup = nullptr)
    {
        // The final true is the no-images flag, so only image names are recorded. The widget and
        // bounds lists must stay the same length, because later code pairs them by index;
        // ASSERT_EQ in a void helper leaves only the helper, and the calling test goes on.
        layout.loadFromXml (text, widgets, bounds, background, popup, true);
        ASSERT_EQ (widgets.size(), bounds.size());
    }

    // Looks a widget up by position: OwnedArray::operator[] gives nullptr for an index out of
    // range, and the cast gives nullptr for a wrong type, so either case shows up as null.
    template <typename T>
    T* widget (int i)
    {
        return dynamic_cast<T*> (widgets[i]);
    }
};
} // namespace

TEST (LayoutDocument, WahPedalExample)
{
    Loaded l;
    l.load (R"(<background id="PedalPanel" x="0" y="0" w="291.0" h="475.0" image="@Graphics/Pedals/Wah/WahBG.png"/>
               <knob id="wah" x="36" y="88" w="224" h="352" image="@Graphics/Pedals/Wah/WahExpression20.png" frames="20" parameter=""/>
               <knob id="range" x="59" y="40" w="50" h="55" image="@Graphics/Pedals/Wah/WahKnob.png"/>
               <knob id="level" x="182" y="40" w="50" h="55" image="@Graphics/Pedals/Wah/WahKnob.png"/>
               <toggle id="power" x="116" y="53" w="56" h="42" image="@Graphics/Pedals/Wah/WahOnOff.png"/>)");

    // The background element sets the background rectangle and image name but adds no widget, so
    // four widgets remain.
    EXPECT_EQ (l.background, juce::Rectangle<int> (0, 0, 291, 475));
    EXPECT_EQ (l.layout.backgroundImageName, "@Graphics/Pedals/Wah/WahBG.png");
    ASSERT_EQ (l.widgets.size(), 4);

    const char* ids[] = { "wah", "range", "level", "power" };
    const juce::Rectangle<int> rects[] = {
        { 36, 88, 224, 352 }, { 59, 40, 50, 55 }, { 182, 40, 50, 55 }, { 116, 53, 56, 42 }
    };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (l.widgets[i]->getComponentID(), ids[i]);
        EXPECT_EQ (l.bounds[i], rects[i]);
    }
    auto* wah = l.widget<Knob> (0);
    ASSERT_NE (wah, nullptr);
    // An explicit frames attribute is used, while the second knob, which has none, gets 60;
    // wantsOffset is on by default.
    EXPECT_EQ (wah->frames, 20);
    EXPECT_TRUE (wah->wantsOffset);
    EXPECT_EQ (wah->imageName, "@Graphics/Pedals/Wah/WahExpression20.png");
    EXPECT_FALSE (wah->image.isValid()); // no pictures are loaded with the no-images flag
    EXPECT_EQ (l.widget<Knob> (1)->frames, 60);
    auto* power = l.widget<Toggle> (3);
    ASSERT_NE (power, nullptr);
    // Without x2, y2, w2 or h2, the toggle's hit area covers the whole widget.
    EXPECT_EQ (power->hitArea, juce::Rectangle<int> (0, 0, 56, 42));
}

TEST (LayoutDocument, NumbersAreTruncatedTowardZero)
{
    struct Case
    {
        const char* attributes;
        juce::Rectangle<int> expected;
    };
    // Numbers are cut toward zero, so 24.5 gives 24 and −200.5 gives −200. A missing attribute
    // means 10, text without a leading number means 0, and "7px" and " 8" keep their numbers. Huge
    // and infinite values stop at ±1000000, and NaN gives 0.
    const Case cases[] = {
        { R"(x="24.5" y="12.9" w="50.99" h="3.5")", { 24, 12, 50, 3 } },
        { R"(x="-200.5" y="-3.7" w="10" h="10")", { -200, -3, 10, 10 } },
        { R"()", { 10, 10, 10, 10 } },
        { R"(x="abc" y="" w="7px" h=" 8")", { 0, 0, 7, 8 } },
        { R"(x="1e30" y="-1e30" w="nan" h="inf")", { 1000000, -1000000, 0, 1000000 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        Loaded l;
        l.load (juce::String ("<knob id=\"k\" ") + c.attributes + "/>");
        ASSERT_EQ (l.bounds.size(), 1);
        EXPECT_EQ (l.bounds[0], c.expected);
    }
}

TEST (LayoutDocument, KnobAttributes)
{
    Loaded l;
    // Only lowercase "true" and "false" are understood: "TRUE", "False", "yes" and "1" leave the
    // defaults, which are fat off, wantsOffset on, and reverse and tempo off. frames="3.5" is cut
    // to 3. "horizontal" gives a LinearHorizontal slider, and anything else keeps
    // RotaryVerticalDrag.
    l.load (R"(<knob frames="3.5"/>
               <knob fat="TRUE" wantsOffset="False"/>
               <knob fat="true" wantsOffset="false" reverse="true" tempo="true" text="Hi" orientation="horizontal"/>
               <KNOB FRAMES="20"/>
               <knob reverse="yes" tempo="1" orientation="vertical"/>)");
    ASSERT_EQ (l.widgets.size(), 5);
    auto* a = l.widget<Knob> (0);
    EXPECT_EQ (a->frames, 3);
    EXPECT_EQ (a->getSliderStyle(), juce::Slider::RotaryVerticalDrag);

    auto* b = l.widget<Knob> (1);
    EXPECT_FALSE (b->fat);
    EXPECT_TRUE (b->wantsOffset);

    auto* c = l.widget<Knob> (2);
    EXPECT_TRUE (c->fat);
    EXPECT_FALSE (c->wantsOffset);
    EXPECT_TRUE (c->reverse);
    EXPECT_TRUE (c->tempo);
    EXPECT_EQ (c->text, "Hi");
    EXPECT_EQ (c->getSliderStyle(), juce::Slider::LinearHorizontal);

    auto* d = l.widget<Knob> (3); // tag in capitals is built, attribute in capitals is not read
    ASSERT_NE (d, nullptr);
    EXPECT_EQ (d->frames, 60);

    auto* e = l.widget<Knob> (4);
    EXPECT_FALSE (e->reverse);
    EXPECT_FALSE (e->tempo);
    EXPECT_EQ (e->getSliderStyle(), juce::Slider::RotaryVerticalDrag);
}

TEST (LayoutDocument, ElementKindsAndSkippedElements)
{
    Loaded l;
    l.load (R"(<container id="c"/><graphic/><xknob/><textlabel/>
               <switch3 id="sw" image="a/b/Switch.png" frames="3"/>
               <vu id="meter" frames="40" wantsOffset="false" fat="true" number="7"/>
               <combo id="combo" items="One;Two;Three" image="x.png" radio="3"/>
               <hotspot id="hs" hotspots="8,13,24,24;178,13,24,24" image="HS.png" x2="1" y2="2" w2="3" h2="4"/>
               <toggle id="t"/>
               <knob id="k"><knob id="nested"/></knob>)");

    // container, graphic, xknob and textlabel build nothing, and the knob nested inside "k" is not
    // built, which leaves six widgets.
    ASSERT_EQ (l.widgets.size(), 6);
    auto* sw = l.widget<Switch3> (0);
    ASSERT_NE (sw, nullptr);
    EXPECT_EQ (sw->imageName, "a/b/Switch.png");
    EXPECT_EQ (sw->frames, 3);
    // A switch3 is a vertical linear slider.
    EXPECT_EQ (sw->getSliderStyle(), juce::Slider::LinearVertical);

    auto* meter = l.widget<VUMeter> (1);
    ASSERT_NE (meter, nullptr);
    EXPECT_EQ (meter->frames, 40);
    EXPECT_FALSE (meter->wantsOffset);
    EXPECT_TRUE (meter->fat);
    EXPECT_EQ (meter->number, 7);

    auto* combo = l.widget<ComboBoxButtons> (2);
    ASSERT_NE (combo, nullptr);
    EXPECT_EQ (combo->getNumItems(), 3);
    EXPECT_EQ (combo->getItemText (0), "One");
    // The combo items are split at ';' and numbered from 1, so "Two" has id 2 and "Three" has id
    // 3.
    EXPECT_EQ (combo->getItemId (2), 3);
    combo->setSelectedId (2, juce::dontSendNotification);
    EXPECT_EQ (selectedItemText (*combo, combo->items), "Two");

    auto* spot = l.widget<HotSpot> (3);
    ASSERT_NE (spot, nullptr);
    EXPECT_EQ (spot->frames, 2);
    ASSERT_EQ (spot->hotspots.size(), 2);
    // Hotspot areas are given at double size and halved with integer division: (8, 13, 24, 24)
    // becomes (4, 6, 12, 12), and there is one frame per area.
    EXPECT_EQ (spot->hotspots[0], juce::Rectangle<int> (4, 6, 12, 12));
    EXPECT_EQ (spot->hotspots[1], juce::Rectangle<int> (89, 6, 12, 12));

    EXPECT_NE (l.widget<Toggle> (4), nullptr);
    EXPECT_EQ (l.widgets[5]->getComponentID(), "k");
}

TEST (LayoutDocument, ToggleHitAreaAndRadioGroups)
{
    Loaded l;
    l.load (R"(<toggle id="a" x="0" y="0" w="300" h="400" x2="23" y2="254" w2="200" h2="100" radio="122"/>
               <toggle id="b" w="50" h="60" radio="122"/>
               <toggle id="c" radio="0"/>
               <toggle id="d" radio="-4"/>
               <toggle id="e" w="40" x2="5.9" h2="7.2"/>)");
    ASSERT_EQ (l.widgets.size(), 5);
    auto* a = l.widget<Toggle> (0);
    auto* b = l.widget<Toggle> (1);
    // x2, y2, w2 and h2 set the hit area. The right and bottom edges are exclusive, so (222, 353)
    // hits while x 223 at 23 + 200 misses.
    EXPECT_EQ (a->hitArea, juce::Rectangle<int> (23, 254, 200, 100));
    EXPECT_TRUE (a->hitTest (23, 254));
    EXPECT_TRUE (a->hitTest (222, 353));
    EXPECT_FALSE (a->hitTest (22, 300));
    EXPECT_FALSE (a->hitTest (223, 300));
    EXPECT_EQ (b->hitArea, juce::Rectangle<int> (0, 0, 50, 60));
    EXPECT_EQ (a->getRadioGroupId(), 122);
    EXPECT_EQ (b->getRadioGroupId(), 122);
    // A radio value of 0 or below means no group.
    EXPECT_EQ (l.widget<Toggle> (2)->getRadioGroupId(), 0);
    EXPECT_EQ (l.widget<Toggle> (3)->getRadioGroupId(), 0);
    // For "e", x2 is cut to 5, y2 is missing and gives 0, w2 is missing and takes the widget width
    // of 40, and h2 is cut to 7.
    EXPECT_EQ (l.widget<Toggle> (4)->hitArea, juce::Rectangle<int> (5, 0, 40, 7));

    // Radio groups work between siblings: switching one on switches the other off.
    juce::Component parent;
    // Radio grouping needs a shared parent. The widgets stay owned by `l`, so the children are
    // detached before `parent` goes out of scope.
    parent.addAndMakeVisible (a);
    parent.addAndMakeVisible (b);
    a->setToggleState (true, juce::sendNotificationSync);
    b->setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (a->getToggleState());
    EXPECT_TRUE (b->getToggleState());
    parent.removeAllChildren();
}

TEST (LayoutDocument, BackgroundHandling)
{
    Loaded l;
    l.load (
        R"(<background image="first.png" w="100" h="50"/><knob/><background image="second.png" x="1.5" y="2" w="922" h="518"/>)");
    // When a document has several backgrounds, the last one sets both the image name and the
    // rectangle, and x 1.5 is cut to 1.
    EXPECT_EQ (l.layout.backgroundImageName, "second.png");
    EXPECT_EQ (l.background, juce::Rectangle<int> (1, 2, 922, 518));
    ASSERT_EQ (l.widgets.size(), 1);

    // A document without background keeps the previous rectangle and name.
    l.load ("<knob/><toggle/>");
    EXPECT_EQ (l.layout.backgroundImageName, "second.png");
    EXPECT_EQ (l.background, juce::Rectangle<int> (1, 2, 922, 518));
    EXPECT_EQ (l.widgets.size(), 2);

    // Defaults of the background rectangle.
    l.load ("<background/>");
    // A background without attributes becomes (0, 0, 10, 10), the same defaults as widget
    // rectangles.
    EXPECT_EQ (l.background, juce::Rectangle<int> (0, 0, 10, 10));
}

TEST (LayoutDocument, UnparsableTextEmptiesTheListsAndKeepsTheBackground)
{
    Loaded l;
    l.load (R"(<background image="bg.png" w="291" h="475"/><knob/><knob/>)");
    // A valid image is put in by hand to show that bad text clears it.
    l.layout.backgroundImage = juce::Image (juce::Image::ARGB, 2, 2, true);
    juce::Component::SafePointer<juce::Component> old (l.widgets[0]);

    for (const char* text : { "", "not xml", "<Components><knob", "<<>>" })
    {
        // Each text fails to parse, the empty string included. Both lists are emptied and the
        // background image is dropped, but the background name and rectangle stay.
        l.layout.loadFromXml (text, l.widgets, l.bounds, l.background, nullptr);
        EXPECT_TRUE (l.widgets.isEmpty());
        EXPECT_TRUE (l.bounds.isEmpty());
        EXPECT_FALSE (l.layout.backgroundImage.isValid());
        EXPECT_EQ (l.layout.backgroundImageName, "bg.png");
        EXPECT_EQ (l.background, juce::Rectangle<int> (0, 0, 291, 475));
    }
    // The SafePointer going null shows that the old widgets were deleted and not only dropped from
    // the list.
    EXPECT_EQ (old.getComponent(), nullptr); // the previous widgets were deleted
}

TEST (LayoutDocument, KnobsKeepAWeakReferenceToThePopup)
{
    // The popup is owned here, and the knob holds only a pointer that goes null when it is
    // destroyed.
    auto popup = std::make_unique<PopupManager>();
    Loaded l;
    l.load ("<knob/><switch3/>", popup.get());
    EXPECT_EQ (l.widget<Knob> (0)->popupManager.getComponent(), popup.get());
    popup.reset();
    EXPECT_EQ (l.widget<Knob> (0)->popupManager.getComponent(), nullptr);
}

TEST (LayoutDocument, HotSpotListsGivenAtDoubleSize)
{
    struct Case
    {
        const char* text;
        std::vector<juce::Rectangle<int>> areas;
    };
    // A trailing ';' adds an empty area, and missing numbers count as 0, so "−3,5" halves to (−1,
    // 2, 0, 0). Text that is not a number gives an empty area, and an overflowing value stops at
    // the int maximum before it is halved.
    const Case cases[] = {
        { "0,0,100,50;0,50,100,50", { { 0, 0, 50, 25 }, { 0, 25, 50, 25 } } },
        { "8,13,24,24;", { { 4, 6, 12, 12 }, {} } },
        { "-3,5", { { -1, 2, 0, 0 } } },
        { "a,b,c,d", { {} } },
        { "99999999999,1,1,1", { { std::numeric_limits<int>::max() / 2, 0, 0, 0 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        HotSpot spot;
        spot.setHotspots (c.text);
        EXPECT_EQ (spot.frames, (int) c.areas.size());
        ASSERT_EQ (spot.hotspots.size(), (int) c.areas.size());
        for (size_t i = 0; i < c.areas.size(); ++i)
            EXPECT_EQ (spot.hotspots[(int) i], c.areas[i]);
    }

    HotSpot spot;
    spot.setHotspots ("0,0,100,50;0,50,100,50");
    // Only points inside an area hit: (60, 10) is right of the first area, which is 50 wide. A
    // HotSpot without areas reports 2 frames but is never hit.
    EXPECT_FALSE (spot.hitTest (60, 10));
    EXPECT_TRUE (spot.hitTest (10, 30));
    HotSpot none;
    EXPECT_EQ (none.frames, 2);
    EXPECT_FALSE (none.hitTest (0, 0));
}

TEST (PanelLayoutTest, ScalesToTheSlotHeightAndCentres)
{
    Loaded l;
    l.load (R"(<background x="0" y="0" w="922" h="518"/>
               <knob x="24.5" y="10" w="50" h="51"/>
               <toggle x="100" y="100" w="60" h="60" x2="3" y2="5" w2="10" h2="11"/>)");
    juce::Component slot;
    slot.setSize (700, 300);
    // The scale is slot height over background height, 300 / 518 ≈ 0.579. The background becomes
    // 922 × 0.579 ≈ 534 wide and is centred at (700 − 534) / 2 = 83, which is 350 − 267.
    const float s = PanelLayout::placeWidgets (slot, l.widgets, l.bounds, l.background);
    EXPECT_FLOAT_EQ (s, (float) (300.0 / 518.0));
    EXPECT_EQ (l.background.getWidth(), 534);
    EXPECT_EQ (l.background.getHeight(), 300);
    EXPECT_EQ (l.background.getX(), 350 - 267);
    EXPECT_EQ (l.background.getY(), 0);

    const int dx = l.background.getX();
    auto* knob = l.widgets[0];
    EXPECT_EQ (knob->getParentComponent(), &slot);
    EXPECT_TRUE (knob->isVisible());
    EXPECT_EQ (knob->getX(), PanelLayout::scaled (24, s) + dx);
    // Left and right edges are scaled separately, and the width is their difference; the left of
    // 24.5 was already cut to 24, so the right edge is 74.
    EXPECT_EQ (knob->getWidth(), PanelLayout::scaled (74, s) - PanelLayout::scaled (24, s));

    auto* toggle = l.widget<Toggle> (1);
    // (3, 5, 10, 11) x 0.579 = left 1.74, top 2.90, right 7.53, bottom 9.27: enclosed by (1, 2)-(8, 10).
    EXPECT_EQ (toggle->hitArea, juce::Rectangle<int> (1, 2, 7, 8));
    // Placing again starts from the layout's area, not the scaled one.
    PanelLayout::placeWidgets (slot, l.widgets, l.bounds, l.background = { 0, 0, 922, 518 });
    EXPECT_EQ (toggle->hitArea, juce::Rectangle<int> (1, 2, 7, 8));
    slot.removeAllChildren();
}

TEST (PanelLayoutTest, DegenerateBackgroundsAndMissingRectangles)
{
    juce::OwnedArray<juce::Component> widgets;
    widgets.add (new Knob());
    widgets.add (new Knob());
    juce::Array<juce::Rectangle<int>> bounds;
    bounds.add ({ 5, 5, 10, 10 });
    juce::Rectangle<int> background (0, 0, 100, 0);
    juce::Component slot;
    slot.setSize (200, 100);
    // A background of height 0 gives a scale of 1.0 instead of dividing by zero, and a widget
    // without a rectangle is placed at the background's x with zero size.
    EXPECT_FLOAT_EQ (PanelLayout::placeWidgets (slot, widgets, bounds, background), 1.0f);
    EXPECT_EQ (widgets[1]->getBounds(), juce::Rectangle<int> (background.getX(), 0, 0, 0));
    slot.removeAllChildren();
}

TEST (WidgetFaceTest, IconButtonGeometryAndOpacity)
{
    Button button;
    button.imageMargin = 4;
    button.imageMode = 1;
    const auto background = WidgetFace::backgroundArea (40, 40);
    // For a 40 × 40 button the background is inset by 1 on the left, top and right and by 5 at the
    // bottom. backgroundArea (1, 5) below stays at zero size instead of going negative.
    EXPECT_EQ (background, juce::Rectangle<float> (1.0f, 1.0f, 38.0f, 34.0f));
    const auto inner = button.innerArea (background);
    // With imageMargin 4, the inner area is inset 6 from the background on every side. Mode 1
    // fills it, mode 2 puts a 22 × 22 square at its right edge, and mode 0 gives a 22 × 22 square
    // at x 4.
    EXPECT_EQ (inner, juce::Rectangle<float> (7.0f, 7.0f, 26.0f, 22.0f));
    EXPECT_EQ (button.imageArea (inner), juce::Rectangle<int> (7, 7, 26, 22));
    button.imageMode = 2;
    EXPECT_EQ (button.imageArea (inner), juce::Rectangle<int> (11, 7, 22, 22));
    button.imageMode = 0;
    EXPECT_EQ (button.imageArea (inner), juce::Rectangle<int> (4, 7, 22, 22));
    EXPECT_EQ (WidgetFace::backgroundArea (1, 5), juce::Rectangle<float> (1.0f, 1.0f, 0.0f, 0.0f));

    button.imageAlpha = 0.7f;
    button.setToggleState (false, juce::dontSendNotification);
    // Without dimWhenOff, imageAlpha applies in both states; with it, the image is drawn at 1.0
    // when on and 0.35 when off.
    EXPECT_FLOAT_EQ (button.getImageOpacity(), 0.7f);
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (button.getImageOpacity(), 0.7f);
    button.dimWhenOff = true;
    EXPECT_FLOAT_EQ (button.getImageOpacity(), 1.0f);
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_FLOAT_EQ (button.getImageOpacity(), 0.35f);

    // A missing embedded picture still marks the button as having an image, which draws nothing.
    button.setImage ("NoSuchIcon.png", {}, 4, 0, 0, 0.7f, 1);
    EXPECT_TRUE (button.hasImage);
    EXPECT_FALSE (button.image.isValid());
}

#include "resources/LayoutTable.h"

TEST (LayoutDocument, EveryBuiltInDocumentBuildsAPanel)
{
    ASSERT_GT (LayoutTable::entryCount, 0);
    for (int i = 0; i < LayoutTable::entryCount; ++i)
    {
        const auto& entry = LayoutTable::entries[i];
        SCOPED_TRACE (entry.key);
        const auto text = juce::String::fromUTF8 (entry.text, entry.size);
        // Entries with empty text are skipped; every other entry must parse as XML and give a
        // background with positive size.
        if (text.isEmpty())
            continue;
        ASSERT_NE (juce::parseXML (text), nullptr);

        Loaded l;
        l.loadDocument (text);
        EXPECT_GT (l.background.getHeight(), 0);
        EXPECT_GT (l.background.getWidth(), 0);
        // Each Knob must have at least 20 frames, except widgets that also cast to Switch3.
        for (auto* w : l.widgets)
            if (auto* knob = dynamic_cast<Knob*> (w); knob != nullptr && dynamic_cast<Switch3*> (w) == nullptr)
                EXPECT_GE (knob->frames, 20) << knob->getComponentID();
    }
}

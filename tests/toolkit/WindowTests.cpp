#include "tests/toolkit/ToolkitTestKit.h"
#include "tests/testkit/TestKit.h"
#include "toolkit/Background.h"
#include "toolkit/ComponentLayout.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/Meters.h"
#include "toolkit/NativeTheme.h"
#include "toolkit/PanelLayout.h"
#include "toolkit/ParameterBinding.h"
#include "toolkit/RepaintLimiter.h"
#include "tests/testkit/QuietX.h"

using namespace KorvaneGUI::Widgets;
using namespace toolkittest;

#define REQUIRE_DISPLAY()                                                                                              \
    if (! hasDisplay())                                                                                                \
        GTEST_SKIP() << "no DISPLAY";

namespace
{
// A gear panel as a slot builds it: layout, pictures from an archive, placement and binding.
struct PanelFixture
{
    TestGear gear { testParameterDocument };
    GraphicsStore store;
    Background slot;
    ComponentLayout layout;
    juce::OwnedArray<juce::Component> widgets;
    juce::Array<juce::Rectangle<int>> bounds;
    juce::Rectangle<int> background;
    PopupManager popup;

    // scale: the slot's size relative to the layout's 200 x 100 units.
    explicit PanelFixture (float scale = 1.0f)
    {
        // Knob: 60 frames of 10 x 10; toggle: 2 frames; hot spot: 4 frames; switch: 3 frames.
        juce::MemoryOutputStream archive;
        appendRecord (archive, "Knob.png", encodePng (makeStrip (60, 10, 10)));
        appendRecord (archive, "Toggle.png", encodePng (makeStrip (2, 10, 10)));
        appendRecord (archive, "Spot.png", encodePng (makeStrip (4, 10, 10)));
        appendRecord (archive, "Switch.png", encodePng (makeStrip (3, 10, 10)));
        store.load (writeFile (archive.getMemoryBlock()));

        layout.loadFromXml (R"(<Components>
              <background w="200" h="100"/>
              <knob id="gain" x="0" y="0" w="40" h="40" image="@Graphics/Knob.png"/>
              <knob id="gain" x="40" y="0" w="40" h="40" image="Knob.png" reverse="true"/>
              <toggle id="power" x="80" y="0" w="40" h="40" image="@Graphics/Toggle.png" x2="0" y2="0" w2="20" h2="20"/>
              <hotspot id="voice" x="120" y="0" w="40" h="80" image="Spot.png" hotspots="0,0,80,40;0,40,80,40;0,80,80,40;0,120,80,40"/>
              <switch3 id="mode" x="160" y="0" w="40" h="40" image="Switch.png"/>
              <knob id="gain" x="0" y="50" w="40" h="40" image="Missing.png"/>
            </Components>)",
                            widgets, bounds, background, &popup);
        slot.setSize (juce::roundToInt (200 * scale), juce::roundToInt (100 * scale));
        PanelLayout::assignImages (widgets, store);
        PanelLayout::placeWidgets (slot, widgets, bounds, background);
        bindWidgetsToParameters (widgets, &gear.parameters);
        slot.addChildComponent (popup);
    }

    ~PanelFixture() { slot.removeAllChildren(); }

    juce::Colour pixel (int x, int y)
    {
        return slot.createComponentSnapshot (slot.getLocalBounds(), true, 1.0f).getPixelAt (x, y);
    }

    template <typename T>
    T* widget (int i)
    {
        return dynamic_cast<T*> (widgets[i]);
    }
};

const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
} // namespace

TEST (PanelRendering, KnobShowsTheFrameOfItsParameter)
{
    REQUIRE_DISPLAY();
    PanelFixture f;
    const int before = juce::TopLevelWindow::getNumTopLevelWindows();

    struct Case
    {
        float gain;
        int frame, reversedFrame;
    };
    const Case cases[] = { { 5.0f, 29, 29 }, { 0.0f, 0, 58 }, { 10.0f, 58, 0 }, { 2.0f, 12, 46 }, { 7.5f, 44, 14 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gain);
        f.gear.setReal ("gain", c.gain);
        EXPECT_EQ (f.pixel (20, 20), frameColour (c.frame));
        EXPECT_EQ (f.pixel (60, 20), frameColour (c.reversedFrame));
    }

    // A picture the archive lacks draws nothing and raises no dialog.
    EXPECT_EQ (f.pixel (20, 70).getAlpha(), 0);
    EXPECT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), before);
}

TEST (PanelRendering, ToggleHotSpotAndSwitchFrames)
{
    REQUIRE_DISPLAY();
    PanelFixture f;
    EXPECT_EQ (f.pixel (100, 20), frameColour (1)); // power defaults to on: lower frame
    f.gear.setReal ("power", 0.0f);
    EXPECT_EQ (f.pixel (100, 20), frameColour (0));

    for (int voice = 0; voice < 4; ++voice)
    {
        f.gear.setReal ("voice", (float) voice);
        EXPECT_EQ (f.pixel (140, 40), frameColour (voice));
    }
    for (int mode = 0; mode < 3; ++mode)
    {
        f.gear.setReal ("mode", (float) mode);
        EXPECT_EQ (f.pixel (180, 20), frameColour (mode));
    }
}

TEST (PanelMouse, ClicksReachTheParameters)
{
    REQUIRE_DISPLAY();
    PanelFixture f;

    // Hot spot: areas at half size, (0, 0, 40, 20) .. (0, 60, 40, 20); a click selects by area.
    auto* spot = f.widget<HotSpot> (3);
    spot->mouseDown (mouseEvent (*spot, { 10.0f, 45.0f }, leftButton));
    EXPECT_EQ (f.gear.getReal ("voice"), 2.0f);
    EXPECT_EQ (spot->selectedIndex, 2);
    EXPECT_FALSE (spot->hitTest (39, 85)); // below the last area

    // Three-position switch: each release steps 0, 1, 2, 0; the right button does not.
    auto* sw = f.widget<Switch3> (4);
    for (float expected : { 1.0f, 2.0f, 0.0f })
    {
        sw->mouseUp (mouseEvent (*sw, { 5.0f, 5.0f }, leftButton));
        EXPECT_TRUE (testkit::pumpUntil ([&] { return f.gear.getReal ("mode") == expected; }));
    }
    sw->mouseDown (mouseEvent (*sw, { 5.0f, 5.0f }, rightButton));
    sw->mouseUp (mouseEvent (*sw, { 5.0f, 5.0f }, rightButton));
    testkit::drainMessages();
    EXPECT_EQ (f.gear.getReal ("mode"), 0.0f);
    juce::PopupMenu::dismissAllActiveMenus();

    // The toggle takes clicks only inside its scaled hit area.
    auto* toggle = f.widget<Toggle> (2);
    EXPECT_EQ (toggle->hitArea, juce::Rectangle<int> (0, 0, 20, 20));
    EXPECT_TRUE (toggle->hitTest (19, 19));
    EXPECT_FALSE (toggle->hitTest (25, 5));
}

TEST (PanelMouse, HotSpotAreasAndHitAreasScaleWithThePanel)
{
    REQUIRE_DISPLAY();
    for (float scale : { 0.5f, 2.0f, 1.0f })
    {
        SCOPED_TRACE (scale);
        PanelFixture f (scale);
        f.slot.setVisible (true); // a hidden component finds no component at a point
        auto* spot = f.widget<HotSpot> (3);
        ASSERT_EQ (spot->getBounds(), juce::Rectangle<float> (120, 0, 40, 80)
                                          .transformedBy (juce::AffineTransform::scale (scale))
                                          .toNearestInt());

        // The four areas split the hot spot's height at every size: a click in the middle of area
        // i (in layout units) reaches the hot spot through the panel and selects i.
        for (int area : { 3, 0, 2, 1 })
        {
            const auto inPanel = juce::Point<float> (150.0f, 10.0f + 20.0f * (float) area) * scale;
            auto* hit = f.slot.getComponentAt (inPanel.roundToInt());
            ASSERT_EQ (hit, spot) << area;
            spot->mouseDown (mouseEvent (*spot, inPanel - spot->getPosition().toFloat(), leftButton));
            EXPECT_EQ (f.gear.getReal ("voice"), (float) area);
        }
        EXPECT_EQ (spot->layoutHotspots[1], juce::Rectangle<int> (0, 20, 40, 20)); // kept in layout units

        // The toggle's hit area, the upper left 20 x 20 units of it, scales alike.
        auto* toggle = f.widget<Toggle> (2);
        EXPECT_TRUE (toggle->hitTest ((int) (19 * scale), (int) (19 * scale)));
        EXPECT_FALSE (toggle->hitTest ((int) (30 * scale), (int) (5 * scale)));
    }
}

TEST (PanelMouse, KnobPopupFollowsTheValue)
{
    REQUIRE_DISPLAY();
    PanelFixture f;
    auto* knob = f.widget<Knob> (0);
    knob->mouseEnter (mouseEvent (*knob, { 5.0f, 5.0f }, {}));
    EXPECT_TRUE (f.popup.isVisible());
    EXPECT_EQ (f.popup.getY(), 40);
    EXPECT_EQ (f.popup.text, knob->getTextFromValue (knob->getValue()));
    const int centre = f.popup.getBounds().getCentreX();
    EXPECT_NEAR (centre, 20, 1);

    f.gear.setReal ("gain", 9.5f);
    EXPECT_EQ (f.popup.text, knob->getTextFromValue (9.5));
    EXPECT_NEAR (f.popup.getBounds().getCentreX(), centre, 1);

    knob->mouseExit (mouseEvent (*knob, { 5.0f, 5.0f }, {}));
    EXPECT_FALSE (f.popup.isVisible());

    // A panel's knob has its caption under it: with room above, the popup opens there.
    auto* low = f.widget<Knob> (5);
    low->mouseEnter (mouseEvent (*low, { 5.0f, 5.0f }, {}));
    EXPECT_TRUE (f.popup.pointsDown);
    EXPECT_LE (f.popup.getBottom(), f.popup.getParentComponent()->getLocalPoint (low, juce::Point<int>()).y);
    low->mouseExit (mouseEvent (*low, { 5.0f, 5.0f }, {}));
    // Without a caption under it a knob at the bottom keeps its popup inside the parent; a knob
    // with a slot shows none.
    low->captionBelow = false;
    low->mouseEnter (mouseEvent (*low, { 5.0f, 5.0f }, {}));
    EXPECT_FALSE (f.popup.pointsDown);
    EXPECT_EQ (f.popup.getBottom(), 100);
    low->mouseExit (mouseEvent (*low, { 5.0f, 5.0f }, {}));
    low->automationSlot = 3;
    low->mouseEnter (mouseEvent (*low, { 5.0f, 5.0f }, {}));
    EXPECT_FALSE (f.popup.isVisible());
}

TEST (PanelMouse, RightClickShowsTheAutomationMenu)
{
    REQUIRE_DISPLAY();
    testkit::installQuietXErrorHandler();
    PanelFixture f;
    NativeGUI::NativeTheme theme;
    f.slot.setLookAndFeel (&theme);
    f.slot.addToDesktop (0);
    f.slot.setVisible (true);
    // Menus close while no window of the process has the focus.
    f.slot.setWantsKeyboardFocus (true);

    // The menu window is a child of the panel's top-level component; read its items' titles.
    std::function<void (juce::Component&, juce::StringArray&)> collect =
        [&] (juce::Component& c, juce::StringArray& titles)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* handler = child->getAccessibilityHandler())
                if (handler->getRole() == juce::AccessibilityRole::menuItem)
                    titles.add (handler->getTitle());
            collect (*child, titles);
        }
    };
    // Showing a menu builds its window and items at once; they are read before the message loop
    // runs again, since a menu closes as soon as the process loses the focus (which another
    // program on a shared display can take at any time).
    auto menuTitles = [&] (const std::function<void()>& show)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        testkit::drainMessages();
        juce::StringArray titles;
        collect (f.slot, titles);
        EXPECT_TRUE (titles.isEmpty()) << titles.joinIntoString ("|");
        show();
        titles.clear();
        collect (f.slot, titles);
        return titles;
    };

    auto* knob = f.widget<Knob> (0);
    const double value = knob->getValue();
    auto titles = menuTitles ([&] { knob->mouseDown (mouseEvent (*knob, { 5.0f, 5.0f }, rightButton)); });
    EXPECT_DOUBLE_EQ (knob->getValue(), value);
    EXPECT_TRUE (titles.contains ("Automation")) << titles.joinIntoString ("|");
    EXPECT_TRUE (titles.contains ("Set To Default")) << titles.joinIntoString ("|");
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    testkit::drainMessages();

    // The slot list shown as a menu carries its eighteen items.
    titles = menuTitles ([&] { showWidgetMenu (knob->createSlotList (*knob), *knob); });
    juce::StringArray expected;
    for (int n = 1; n <= 18; ++n)
        expected.add ("Automation " + juce::String (n));
    EXPECT_EQ (titles, expected);
    juce::PopupMenu::dismissAllActiveMenus();
    testkit::drainMessages();

    f.slot.removeFromDesktop();
    f.slot.setLookAndFeel (nullptr);
}

TEST (ValuePopup, BubbleGeometry)
{
    REQUIRE_DISPLAY();
    PopupManager popup;
    popup.setSize (100, 40);
    EXPECT_EQ (popup.getArrowTip(), juce::Point<float> (50.0f, 0.0f));
    EXPECT_EQ (popup.getBody(), juce::Rectangle<float> (0.0f, 8.0f, 100.0f, 32.0f));
    EXPECT_FLOAT_EQ (PopupManager::arrowBaseWidthFor (popup.getBody()), 6.4f);
    bool clicks = true, childClicks = true;
    popup.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);

    const auto image = popup.createComponentSnapshot (popup.getLocalBounds(), true, 1.0f);
    EXPECT_GT (image.getPixelAt (50, 5).getAlpha(), 100);  // the arrow
    EXPECT_EQ (image.getPixelAt (10, 3).getAlpha(), 0);    // beside the arrow
    EXPECT_GT (image.getPixelAt (10, 30).getAlpha(), 100); // the body
}

TEST (Theme, LevelMeterBlocksAndColours)
{
    EXPECT_EQ (NativeGUI::NativeTheme::litMeterBlocks (1.0f), 7);
    EXPECT_EQ (NativeGUI::NativeTheme::litMeterBlocks (0.07f), 0);
    NativeGUI::NativeTheme theme;
    EXPECT_EQ (theme.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff1674da));
    EXPECT_EQ (theme.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xff29292b));
}

TEST (PanelMouse, OtherKnobsDoNotRewriteThePopup)
{
    REQUIRE_DISPLAY();
    Background panel;
    PopupManager popup;
    Knob a, b;
    for (auto* k : { &a, &b })
    {
        k->setRange (0.0, 100.0, 1.0);
        k->popupManager = &popup;
        panel.addAndMakeVisible (k);
    }
    panel.addChildComponent (popup);
    panel.setSize (200, 200);
    a.setBounds (0, 0, 40, 40);
    b.setBounds (50, 0, 40, 40);
    a.setValue (12.0);
    a.mouseEnter (mouseEvent (a, { 1.0f, 1.0f }, {}));
    EXPECT_EQ (popup.text, "12.00");
    b.setValue (77.0, juce::sendNotificationSync);
    EXPECT_EQ (popup.text, "12.00");
    a.setValue (13.0, juce::sendNotificationSync);
    EXPECT_EQ (popup.text, "13.00");
    panel.removeAllChildren();
}

// A window on the desktop that counts the repaints reaching it from its children: its cached image
// is asked about each one (a top-level window paints as it would without it). Paints themselves are
// no measure on a shared display: exposes and the window system's own moves repaint whole windows.
struct RecordingWindow : juce::Component
{
    struct Recorder : juce::CachedComponentImage
    {
        explicit Recorder (juce::Component& w) : window (w) {}
        void paint (juce::Graphics& g) override { window.paintEntireComponent (g, false); }
        bool invalidateAll() override { return true; }
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            areas.push_back (area);
            return true;
        }
        void releaseResources() override {}
        juce::Component& window;
        std::vector<juce::Rectangle<int>> areas;
    };

    explicit RecordingWindow (std::initializer_list<juce::Component*> children)
    {
        setBounds (40, 40, 200, 60);
        for (auto* child : children)
            addAndMakeVisible (child);
        setInterceptsMouseClicks (false, false);
        setCachedComponentImage (recorder); // owned by the window from here on
        addToDesktop (0);
        setVisible (true);
    }
    ~RecordingWindow() override { removeFromDesktop(); }

    void forgetRequests() { recorder->areas.clear(); }
    int requestsFor (const juce::Component& child) const
    {
        return (int) std::count_if (recorder->areas.begin(), recorder->areas.end(),
                                    [&] (const auto& area) { return area.intersects (child.getBoundsInParent()); });
    }

    Recorder* const recorder = new Recorder (*this);
};

// The message queue drained and two ticks of the knobs' repaint clock: a held repaint goes
// through and every knob rests.
static void letKnobsRest()
{
    testkit::drainMessages();
    RepaintLimiter::tick();
    RepaintLimiter::tick();
    testkit::drainMessages();
}

TEST (IdleRepaints, MetersAndKnobsPaintOnlyWhenTheirValueChanges)
{
    REQUIRE_DISPLAY();
    testkit::installQuietXErrorHandler();
    const RepaintLimiter::ClockDrivenByHand clock;
    TestGear gear { R"(<Parameters><parameter id="gain" min="0" max="10" default="5"/></Parameters>)" };
    VectorMeter meter;
    Knob knob;
    knob.attachment =
        std::make_unique<juce::SliderParameterAttachment> (*gear.parameters.valueTreeState.getParameter ("gain"), knob);
    meter.setBounds (0, 0, 14, 45);
    knob.setBounds (40, 0, 47, 51);
    RecordingWindow window { &meter, &knob };
    letKnobsRest();
    meter.setLevel (0.25f);
    letKnobsRest();

    struct Case
    {
        const char* what;
        float level, gain;
        int meterRepaints, knobRepaints;
    };
    const Case cases[] = {
        { "idle: the same level and value again", 0.25f, 5.0f, 0, 0 },
        { "a level the bar draws alike", 0.2501f, 5.0f, 0, 0 },
        { "a new level", 0.5f, 5.0f, 1, 0 },
        { "a new value", 0.5f, 7.0f, 0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        window.forgetRequests();
        // Many message-loop turns, the meter fed on each as the header's timer feeds it.
        for (int turn = 0; turn < 20; ++turn)
        {
            meter.setLevel (c.level);
            gear.setReal ("gain", c.gain);
            testkit::drainMessages();
        }
        letKnobsRest();
        EXPECT_EQ (window.requestsFor (meter), c.meterRepaints);
        EXPECT_EQ (window.requestsFor (knob), c.knobRepaints);
    }
}

// Fast automation: a knob reaches the window at most once per tick of the 30 Hz repaint clock,
// and the held repaint draws the last value on the next tick. The test drives the clock by hand.
TEST (IdleRepaints, AKnobUnderFastAutomationRepaintsOncePerTickWithTheLastValue)
{
    REQUIRE_DISPLAY();
    testkit::installQuietXErrorHandler();
    const RepaintLimiter::ClockDrivenByHand clock;
    struct ValueKnob : Knob
    {
        int paints = 0;
        double paintedValue = -1.0;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            paintedValue = getValue();
            Knob::paint (g);
        }
    };
    TestGear gear { R"(<Parameters><parameter id="gain" min="0" max="10" default="5"/></Parameters>)" };
    ValueKnob knob;
    knob.attachment =
        std::make_unique<juce::SliderParameterAttachment> (*gear.parameters.valueTreeState.getParameter ("gain"), knob);
    const auto* limiter = dynamic_cast<RepaintLimiter*> (knob.getCachedComponentImage());
    ASSERT_NE (limiter, nullptr);
    knob.setBounds (0, 0, 47, 51);
    RecordingWindow window { &knob };
    letKnobsRest();
    ASSERT_FALSE (RepaintLimiter::isTicking());

    struct Step
    {
        const char* what;
        int changes;  // value changes within one message-loop drain
        int ticks;    // clock ticks after them
        int repaints; // repaints of the knob that reach the window
        bool holding, ticking;
    };
    const Step steps[] = {
        { "1000 changes after a rest: the first is drawn at once, the rest held", 1000, 0, 1, true, true },
        { "the next tick draws the held last value", 0, 1, 1, false, true },
        { "a tick without a change: nothing drawn, the clock stops", 0, 1, 0, false, false },
        { "one change after the rest: drawn at once", 1, 0, 1, false, true },
        { "more within the same tick: held", 500, 0, 0, true, true },
        { "two ticks: the held value drawn once, then rest", 0, 2, 1, false, false },
    };
    float value = 5.0f;
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        window.forgetRequests();
        const int paintsBefore = knob.paints;
        for (int i = 0; i < step.changes; ++i)
        {
            value = value >= 9.0f ? 1.0f : value + 0.01f;
            gear.setReal ("gain", value);
        }
        testkit::drainMessages();
        for (int i = 0; i < step.ticks; ++i)
            RepaintLimiter::tick();
        testkit::drainMessages();
        EXPECT_EQ (window.requestsFor (knob), step.repaints);
        EXPECT_EQ (limiter->isHolding(), step.holding);
        EXPECT_EQ (RepaintLimiter::isTicking(), step.ticking);
        if (step.repaints > 0 && ! step.holding)
        {
            // What the window paints for the request shows the last value.
            ASSERT_TRUE (testkit::pumpUntil ([&] { return knob.paints > paintsBefore; }));
            EXPECT_NEAR (knob.paintedValue, value, 1e-4);
        }
    }
}

// Every text field registered a global mouse listener for its whole life, and while any exists
// the Desktop polls the mouse at 10 Hz. A field holds it only while it has the keyboard focus.
TEST (IdleRepaints, TextFieldsMakeTheDesktopPollTheMouseOnlyWhileFocused)
{
    REQUIRE_DISPLAY();
    testkit::installQuietXErrorHandler();
    const auto polling = [] { return ((juce::Timer&) juce::Desktop::getInstance()).isTimerRunning(); };
    testkit::drainMessages();
    ASSERT_FALSE (polling());
    juce::Component window;
    auto field = std::make_unique<juce::TextEditor>();
    juce::TextEditor other;
    juce::TextButton button { "b" };
    window.setBounds (40, 40, 200, 90);
    field->setBounds (0, 0, 200, 24);
    other.setBounds (0, 30, 200, 24);
    button.setBounds (0, 60, 60, 24);
    for (juce::Component* c : std::initializer_list<juce::Component*> { field.get(), &other, &button })
        window.addAndMakeVisible (c);
    window.addToDesktop (0);
    window.setVisible (true);
    testkit::drainMessages();
    EXPECT_FALSE (polling());

    window.toFront (true);
    field->grabKeyboardFocus();
    testkit::drainMessages();
    if (! field->hasKeyboardFocus (false))
        GTEST_SKIP() << "the display gives no keyboard focus";
    EXPECT_TRUE (polling());
    other.grabKeyboardFocus();
    EXPECT_TRUE (polling());
    button.grabKeyboardFocus();
    EXPECT_FALSE (polling());

    // A field deleted while focused takes its listener along.
    field->grabKeyboardFocus();
    EXPECT_TRUE (polling());
    field.reset();
    EXPECT_FALSE (polling());
    window.removeFromDesktop();
}

TEST (IdleRepaints, ARestingWindowStillServesRepaintsAndFrameCallbacks)
{
    REQUIRE_DISPLAY();
    testkit::installQuietXErrorHandler();
    // The window's frame timer stops once nothing is left to paint; a repaint and a frame
    // callback attached later each start it again.
    struct Counting : juce::Component
    {
        int paints = 0;
        void paint (juce::Graphics& g) override
        {
            ++paints;
            g.fillAll (juce::Colours::grey);
        }
    } window;
    window.setBounds (40, 40, 60, 40);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return window.paints > 0; }));
    testkit::drainMessages();

    for (int round = 0; round < 3; ++round)
    {
        const int before = window.paints;
        window.repaint();
        EXPECT_TRUE (testkit::pumpUntil ([&] { return window.paints > before; }));
        testkit::drainMessages();
    }

    int frames = 0;
    juce::VBlankAttachment attachment (&window, [&] { ++frames; });
    EXPECT_TRUE (testkit::pumpUntil ([&] { return frames >= 3; }));
    window.removeFromDesktop();
}

TEST (IdleRepaints, ACaretBlinksOnlyWhileItsEditorHasTheFocus)
{
    REQUIRE_DISPLAY();
    testkit::installQuietXErrorHandler();
    // JUCE's caret kept its blink timer running in every editable field, focused or not.
    juce::Component window;
    juce::TextEditor field, other;
    window.setBounds (40, 40, 200, 60);
    field.setBounds (0, 0, 200, 24);
    other.setBounds (0, 30, 200, 24);
    field.setText ("text", false);
    window.addAndMakeVisible (field);
    window.addAndMakeVisible (other);
    window.addToDesktop (0);
    window.setVisible (true);
    testkit::drainMessages();
    const auto caretOf = [] (juce::Component& editor) -> juce::Timer*
    {
        std::function<juce::CaretComponent*(juce::Component&)> find = [&] (juce::Component& c) -> juce::CaretComponent*
        {
            for (auto* child : c.getChildren())
            {
                if (auto* caret = dynamic_cast<juce::CaretComponent*> (child))
                    return caret;
                if (auto* found = find (*child))
                    return found;
            }
            return nullptr;
        };
        auto* caret = find (editor);
        return caret != nullptr ? (juce::Timer*) caret : nullptr;
    };
    const auto blinking = [&] (juce::TextEditor& e)
    {
        auto* t = caretOf (e);
        return t != nullptr && t->isTimerRunning();
    };
    ASSERT_NE (caretOf (field), nullptr);
    field.setCaretPosition (2);
    EXPECT_FALSE (blinking (field));
    EXPECT_FALSE (blinking (other));

    window.toFront (true);
    field.grabKeyboardFocus();
    testkit::drainMessages();
    if (! field.hasKeyboardFocus (false))
        GTEST_SKIP() << "the display gives no keyboard focus";
    EXPECT_TRUE (blinking (field));
    EXPECT_FALSE (blinking (other));

    other.grabKeyboardFocus();
    testkit::drainMessages();
    EXPECT_FALSE (blinking (field));
    EXPECT_TRUE (blinking (other));
    window.removeFromDesktop();
}

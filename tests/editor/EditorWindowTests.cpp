#include <gtest/gtest.h>
#include "editor/PluginEditor.h"
#include "core/GearFactory.h"
#include "base/DataFolders.h"
#include "tests/core/TestGear.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/TestKit.h"
#include <thread>

using namespace gallery;

namespace
{
// A cab-slot gear that records the cabinets it is asked to load.
class RecordingCab : public TestGear
{
public:
    RecordingCab() : TestGear ("Test:cab", 1.0f) {}
    juce::String getDisplayName() override { return shown; }
    void loadFactoryCab (juce::String name) override { loaded.add (name); }
    juce::String shown { "A" };
    juce::StringArray loaded;
};

void installGear()
{
    setExtraGearMaker (
        [] (const juce::String& id) -> std::unique_ptr<GearProcessor>
        {
            if (id.startsWith ("Test:x"))
                return std::make_unique<TestGear> (id,
                                                   id.fromFirstOccurrenceOf ("Test:x", false, false).getFloatValue());
            if (id == "Test:cab")
                return std::make_unique<RecordingCab>();
            return nullptr;
        });
}

// A processor as the standalone host makes it (or as another host does), prepared, with the
// stand-in artwork in the shared data folder, and its editor.
struct EditorRig
{
    std::unique_ptr<Vessimov2AudioProcessor> processor;
    std::unique_ptr<Vessimov2AudioProcessorEditor> editor;
    juce::AudioBuffer<float> buffer { 2, 256 };
    juce::MidiBuffer midi;

    // Every rig starts without settings.ini unless told to keep the one a previous rig left.
    explicit EditorRig (bool standalone = true, bool keepSettings = false)
    {
        if (! keepSettings)
            Vessimov2AudioProcessor::getSettingsFile().deleteFile();
#ifdef RIG_GFX_ARCHIVE_FILE
        juce::File (RIG_GFX_ARCHIVE_FILE).copyFileTo (juce::File (getSharedDataFolder() + "/newgfx.dat"));
#endif
        Vessimov2AudioProcessorEditor::install();
        installGear();
        juce::AudioProcessor::setTypeOfNextNewPlugin (standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                                 : juce::AudioProcessor::wrapperType_Undefined);
        processor = std::make_unique<Vessimov2AudioProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor->setPlayConfigDetails (2, 2, 48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
        runBlocks();
    }

    ~EditorRig()
    {
        close();
        processor.reset();
        setExtraGearMaker (nullptr);
    }

    Vessimov2AudioProcessorEditor& open()
    {
        editor.reset (dynamic_cast<Vessimov2AudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    void close()
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        editor.reset();
    }

    void runBlocks (int n = 2)
    {
        for (int i = 0; i < n; ++i)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }
    }

    // Gear swaps happen on audio blocks; panels are rebuilt by the slots' 10 Hz timers.
    void settle()
    {
        runBlocks();
        EXPECT_TRUE (testkit::drainMessages());
    }

    void set (const char* id, float value)
    {
        auto* p = processor->parameters.valueTreeState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float get (const char* id)
    {
        auto* p = processor->parameters.valueTreeState.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    juce::Image screenshot (const juce::String& name)
    {
        EXPECT_TRUE (testkit::drainMessages());
        auto image = snapshot (*editor);
        savePicture (image, name);
        return image;
    }
};

// Mouse input through the window's peer, as the windowing system delivers it.
// The display's own pointer events reach the window too (the pointer is warped with each event,
// and the display is shared): JUCE gives them the button state it last saw from the display,
// so the synthesised state is recorded there as well. Otherwise a pointer event in the middle of
// a drag reads as the button's release and ends the drag where the real pointer happens to be.
struct Mouse
{
    juce::Component& window;
    // The events' own clock: a step per event, whatever the machine's load, so that two clicks
    // are a double click and a later one (pastDoubleClickTime) is not.
    juce::int64 time = juce::Time::currentTimeMillis();
    static constexpr juce::int64 millisecondsPerEvent = 5;

    void event (juce::Point<int> at, juce::ModifierKeys mods)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (
            mods.getRawFlags() & juce::ModifierKeys::allMouseButtonModifiers);
        juce::Desktop::setMousePosition (window.localPointToGlobal (at));
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                time);
        time += millisecondsPerEvent;
    }

    void click (juce::Point<int> at)
    {
        event (at, {});
        event (at, juce::ModifierKeys::leftButtonModifier);
        event (at, {});
        testkit::drainMessages();
    }

    void doubleClick (juce::Point<int> at)
    {
        click (at);
        event (at, juce::ModifierKeys::leftButtonModifier);
        event (at, {});
        testkit::drainMessages();
    }

    // The next click comes later than any double-click time.
    void pastDoubleClickTime() { time += 2000; }

    void drag (juce::Point<int> from, juce::Point<int> to)
    {
        event (from, {});
        event (from, juce::ModifierKeys::leftButtonModifier);
        for (int i = 1; i <= 20; ++i)
        {
            event (from + (to - from) * i / 20, juce::ModifierKeys::leftButtonModifier);
            testkit::drainMessages();
        }
        event (to, {});
        testkit::drainMessages();
    }
};

// The editor shown in a window of its own at the screen's top-left corner.
void showOnDesktop (juce::Component& editor)
{
    installQuietXErrorHandler();
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (0);
    editor.setVisible (true);
    testkit::pumpUntil ([&editor] { return editor.isShowing(); });
    testkit::drainMessages();
}

juce::Point<int> centreOf (juce::Component& editor, juce::Component& c)
{
    return editor.getLocalPoint (&c, c.getLocalBounds().getCentre());
}

// A point of the tile's panel where the slot itself (no widget of it) takes the mouse.
juce::Point<int> grabPoint (Vessimov2AudioProcessorEditor& editor, DraggableHolder& tile)
{
    for (int y = 10; y < tile.slotArea.getHeight() - 10; y += 7)
        for (int x = 10; x < tile.slotArea.getWidth() - 10; x += 7)
        {
            const auto p = editor.getLocalPoint (&tile.slotArea, juce::Point<int> (x, y));
            if (dynamic_cast<Vessimov2::Vessimo*> (editor.getComponentAt (p)) != nullptr)
                return p;
        }
    return {};
}

bool ratioHolds (juce::Rectangle<int> b)
{
    return std::abs ((double) b.getHeight() - (double) b.getWidth() * 518.0 / 922.0) <= 1.0;
}
} // namespace

TEST (EditorWindow, SizeLimitsRatioResetAndRestart)
{
    {
        EditorRig rig;
        auto& editor = rig.open();
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 922, 518));
        EXPECT_FALSE (rig.processor->settings.hasProperty ("width"));

        auto* constrainer = editor.getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        struct Case
        {
            int w, h;
            juce::Rectangle<int> expected; // empty: only the ratio is checked
        };
        const Case cases[] = { { 100, 50, { 0, 0, 230, 129 } },
                               { 9000, 9000, { 0, 0, 7376, 4144 } },
                               { 1500, 600, {} },
                               { 1300, 900, {} },
                               { 2000, 1125, {} } };
        for (const auto& c : cases)
        {
            juce::Rectangle<int> b (0, 0, c.w, c.h);
            constrainer->checkBounds (b, editor.getBounds(), { 0, 0, 100000, 100000 }, false, false, true, true);
            SCOPED_TRACE (b.toString());
            EXPECT_TRUE (ratioHolds (b));
            if (! c.expected.isEmpty())
                EXPECT_EQ (b.getWidth(), c.expected.getWidth());
            EXPECT_GE (b.getWidth(), 230);
            EXPECT_LE (b.getWidth(), 7376);
        }

        editor.setSize (1383, 777);
        editor.resetSize();
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 922, 518));
        editor.setSize (1383, 777);
        rig.close();
        EXPECT_EQ ((int) rig.processor->settings["width"], 1383);
        EXPECT_EQ ((int) rig.processor->settings["height"], 777);
    }
    // The processor wrote settings.ini; the next start opens at the saved size.
    EditorRig next (true, true);
    EXPECT_EQ (next.open().getBounds(), juce::Rectangle<int> (0, 0, 1383, 777));
}

TEST (EditorWindow, GeometryBackgroundAndTempoControl)
{
    REQUIRE_DISPLAY();
    EditorRig rig;
    for (auto [slot, id] : { std::pair<int, const char*> { 0, "Spindrel" }, { 1, "Delay" }, { 3, "Chorus" } })
        rig.processor->preSlots[slot]->setGear (id, nullptr, false);
    rig.runBlocks();
    auto& editor = rig.open();
    rig.settle();
    EXPECT_EQ (editor.header.getBounds(), juce::Rectangle<int> (3, 3, 916, 55));
    EXPECT_EQ (editor.footer.getBounds(), juce::Rectangle<int> (280, 450, 359, 55));
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (editor.pedalRow.tiles[i]->getBounds(), juce::Rectangle<int> (6 + 184 * i, 58, 172, 380));
        EXPECT_EQ (editor.rackRow.tiles[i]->getBounds(), juce::Rectangle<int> (6 + 184 * i, 58, 172, 380));
        EXPECT_EQ (editor.pedalRow.tiles[i]->arrowMode, 0);
    }
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ (editor.cabRow.tiles[i]->getBounds(), juce::Rectangle<int> (6 + 461 * i, 58, 449, 392));
        EXPECT_EQ (editor.cabRow.tiles[i]->arrowMode, i + 1);
    }
    EXPECT_EQ (editor.tempoControl.getBounds(), juce::Rectangle<int> (8, 484, 80, 26));
    EXPECT_TRUE (editor.tempoControl.isVisible());
    EXPECT_EQ (editor.cabMixSlider.getBounds(), juce::Rectangle<int> (400, 419, 123, 26));
    EXPECT_EQ (editor.header.presetsButton.getBounds(), juce::Rectangle<int> (333, 11, 250, 39));
    EXPECT_EQ (editor.footer.ampNameButton.getBounds(), juce::Rectangle<int> (108, 14, 153, 31));
    EXPECT_EQ (editor.footer.nextButton.getBounds(), juce::Rectangle<int> (230, 14, 31, 31));
    EXPECT_EQ (editor.footer.fxButton.getX(), 320);
    EXPECT_EQ (editor.footer.cabButton.getX(), 271);

    // The amp view (view 1 at start) with the default amp named in the footer, after the header's
    // first tick (which shows the preset arrows), as a user sees it.
    editor.header.timerCallback();
    EXPECT_TRUE (editor.header.arrowF.isVisible() && editor.header.arrowB.isVisible());
    rig.screenshot ("editor-922x518");
    // The rack view leaves the corners to the background (the resize corner sits at the very
    // bottom-right, so the check looks just above it).
    editor.viewController.switchView (0);
    rig.screenshot ("editor-pedal-view");
    editor.viewController.switchView (3);
    const auto image = rig.screenshot ("editor-rack-view");
    EXPECT_TRUE (near (image.getPixelAt (0, 0), juce::Colour (0xff2a2a30), 2));
    EXPECT_TRUE (near (image.getPixelAt (921, 498), juce::Colour (0xff241f1f), 3));
    EXPECT_EQ (editor.footer.ampNameButton.caption, rig.processor->ampSlot.getNewestGear()->getDisplayName());
    EXPECT_EQ (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::highlightedBackgroundColourId),
               juce::Colour (NativeGUI::NativeTheme::accent));

    // Outside the standalone application there is no tempo control.
    EditorRig hosted (false);
    auto& other = hosted.open();
    EXPECT_EQ (other.tempoControl.getParentComponent(), nullptr);
    EXPECT_EQ (other.tempoControl.getNumChildComponents(), 0);
}

TEST (EditorWindow, DoubleSizeLooksLikeDesignSizeScaled)
{
    REQUIRE_DISPLAY();
    EditorRig rig;
    auto& editor = rig.open();
    rig.settle();
    const auto small = rig.screenshot ("editor-design-size");
    editor.setSize (1844, 1036);
    rig.settle();
    const auto large = rig.screenshot ("editor-double-size");
    ASSERT_EQ (large.getWidth(), 1844);

    // Mean colours of 4 x 4 blocks of the small picture against the 8 x 8 blocks of the large
    // one (fine textures are drawn from the artwork at each size, so single pixels differ).
    auto blockMean = [] (const juce::Image& image, int x0, int y0, int side)
    {
        int sum[3] = {};
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                sum[0] += p.getRed();
                sum[1] += p.getGreen();
                sum[2] += p.getBlue();
            }
        const int n = side * side;
        return juce::Colour ((juce::uint8) (sum[0] / n), (juce::uint8) (sum[1] / n), (juce::uint8) (sum[2] / n));
    };
    double total = 0.0;
    int worst = 0, blocks = 0;
    for (int y = 0; y + 4 <= 518; y += 4)
        for (int x = 0; x + 4 <= 922; x += 4)
        {
            const int d = colourDistance (blockMean (small, x, y, 4), blockMean (large, 2 * x, 2 * y, 8));
            total += d;
            worst = juce::jmax (worst, d);
            ++blocks;
        }
    EXPECT_LT (total / blocks, 3.0);
    EXPECT_LT (worst, 64);
}

TEST (EditorMouse, ViewButtonsShowOnlyTheirRow)
{
    REQUIRE_DISPLAY();
    EditorRig rig;
    auto& editor = rig.open();
    showOnDesktop (editor);
    Mouse mouse { editor };

    for (int view : { 0, 2, 3, 1 })
    {
        SCOPED_TRACE (view);
        mouse.click (centreOf (editor, editor.footer.viewButton (view)));
        EXPECT_EQ (rig.processor->presetManager.currentView, view);
        EXPECT_EQ (editor.pedalRow.tiles[0]->isVisible(), view == 0);
        EXPECT_EQ (editor.rackRow.tiles[4]->isVisible(), view == 3);
        EXPECT_EQ (editor.cabRow.tiles[1]->isVisible(), view == 2);
        EXPECT_EQ (editor.ampHolder.isVisible(), view == 1);
        EXPECT_EQ (editor.cabMixSlider.isVisible(), view == 2);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ (editor.footer.viewButton (k).tinted, k == view);

        // The selected icon is drawn in the tint colour.
        const auto image = rig.screenshot ("editor-view-" + juce::String (view));
        const auto area =
            editor.getLocalArea (&editor.footer.viewButton (view), editor.footer.viewButton (view).getLocalBounds());
        int best = 255;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best =
                    juce::jmin (best, colourDistance (image.getPixelAt (x, y), juce::Colour (FooterComponent::tint)));
        EXPECT_LE (best, 12);
    }

    // A new editor opens on the last view.
    mouse.click (centreOf (editor, editor.footer.viewButton (3)));
    rig.close();
    auto& again = rig.open();
    EXPECT_TRUE (again.rackRow.tiles[0]->isVisible());
    EXPECT_FALSE (again.ampHolder.isVisible());
}

TEST (EditorMouse, DoubleClickSwitchesASectionAndDimsItsTiles)
{
    REQUIRE_DISPLAY();
    EditorRig rig;
    rig.set ("cab", 0.0f);
    auto& editor = rig.open();
    // Already off when the editor opened: dimmed at once.
    for (auto* tile : editor.cabRow.tiles)
        EXPECT_NEAR (tile->getAlpha(), 0.5f, 0.01f);
    EXPECT_FLOAT_EQ (editor.footer.cabButton.imageAlpha, 0.7f * 0.35f);

    showOnDesktop (editor);
    Mouse mouse { editor };
    mouse.click (centreOf (editor, editor.footer.pedalButton));
    mouse.pastDoubleClickTime();
    mouse.doubleClick (centreOf (editor, editor.footer.pedalButton));
    testkit::pumpUntil ([&rig] { return rig.get ("pre") == 0.0f; });
    EXPECT_EQ (rig.get ("pre"), 0.0f);
    for (auto* tile : editor.pedalRow.tiles)
        EXPECT_NEAR (tile->getAlpha(), 0.5f, 0.01f);
    EXPECT_TRUE (editor.footer.pedalButton.tinted);
    EXPECT_FLOAT_EQ (editor.footer.pedalButton.imageAlpha, 0.35f);
    rig.screenshot ("editor-pre-off");

    mouse.pastDoubleClickTime();
    mouse.doubleClick (centreOf (editor, editor.footer.pedalButton));
    testkit::pumpUntil ([&rig] { return rig.get ("pre") == 1.0f; });
    for (auto* tile : editor.pedalRow.tiles)
        EXPECT_NEAR (tile->getAlpha(), 1.0f, 0.01f);

    rig.set ("amp", 0.0f);
    testkit::pumpUntil ([&] { return std::abs (editor.ampHolder.getAlpha() - 0.5f) < 0.01f; });
    EXPECT_NEAR (editor.ampHolder.getAlpha(), 0.5f, 0.01f);
    rig.set ("cab", 1.0f);
    testkit::pumpUntil ([&] { return std::abs (editor.cabRow.tiles[0]->getAlpha() - 1.0f) < 0.01f; });
    EXPECT_NEAR (editor.cabRow.tiles[0]->getAlpha(), 1.0f, 0.01f);
}

TEST (EditorMouse, DraggingAPedalOntoAnotherSwapsTheirGear)
{
    REQUIRE_DISPLAY();
    EditorRig rig;
    auto& p = *rig.processor;
    p.preSlots[1]->setGear ("Test:x2", nullptr, false);
    p.preSlots[3]->setGear ("Test:x3", nullptr, false);
    rig.settle();
    auto* gain = p.preSlots[1]->getNewestGear()->getParameterManager()->valueTreeState.getParameter ("gain");
    gain->setValueNotifyingHost (gain->convertTo0to1 (7.5f));

    rig.processor->presetManager.currentView = 0;
    auto& editor = rig.open();
    showOnDesktop (editor);
    rig.settle();
    auto& tiles = editor.pedalRow.tiles;
    EXPECT_EQ (tiles[1]->nameButton.caption, "Test:x2");
    EXPECT_EQ (tiles[3]->nameButton.caption, "Test:x3");

    Mouse mouse { editor };
    const auto from = grabPoint (editor, *tiles[1]);
    ASSERT_NE (from, juce::Point<int>());
    // One drag through the window's peer: the drop lands on the tile under the release.
    editor.toFront (false);
    mouse.drag (from, centreOf (editor, *tiles[3]) - juce::Point<int> (0, 60));
    ASSERT_TRUE (testkit::pumpUntil ([&] { return tiles[3]->nameButton.caption == "Test:x2"; }));
    rig.settle();
    rig.screenshot ("editor-after-swap");

    EXPECT_EQ (tiles[1]->nameButton.caption, "Test:x3");
    EXPECT_EQ (tiles[3]->nameButton.caption, "Test:x2");
    EXPECT_FALSE (tiles[3]->highlighted);
    auto* moved = dynamic_cast<TestGear*> (p.preSlots[3]->getPlayingGear());
    ASSERT_NE (moved, nullptr);
    EXPECT_FLOAT_EQ (moved->factor, 2.0f);
    EXPECT_NEAR (*moved->parameters.valueTreeState.getRawParameterValue ("gain"), 7.5f, 1e-4f);
    // The swapped gear plays in its new slot.
    const int before = moved->processed.load();
    rig.runBlocks (1);
    EXPECT_EQ (moved->processed.load(), before + 1);

    // An empty slot cannot be dragged.
    const auto emptyPoint = grabPoint (editor, *tiles[0]);
    ASSERT_NE (emptyPoint, juce::Point<int>());
    mouse.drag (emptyPoint, centreOf (editor, *tiles[3]) - juce::Point<int> (0, 60));
    rig.settle();
    EXPECT_EQ (tiles[0]->nameButton.caption, "None");
    EXPECT_EQ (tiles[3]->nameButton.caption, "Test:x2");

    // A cabinet tile takes the drag, highlights and changes nothing on the drop.
    auto& cabTile = *editor.cabRow.tiles[0];
    const auto cabBefore = p.cabSlots[0]->getGearType();
    juce::DragAndDropTarget::SourceDetails details (juce::var (1), p.preSlots[1], {});
    EXPECT_TRUE (cabTile.isInterestedInDragSource (details));
    cabTile.itemDragEnter (details);
    EXPECT_TRUE (cabTile.highlighted);
    cabTile.itemDropped (details);
    EXPECT_FALSE (cabTile.highlighted);
    rig.settle();
    EXPECT_EQ (p.cabSlots[0]->getGearType(), cabBefore);

    // A drop on its own tile changes nothing.
    tiles[1]->itemDropped (juce::DragAndDropTarget::SourceDetails (juce::var (1), p.preSlots[1], {}));
    rig.settle();
    EXPECT_EQ (tiles[1]->nameButton.caption, "Test:x3");
}

TEST (EditorBars, AmpArrowsAndGearMenuKeepRememberedSettingsAlike)
{
    EditorRig rig;
    auto& editor = rig.open();
    rig.settle();
    auto& amp = rig.processor->ampSlot;
    const auto& amps = editor.footer.ampList;
    ASSERT_GE (amps.size(), 2);
    for (const auto& e : amps)
        EXPECT_NE (e.gearId, "info");

    const auto firstId = amp.getGearType();
    auto setFirstParameter = [&amp] (float normalised)
    {
        auto* gear = amp.getNewestGear();
        auto* p = gear->getParameters()[0];
        p->setValueNotifyingHost (normalised);
        return p->getValue();
    };
    const float changed = setFirstParameter (0.123f);
    // The arrows step from the name the footer shows: let it catch up with each change.
    auto settleAmp = [&]
    {
        rig.settle();
        testkit::pumpUntil (
            [&]
            {
                auto* gear = amp.getNewestGear();
                return gear != nullptr && editor.footer.ampNameButton.caption == gear->getDisplayName();
            },
            3000);
    };

    // Footer arrows: forward and back again restores the remembered settings.
    editor.footer.stepAmp (0);
    settleAmp();
    ASSERT_NE (amp.getGearType(), firstId);
    EXPECT_EQ (editor.footer.ampNameButton.caption, amp.getNewestGear()->getDisplayName());
    editor.footer.stepAmp (1);
    settleAmp();
    ASSERT_EQ (amp.getGearType(), firstId);
    EXPECT_FLOAT_EQ (amp.getNewestGear()->getParameters()[0]->getValue(), changed);

    // The gear menu keeps them the same way.
    editor.viewController.openMenu (0, 0);
    EXPECT_EQ (editor.gearMenu.listKey, "ampArray");
    EXPECT_TRUE (editor.gearMenu.isVisible());
    EXPECT_TRUE (testkit::pumpUntil ([&] { return editor.gearMenu.menuLoaded; }));
    editor.viewController.loadChosenGear (amps[amps.size() - 1].gearId);
    settleAmp();
    editor.viewController.loadChosenGear (firstId);
    settleAmp();
    EXPECT_FLOAT_EQ (amp.getNewestGear()->getParameters()[0]->getValue(), changed);

    // Wrap-around at both ends of the catalogue.
    editor.viewController.loadChosenGear (amps[amps.size() - 1].gearId);
    settleAmp();
    editor.footer.stepAmp (0);
    settleAmp();
    EXPECT_EQ (amp.getGearType(), amps[0].gearId);
    editor.footer.stepAmp (1);
    settleAmp();
    EXPECT_EQ (amp.getGearType(), amps[amps.size() - 1].gearId);

    // Menu positions per slot kind and the reload rule.
    editor.viewController.openMenu (1, 3);
    EXPECT_EQ (editor.gearMenu.menuOffsetX, 141);
    EXPECT_EQ (editor.gearMenu.menuWidthAdjust, 52);
    EXPECT_EQ (editor.gearMenu.listKey, "pedalArray");
    EXPECT_TRUE (testkit::pumpUntil ([&] { return editor.gearMenu.menuLoaded; }));
    const int rebuilds = editor.gearMenu.rebuilds;
    editor.viewController.openMenu (1, 0);
    EXPECT_EQ (editor.gearMenu.rebuilds, rebuilds); // same kind: the list stays
    editor.viewController.openMenu (3, 0);
    EXPECT_EQ (editor.gearMenu.menuOffsetX, -181);
    EXPECT_EQ (editor.gearMenu.rebuilds, rebuilds + 1);
}

TEST (EditorBars, PresetArrowsStepAndKeepLevelsRoutingAndDoubler)
{
    EditorRig rig;
    auto& p = *rig.processor;
    auto folder = testkit::freshFolder ("presets");
    const juce::StringArray names { "A", "B", "C" };
    for (int i = 0; i < names.size(); ++i)
    {
        rig.set ("inVolume", -10.0f - (float) i);
        rig.set ("cabmix", 0.1f * (float) (i + 1));
        juce::MemoryBlock block;
        p.presetManager.writeState (block, names[i]);
        auto file = folder.getChildFile (names[i] + ".kvpreset");
        file.replaceWithData (block.getData(), block.getSize());
        p.presetFiles.add (file);
        p.presetNames.add (names[i]);
    }
    p.presetListReady = true;
    auto& editor = rig.open();
    auto& header = editor.header;

    rig.set ("inVolume", 3.0f);
    rig.set ("routing", 4.0f);
    rig.set ("doubleTracker", 1.0f);
    p.presetManager.presetName = "C";
    header.timerCallback();
    EXPECT_EQ (header.presetsButton.caption, "C");
    EXPECT_EQ (header.currentPresetFolder(), folder);

    header.nextPreset();
    header.timerCallback();
    EXPECT_EQ (header.presetsButton.caption, "A");
    EXPECT_NEAR (rig.get ("cabmix"), 0.1f, 1e-4f);
    EXPECT_NEAR (rig.get ("inVolume"), 3.0f, 1e-3f);
    EXPECT_EQ (rig.get ("routing"), 4.0f);
    EXPECT_EQ (rig.get ("doubleTracker"), 1.0f);

    header.previousPreset();
    header.timerCallback();
    EXPECT_EQ (header.presetsButton.caption, "C");

    // A missing next file: the first preset instead.
    p.presetFiles[0].copyFileTo (folder.getChildFile ("keep.bin"));
    header.previousPreset(); // C -> B
    header.timerCallback();
    EXPECT_EQ (header.presetsButton.caption, "B");
    p.presetFiles[2].deleteFile();
    header.nextPreset();
    header.timerCallback();
    EXPECT_EQ (header.presetsButton.caption, "A");
}

// With no listed preset loaded (a fresh start shows "PRESETS") either arrow loads the first
// factory preset, after the user's presets in the list; without factory presets, the first entry.
TEST (EditorBars, PresetArrowsStartFromTheFirstFactoryPresetWhenNoneIsLoaded)
{
    EditorRig rig;
    auto& p = *rig.processor;
    ASSERT_TRUE (testkit::pumpUntil ([&p] { return p.presetListReady.load(); })); // the start-up scan
    p.presetFiles.clear();
    p.presetNames.clear();
    auto folder = testkit::freshFolder ("arrows");
    p.presetManager.factoryPresetFolder = folder.getChildFile ("Factory").getFullPathName() + "/";
    p.presetManager.userPresetFolder = folder.getChildFile ("User").getFullPathName() + "/";
    const std::pair<const char*, const char*> presets[] = { { "User", "Mine" },
                                                            { "Factory/Clean", "First" },
                                                            { "Factory/Crunch", "Second" } };
    for (const auto& [where, name] : presets)
    {
        rig.set ("cabmix", (float) p.presetNames.size());
        auto file = folder.getChildFile (where).getChildFile (juce::String (name) + ".kvpreset");
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        juce::MemoryBlock block;
        p.presetManager.writeState (block, name);
        ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
        p.presetFiles.add (file);
        p.presetNames.add (name);
    }
    p.presetManager.presetName = PresetManager::defaultPresetName;
    auto& header = rig.open().header;

    // The list is not read yet: nothing to step through.
    p.presetListReady = false;
    header.nextPreset();
    EXPECT_EQ (p.presetManager.presetName, PresetManager::defaultPresetName);
    p.presetListReady = true;

    for (auto step : { &HeaderComponent::nextPreset, &HeaderComponent::previousPreset })
    {
        p.presetManager.presetName = PresetManager::defaultPresetName;
        (header.*step)();
        header.timerCallback();
        EXPECT_EQ (header.presetsButton.caption, "First");
        EXPECT_NEAR (rig.get ("cabmix"), 1.0f, 1e-4f);
    }
    header.nextPreset();
    header.timerCallback();
    EXPECT_EQ (header.presetsButton.caption, "Second");

    // A name outside the list: the same start.
    p.presetManager.presetName = "Elsewhere";
    header.nextPreset();
    header.timerCallback();
    EXPECT_EQ (header.presetsButton.caption, "First");

    // No factory preset in the list: the first entry.
    p.presetManager.factoryPresetFolder = folder.getChildFile ("Nowhere").getFullPathName() + "/";
    p.presetManager.presetName = PresetManager::defaultPresetName;
    header.previousPreset();
    header.timerCallback();
    EXPECT_EQ (header.presetsButton.caption, "Mine");
}

// The arrows step through the files as the preset browser lists them at the click (in each folder
// its sub-folders first, then its files; the user root, then the factory root, then round), from
// the loaded preset: also when its file went (deleted, renamed or its folder removed outside) or
// other presets came, were renamed or went after the preset list was read.
TEST (EditorBars, PresetArrowsStepThroughTheFilesAsTheyAreAtTheClick)
{
    EditorRig rig;
    auto& p = *rig.processor;
    ASSERT_TRUE (testkit::pumpUntil ([&p] { return p.presetListReady.load(); })); // the start-up scan
    auto& header = rig.open().header;
    // Each preset's own cab mix tells which one plays; its stored name stays through a rename.
    const juce::StringArray paths { "A", "B", "Sub/M", "Sub/N", "Z", "A1", "Sub/O", "Top/C" };
    const int listedAtStart = 5; // the rest come in a case
    struct Case
    {
        const char* loaded;
        const char* change; // a file or folder deleted, "from>to" renamed, "+path" added
        const char* next;
        const char* previous;
    };
    // Listed: Sub/M, Sub/N, A, B, Z.
    const Case cases[] = {
        { "B", "B", "Z", "A" },
        { "B", "B>B2", "B2", "A" },
        { "Sub/N", "Sub/N", "A", "Sub/M" },
        { "A", "A", "B", "Sub/N" },
        { "Z", "Z", "Sub/M", "B" },
        { "Sub/M", "Sub", "A", "Z" },
        { "A", "+A1", "A1", "Sub/N" },
        { "B", "Z>B1", "B1", "A" },
        { "Sub/N", "+Sub/O", "Sub/O", "Sub/M" },
        { "A", "+Top/C", "B", "Top/C" },
        { "Sub/N", "+Top/C", "Top/C", "Sub/M" },
    };
    for (const auto& c : cases)
        for (const bool forward : { true, false })
        {
            SCOPED_TRACE (juce::String (c.loaded) + ", " + c.change + (forward ? ", next" : ", previous"));
            auto folder = testkit::freshFolder ("gone");
            p.presetManager.userPresetFolder = folder.getChildFile ("User").getFullPathName();
            p.presetManager.factoryPresetFolder = folder.getChildFile ("Factory").getFullPathName();
            ASSERT_TRUE (folder.getChildFile ("Factory").createDirectory());
            auto fileOf = [&] (const juce::String& path)
            { return folder.getChildFile ("User").getChildFile (path + ".kvpreset"); };
            auto write = [&] (const juce::String& path)
            {
                rig.set ("cabmix", 0.05f * (float) (paths.indexOf (path) + 1));
                juce::MemoryBlock block;
                p.presetManager.writeState (block, fileOf (path).getFileNameWithoutExtension());
                ASSERT_TRUE (fileOf (path).getParentDirectory().createDirectory());
                ASSERT_TRUE (fileOf (path).replaceWithData (block.getData(), block.getSize()));
            };
            for (int i = 0; i < listedAtStart; ++i)
                write (paths[i]);
            // The list as the start-up scan reads it.
            std::atomic<bool> running { true };
            p.presetFiles.clear();
            p.presetNames.clear();
            ASSERT_TRUE (scanPresetFolders ({ folder.getChildFile ("User") }, running, p.presetFiles, p.presetNames));
            // Writing a state names it: a preset that comes is written before the load.
            const juce::String change (c.change), from = change.upToFirstOccurrenceOf (">", false, false),
                                                  to = change.fromFirstOccurrenceOf (">", false, false);
            if (change.startsWith ("+"))
                write (change.substring (1));
            ASSERT_TRUE (p.presetManager.loadPresetFile (fileOf (c.loaded), {}));
            if (change.contains (">"))
                ASSERT_TRUE (fileOf (from).moveFileTo (fileOf (to)));
            else if (folder.getChildFile ("User").getChildFile (change).isDirectory())
                ASSERT_TRUE (folder.getChildFile ("User").getChildFile (change).deleteRecursively());
            else if (! change.startsWith ("+"))
                ASSERT_TRUE (fileOf (change).deleteFile());

            forward ? header.nextPreset() : header.previousPreset();
            header.timerCallback();
            // A renamed file plays and is named as it was saved.
            const juce::String expected (forward ? c.next : c.previous);
            const auto original = change.contains (">") && expected == to ? from : expected;
            EXPECT_EQ (header.presetsButton.caption, fileOf (original).getFileNameWithoutExtension());
            EXPECT_NEAR (rig.get ("cabmix"), 0.05f * (float) (paths.indexOf (original) + 1), 1e-4f);
            EXPECT_EQ (p.presetManager.getPresetFile(), fileOf (expected));
        }
}

TEST (EditorWindow, PanelFollowsItsSlotAndTheFooterNamesTheAmp)
{
    EditorRig rig;
    auto& p = *rig.processor;
    p.preSlots[2]->setGear ("Test:x2", nullptr, false);
    rig.runBlocks();
    auto& editor = rig.open();
    rig.settle();

    auto& slot = *p.preSlots[2];
    ASSERT_TRUE (slot.panelBuilt);
    ASSERT_GT (slot.widgets.size(), 0);
    EXPECT_EQ (slot.getBounds(), editor.pedalRow.tiles[2]->slotArea.getLocalBounds());
    const auto knobAtTileSize = slot.widgets[0]->getBounds();
    EXPECT_GT (knobAtTileSize.getWidth(), 0);
    slot.setSize (slot.getWidth() * 2, slot.getHeight() * 2);
    const auto knobAtDoubleSize = slot.widgets[0]->getBounds();
    EXPECT_NEAR (knobAtDoubleSize.getHeight(), knobAtTileSize.getHeight() * 2, 2);
    editor.resized();
    EXPECT_EQ (slot.widgets[0]->getBounds(), knobAtTileSize);

    // The amp slot names its gear to the footer at every panel build.
    p.ampSlot.setGear ("Test:x5", nullptr, true);
    rig.settle();
    // The panel is built on the slot's timer.
    testkit::pumpUntil ([&] { return editor.footer.ampNameButton.caption == "Test:x5"; });
    EXPECT_EQ (editor.footer.ampNameButton.caption, "Test:x5");
    rig.close();
    EXPECT_EQ (p.ampSlot.communicator, nullptr);
}

TEST (EditorWindow, CabArrowsAppearOnceAndStepThroughTheList)
{
    EditorRig rig;
    auto& p = *rig.processor;
    p.cabSlots[0]->setGear ("Test:cab", nullptr, false);
    rig.runBlocks();
    // The scan of the (empty) cabinet folders ends at once; start from an unfinished scan.
    ASSERT_TRUE (testkit::pumpUntil ([&p] { return p.cabListReady.load(); }));
    p.cabListReady = false;
    auto& editor = rig.open();
    rig.settle();
    auto& tile = *editor.cabRow.tiles[0];
    EXPECT_EQ (tile.nextButton.getParentComponent(), nullptr);

    p.cabList.add ({ "A", "none", "/cabs/A.kvcabnew" });
    p.cabList.add ({ "B", "", "/cabs/pack.kvcabpacknew" });
    p.cabListReady = true;
    testkit::pumpUntil ([&tile] { return tile.nextButton.getParentComponent() != nullptr; });
    EXPECT_TRUE (tile.nextButton.isVisible());
    EXPECT_FALSE (tile.nameButton.hasImage);
    EXPECT_EQ (tile.nameButton.caption, "A");

    auto* cab = dynamic_cast<RecordingCab*> (p.cabSlots[0]->getNewestGear());
    ASSERT_NE (cab, nullptr);
    tile.nextButton.triggerClick();
    testkit::pumpUntil ([&] { return cab->loaded.size() >= 1; });
    tile.previousButton.triggerClick();
    testkit::pumpUntil ([&] { return cab->loaded.size() >= 2; });
    EXPECT_EQ (cab->loaded,
               juce::StringArray ({ "/cabs/pack.kvcabpacknew_B.kvcab", "/cabs/pack.kvcabpacknew_B.kvcab" }));
    tile.setName ("B");
    editor.stepCab (tile, 0, 1);
    EXPECT_EQ (cab->loaded[2], "/cabs/A.kvcabnew");
    tile.setName ("Unknown");
    editor.stepCab (tile, 0, 1);
    EXPECT_EQ (cab->loaded.size(), 3);
}

TEST (EditorWindow, DroppedCabinetPacksAreInstalled)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto folder = testkit::freshFolder ("drops");
    auto pack = folder.getChildFile ("Mine.KVCABPACK");
    const auto packBytes = testkit::zipOf ({ { "Room.kvcab", juce::MemoryBlock ("cab", 3) } });
    pack.replaceWithData (packBytes.getData(), packBytes.getSize());
    auto single = folder.getChildFile ("One.kvcab");
    single.replaceWithText ("cab");
    editor.gearMenu.menuLoaded = true;
    editor.installFile (single.getFullPathName());
    EXPECT_TRUE (editor.gearMenu.menuLoaded);
    editor.installFile (pack.getFullPathName());
    const juce::File cabs (getUserDataFolder() + "Cabs/");
    juce::MemoryBlock installed;
    EXPECT_TRUE (cabs.getChildFile ("Mine.KVCABPACK").loadFileAsData (installed));
    EXPECT_TRUE (installed == packBytes);
    EXPECT_FALSE (cabs.getChildFile ("One.kvcab").exists());
    EXPECT_FALSE (editor.gearMenu.menuLoaded);
}

TEST (EditorWindow, OpensAndClosesRepeatedlyWhileAudioPlays)
{
    EditorRig rig;
    rig.processor->preSlots[0]->setGear ("Test:x1", nullptr, false);
    std::atomic<bool> playing { true };
    std::thread audio (
        [&rig, &playing]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (playing.load())
            {
                buffer.clear();
                rig.processor->processBlock (buffer, midi);
                std::this_thread::yield();
            }
        });
    for (int i = 0; i < 4; ++i)
    {
        rig.open();
        EXPECT_TRUE (testkit::drainMessages());
        rig.processor->preSlots[i % 2]->setGear (i % 2 == 0 ? "Test:x2" : "Test:x1", nullptr, true);
        EXPECT_TRUE (testkit::drainMessages());
        rig.close();
        EXPECT_TRUE (testkit::drainMessages());
    }
    playing = false;
    audio.join();
    EXPECT_EQ (rig.processor->preSlots[0]->getParentComponent(), nullptr);
    EXPECT_EQ (dynamic_cast<NativeGUI::NativeTheme*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (EditorTiles, PowerButtonFollowsTheSlotAndOffersAutomation)
{
    EditorRig rig;
    auto& p = *rig.processor;
    p.preSlots[2]->setGear ("Test:x2", nullptr, false);
    rig.runBlocks();
    auto& editor = rig.open();
    rig.settle();
    auto& tile = *editor.pedalRow.tiles[2];
    EXPECT_TRUE (tile.powerButton.getToggleState());
    EXPECT_FLOAT_EQ (tile.powerButton.getImageOpacity(), 1.0f);

    // The gear's "power" parameter moves the button without a click.
    auto* manager = p.preSlots[2]->getNewestGear()->getParameterManager();
    auto* power = manager->valueTreeState.getParameter ("power");
    power->setValueNotifyingHost (0.0f);
    testkit::pumpUntil ([&tile] { return ! tile.powerButton.getToggleState(); });
    EXPECT_FALSE (tile.powerButton.getToggleState());
    EXPECT_FLOAT_EQ (tile.powerButton.getImageOpacity(), 0.35f);

    // Right button: the automation slots of "power".
    manager->setAutomationSlot ({ "power", 3 });
    auto menu = tile.createPowerMenu();
    juce::PopupMenu::MenuItemIterator top (menu);
    ASSERT_TRUE (top.next());
    EXPECT_EQ (top.getItem().text, "Automation");
    ASSERT_NE (top.getItem().subMenu, nullptr);
    juce::StringArray items;
    for (juce::PopupMenu::MenuItemIterator it (*top.getItem().subMenu); it.next();)
        items.add (it.getItem().isSeparator ? "---" : (it.getItem().isTicked ? "[x]" : "") + it.getItem().text);
    ASSERT_EQ (items.size(), 20);
    EXPECT_EQ (items[0], "Remove Automation");
    EXPECT_EQ (items[1], "---");
    EXPECT_EQ (items[4], "[x]Automation 3");
    for (juce::PopupMenu::MenuItemIterator it (*top.getItem().subMenu); it.next();)
        if (it.getItem().text == "Automation 5")
            it.getItem().action();
    EXPECT_EQ (manager->getNumberForId ("power"), 5);

    // An empty slot's gear has no "power": no menu.
    EXPECT_EQ (editor.pedalRow.tiles[0]->createPowerMenu().getNumItems(), 0);

    // The tempo field of the standalone editor sets the processor's tempo.
    editor.tempoControl.tempoLabel.setText ("140", juce::sendNotificationSync);
    EXPECT_EQ (p.bpm.load(), 140);
    EXPECT_EQ (editor.tempoControl.tempoLabel.getText(), "140 BPM");
}

TEST (EditorTiles, EmptyPedalAndRackSlotsSayHowToAddGear)
{
    REQUIRE_DISPLAY();
    EditorRig rig;
    rig.processor->preSlots[1]->setGear ("Ossiter", nullptr, false);
    rig.runBlocks();
    auto& editor = rig.open();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return editor.pedalRow.tiles[1]->nameButton.caption == "Ossiter"; }));

    // Light pixels over the slot area of a tile drawn on its own.
    auto lightPixels = [] (DraggableHolder& tile)
    {
        const auto image = tile.createComponentSnapshot (tile.getLocalBounds(), true, 1.0f);
        const auto area = tile.slotArea.getBounds();
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 128 && c.getBrightness() > 0.5f)
                    ++n;
        return n;
    };
    for (auto view : { 0, 3 })
    {
        editor.viewController.switchView (view);
        auto& row = view == 0 ? editor.pedalRow : editor.rackRow;
        rig.screenshot (view == 0 ? "editor-pedal-view-hints" : "editor-rack-view-hints");
        auto& empty = *row.tiles[view == 0 ? 0 : 2];
        EXPECT_EQ (empty.nameButton.caption, "None");
        EXPECT_GT (lightPixels (empty), 100);
        // A tile being dropped on shows its highlight instead.
        empty.highlighted = true;
        EXPECT_EQ (lightPixels (empty), 0);
        empty.highlighted = false;
    }
    // Filled slots and the cab row show their gear alone.
    editor.viewController.switchView (0);
    EXPECT_NE (editor.pedalRow.tiles[1]->nameButton.caption, "None");
}

// The header ticks at 30 Hz while its meters or preset name change and stops its timer after a
// second without change. Resting, it is woken through the MessageWaker: by the audio thread when
// a level would draw differently, by a new preset name; a wake that brings no change leaves it
// resting.
TEST (EditorWindow, HeaderRestsWhileNothingChangesAndWakesOnAChange)
{
    EditorRig rig;
    auto& p = *rig.processor;
    p.presetListReady = true;
    auto& editor = rig.open();
    auto& header = editor.header;
    ASSERT_NE (header.outputLevel, nullptr);
    ASSERT_EQ (header.outputWatch, &p.outputWatch);

    const auto quietSecond = [&]
    {
        for (int i = 0; i < HeaderComponent::activeRateHz && ! header.isResting(); ++i)
            header.timerCallback();
    };
    const auto wake = [&]
    {
        KorvaneBase::MessageWaker::dispatchPending();
        return ! header.isResting();
    };
    const auto play = [&] (float amplitude)
    {
        for (int block = 0; block < 40; ++block)
        {
            for (int ch = 0; ch < rig.buffer.getNumChannels(); ++ch)
                for (int i = 0; i < rig.buffer.getNumSamples(); ++i)
                    rig.buffer.setSample (ch, i, amplitude * std::sin (0.06f * (float) i));
            p.processBlock (rig.buffer, rig.midi);
        }
    };

    rig.runBlocks (40);
    header.timerCallback();
    EXPECT_FALSE (header.isResting());
    quietSecond();
    quietSecond();
    ASSERT_TRUE (header.isResting());
    EXPECT_TRUE (p.inputWatch.isArmed());
    EXPECT_TRUE (p.outputWatch.isArmed());
    // An unchanged level draws the same bar: no repaint asked for.
    EXPECT_FALSE (header.outputMeter.setLevel (header.outputLevel->load()));

    // Silence keeps it resting; a wake for someone else looks and rests again.
    rig.runBlocks (40);
    EXPECT_FALSE (wake());
    KorvaneBase::MessageWaker::post();
    EXPECT_FALSE (wake());
    EXPECT_TRUE (p.outputWatch.isArmed());

    // A signal: the audio thread's watch wakes it, and the meters follow at the full rate.
    play (0.5f);
    EXPECT_FALSE (p.inputWatch.isArmed() && p.outputWatch.isArmed());
    EXPECT_TRUE (wake());
    EXPECT_EQ (header.getTickRateHz(), HeaderComponent::activeRateHz);
    EXPECT_GT (header.inputMeter.level, 0.1f);
    EXPECT_FALSE (p.inputWatch.isArmed());

    // Silence again: the meters fall, then the header rests.
    rig.runBlocks (400);
    quietSecond();
    quietSecond();
    ASSERT_TRUE (header.isResting());

    // A new preset name wakes it and shows.
    juce::MemoryBlock block;
    p.presetManager.writeState (block, "Woken");
    EXPECT_TRUE (wake());
    EXPECT_EQ (header.presetsButton.caption, "Woken");

    // Below a step of the bar: nothing to draw; across the clip mark: drawn.
    EXPECT_TRUE (header.outputMeter.setLevel (0.5f));
    EXPECT_FALSE (header.outputMeter.setLevel (0.5001f));
    EXPECT_TRUE (header.outputMeter.setLevel (0.95f));
}

TEST (EditorBars, HeaderMetersAreLabelledAndTheValuePopupShowsItsUnit)
{
    REQUIRE_DISPLAY();
    EditorRig rig;
    auto& editor = rig.open();
    editor.setSize (922, 518);
    auto& header = editor.header;

    // Both meters are wide enough to read, labelled, inside the bar and clear of every other
    // control of the bar.
    const std::pair<KorvaneGUI::Widgets::VectorMeter*, const char*> meters[] = { { &header.inputMeter, "IN" },
                                                                                 { &header.outputMeter, "OUT" } };
    for (auto [meter, label] : meters)
    {
        SCOPED_TRACE (label);
        EXPECT_EQ (meter->label, label);
        EXPECT_GE (meter->getWidth(), 10);
        EXPECT_FALSE (meter->labelArea().isEmpty());
        EXPECT_TRUE (header.getLocalBounds().contains (meter->getBounds()));
        for (auto* other : header.getChildren())
            if (other != meter && other->isVisible()
                && dynamic_cast<KorvaneGUI::Widgets::VectorMeter*> (other) == nullptr)
                EXPECT_FALSE (other->getBounds().intersects (meter->getBounds())) << other->getBounds().toString();
        // The label is drawn: the strip holds bright and dark pixels.
        const auto picture = meter->createComponentSnapshot (meter->labelArea(), true, 1.0f);
        int bright = 0;
        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                bright += picture.getPixelAt (x, y).getPerceivedBrightness() > 0.6f ? 1 : 0;
        EXPECT_GT (bright, 6);
    }

    // The IN knob's value pop-up names its unit.
    rig.set ("inVolume", -3.5f);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return std::abs (header.inKnob.getValue() + 3.5) < 1.0e-3; }));
    header.inKnob.mouseEnter (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0,
                                                0, 0, &header.inKnob, &header.inKnob, juce::Time::getCurrentTime(), {},
                                                juce::Time::getCurrentTime(), 0, false));
    auto* popup = &rig.processor->popupManager;
    ASSERT_NE (popup, nullptr);
    EXPECT_TRUE (popup->isVisible());
    EXPECT_TRUE (popup->text.endsWith (" dB")) << popup->text;
    EXPECT_TRUE (popup->text.startsWith ("-3.5")) << popup->text;
    rig.screenshot ("editor-header-popup");
    header.inKnob.mouseExit (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0, 0, 0,
                                               0, &header.inKnob, &header.inKnob, juce::Time::getCurrentTime(), {},
                                               juce::Time::getCurrentTime(), 0, false));
}

// The notice that no audio device is open, as the standalone application reports it.
#include "tests/windows/WindowsKit.h"
#include "players/MiraboldEditor.h"
#include "tests/testkit/PendingWork.h"

using namespace windows;

TEST (DeviceNotice, ShownWithoutADeviceOfferingTheSettingsAndJack)
{
    REQUIRE_DISPLAY();
    struct Reset
    {
        ~Reset()
        {
            AudioDeviceReport::set ({});
            AudioDeviceReport::setActions (nullptr, nullptr);
        }
    } reset;
    int settingsShown = 0, jackChosen = 0;
    AudioDeviceReport::setActions ([&] { ++settingsShown; }, [&] { ++jackChosen; });

    Rig rig;
    auto& editor = rig.open (true);
    rig.settle();
    auto& notice = editor.deviceNotice;
    // A host that reports nothing (a plug-in host) and an open device show no notice.
    EXPECT_FALSE (notice.isVisible());
    AudioDeviceReport::set ({ true, true, true });
    EXPECT_FALSE (notice.isVisible());

    struct Case
    {
        bool jackRunning;
        const char* picture;
    };
    for (const auto c : { Case { false, "device-notice" }, Case { true, "device-notice-jack" } })
    {
        SCOPED_TRACE (c.picture);
        AudioDeviceReport::set ({ true, false, c.jackRunning });
        ASSERT_TRUE (notice.isShowing());
        EXPECT_TRUE (notice.settingsButton.isShowing());
        EXPECT_EQ (notice.jackButton.isShowing(), c.jackRunning);
        EXPECT_TRUE (editor.content.getLocalBounds().contains (notice.getBounds()));
        EXPECT_TRUE (notice.getBounds().getY() >= editor.header.getBottom());

        // What the user sees: the title in white on the notice's dark panel.
        const auto picture = rig.screenshot (c.picture);
        const auto scale = (float) picture.getWidth() / (float) editor.getWidth();
        const auto titleArea = (notice.getBounds().reduced (10).withHeight (22).toFloat() * scale).toNearestInt();
        int white = 0, dark = 0;
        for (int y = titleArea.getY(); y < titleArea.getBottom(); ++y)
            for (int x = titleArea.getX(); x < titleArea.getRight(); ++x)
            {
                const auto b = picture.getPixelAt (x, y).getPerceivedBrightness();
                white += b > 0.9f ? 1 : 0;
                dark += b < 0.25f ? 1 : 0;
            }
        EXPECT_GT (white, 100);
        EXPECT_GT (dark, white);

        rig.click (notice.settingsButton);
        if (c.jackRunning)
            rig.click (notice.jackButton);
    }
    EXPECT_EQ (settingsShown, 2);
    EXPECT_EQ (jackChosen, 1);

    // A device opens: the notice goes.
    AudioDeviceReport::set ({ true, true, false });
    EXPECT_FALSE (notice.isVisible());
}

namespace
{
// No device open, as the standalone application reports it; JACK offered, so that the notice
// shows both buttons. The report and its actions are reset when the test ends.
struct NoDevice
{
    NoDevice() { AudioDeviceReport::set ({ true, false, true }); }
    ~NoDevice()
    {
        AudioDeviceReport::set ({});
        AudioDeviceReport::setActions (nullptr, nullptr);
    }
};

// What takes a click: buttons, knobs, text fields and boxes, the gear menu's tabs and rows, the
// capture browser's rows and every bindable widget of a gear panel.
bool isControl (juce::Component& c)
{
    return dynamic_cast<juce::Button*> (&c) != nullptr || dynamic_cast<juce::Slider*> (&c) != nullptr
           || dynamic_cast<juce::TextEditor*> (&c) != nullptr || dynamic_cast<juce::ComboBox*> (&c) != nullptr
           || dynamic_cast<KorvaneGUI::Widgets::AutomationTarget*> (&c) != nullptr
           || dynamic_cast<CategorySelector*> (&c) != nullptr || dynamic_cast<CustomAmpMenuItem*> (&c) != nullptr
           || dynamic_cast<ProfilingPlayerGUI::ProfileComponent*> (&c) != nullptr;
}

// The showing controls below parent (the notice's own left out) whose area on the editor meets
// the given area, by class and bounds.
void controlsMeeting (juce::Component& editor, juce::Component& parent, juce::Component& notice,
                      juce::Rectangle<int> area, juce::StringArray& found)
{
    for (auto* child : parent.getChildren())
    {
        if (child == &notice || ! child->isShowing())
            continue;
        const auto bounds = editor.getLocalArea (child, child->getLocalBounds());
        if (isControl (*child) && bounds.intersects (area))
            found.add (juce::String (typeid (*child).name()) + " '" + child->getName() + "' " + bounds.toString());
        controlsMeeting (editor, *child, notice, area, found);
    }
}

// The capture player's editor inside the amp slot, once the slot shows it.
ProfilingPlayerGUI::RealPlayerEditor* capturePanel (juce::Component& c)
{
    if (auto* panel = dynamic_cast<ProfilingPlayerGUI::RealPlayerEditor*> (&c))
        return panel;
    for (auto* child : c.getChildren())
        if (auto* panel = capturePanel (*child))
            return panel;
    return nullptr;
}

// The amp slot with this gear, its panel built.
void showAmp (Rig& rig, const juce::String& id)
{
    auto& amp = rig.processor->ampSlot;
    amp.setGear (id, nullptr, false);
    ASSERT_TRUE (testkit::settle (*rig.processor));
    ASSERT_TRUE (testkit::pumpUntil ([&] { return ! amp.rebuildPending && amp.panelBuilt; }));
    ASSERT_EQ (amp.getGearType(), id);
    testkit::drainMessages();
}

// Popup menus on the screen: each is a modal window of its own.
int popupMenusShowing()
{
    int n = 0;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent (i);
            c != nullptr && c->isShowing() && juce::ModalComponentManager::getInstance()->isModal (c))
            ++n;
    return n;
}
} // namespace

// The editor on the screen with no device open, its notice showing.
class NoticeShown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        rig.open (true);
        rig.settle();
        ASSERT_TRUE (rig.editor->deviceNotice.isShowing());
    }

    NoDevice noDevice;
    Rig rig;
};

// The notice stands where no control is, in every view and over panels that fill the amp
// view (a capture player's browser, an amp with knobs on its name plate).
TEST_F (NoticeShown, HidesNoControlInAnyView)
{
    auto& editor = *rig.editor;
    auto& notice = editor.deviceNotice;
    ASSERT_TRUE (notice.jackButton.isShowing());
    const auto area = editor.getLocalArea (&notice, notice.getLocalBounds());
    EXPECT_TRUE (editor.getLocalBounds().contains (area)) << area.toString();

    for (const auto* amp : { "QuenlowHaldrun", "Zentor", "_Torbek", "Pindlewick", "Mirabold", "NAMPlayer" })
    {
        showAmp (rig, amp);
        for (int view = 0; view < 4; ++view)
        {
            SCOPED_TRACE (juce::String (amp) + " view " + juce::String (view));
            editor.viewController.switchView (view);
            testkit::drainMessages();
            juce::StringArray covered;
            controlsMeeting (editor, editor, notice, area, covered);
            EXPECT_TRUE (covered.isEmpty()) << covered.joinIntoString ("\n");
            // The notice still answers where it stands.
            EXPECT_EQ (editor.getComponentAt (area.getCentre()), &notice);
        }
    }
    editor.viewController.switchView (1);
    rig.screenshot ("device-notice-views");
}

// With the notice up, every gear menu opens above it and answers the mouse where the user
// clicks: its search box, its tabs and its first row. The other popups and windows of the
// canvas lie above it too.
TEST_F (NoticeShown, GearMenusOpenAboveItAndTakeTheirClicks)
{
    auto& editor = *rig.editor;
    auto& notice = editor.deviceNotice;
    auto& menu = editor.gearMenu;

    struct Case
    {
        const char* name;
        int view;
        juce::Button* opener;
    };
    const Case cases[] = { { "amp", 1, &editor.footer.ampNameButton },
                           { "pedal", 0, &editor.pedalRow.tiles[0]->nameButton },
                           { "rack", 3, &editor.rackRow.tiles[0]->nameButton },
                           { "cab", 2, &editor.cabRow.tiles[0]->nameButton } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        editor.viewController.switchView (c.view);
        testkit::drainMessages();
        rig.click (*c.opener);
        ASSERT_TRUE (menu.isVisible());
        ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded; }));
        testkit::drainMessages();
        rig.screenshot (juce::String ("device-notice-menu-") + c.name);

        // The menu lies above the notice: a click anywhere on the notice reaches the menu.
        const auto noticeArea = editor.getLocalArea (&notice, notice.getLocalBounds());
        EXPECT_TRUE (menu.isParentOf (editor.getComponentAt (noticeArea.getCentre()))
                     || editor.getComponentAt (noticeArea.getCentre()) == &menu);

        // The search box takes the click and the typing.
        rig.click (menu.searchBox);
        EXPECT_TRUE (menu.searchBox.hasKeyboardFocus (false));
        rig.type ("zz");
        EXPECT_EQ (menu.searchBox.getText(), "zz");
        menu.clearFilters();

        // The first tab and the first row, clicked where they are drawn.
        ASSERT_GT (menu.selectors.size(), 0);
        auto& tab = *menu.selectors[0];
        rig.click (tab);
        EXPECT_TRUE (tab.selected);
        rig.click (tab);
        EXPECT_FALSE (tab.selected);

        CustomAmpMenuItem* firstRow = nullptr;
        for (auto* row : menu.items)
            if (firstRow == nullptr && ! row->isHeader())
                firstRow = row;
        ASSERT_NE (firstRow, nullptr);
        auto& first = *firstRow;
        ASSERT_TRUE (first.isShowing());
        rig.click (first);
        EXPECT_FALSE (menu.isVisible()) << "the first row was chosen";
        EXPECT_EQ (menu.lastChosenId, first.gearId);
        ASSERT_TRUE (testkit::settle (*rig.processor));
        testkit::drainMessages();
    }

    // The knobs' value popup and the header's tool windows lie above the notice too.
    rig.menu().showWindow (2);
    ASSERT_TRUE (rig.menu().window.isShowing());
    const int noticeIndex = editor.content.getIndexOfChildComponent (&notice);
    for (auto* above : std::initializer_list<juce::Component*> { &menu, editor.popupManager, &rig.menu().window })
        EXPECT_GT (editor.content.getIndexOfChildComponent (above), noticeIndex) << above->getName();
}

// With the notice up, the capture player's browser answers: its search box, "+", "Settings ..."
// and its rows each respond to a click where they are drawn.
TEST_F (NoticeShown, CaptureBrowserTakesItsClicks)
{
    showAmp (rig, "Mirabold");
    auto* panel = capturePanel (rig.processor->ampSlot);
    ASSERT_NE (panel, nullptr);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return ! panel->installs.isBusy() && ! panel->browser.isScanning(); }));
    testkit::drainMessages();
    ASSERT_GT (panel->browser.getNumRows(), 0);
    rig.screenshot ("device-notice-capture");

    rig.click (panel->searchBox);
    EXPECT_TRUE (panel->searchBox.hasKeyboardFocus (false));
    rig.type ("base");
    EXPECT_EQ (panel->searchBox.getText(), "base");
    EXPECT_EQ (panel->browser.searchText, "base");

    for (auto* button : { &panel->settingsButton, &panel->filterButton })
    {
        SCOPED_TRACE (button->getButtonText());
        EXPECT_EQ (popupMenusShowing(), 0);
        rig.click (*button);
        EXPECT_EQ (popupMenusShowing(), 1) << "the click opened the button's menu";
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (testkit::pumpUntil ([] { return popupMenusShowing() == 0; }));
    }

    // A row of the browser, clicked where it is drawn, is selected.
    auto& row = panel->browser.getRow (0);
    ASSERT_TRUE (row.isShowing());
    rig.click (row);
    EXPECT_TRUE (row.selected);
}

// The application looks at the device every few seconds while none is open: a look that finds
// what the notice already shows asks the window for no repaint; a change shows at once.
TEST_F (NoticeShown, RepaintsOnlyWhenALookFindsAChange)
{
    auto& notice = rig.editor->deviceNotice;
    // Counts the repaints the notice and its buttons ask of the window.
    struct Recorder : juce::CachedComponentImage
    {
        explicit Recorder (juce::Component& c) : owner (c) {}
        void paint (juce::Graphics& g) override { owner.paintEntireComponent (g, false); }
        bool invalidateAll() override
        {
            ++requests;
            return true;
        }
        bool invalidate (const juce::Rectangle<int>&) override
        {
            ++requests;
            return true;
        }
        void releaseResources() override {}
        juce::Component& owner;
        int requests = 0;
    };
    auto* recorder = new Recorder (notice);
    notice.setCachedComponentImage (recorder); // owned by the notice from here on
    const auto buttons = notice.settingsButton.getBounds();

    struct Case
    {
        const char* look;
        bool jackRunning;
        bool repaints;
    };
    const Case cases[] = {
        { "nothing changed", true, false },         { "nothing changed again", true, false },
        { "the JACK server stopped", false, true }, { "nothing changed since", false, false },
        { "the JACK server is back", true, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.look);
        recorder->requests = 0;
        AudioDeviceReport::set ({ true, false, c.jackRunning });
        testkit::drainMessages();
        EXPECT_EQ (recorder->requests > 0, c.repaints) << recorder->requests;
        EXPECT_TRUE (notice.isShowing());
        EXPECT_EQ (notice.jackButton.isShowing(), c.jackRunning);
        EXPECT_EQ (notice.settingsButton.getBounds(), buttons);
    }
    notice.setCachedComponentImage (nullptr);
}

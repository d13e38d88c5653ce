#include "tests/windows/WindowsKit.h"
#include "toolkit/Knob.h"
#include "tests/testkit/PendingWork.h"
#include <unistd.h>

using namespace windows;

namespace
{
struct Opening
{
    juce::Button* button; // header button that opens the window or the page
    const char* item;     // menu item to choose, or null for a window button
    int id;
    const char* title;
    juce::Rectangle<int> bounds;
    const char* picture;
};
} // namespace

TEST (MainMenu, OpensEveryWindowFromTheHeaderAtItsPlace)
{
    REQUIRE_DISPLAY();
    FakeUser user;
    Rig rig;
    rig.processor->ampSlot.setGear ("_Torbek", nullptr, false);
    // Something to show: factory presets, a MIDI assignment and a pitch for the tuner.
    const juce::File factory (getSharedDataFolder() + "/Presets/");
    factory.getChildFile ("Blues").createDirectory();
    for (auto* name : { "Clean Chime", "Crunch Lead", "High Gain Rhythm" })
        rig.processor->presetManager.savePresetFile (factory.getChildFile (juce::String (name) + ".kvpreset"));
    rig.processor->midiManager.setControllerForParameter ("Cab Mix", 7);
    rig.processor->midiManager.markChanged();
    rig.settle();
    auto& editor = rig.open (true);
    rig.settle();
    auto& h = editor.header;
    auto& menu = rig.menu();

    const Opening openings[] = {
        { &h.tunerButton, nullptr, 0, "Tuner", { 291, 80, 340, 340 }, "window-tuner" },
        // Above the footer bar (y 450).
        { &h.midiButton, nullptr, 1, "Midi Manager & Automation", { 261, 66, 400, 380 }, "window-midi" },
        { &h.presetsButton, nullptr, 2, "Preset Browser", { 186, 80, 550, 330 }, "window-presets" },
        { &h.helpButton, "About ...", 99, "About", { 186, 80, 550, 330 }, "window-about" },
        { &h.cogButton,
          "Show Torbek+ Settings ...",
          221,
          "Amp Module Settings",
          { 186, 80, 550, 330 },
          "window-module-settings" },
        { &h.jackButton, "Calibrate Input ...", -1, "Input Calibrator", { 261, 80, 400, 280 }, "window-calibrator" },
    };
    for (auto& o : openings)
    {
        SCOPED_TRACE (o.title);
        o.button->triggerClick();
        testkit::drainMessages();
        if (o.item != nullptr)
        {
            EXPECT_EQ (user.lastTarget, o.button);
            ASSERT_TRUE (user.choose (o.item)) << user.items().joinIntoString ("\n");
        }
        if (o.id == 0)
            rig.processor->pitchDetector.frequency = 446.0f;
        if (o.id == 0) // the tuner's display follows the analyser on its timer
            testkit::pumpUntil ([&] { return menu.tuner->noteText() == "A4"; });
        testkit::drainMessages();
        EXPECT_TRUE (menu.window.isVisible());
        EXPECT_EQ (menu.window.getParentComponent(), &editor.content);
        EXPECT_EQ (menu.window.getName(), o.title);
        EXPECT_EQ (menu.window.getBounds(), o.bounds);
        EXPECT_EQ (menu.tunerEnabled->load(), o.id == 0);
        auto* shown = menu.window.getContentComponent();
        ASSERT_NE (shown, nullptr);
        EXPECT_TRUE (shown->isShowing());
        rig.screenshot (o.picture);
    }
    EXPECT_EQ (menu.tuner->noteText(), "A4");
    EXPECT_EQ (menu.presetBrowser->items.size(), 5);

    // The module settings list holds the amp's rows; a gear change empties it.
    EXPECT_EQ (menu.moduleSettings.items.size(), 5);
    EXPECT_EQ (menu.moduleSettings.container.getHeight(), 240);
    editor.handleCommand (KorvaneGUI::Widgets::MainEditor::deleteRetiredComponents);
    EXPECT_EQ (menu.moduleSettings.items.size(), 0);

    // The about box is set up once; "OK" closes like the close button and stops the tuner.
    menu.showWindow (0);
    EXPECT_TRUE (menu.tuner->isTimerRunning());
    menu.showWindow (99);
    testkit::drainMessages();
    EXPECT_TRUE (menu.aboutBox.titleTemplate.contains ("Korvane Rigmora"));
    EXPECT_TRUE (menu.aboutBox.titleTemplate.contains ("v1.2.0"));
    EXPECT_TRUE (menu.aboutBox.textEditor.getText().contains ("r8brain-free-src"));
    // It credits only what ships: no factory neural models.
    EXPECT_FALSE (menu.aboutBox.textEditor.getText().containsIgnoreCase ("neural amp models:"));
    EXPECT_TRUE (menu.aboutBox.textEditor.getText().contains ("No neural amp models come with Rigmora"));
    menu.aboutBox.button.triggerClick();
    testkit::drainMessages();
    EXPECT_FALSE (menu.window.isVisible());

    menu.showWindow (0);
    menu.closeWindow();
    EXPECT_FALSE (menu.tuner->isTimerRunning());
    EXPECT_FALSE (menu.tunerEnabled->load());
    menu.showWindow (0);
    menu.showWindow (5); // unknown: turns the tuner off, shows nothing new
    EXPECT_FALSE (menu.tunerEnabled->load());
    EXPECT_EQ (menu.window.getName(), "Tuner");
}

TEST (MainMenu, PagesShowTheStateAtTheClick)
{
    FakeUser user;
    Rig rig;
    auto& editor = rig.open();
    auto& menu = rig.menu();

    rig.set ("routing", 3.0f);
    editor.header.jackButton.triggerClick();
    testkit::drainMessages();
    EXPECT_EQ (user.items().joinIntoString ("|"),
               "(L) Mono|(R) Mono|Stereo|-|[x] (L) Mono To Stereo|(R) Mono To Stereo|-|Calibrate Input ...");
    ASSERT_TRUE (user.choose ("(R) Mono"));
    EXPECT_EQ ((int) rig.get ("routing"), 1);
    EXPECT_EQ (menu.routing, 1);

    // Settings page without an amp that has settings, then the data folders and the cab pack import.
    editor.header.cogButton.triggerClick();
    testkit::drainMessages();
    auto items = user.items();
    EXPECT_EQ (items[0], "Reset Size");
    EXPECT_TRUE (items.contains ("Data Folders"));
    EXPECT_TRUE (items.contains ("Import 3D Cab Pack ..."));
    ASSERT_TRUE (user.choose ("Open User Data Folder ..."));
    EXPECT_EQ (user.opened.joinIntoString ("|"), juce::File (getUserDataFolder()).getFullPathName());

    editor.setSize (1383, 777);
    ASSERT_TRUE (user.choose ("Reset Size"));
    EXPECT_EQ (editor.getBounds().getWidth(), 922);
    EXPECT_EQ (editor.getHeight(), 518);

    auto pack = testkit::freshFolder ("packs").getChildFile ("Room.kvcabpack");
    const auto zip = testkit::zipOf ({ { "Room.kvcab", juce::MemoryBlock ("cab", 3) } });
    pack.replaceWithData (zip.getData(), zip.getSize());
    user.answers.add (pack.getFullPathName());
    ASSERT_TRUE (user.choose ("Import 3D Cab Pack ..."));
    EXPECT_TRUE (user.requests[user.requests.size() - 1].startsWith ("Select Cab Pack|"));
    EXPECT_TRUE (juce::File (getUserDataFolder() + "Cabs/Room.kvcabpack").existsAsFile());

    editor.header.helpButton.triggerClick();
    testkit::drainMessages();
    ASSERT_TRUE (user.choose ("Open Manual ..."));
    EXPECT_EQ (user.opened[user.opened.size() - 1], MainMenu::manualAddress);
}

TEST (MainMenu, OversamplingChoicesReachTheSlots)
{
    FakeUser user;
    Rig rig;
    rig.processor->postSlots[1]->setGear ("_Torbek", nullptr, false);
    rig.settle();
    auto& editor = rig.open();
    editor.header.hqButton.triggerClick();
    testkit::drainMessages();
    const auto items = user.items();
    // Empty pedal slots get no submenu; the amp always gets one.
    EXPECT_NE (items[0], "-") << items.joinIntoString ("\n");

    // Find "High" in the rack slot's submenu (the last submenu of the page).
    int highId = 0;
    for (juce::PopupMenu::MenuItemIterator it (user.lastMenu); it.next();)
        if (auto* sub = it.getItem().subMenu.get())
            highId = UiHooks::findMenuItem (*sub, "High");
    ASSERT_NE (highId, 0);
    auto f = user.onResult;
    f (highId);
    EXPECT_EQ (rig.processor->postSlots[1]->oversampling.load(), 2);
    editor.header.hqButton.triggerClick();
    testkit::drainMessages();
    EXPECT_TRUE (user.items().contains ("  [x] High")) << user.items().joinIntoString ("\n");
}

namespace
{
// The child processes of this process (zombies included) that run one of the programs the test
// starts or are forks of this program; JUCE's own helpers (gsettings) are left out.
juce::StringArray childProcesses()
{
    const auto self = juce::String ((int) getpid());
    const juce::StringArray ours {
        "true", "sleep", "rigmora-no-such", // names are cut at 15 characters
        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFileName().substring (0, 15)
    };
    juce::StringArray children;
    for (const auto& entry :
         juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        const auto stat = entry.getFile().getChildFile ("stat").loadFileAsString();
        // pid (name) state ppid ...: the name may hold blanks, so read after its closing bracket.
        const auto name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        const auto fields =
            juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false).trim(), " ", "");
        if (fields.size() > 1 && fields[1] == self && ours.contains (name))
            children.add (entry.getFile().getFileName() + " (" + name + ") " + fields[0]);
    }
    return children;
}
} // namespace

TEST (MainMenu, OpenersLeaveNoChildProcessBehind)
{
    const auto before = childProcesses();
    // A program that ends at once, one that runs on, and one that does not exist.
    EXPECT_TRUE (UiHooks::startDetached ({ "true" }));
    EXPECT_TRUE (UiHooks::startDetached ({ "sleep", "5" }));
    EXPECT_TRUE (UiHooks::startDetached ({ "rigmora-no-such-program" }));
    EXPECT_FALSE (UiHooks::startDetached ({}));
    EXPECT_EQ (childProcesses().joinIntoString ("; "), before.joinIntoString ("; "));

    // The Help and folder menus go through it (answered here in place of xdg-open).
    FakeUser user;
    Rig rig;
    rig.open();
    rig.editor->header.helpButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return user.menusShown == 1; }));
    ASSERT_TRUE (user.choose ("Open Manual ..."));
    rig.editor->header.cogButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return user.menusShown == 2; }));
    ASSERT_TRUE (user.choose ("Open Rigmora Data Folder ..."));
    EXPECT_EQ (user.opened.size(), 2);
    EXPECT_EQ (childProcesses().joinIntoString ("; "), before.joinIntoString ("; "));
}

// The editor's text fields (the gear menu's search, the about box, the capture panel's notes)
// leave the Desktop's 10 Hz mouse polling off unless one has the keyboard focus.
TEST (MainMenu, TheEditorPollsTheMouseOnlyWhileATextFieldHasTheFocus)
{
    REQUIRE_DISPLAY();
    Rig rig;
    rig.open (true);
    rig.settle();
    auto& menu = rig.menu();
    const auto polling = [] { return ((juce::Timer&) juce::Desktop::getInstance()).isTimerRunning(); };
    EXPECT_FALSE (polling());
    menu.showWindow (99);
    testkit::drainMessages();
    ASSERT_TRUE (menu.aboutBox.textEditor.isShowing());
    EXPECT_FALSE (polling());
    rig.editor->toFront (true);
    menu.aboutBox.textEditor.grabKeyboardFocus();
    testkit::drainMessages();
    if (menu.aboutBox.textEditor.hasKeyboardFocus (false))
        EXPECT_TRUE (polling());
    menu.closeWindow();
    testkit::drainMessages();
    EXPECT_FALSE (polling());
}

// The calibrator's refresh timer runs only while its window is on the screen: not before it
// opens, not after it closes or another window takes its place. The MIDI window has no timer:
// a change of the manager's assignments wakes it.
TEST (MainMenu, ToolWindowTimersRunOnlyWhileShown)
{
    REQUIRE_DISPLAY();
    Rig rig;
    rig.open (true);
    rig.settle();
    auto& menu = rig.menu();
    const auto ticking = [&]
    { return std::make_pair (menu.calibratorWindow->isRefreshing(), menu.midiMenu->isShowing()); };
    using P = std::pair<bool, bool>;
    EXPECT_EQ (ticking(), P (false, false));
    menu.showWindow (-1);
    EXPECT_EQ (ticking(), P (true, false));
    menu.closeWindow();
    EXPECT_EQ (ticking(), P (false, false));
    menu.showWindow (-1);
    EXPECT_EQ (ticking(), P (true, false));
    menu.showWindow (1);
    EXPECT_EQ (ticking(), P (false, true));
    EXPECT_TRUE (menu.midiMenu->isShowing());
    menu.showWindow (99);
    EXPECT_EQ (ticking(), P (false, false));
    menu.showWindow (1);
    menu.closeWindow();
    EXPECT_EQ (ticking(), P (false, false));

    // A map loaded while the window is closed rebuilds its rows on the next wake.
    ASSERT_TRUE (rig.processor->midiManager.loadControllerMap ("Cab Mix;9"));
    EXPECT_TRUE (testkit::pumpUntil ([&] { return ! rig.processor->midiManager.changed.load(); }));
}

namespace
{
// The popup menu on the screen: a shown desktop window other than the editor.
juce::Component* shownMenu (const juce::Component& editor)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* c = desktop.getComponent (i); c != &editor && c->isVisible())
            return c;
    return nullptr;
}

// The menu's item with the text, as accessibility names it.
juce::Component* menuItem (juce::Component& menu, const juce::String& text)
{
    for (auto* child : menu.getChildren())
    {
        if (auto* handler = child->getAccessibilityHandler())
            if (handler->getTitle() == text)
                return child;
        if (auto* found = menuItem (*child, text))
            return found;
    }
    return nullptr;
}
} // namespace

// Every tool window closes at the first click on its close button, also when a popup menu opened
// it (the real menu, its item picked on the screen) and the window is not the active one.
TEST (MainMenu, EveryWindowClosesAtOneClick)
{
    REQUIRE_DISPLAY();
    Rig rig;
    rig.processor->ampSlot.setGear ("_Torbek", nullptr, false);
    rig.settle();
    auto& editor = rig.open (true);
    rig.settle();
    auto& h = editor.header;
    auto& menu = rig.menu();

    const std::pair<juce::Button*, const char*> openings[] = {
        { &h.helpButton, "About ..." },
        { &h.cogButton, "Show Torbek+ Settings ..." },
        { &h.jackButton, "Calibrate Input ..." },
        { &h.tunerButton, nullptr },
        { &h.midiButton, nullptr },
        { &h.presetsButton, nullptr },
    };
    for (const auto& [button, item] : openings)
    {
        SCOPED_TRACE (item != nullptr ? item : button->getName().toRawUTF8());
        rig.click (*button);
        if (item != nullptr)
        {
            auto* popup = shownMenu (editor);
            ASSERT_NE (popup, nullptr);
            auto* row = menuItem (*popup, item);
            ASSERT_NE (row, nullptr);
            rig.mouse (*row, row->getLocalBounds().getCentre(), {});
            popup->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
            ASSERT_TRUE (testkit::pumpUntil ([&] { return shownMenu (editor) == nullptr; }));
            testkit::drainMessages();
        }
        ASSERT_TRUE (menu.window.isShowing());
        // Under a window manager the menu's own window takes the focus and hands it back as it
        // goes, and the window opened meanwhile is often not the active one when clicked: here
        // another window of ours holds the focus.
        juce::DocumentWindow other ("Other", juce::Colours::black, 0, true);
        other.setBounds (0, 600, 120, 80);
        other.setVisible (true);
        other.toFront (true);
        ASSERT_TRUE (testkit::pumpUntil ([&] { return ! menu.window.isActiveWindow(); }));
        // An inactive window's title-bar buttons are disabled: a click would only activate it.
        auto* close = menu.window.getCloseButton();
        ASSERT_NE (close, nullptr);
        EXPECT_TRUE (close->isEnabled());
        rig.click (*close);
        EXPECT_FALSE (menu.window.isVisible());
        menu.closeWindow();
    }
}

namespace
{
// The showing knobs below c that show the value bubble, in child order.
void showingKnobs (juce::Component& c, juce::Array<KorvaneGUI::Widgets::Knob*>& found)
{
    for (auto* child : c.getChildren())
    {
        if (! child->isShowing())
            continue;
        if (auto* knob = dynamic_cast<KorvaneGUI::Widgets::Knob*> (child); knob != nullptr && knob->popupManager)
            found.add (knob);
        showingKnobs (*child, found);
    }
}
} // namespace

// The pointer rests on a knob, its value bubble up, when a window opens over the editor (as
// after a menu item is chosen above a knob): the bubble goes, also where the window leaves it
// uncovered, and comes back when the pointer enters a knob again.
TEST (MainMenu, AKnobsValueBubbleGoesWhenAWindowTakesOver)
{
    REQUIRE_DISPLAY();
    FakeUser user;
    Rig rig;
    auto& editor = rig.open (true);
    // An amp panel built for this editor, its knobs showing the editor's bubble.
    auto& amp = rig.processor->ampSlot;
    amp.setGear ("Zentor", nullptr, false);
    ASSERT_TRUE (testkit::settle (*rig.processor));
    ASSERT_TRUE (testkit::pumpUntil ([&] { return ! amp.rebuildPending && amp.panelBuilt; }));
    rig.settle();
    editor.viewController.switchView (1);
    testkit::drainMessages();
    auto& bubble = *editor.popupManager;
    const auto calibratorArea = [&]
    {
        rig.menu().showWindow (-1);
        const auto area = editor.getLocalArea (&editor.content, rig.menu().window.getBounds());
        rig.menu().closeWindow();
        testkit::drainMessages();
        return area;
    }();

    // A knob of the panel that the calibrator leaves uncovered: the pointer stays on it.
    juce::Array<KorvaneGUI::Widgets::Knob*> knobs;
    showingKnobs (editor, knobs);
    KorvaneGUI::Widgets::Knob* knob = nullptr;
    for (auto* k : knobs)
        if (knob == nullptr && ! calibratorArea.contains (editor.getLocalArea (k, k->getLocalBounds()).getCentre()))
            knob = k;
    const auto away = editor.getLocalBounds().getBottomLeft() + juce::Point<int> (2, -2);
    const auto hover = [&] (KorvaneGUI::Widgets::Knob& k)
    {
        rig.mouse (editor, away, {});
        rig.mouse (k, k.getLocalBounds().getCentre(), {});
        testkit::drainMessages();
    };
    const auto bubbleArea = [&] { return editor.getLocalArea (bubble.getParentComponent(), bubble.getBounds()); };
    ASSERT_NE (knob, nullptr);
    rig.mouse (editor, away, {});
    testkit::drainMessages();
    ASSERT_FALSE (bubble.isVisible());
    const auto bare = rig.screenshot ("knob-bubble-none");
    const auto scale = (float) bare.getWidth() / (float) editor.getWidth();

    // Pixels of the bubble's area that differ from the editor without the bubble, outside the window.
    const auto differing = [&] (const juce::Image& picture, juce::Rectangle<int> area, juce::Rectangle<int> covered)
    {
        int n = 0;
        const auto pixels = (area.toFloat() * scale).toNearestInt().getIntersection (bare.getBounds());
        const auto hidden = (covered.toFloat() * scale).toNearestInt();
        for (int y = pixels.getY(); y < pixels.getBottom(); ++y)
            for (int x = pixels.getX(); x < pixels.getRight(); ++x)
                if (! hidden.contains (x, y)
                    && gallery::colourDistance (picture.getPixelAt (x, y), bare.getPixelAt (x, y)) > 8)
                    ++n;
        return n;
    };

    struct Case
    {
        const char* what;
        std::function<void()> open;
        juce::Component* window; // inside the editor; null for a desktop window
        std::function<void()> close;
    };
    const Case cases[] = {
        { "the calibrator, from the routing page",
          [&]
          {
              rig.menu().callMenu (0);
              ASSERT_TRUE (user.choose ("Calibrate Input ...")) << user.items().joinIntoString ("\n");
          },
          &rig.menu().window, [&] { rig.menu().closeWindow(); } },
        { "the tuner", [&] { rig.menu().showWindow (0); }, &rig.menu().window, [&] { rig.menu().closeWindow(); } },
        { "an alert",
          [] { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::InfoIcon, "Alert", "Text"); }, nullptr,
          [] { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        hover (*knob);
        ASSERT_TRUE (bubble.isVisible());
        const auto area = bubbleArea();
        EXPECT_GT (differing (rig.screenshot ("knob-bubble"), area, {}), 100) << "the bubble shows";

        c.open();
        testkit::drainMessages();
        const auto covered = c.window != nullptr
                                 ? editor.getLocalArea (c.window->getParentComponent(), c.window->getBounds())
                                 : juce::Rectangle<int>();
        EXPECT_TRUE (c.window == nullptr || c.window->isShowing());
        EXPECT_TRUE (testkit::pumpUntil ([&] { return ! bubble.isVisible(); }));
        const auto picture = rig.screenshot (
            juce::String ("knob-bubble-gone-")
            + juce::String (c.what).upToFirstOccurrenceOf (",", false, false).replaceCharacter (' ', '-'));
        EXPECT_EQ (differing (picture, area, covered), 0) << area.toString() << " under " << covered.toString();
        c.close();
        testkit::drainMessages();
    }
}

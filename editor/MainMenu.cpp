/*
 * Connects the editor header's buttons to popup menus and to a single floating window that the
 * header and content components share. Each popup page is built again on every click: buildPage
 * fills a PopupMenu and a shared table of closures, and the id of the chosen item selects its
 * closure. Every window reuses one DocumentWindow, whose size, title and panel are picked from
 * windowSpecs by id; opening and closing a window also switch the shared tuner flag. The set*
 * calls must come before the pages or windows that need their panels or slots, and the destructor
 * unhooks the header's buttons before it drops the panels it owns.
 */
#include "editor/MainMenu.h"
#include "base/DataFolders.h"
#include "editor/FileDialogs.h"

namespace
{
// Starts at the parent, not at start itself, and returns the nearest MainEditor ancestor, or null
// when the component is not yet inside one.
KorvaneGUI::Widgets::MainEditor* findEditor (juce::Component& start)
{
    for (auto* c = start.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (auto* editor = dynamic_cast<KorvaneGUI::Widgets::MainEditor*> (c))
            return editor;
    return nullptr;
}

// Empty for a null slot or for a slot that holds no gear.
juce::String gearName (Vessimov2::Vessimo* slot)
{
    if (slot == nullptr)
        return {};
    auto* gear = slot->getNewestGear();
    return gear != nullptr ? gear->getDisplayName() : juce::String();
}

// id is what showWindow matches; the width and height apply to both the window and its panel.
struct WindowSpec
{
    int id;
    const char* title;
    int width, height;
};

// Item ids index the table of actions: an item's id is its action's position plus one.
void addAction (juce::PopupMenu& menu, MainMenu::MenuActions& actions, const juce::String& text, bool ticked,
                std::function<void()> f)
{
    // The id is read after the push, so the first action gets id 1 and never 0, which a PopupMenu
    // does not accept as an item id.
    actions.push_back (std::move (f));
    menu.addItem ((int) actions.size(), text, true, ticked);
}

// Ids 0, 1 and 2 come from the header buttons, 99 from the help page, 221 from the settings page
// and -1 from the routing page.
constexpr WindowSpec windowSpecs[] = {
    { 0, "Tuner", 340, 340 },  { 1, "Midi Manager & Automation", 400, 380 }, { 2, "Preset Browser", 550, 330 },
    { 99, "About", 550, 330 }, { 221, "Amp Module Settings", 550, 330 },     { -1, "Input Calibrator", 400, 280 },
};
} // namespace

// Passing false keeps the window off the desktop; it is shown as a child of the content component.
FloatingWindow::FloatingWindow()
    : juce::DocumentWindow ("Window", juce::Colours::blue.withBrightness (0.1f).withSaturation (0.1f),
                            juce::DocumentWindow::closeButton, false)
{
}

void FloatingWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    // Once the base class has handled the change, the close button is enabled again, so it stays
    // clickable whichever window is active.
    if (auto* close = getCloseButton())
        close->setEnabled (true);
}

// Jack, quality, help and cog open popup pages 0 to 3; tuner, MIDI and presets open windows 0, 1
// and 2.
MainMenu::MainMenu (HeaderComponent& h, juce::Component& c) : header (h), content (c)
{
    header.jackButton.onClick = [this] { callMenu (0); };
    header.tunerButton.onClick = [this] { showWindow (0); };
    header.midiButton.onClick = [this] { showWindow (1); };
    header.hqButton.onClick = [this] { callMenu (1); };
    header.helpButton.onClick = [this] { callMenu (2); };
    header.cogButton.onClick = [this] { callMenu (3); };
    header.presetsButton.onClick = [this] { showWindow (2); };
    window.onClose = [this] { closeWindow(); };
    aboutBox.button.onClick = [this] { closeWindow(); };
}

MainMenu::~MainMenu()
{
    // The editor is going: the window leaves without handing the keyboard focus to it.
    if (tuner != nullptr)
        tuner->stopTimer();
    // The shared flag is left false, so the tuner is not enabled after the menu is gone.
    if (tunerEnabled != nullptr)
        tunerEnabled->exchange (false);
    if (window.hasKeyboardFocus (true))
        window.giveAwayKeyboardFocus();
    window.clearContentComponent();
    if (auto* parent = window.getParentComponent())
        parent->removeChildComponent (&window);
    // The header is not owned here, and these handlers capture this.
    for (auto* b : { &header.jackButton, &header.tunerButton, &header.midiButton, &header.hqButton, &header.helpButton,
                     &header.cogButton, &header.presetsButton })
        b->onClick = nullptr;
    // The panels are released only after clearContentComponent, so the window never holds a freed
    // panel.
    presetBrowser.reset();
    midiMenu.reset();
    calibratorWindow.reset();
    tuner.reset();
    routingAttachment.reset();
}

void MainMenu::addParameter (juce::RangedAudioParameter& parameter)
{
    // Each parameter change is stored in routing as an int, so the routing page can tick the
    // current mode; the initial update sets routing before any page opens.
    routingAttachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [this] (float v) { routing = (int) v; }, nullptr);
    routingAttachment->sendInitialUpdate();
}

void MainMenu::setTuner (std::atomic<float>& frequency, std::atomic<bool>& enabled)
{
    // The flag is kept so that opening or closing the tuner window can switch it.
    tuner = std::make_unique<TunerGUI> (frequency, enabled);
    tunerEnabled = &enabled;
}

void MainMenu::setCalibrator (Calibrator& calibrator)
{
    calibratorWindow = std::make_unique<CalibratorGUI> (calibrator);
}

void MainMenu::setSlots (juce::OwnedArray<Vessimov2::Vessimo>* pedals, Vessimov2::Vessimo* amp,
                         juce::OwnedArray<Vessimov2::Vessimo>* racks)
{
    pedalSlots = pedals;
    ampSlot = amp;
    rackSlots = racks;
}

void MainMenu::setMidiManager (MidiManager& manager)
{
    midiMenu = std::make_unique<MidiMenu> (manager);
}

void MainMenu::setPresetManager (PresetManager& manager)
{
    presetBrowser = std::make_unique<PresetBrowser> (getSharedDataFolder() + "/" + "Presets/", ".kvpreset", presetText,
                                                     presetNumber, manager);
}

// The component each popup page is anchored to.
juce::Component* MainMenu::buttonForPage (int page) const
{
    switch (page)
    {
        case 0: return &header.jackButton;
        case 1: return &header.hqButton;
        case 2: return &header.helpButton;
        case 3: return &header.cogButton;
        default: return nullptr;
    }
}

juce::PopupMenu MainMenu::buildPage (int page, std::function<void (int)>& action)
{
    juce::PopupMenu menu;
    // The table is shared because the result closure outlives this call and runs only once the
    // menu returns an id; 0, which a dismissed menu gives, and any id out of range do nothing.
    auto actions = std::make_shared<MenuActions>();
    if (page == 0)
        addRoutingPage (menu, *actions);
    else if (page == 1)
        addQualityPage (menu, *actions);
    else if (page == 2)
        addHelpPage (menu, *actions);
    else if (page == 3)
        addSettingsPage (menu, *actions);
    // For example, the third item added has id 3 and runs (*actions)[2].
    action = [actions] (int id)
    {
        if (id > 0 && id <= (int) actions->size())
            (*actions)[(size_t) id - 1]();
    };
    return menu;
}

void MainMenu::addRoutingPage (juce::PopupMenu& menu, MenuActions& actions)
{
    // Each index is the routing value it sets; the separator sets the two mono-to-stereo modes
    // apart.
    const char* names[] = { "(L) Mono", "(R) Mono", "Stereo", "(L) Mono To Stereo", "(R) Mono To Stereo" };
    for (int i = 0; i < 5; ++i)
    {
        if (i == 3)
            menu.addSeparator();
        addAction (menu, actions, names[i], routing == i,
                   [this, i]
                   {
                       // The attachment then reports the new value back, which updates routing.
                       if (routingAttachment != nullptr)
                           routingAttachment->setValueAsCompleteGesture ((float) i);
                   });
    }
    menu.addSeparator();
    addAction (menu, actions, "Calibrate Input ...", false, [this] { showWindow (-1); });
}

void MainMenu::addQualityPage (juce::PopupMenu& menu, MenuActions& actions)
{
    // A pedal or rack slot whose gear is "None" gets no submenu, but the amp slot always does; the
    // oversampling choices 0 to 2 are ticked against the slot's current value.
    auto slotMenu = [&] (Vessimov2::Vessimo* slot, bool always)
    {
        if (slot == nullptr || slot->getNewestGear() == nullptr)
            return;
        const auto name = gearName (slot);
        if (! always && name == "None")
            return;
        juce::PopupMenu sub;
        const char* choices[] = { "None", "Mid", "High" };
        for (int q = 0; q < 3; ++q)
            addAction (sub, actions, choices[q], slot->oversampling.load() == q,
                       [slot, q] { slot->oversampling.exchange (q); });
        menu.addSubMenu (name, sub);
    };
    // callMenu opens this page only when all three slot pointers are set.
    for (auto* slot : *pedalSlots)
        slotMenu (slot, false);
    if (! pedalSlots->isEmpty())
        menu.addSeparator();
    slotMenu (ampSlot, true);
    if (! rackSlots->isEmpty())
        menu.addSeparator();
    for (auto* slot : *rackSlots)
        slotMenu (slot, false);
}

void MainMenu::addHelpPage (juce::PopupMenu& menu, MenuActions& actions)
{
    addAction (menu, actions, "Open Manual ...", false, [] { UiHooks::openAddress (manualAddress); });
    menu.addSeparator();
    addAction (menu, actions, "About ...", false, [this] { showWindow (99); });
}

void MainMenu::addSettingsPage (juce::PopupMenu& menu, MenuActions& actions)
{
    addAction (menu, actions, "Reset Size", false,
               [this]
               {
                   if (auto* editor = dynamic_cast<juce::Component*> (findEditor (header)))
                       editor->setSize (922, 518);
               });
    menu.addSeparator();
    if (ampSlot != nullptr)
        if (auto* gear = ampSlot->getNewestGear())
        {
            // The settings entry appears only when the amp gear has settings items; showWindow
            // reads them again when the window opens.
            auto group = gear->getSettingsItems();
            if (! group.isEmpty())
            {
                addAction (menu, actions, "Show " + gear->getDisplayName() + " Settings ...", false,
                           [this] { showWindow (221); });
                menu.addSeparator();
            }
            group.clear();
        }
    juce::PopupMenu folders;
    addAction (folders, actions, "Open User Data Folder ...", false,
               [] { UiHooks::openFolder (juce::File (getUserDataFolder())); });
    addAction (folders, actions, "Open Rigmora Data Folder ...", false,
               [] { UiHooks::openFolder (juce::File (getSharedDataFolder() + "/")); });
    menu.addSubMenu ("Data Folders", folders);
    menu.addSeparator();
    addAction (menu, actions, "Import 3D Cab Pack ...", false, [this] { importCabPack(); });
}

void MainMenu::importCabPack()
{
    // The chooser answers later; if the header has gone by then, nothing is installed, and the
    // editor is looked up only at that time.
    juce::Component::SafePointer<juce::Component> safeHeader (&header);
    chooseFileToOpen ("Select Cab Pack",
                      juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getFullPathName(),
                      "*.kvcabpack",
                      [safeHeader] (juce::String path)
                      {
                          if (safeHeader == nullptr)
                              return;
                          if (auto* editor = findEditor (*safeHeader))
                              editor->installFile (path);
                      });
}

void MainMenu::callMenu (int page)
{
    // Page 1 needs the slots; ids outside 0 to 3 are ignored.
    if (page < 0 || page > 3 || (page == 1 && (pedalSlots == nullptr || rackSlots == nullptr || ampSlot == nullptr)))
        return;
    std::function<void (int)> action;
    auto menu = buildPage (page, action);
    UiHooks::showMenu (menu, juce::PopupMenu::Options().withTargetComponent (buttonForPage (page)), action);
}

void MainMenu::showWindow (int id)
{
    // Opening any window first turns the tuner off; opening the tuner window turns it back on
    // further down.
    if (tuner != nullptr && tunerEnabled != nullptr)
        tunerEnabled->exchange (false);

    const WindowSpec* spec = nullptr;
    for (auto& s : windowSpecs)
        if (s.id == id)
            spec = &s;
    // An unknown id leaves the window as it was.
    if (spec == nullptr)
        return;

    juce::Component* shown = nullptr;
    switch (id)
    {
        case 0: shown = tuner.get(); break;
        case 1: shown = midiMenu.get(); break;
        case 2: shown = presetBrowser.get(); break;
        case 99: shown = &aboutBox; break;
        case 221: shown = &moduleSettings; break;
        case -1: shown = calibratorWindow.get(); break;
        default: break;
    }
    // A panel whose set* call has not been made yet shows nothing, even though the tuner has
    // already been turned off.
    if (shown == nullptr)
        return;

    window.setName (spec->title);
    if (id == 0)
        tunerEnabled->exchange (true);
    // The about box gets its children only once; its setup is posted to the message thread and
    // skipped if the box is gone by then.
    if (id == 99 && ! aboutBox.isSetUp)
    {
        aboutBox.addAndMakeVisible (aboutBox.textEditor);
        aboutBox.addAndMakeVisible (aboutBox.button);
        aboutBox.isSetUp = true;
        juce::Component::SafePointer<AboutBox> safe (&aboutBox);
        juce::MessageManager::callAsync (
            [safe]
            {
                if (safe != nullptr)
                    safe->setup();
            });
    }
    // The items are read on each opening, so they match the amp loaded now; with no amp the group
    // stays empty.
    if (id == 221)
    {
        SettingsPanelGroup group;
        if (ampSlot != nullptr)
            if (auto* gear = ampSlot->getNewestGear())
                group = gear->getSettingsItems();
        moduleSettings.setItems (group);
    }

    // Windows open below the header and, when they fit there, above the footer bar.
    const int floor = windowFloor > 0 ? windowFloor : content.getHeight();
    // For example, with the header ending at 40, a floor of 518 and a height of 330: min(80, 184)
    // = 80 and max(44, 80) = 80. With a floor of 400 and the tuner's height of 340, the top is 56.
    const int top = juce::jmax (header.getBottom() + 4, juce::jmin (80, floor - 4 - spec->height));
    // Centred horizontally on the content component.
    window.setBounds (content.getX() + content.getWidth() / 2 - spec->width / 2, top, spec->width, spec->height);
    shown->setSize (spec->width, spec->height);
    if (id == 0)
        tuner->startTimerHz (60);
    // The window does not take ownership, so the panel stays owned here and can be shown again
    // later.
    window.setContentNonOwned (shown, false);
    // The browser lists the folder as it is now: files may have changed since it last read it.
    if (id == 2)
        presetBrowser->showOpened (header.currentPresetFolder());
    content.addAndMakeVisible (window);
    // Focus only goes to a window on the screen (an editor not shown yet takes none).
    window.toFront (window.isShowing());
}

void MainMenu::closeWindow()
{
    // Hiding keeps the panel in place until the next showWindow replaces it.
    window.setVisible (false);
    if (tuner != nullptr)
    {
        tuner->stopTimer();
        if (tunerEnabled != nullptr)
            tunerEnabled->exchange (false);
    }
}

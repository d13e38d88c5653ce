#include "tests/testkit/StandaloneRig.h"
#include "tests/menu/MenuKit.h"
#include "editor/PluginEditor.h"
#include "base/DataFolders.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/PendingWork.h"

using namespace menukit;

namespace
{
// The processor as the standalone host makes it, prepared, with its editor in a window of
// its own; mouse and keys go through the window's peer as the windowing system gives them.
struct WindowRig
{
    std::unique_ptr<Vessimov2AudioProcessor> processor;
    std::unique_ptr<Vessimov2AudioProcessorEditor> editor;
    juce::MidiBuffer midi;

    WindowRig()
    {
        processor = testkit::makeStandaloneProcessor();
        play();
    }

    ~WindowRig()
    {
        closeEditor();
        processor.reset();
    }

    Vessimov2AudioProcessorEditor& open()
    {
        testkit::installQuietXErrorHandler();
        editor.reset (dynamic_cast<Vessimov2AudioProcessorEditor*> (processor->createEditor()));
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (0);
        editor->setVisible (true);
        testkit::pumpUntil ([this] { return editor->isShowing(); });
        testkit::drainMessages();
        return *editor;
    }

    void closeEditor()
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        editor.reset();
    }

    // A second of a 220 Hz sine through the processor; the output of its last half.
    juce::AudioBuffer<float> play()
    {
        juce::AudioBuffer<float> block (2, 256), out (2, 24000);
        for (int start = 0; start < 48000; start += 256)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 256; ++i)
                    block.setSample (
                        c, i, 0.3f * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * (start + i) / 48000.0));
            processor->processBlock (block, midi);
            if (start >= 24000 && start + 256 <= 48000)
                for (int c = 0; c < 2; ++c)
                    out.copyFrom (c, start - 24000, block, c, 0, 256);
        }
        return out;
    }

    void settle()
    {
        play();
        testkit::drainMessages();
        play();
    }

    void mouse (juce::Point<int> at, juce::ModifierKeys mods)
    {
        auto* peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
        juce::Desktop::setMousePosition (editor->localPointToGlobal (at));
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    void click (juce::Point<int> at)
    {
        mouse (at, {});
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
        testkit::drainMessages();
    }

    void click (juce::Component& c) { click (editor->getLocalPoint (&c, c.getLocalBounds().getCentre())); }

    void type (const juce::String& text)
    {
        for (auto ch : text)
            editor->getPeer()->handleKeyPress (juce::KeyPress ((int) ch, {}, ch));
        testkit::drainMessages();
    }

    void press (const juce::KeyPress& key)
    {
        editor->getPeer()->handleKeyPress (key);
        testkit::drainMessages();
    }

    juce::Image screenshot (const juce::String& name)
    {
        testkit::drainMessages();
        auto image = gallery::snapshot (*editor);
        gallery::savePicture (image, name);
        return image;
    }
};

double rms (const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            sum += (double) b.getSample (c, i) * b.getSample (c, i);
    return std::sqrt (sum / (b.getNumChannels() * b.getNumSamples()));
}

CustomAmpMenuItem* rowNamed (AmpMenu& menu, const juce::String& name)
{
    for (auto* r : menu.items)
        if (r->displayName == name)
            return r;
    return nullptr;
}

// The rows that show and are drawn marked: the mark is a light fill over the row's whole height,
// read in the row's picture above its text.
juce::StringArray markedRows (AmpMenu& menu)
{
    juce::StringArray marked;
    for (auto* row : menu.items)
    {
        if (! row->isVisible() || row->getWidth() < 20)
            continue;
        const auto picture = row->createComponentSnapshot (row->getLocalBounds(), true, 1.0f);
        if (picture.getPixelAt (picture.getWidth() / 2, 3).getAlpha() > 15)
            marked.add (row->displayName);
    }
    return marked;
}
} // namespace

TEST (GearMenuWindow, PickAGearFromASlotAndHearIt)
{
    if (! gallery::hasDisplay())
        GTEST_SKIP() << "needs an X server";

    // An icon cache and a cabinet in the shared data folder before the processor starts.
    const juce::File cacheFile (getSharedDataFolder() + "/cabCache.cac");
    ByteWriter w;
    w.string ("cachev4").string ("k:a,b;").string ("x,y").int32 (1).cacheEntry ("one", "t", 3,
                                                                                pngOf (46, 46, juce::Colours::red));
    const auto cacheBytes = w.block();
    cacheFile.replaceWithData (cacheBytes.getData(), cacheBytes.getSize());
    const juce::File cabs (getSharedDataFolder() + "/Cabs/");
    cabs.deleteRecursively();
    for (auto [name, speakers, colour] : { std::tuple { "Open Back 2x12", "2", juce::Colours::orange },
                                           std::tuple { "Closed 4x12", "4", juce::Colours::steelblue } })
        writeCabinet (cabs.getChildFile (juce::String (name) + ".kvcabnew"), cabHeader (name, speakers),
                      pngOf (60, 46, colour));

    WindowRig rig;
    auto& editor = rig.open();
    auto& menu = editor.gearMenu;
    auto& amp = rig.processor->ampSlot;
    const auto before = rig.play();
    const auto firstAmp = amp.getGearType();
    const juce::String wanted = firstAmp == "Dravok" ? "Carvash" : "Dravok";

    // The amp name in the footer opens the amp list.
    rig.click (editor.footer.ampNameButton);
    ASSERT_TRUE (menu.isVisible());
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded; }));
    EXPECT_EQ (menu.items.size(), 81);
    EXPECT_EQ (menu.panelBounds, juce::Rectangle<int> (319, 118, 285, 322));
    rig.screenshot ("menu-gear");

    // A tab, then a search.
    CategorySelector* fullAmps = nullptr;
    for (auto* s : menu.selectors)
        if (s->name == "Full Amps")
            fullAmps = s;
    ASSERT_NE (fullAmps, nullptr);
    rig.click (*fullAmps);
    EXPECT_TRUE (fullAmps->selected);
    EXPECT_EQ (visibleNames (menu).size(), 19);
    rig.click (menu.searchBox);
    rig.type (wanted.toLowerCase());
    EXPECT_EQ (menu.searchBox.getText(), wanted.toLowerCase());
    EXPECT_EQ (visibleNames (menu), juce::StringArray (wanted));
    rig.screenshot ("menu-gear-search");

    // A click inside the panel beside the lists keeps it open.
    rig.click (menu.panelBounds.getBottomRight() - juce::Point<int> (4, 4));
    EXPECT_TRUE (menu.isVisible());

    // Picking the row: the slot takes the gear and the output changes with it.
    auto* row = rowNamed (menu, wanted);
    ASSERT_NE (row, nullptr);
    rig.click (*row);
    EXPECT_FALSE (menu.isVisible());
    rig.settle();
    EXPECT_EQ (amp.getGearType(), wanted);
    EXPECT_EQ (editor.footer.ampNameButton.caption, wanted);
    const auto after = rig.play();
    ASSERT_GT (rms (after), 1.0e-3);
    juce::AudioBuffer<float> difference (after);
    for (int c = 0; c < 2; ++c)
        difference.addFrom (c, 0, before, c, 0, before.getNumSamples(), -1.0f);
    EXPECT_GT (rms (difference), 0.1 * juce::jmax (rms (before), rms (after))) << firstAmp << " -> " << wanted;

    // Reopened: the new gear is marked; a click outside the panel closes without a choice.
    rig.click (editor.footer.ampNameButton);
    EXPECT_TRUE (menu.isVisible());
    EXPECT_TRUE (row->isCurrent);
    rig.click (juce::Point<int> (5, 300));
    EXPECT_FALSE (menu.isVisible());
    EXPECT_EQ (amp.getGearType(), wanted);

    // A cabinet slot opens the cabinet list in the wide panel.
    editor.viewController.switchView (2);
    testkit::drainMessages();
    rig.click (editor.cabRow.tiles[0]->nameButton);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded; }));
    EXPECT_TRUE (menu.cabMode.load());
    EXPECT_EQ (menu.panelBounds, juce::Rectangle<int> (37, 74, 405, 322));
    EXPECT_EQ (visibleNames (menu), juce::StringArray ({ "IR Loader", "3D Cabs", "Closed 4x12", "Open Back 2x12" }));
    EXPECT_TRUE (rowNamed (menu, "Closed 4x12")->icon.isValid());
    rig.screenshot ("menu-cab");

    // A header row neither chooses nor closes.
    rig.click (*rowNamed (menu, "3D Cabs"));
    EXPECT_TRUE (menu.isVisible());
    EXPECT_EQ (menu.lastChosenId, wanted);

    // Closing the editor leaves the unchanged icon cache as it was.
    rig.closeEditor();
    juce::MemoryBlock now;
    cacheFile.loadFileAsData (now);
    EXPECT_EQ (now, cacheBytes);
    EXPECT_EQ (cacheFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

TEST (GearMenuWindow, EverySlotsMenuStaysInsideTheEditorAndASearchStartsAfresh)
{
    if (! gallery::hasDisplay())
        GTEST_SKIP() << "needs an X server";

    // A cabinet pack whose info text is a long description.
    const juce::File cabs (getSharedDataFolder() + "/Cabs/");
    cabs.deleteRecursively();
    const juce::String description = "Twelve vintage cabinets recorded with three microphones at two distances";
    writePack (cabs.getChildFile ("Vintage Pack.kvcabpacknew"), description,
               { cabHeader ("Vintage 4x12", "4", "v.kvcab") }, pngOf (60, 46, juce::Colours::olive));

    WindowRig rig;
    auto& editor = rig.open();
    auto& menu = editor.gearMenu;
    const auto inside = editor.content.getLocalBounds();

    struct Opening
    {
        juce::String name;
        int view;
        juce::Button* button;
    };
    std::vector<Opening> openings { { "amp", 1, &editor.footer.ampNameButton } };
    for (int i = 0; i < 5; ++i)
    {
        openings.push_back ({ "pedal-" + juce::String (i), 0, &editor.pedalRow.tiles[i]->nameButton });
        openings.push_back ({ "rack-" + juce::String (i), 3, &editor.rackRow.tiles[i]->nameButton });
    }
    for (int i = 0; i < 2; ++i)
        openings.push_back ({ "cab-" + juce::String (i), 2, &editor.cabRow.tiles[i]->nameButton });

    for (const auto& o : openings)
    {
        SCOPED_TRACE (o.name.toStdString());
        editor.viewController.switchView (o.view);
        ASSERT_TRUE (testkit::pumpUntil ([&] { return o.button->isShowing(); }));
        testkit::drainMessages();
        rig.click (*o.button);
        ASSERT_TRUE (menu.isVisible());
        ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded; }));
        // The panel with its scroll bars lies wholly inside the editor.
        EXPECT_TRUE (inside.contains (menu.panelBounds)) << menu.panelBounds.toString();
        EXPECT_TRUE (inside.contains (menu.itemViewport.getBounds())) << menu.itemViewport.getBounds().toString();
        // Tabs leave the tab list's scroll bar free.
        for (auto* s : menu.selectors)
            EXPECT_LE (s->getRight(), menu.tabViewport.getWidth() - AmpMenu::scrollBarThickness);
        rig.screenshot ("menu-gear-" + o.name);
        rig.click (juce::Point<int> (460, 20));
        ASSERT_FALSE (menu.isVisible());
    }

    // Every opening starts a fresh search: the text typed in one slot's menu and the tabs
    // selected there are gone at the next opening (of another slot too), and every row shows.
    editor.viewController.switchView (0);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return editor.pedalRow.tiles[0]->nameButton.isShowing(); }));
    testkit::drainMessages();
    rig.click (editor.pedalRow.tiles[0]->nameButton);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded; }));
    const int allRows = visibleNames (menu).size();
    rig.click (menu.searchBox);
    rig.type ("ossiter");
    EXPECT_TRUE (visibleNames (menu).contains ("Ossiter")) << visibleNames (menu).joinIntoString ("|");
    EXPECT_FALSE (visibleNames (menu).contains ("Chorus Murrin"));
    rig.click (juce::Point<int> (460, 20));
    ASSERT_TRUE (editor.pedalRow.tiles[3]->nameButton.isShowing());
    rig.click (editor.pedalRow.tiles[3]->nameButton);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded && menu.isVisible(); }));
    EXPECT_EQ (menu.searchBox.getText(), "");
    EXPECT_EQ (visibleNames (menu).size(), allRows);
    rig.type ("murrin");
    EXPECT_EQ (menu.searchBox.getText(), "murrin");
    EXPECT_TRUE (visibleNames (menu).contains ("Chorus Murrin")) << visibleNames (menu).joinIntoString ("|");
    rig.click (juce::Point<int> (460, 20));

    // Tabs clicked in one opening filter that opening only.
    rig.click (editor.pedalRow.tiles[0]->nameButton);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded && menu.isVisible(); }));
    EXPECT_EQ (visibleNames (menu).size(), allRows);
    ASSERT_GE (menu.selectors.size(), 2);
    for (int t = 0; t < 2; ++t)
        rig.click (*menu.selectors[t]);
    EXPECT_TRUE (menu.selectors[0]->selected && menu.selectors[1]->selected);
    EXPECT_LT (visibleNames (menu).size(), allRows);
    rig.click (juce::Point<int> (460, 20));
    rig.click (editor.pedalRow.tiles[0]->nameButton);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded && menu.isVisible(); }));
    for (auto* s : menu.selectors)
        EXPECT_FALSE (s->selected) << s->name;
    EXPECT_EQ (visibleNames (menu).size(), allRows);
    rig.click (juce::Point<int> (460, 20));
    rig.click (editor.pedalRow.tiles[0]->nameButton);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded && menu.isVisible(); }));

    // A selected tab is drawn dark on a bright fill.
    ASSERT_FALSE (menu.selectors.isEmpty());
    auto& tab = *menu.selectors[0];
    tab.selected = true;
    const auto picture = tab.createComponentSnapshot (tab.getLocalBounds(), true, 1.0f);
    tab.selected = false;
    float darkest = 1.0f, brightest = 0.0f;
    for (int y = 4; y < picture.getHeight() - 4; ++y)
        for (int x = 4; x < picture.getWidth() - 4; ++x)
        {
            const auto b = picture.getPixelAt (x, y).getPerceivedBrightness();
            darkest = juce::jmin (darkest, b);
            brightest = juce::jmax (brightest, b);
        }
    EXPECT_GT (brightest - darkest, 0.5f);
    rig.click (juce::Point<int> (460, 20));

    // The cabinet list: the pack's tab shows the pack's name and still filters by its text; the
    // impulse-response loader's row has an icon.
    editor.viewController.switchView (2);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return editor.cabRow.tiles[1]->nameButton.isShowing(); }));
    testkit::drainMessages();
    rig.click (editor.cabRow.tiles[1]->nameButton);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded && menu.cabMode.load(); }));
    CategorySelector* packTab = nullptr;
    for (auto* s : menu.selectors)
        if (s->name == description)
            packTab = s;
    ASSERT_NE (packTab, nullptr);
    EXPECT_EQ (packTab->caption, "Vintage Pack");
    menu.searchBox.setText ({}, true);
    rig.click (*packTab);
    EXPECT_TRUE (visibleNames (menu).contains ("Vintage 4x12")) << visibleNames (menu).joinIntoString ("|");
    EXPECT_TRUE (rowNamed (menu, "IR Loader")->icon.isValid());
    rig.screenshot ("menu-gear-cab-pack");
}

// With the loaded gear far down the list, the menu opens scrolled to it; every change of the filter
// then shows the list from its first row that shows, the loaded gear still marked, and a click on
// a tab leaves the keyboard in the search box.
TEST (GearMenuWindow, EveryChangeOfTheFilterShowsTheFirstMatches)
{
    if (! gallery::hasDisplay())
        GTEST_SKIP() << "needs an X server";

    // The last of the full amps: the rows before it fill more than the view.
    const auto& amps = GearCatalogue::amps();
    int last = -1;
    for (int i = 0; i < amps.size() && amps[i].displayName != "Doravo 2"; ++i)
        if (amps[i].gearId != "info")
            last = i;
    ASSERT_GT (last, 10);

    WindowRig rig;
    auto& editor = rig.open();
    auto& amp = rig.processor->ampSlot;
    amp.setGear (amps[last].gearId, nullptr, false);
    ASSERT_TRUE (testkit::settle (*rig.processor));
    ASSERT_TRUE (testkit::pumpUntil ([&] { return ! amp.rebuildPending && amp.panelBuilt; }));
    testkit::drainMessages();
    auto& menu = editor.gearMenu;
    auto* loaded = rowNamed (menu, amps[last].displayName);

    // The viewport's area and the rows' areas on the editor, as drawn.
    const auto onEditor = [&] (juce::Component& c) { return editor.getLocalArea (&c, c.getLocalBounds()); };
    const auto firstShownRow = [&]() -> CustomAmpMenuItem*
    {
        for (auto* row : menu.items)
            if (row->isVisible())
                return row;
        return nullptr;
    };
    const auto expectFirstRowsInView = [&] (const juce::String& step)
    {
        SCOPED_TRACE (step.toStdString());
        auto* first = firstShownRow();
        ASSERT_NE (first, nullptr);
        const auto view = onEditor (menu.itemViewport);
        const auto row = onEditor (*first);
        EXPECT_TRUE (view.contains (row))
            << first->displayName << " at " << row.toString() << " in " << view.toString();
        EXPECT_EQ (row.getY(), view.getY()) << first->displayName;
        ASSERT_NE (loaded, nullptr);
        EXPECT_TRUE (loaded->isCurrent);
        const auto marked = markedRows (menu);
        EXPECT_EQ (marked, loaded->isVisible() ? juce::StringArray (loaded->displayName) : juce::StringArray());
    };
    const auto open = [&]
    {
        rig.click (editor.footer.ampNameButton);
        ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded && menu.isVisible(); }));
        testkit::drainMessages();
        loaded = rowNamed (menu, amps[last].displayName);
        ASSERT_NE (loaded, nullptr);
        // The fixture shows the fault: the menu opens scrolled down to the loaded amp.
        EXPECT_GT (menu.itemViewport.getViewPositionY(), 0);
        EXPECT_TRUE (onEditor (menu.itemViewport).contains (onEditor (*loaded)));
    };

    // Typed words.
    open();
    rig.type ("dr");
    EXPECT_EQ (menu.searchBox.getText(), "dr");
    ASSERT_TRUE (visibleNames (menu).contains ("Dravok")) << visibleNames (menu).joinIntoString ("|");
    expectFirstRowsInView ("dr");
    rig.screenshot ("menu-gear-typed");
    rig.press (juce::KeyPress (juce::KeyPress::backspaceKey));
    expectFirstRowsInView ("d");
    rig.press (juce::KeyPress (juce::KeyPress::escapeKey));

    // Tabs, clicked with the list scrolled down; the keys typed next reach the search box.
    open();
    for (const char* tabName : { "Clean", "Crunch" })
    {
        CategorySelector* tab = nullptr;
        for (auto* s : menu.selectors)
            if (s->name == tabName)
                tab = s;
        ASSERT_NE (tab, nullptr) << tabName;
        menu.itemViewport.setViewPosition (0, menu.itemList.getHeight());
        rig.click (*tab);
        ASSERT_TRUE (tab->selected) << tabName;
        expectFirstRowsInView (tabName);
        EXPECT_TRUE (menu.searchBox.hasKeyboardFocus (false)) << tabName;
    }
    rig.type ("dr");
    EXPECT_EQ (menu.searchBox.getText(), "dr");
    expectFirstRowsInView ("dr after the tabs");
    rig.press (juce::KeyPress (juce::KeyPress::escapeKey));
}

// Every slot's menu marks the gear of that slot only, none for an empty slot, at every opening
// (in either order of the slots) and after every change of the filter.
TEST (GearMenuWindow, EachSlotsMenuMarksOnlyItsOwnGear)
{
    if (! gallery::hasDisplay())
        GTEST_SKIP() << "needs an X server";

    const juce::File cabs (getSharedDataFolder() + "/Cabs/");
    cabs.deleteRecursively();
    juce::StringArray cabIds;
    for (const char* name : { "Closed 4x12", "Open Back 2x12" })
    {
        const auto file = cabs.getChildFile (juce::String (name) + ".kvcabnew");
        writeCabinet (file, cabHeader (name, name[0] == 'C' ? "4" : "2"), pngOf (60, 46, juce::Colours::olive));
        cabIds.add ("CAB:" + file.getFullPathName());
    }

    WindowRig rig;
    auto& editor = rig.open();
    auto& p = *rig.processor;
    // Gear in some slots, the others empty; two gear ids whose menu names differ from the gear's
    // own name ("BRUMHAL DIST", "VAD Comp").
    const char* const pedals[] = { "TollickDistortion", "None", "BRUMHALBoost", "None", "BRUMHALDistortion" };
    const char* const rack[] = { "KVVerb", "None", "None", "Compressor", "None" };
    for (int i = 0; i < 5; ++i)
    {
        p.preSlots[i]->setGear (pedals[i], nullptr, false);
        p.postSlots[i]->setGear (rack[i], nullptr, false);
    }
    for (int i = 0; i < 2; ++i)
        p.cabSlots[i]->setGear (cabIds[i], nullptr, false);
    p.ampSlot.setGear ("Carvash", nullptr, false);
    ASSERT_TRUE (testkit::settle (p));
    testkit::drainMessages();

    struct Opening
    {
        juce::String name;
        int view;
        juce::Button* button;
        juce::String marked; // "" for none
        juce::String filter; // a search that shows the slot's gear and other slots' gear
    };
    const char* const pedalNames[] = { "Tollick Distortion", "", "BRUMHAL Boost", "", "BRUMHAL DIST" };
    const char* const rackNames[] = { "KV-Verb", "", "", "VAD Comp", "" };
    std::vector<Opening> openings { { "amp", 1, &editor.footer.ampNameButton, "Carvash", "a" } };
    for (int i = 0; i < 5; ++i)
        openings.push_back (
            { "pedal " + juce::String (i + 1), 0, &editor.pedalRow.tiles[i]->nameButton, pedalNames[i], "o" });
    for (int i = 0; i < 5; ++i)
        openings.push_back (
            { "rack " + juce::String (i + 1), 3, &editor.rackRow.tiles[i]->nameButton, rackNames[i], "o" });
    openings.push_back ({ "cab left", 2, &editor.cabRow.tiles[0]->nameButton, "Closed 4x12", "o" });
    openings.push_back ({ "cab right", 2, &editor.cabRow.tiles[1]->nameButton, "Open Back 2x12", "o" });

    auto& menu = editor.gearMenu;
    const auto expectMarks = [&] (const Opening& o, const char* step)
    {
        SCOPED_TRACE (step);
        auto* own = o.marked.isEmpty() ? nullptr : rowNamed (menu, o.marked);
        if (o.marked.isNotEmpty())
            ASSERT_NE (own, nullptr);
        const bool shown = own != nullptr && own->isVisible();
        EXPECT_EQ (markedRows (menu), shown ? juce::StringArray (o.marked) : juce::StringArray());
    };
    // Forward, then backward: each slot's menu follows the menus of slots before and after it.
    std::vector<const Opening*> order;
    for (auto& o : openings)
        order.push_back (&o);
    for (auto it = openings.rbegin(); it != openings.rend(); ++it)
        order.push_back (&*it);
    for (const auto* o : order)
    {
        SCOPED_TRACE (o->name.toStdString());
        editor.viewController.switchView (o->view);
        ASSERT_TRUE (testkit::pumpUntil ([&] { return o->button->isShowing(); }));
        testkit::drainMessages();
        rig.click (*o->button);
        ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded && menu.isVisible(); }));
        testkit::drainMessages();
        expectMarks (*o, "opened");
        rig.type (o->filter);
        if (o->marked.isNotEmpty())
            EXPECT_TRUE (visibleNames (menu).contains (o->marked)) << visibleNames (menu).joinIntoString ("|");
        expectMarks (*o, "typed");
        rig.press (juce::KeyPress (juce::KeyPress::backspaceKey));
        expectMarks (*o, "search cleared");
        ASSERT_GE (menu.selectors.size(), 2);
        rig.click (*menu.selectors[1]);
        expectMarks (*o, "tab");
        rig.click (*menu.selectors[1]);
        expectMarks (*o, "tab off");
        if (o->name == "pedal 1")
            rig.screenshot ("menu-gear-own-mark");
        rig.press (juce::KeyPress (juce::KeyPress::escapeKey));
        ASSERT_FALSE (menu.isVisible());
    }
}

// The keyboard goes to the search box at every opening of a gear menu, the first after the
// editor appears included, with a device open or none; Escape closes the menu.
TEST (GearMenuWindow, EveryOpeningTakesTheKeyboardAndEscapeCloses)
{
    if (! gallery::hasDisplay())
        GTEST_SKIP() << "needs an X server";
    struct Reset
    {
        ~Reset() { AudioDeviceReport::set ({}); }
    } reset;

    struct Case
    {
        const char* name;
        int view;
        bool deviceOpen;
        juce::Button& (*opener) (Vessimov2AudioProcessorEditor&);
    };
    const Case cases[] = {
        { "amp", 1, true, [] (Vessimov2AudioProcessorEditor& e) -> juce::Button& { return e.footer.ampNameButton; } },
        { "amp, no device", 1, false,
          [] (Vessimov2AudioProcessorEditor& e) -> juce::Button& { return e.footer.ampNameButton; } },
        { "pedal, no device", 0, false,
          [] (Vessimov2AudioProcessorEditor& e) -> juce::Button& { return e.pedalRow.tiles[0]->nameButton; } },
        { "rack", 3, true,
          [] (Vessimov2AudioProcessorEditor& e) -> juce::Button& { return e.rackRow.tiles[1]->nameButton; } },
        { "cab, no device", 2, false,
          [] (Vessimov2AudioProcessorEditor& e) -> juce::Button& { return e.cabRow.tiles[0]->nameButton; } },
    };
    WindowRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        AudioDeviceReport::set ({ true, c.deviceOpen, false });
        auto& editor = rig.open();
        auto& menu = editor.gearMenu;
        auto& opener = c.opener (editor);
        editor.viewController.switchView (c.view);
        ASSERT_TRUE (testkit::pumpUntil ([&] { return opener.isShowing(); }));
        testkit::drainMessages();

        for (int opening = 0; opening < 2; ++opening)
        {
            SCOPED_TRACE (opening == 0 ? "first opening" : "second opening");
            rig.click (opener);
            ASSERT_TRUE (menu.isVisible());
            ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded; }));
            testkit::drainMessages();
            EXPECT_TRUE (menu.searchBox.hasKeyboardFocus (false));
            rig.type ("ab");
            EXPECT_EQ (menu.searchBox.getText(), "ab");
            rig.press (juce::KeyPress (juce::KeyPress::escapeKey));
            EXPECT_FALSE (menu.isVisible());
        }
        // Escape also closes the menu after a click on a tab.
        rig.click (opener);
        ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded && menu.isVisible(); }));
        ASSERT_FALSE (menu.selectors.isEmpty());
        rig.click (*menu.selectors[0]);
        EXPECT_TRUE (menu.selectors[0]->selected);
        rig.press (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_FALSE (menu.isVisible());
        rig.closeEditor();
    }
}

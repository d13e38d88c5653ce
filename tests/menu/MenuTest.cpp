/*
 * Tests the gear menu component. It covers list rebuilds for the amp, pedal, fx and cabinet keys,
 * tab and search filtering, panel geometry, choosing and stepping through rows, the job pool's
 * handling of overlapping requests and destruction, and the cabinet list read from the data
 * folders. MenuRig gives each test a fresh folder, an icon cache, a graphics store loaded from an
 * archive holding two icons, and a 922×518 menu whose choices are recorded in chosen. Lists are
 * built by a pool job, so tests wait through reloadAndWait, and typing is followed by draining the
 * message queue.
 */
#include "tests/menu/MenuKit.h"
#include "base/DataFolders.h"
#include <thread>
#include <unistd.h>

using namespace menukit;

namespace
{
// A menu at the editor's design size with an archive that has only some of the icons.
struct MenuRig
{
    // Each rig gets a fresh folder, so the icon cache and archive of one test cannot leak into
    // another.
    juce::File folder = testkit::freshFolder ("menu");
    IconCache cache { folder.getChildFile ("cabCache.cac") };
    // store is declared before menu, so it is destroyed after the menu that keeps a raw pointer to
    // it.
    GraphicsStore store;
    std::unique_ptr<AmpMenu> menu;
    juce::StringArray chosen;

    MenuRig()
    {
        writeArchive (folder.getChildFile ("newgfx.dat"),
                      { { "carvashicon.png", pngOf (92, 50, juce::Colours::red) },
                        { "icon coskin.png", pngOf (20, 20, juce::Colours::blue) } });
        store.load (folder.getChildFile ("newgfx.dat"));
        menu = std::make_unique<AmpMenu> (cache);
        menu->graphicsStore = &store;
        menu->setBounds (0, 0, 922, 518);
        // The callback captures this, so the rig must stay where it is for as long as the menu may
        // call it.
        menu->onChoose = [this] (const juce::String& id) { chosen.add (id); };
    }

    // Returns the first row with that display name, or null if there is none.
    CustomAmpMenuItem* row (const juce::String& name) const
    {
        for (auto* r : menu->items)
            if (r->displayName == name)
                return r;
        return nullptr;
    }

    // Only selectors whose state differs are changed, and onChange is called as a click would call
    // it. Selecting a tab that is already on does nothing.
    void selectTab (const juce::String& name, bool on)
    {
        for (auto* s : menu->selectors)
            if (s->name == name && s->selected != on)
            {
                s->selected = on;
                s->onChange();
            }
    }
};
// The field tells of a change through the message loop.
void type (AmpMenu& menu, const juce::String& text)
{
    // Setting the text with notification sends the change through the message loop, so the queue
    // is drained before the caller checks the filter.
    menu.searchBox.setText (text, true);
    testkit::drainMessages();
}
} // namespace

TEST (GearMenu, RebuildsEachListWithItsExtraRowsAndKeepsTheCurrentMark)
{
    MenuRig rig;
    auto& menu = *rig.menu;
    // Before any list is asked for, the loading bar is hidden and its animation timer stopped.
    const auto barTurns = [&] { return ((juce::Timer&) menu.progressBar).isTimerRunning(); };
    EXPECT_FALSE (menu.progressBar.isVisible());
    EXPECT_FALSE (barTurns());
    // Once the list has loaded, the animation timer is stopped again.
    ASSERT_TRUE (reloadAndWait (menu, "ampArray", "Carvash"));
    EXPECT_FALSE (barTurns());
    ASSERT_EQ (menu.items.size(), 81);
    EXPECT_EQ (menu.selectors.size(), 9);
    EXPECT_FALSE (menu.progressBar.isVisible());
    // Rows are 40 pixels high, so 81 rows make the list 3240 pixels tall.
    EXPECT_EQ (menu.itemList.getHeight(), 81 * 40);
    for (int i = 0; i < menu.items.size(); ++i)
    {
        EXPECT_EQ (menu.items[i]->index, i);
        // Row i sits at y = 40 × i and fills the 162-pixel column.
        EXPECT_EQ (menu.items[i]->getBounds(), juce::Rectangle<int> (0, 40 * i, 162, 40));
        EXPECT_EQ (menu.items[i]->getParentComponent(), &menu.itemList);
    }
    // The loaded amp is at index 4, the row after a header.
    EXPECT_EQ (menu.currentIndex, 4);
    EXPECT_TRUE (menu.items[4]->isCurrent); // the mark survives the rebuild's own layout
    menu.resized();
    EXPECT_TRUE (menu.items[4]->isCurrent);

    // Icons from the archive; a missing one leaves the row without.
    EXPECT_TRUE (rig.row ("Carvash")->icon.isValid());
    EXPECT_TRUE (rig.row ("Coskin")->icon.isValid());
    EXPECT_FALSE (rig.row ("Zentor")->icon.isValid());
    // Row 0 is a header and never gets an icon.
    EXPECT_FALSE (menu.items[0]->icon.isValid());
    // For a 40-pixel row, the icon box is 46×36 at (6, 2).
    EXPECT_EQ (CustomAmpMenuItem::iconBox (40), juce::Rectangle<int> (6, 2, 46, 36));

    // Reopening the same list only marks.
    const int rebuilds = menu.rebuilds;
    // The same key with a different current id rebuilds nothing and only moves the mark, so the
    // test does not wait.
    menu.reloadMenu ("ampArray", "Quenlow Haldrun");
    EXPECT_EQ (menu.rebuilds, rebuilds);
    EXPECT_EQ (menu.currentIndex, 13);
    EXPECT_TRUE (menu.items[13]->isCurrent);
    EXPECT_FALSE (menu.items[4]->isCurrent);

    auto names = [&menu]
    {
        juce::StringArray n;
        for (auto* r : menu.items)
            n.add (r->displayName);
        return n;
    };
    ASSERT_TRUE (reloadAndWait (menu, "pedalArray", "Wah"));
    // The pedal list has 46 rows: "None", the 36 pedals, a header at index 37 and the 8 rack units
    // after it.
    ASSERT_EQ (menu.items.size(), 46);
    EXPECT_EQ (menu.selectors.size(), 17);
    EXPECT_EQ (names()[0], "None");
    EXPECT_EQ (names()[1], "Tollick Distortion");
    EXPECT_EQ (names()[37], "FX Rack");
    EXPECT_TRUE (menu.items[37]->isHeader());
    EXPECT_EQ (names()[45], "Delay (TS)");
    EXPECT_TRUE (rig.row ("Wah")->isCurrent);

    ASSERT_TRUE (reloadAndWait (menu, "fxArray", "KV-Verb"));
    // The fx list holds the same 46 rows in the other order: "None", the 8 rack units, a "Pedals"
    // header at index 9 and then the pedals.
    ASSERT_EQ (menu.items.size(), 46);
    EXPECT_EQ (names()[0], "None");
    EXPECT_EQ (names()[1], "Z-IV");
    EXPECT_EQ (names()[9], "Pedals");
    EXPECT_EQ (names()[10], "Tollick Distortion");
    EXPECT_EQ (menu.currentIndex, 5);
}

TEST (GearMenu, TabsAndSearchFilterTheRows)
{
    MenuRig rig;
    auto& menu = *rig.menu;
    ASSERT_TRUE (reloadAndWait (menu, "ampArray", "Carvash"));

    // Lists the rows whose search text contains any of the words, in list order, which the menu's
    // filter must reproduce.
    auto expectedFor = [&menu] (const juce::StringArray& words)
    {
        juce::StringArray names;
        for (auto* r : menu.items)
            for (const auto& w : words)
                if (r->searchText.contains (w))
                {
                    names.add (r->displayName);
                    break;
                }
        return names;
    };

    rig.selectTab ("Doravo2 +", true);
    // With this one tab on, five rows remain. They are laid out again from the top, so the fifth
    // sits at 4 × 40 = 160.
    EXPECT_EQ (visibleNames (menu), juce::StringArray ({ "Prosk", "Wembrin", "Cadrow", "Imbrel", "Faldric" }));
    EXPECT_EQ (menu.itemList.getHeight(), 5 * 40);
    EXPECT_EQ (rig.row ("Prosk")->getY(), 0);
    EXPECT_EQ (rig.row ("Faldric")->getY(), 160);
    // The loaded gear keeps its mark even while the filter hides its row.
    EXPECT_TRUE (menu.items[4]->isCurrent); // the loaded gear stays marked
    rig.selectTab ("Doravo2 +", false);

    rig.selectTab ("Clean", true);
    rig.selectTab ("Crunch", true);
    // Two tabs on show every row that either tab shows.
    EXPECT_EQ (visibleNames (menu), expectedFor ({ "clean", "crunch" }));
    rig.selectTab ("Clean", false);
    rig.selectTab ("Crunch", false);
    // With every tab off, all 81 rows are shown again.
    EXPECT_EQ (visibleNames (menu).size(), 81);

    // Typed words: any of them matches; case of the typed text does not matter; blanks or
    // commas at the ends add nothing.
    struct Case
    {
        const char* text;
        juce::StringArray words;
    };
    const Case cases[] = {
        { "clean", { "clean" } },
        { "Clean", { "clean" } },
        { "clean crunch", { "clean", "crunch" } },
        { "clean,crunch", { "clean", "crunch" } },
        { "clean ", { "clean" } },
        { "clean, ", { "clean" } },
        { " clean  crunch,", { "clean", "crunch" } },
        { "bass", { "bass" } },
    };
    for (const auto& c : cases)
    {
        type (menu, c.text);
        EXPECT_EQ (visibleNames (menu), expectedFor (c.words)) << c.text;
        // The list height follows the number of visible rows, 40 pixels each.
        EXPECT_EQ (menu.itemList.getHeight(), 40 * visibleNames (menu).size()) << c.text;
        EXPECT_LT (visibleNames (menu).size(), 81) << c.text;
    }

    // Blank text: the tab filter applies again.
    rig.selectTab ("Captures", true);
    type (menu, "crunch");
    EXPECT_EQ (visibleNames (menu), expectedFor ({ "crunch" }));
    for (auto* blank : { "", "   ", ", ," })
    {
        type (menu, blank);
        // Text made only of blanks and commas counts as empty, so the three rows of the selected
        // tab come back.
        EXPECT_EQ (visibleNames (menu), juce::StringArray ({ "Captures", "Mirabold", "NAM Player" })) << blank;
    }

    // "None" stays under every filter.
    ASSERT_TRUE (reloadAndWait (menu, "pedalArray"));
    EXPECT_TRUE (menu.searchBox.isVisible());
    type (menu, "nothing matches this");
    // "None" stays visible even when no search text matches.
    EXPECT_EQ (visibleNames (menu), juce::StringArray ({ "None" }));
    type (menu, "");
    rig.selectTab ("Reverb", true);
    // With a tab on, "None" is still shown ahead of the row the tab selects.
    EXPECT_EQ (visibleNames (menu), juce::StringArray ({ "None", "KV-Verb" }));
}

TEST (GearMenu, PanelGeometryInGearAndCabMode)
{
    MenuRig rig;
    auto& menu = *rig.menu;
    ASSERT_TRUE (reloadAndWait (menu, "ampArray"));
    menu.resized();
    // These figures are pinned for a 922×518 menu with no offsets. As an example, the item
    // viewport is the item column without its top 24 pixels: 120 + 24 = 144 and 318 − 24 = 294.
    EXPECT_EQ (menu.arrowTip, juce::Point<float> (461.0f, 460.0f));
    EXPECT_EQ (menu.panelBounds, juce::Rectangle<int> (319, 118, 285, 322));
    EXPECT_EQ (menu.itemColumn, juce::Rectangle<int> (441, 120, 162, 318));
    EXPECT_EQ (menu.thirdColumn.getWidth(), 0);
    EXPECT_EQ (menu.itemViewport.getBounds(), juce::Rectangle<int> (441, 144, 162, 294));
    EXPECT_EQ (menu.tabViewport.getBounds(), juce::Rectangle<int> (321, 146, 116, 260));
    EXPECT_EQ (menu.searchBox.getBounds(), juce::Rectangle<int> (345, 122, 88, 20));
    EXPECT_EQ (menu.previousButton.getBounds(), juce::Rectangle<int> (377, 412, 25, 28));
    EXPECT_EQ (menu.nextButton.getBounds(), juce::Rectangle<int> (406, 412, 25, 28));
    EXPECT_EQ (menu.background.getBounds(), juce::Rectangle<int> (0, 0, 570, 704));
    EXPECT_EQ (menu.imageBounds, juce::Rectangle<int> (319, 118, 285, 352));
    EXPECT_EQ (menu.progressBar.getBounds(), juce::Rectangle<int> (492, 261, 60, 60));

    menu.menuOffsetX = -181;
    menu.menuOffsetY = -44;
    menu.menuWidthAdjust = -41;
    // Cab mode moves the panel and widens it from 285 to 405 pixels, and the items get a 241-pixel
    // column.
    menu.cabMode = true;
    menu.resized();
    EXPECT_EQ (menu.arrowTip, juce::Point<float> (239.0f, 416.0f));
    EXPECT_EQ (menu.panelBounds, juce::Rectangle<int> (37, 74, 405, 322));
    // In cab mode the tab column starts 26 pixels below its top, under the search box.
    EXPECT_EQ (menu.tabColumn, juce::Rectangle<int> (39, 76 + 26, 158, 318 - 26));
    EXPECT_EQ (menu.itemColumn, juce::Rectangle<int> (201, 76, 241, 318));
    EXPECT_EQ (menu.thirdColumn.getWidth(), 0);
    EXPECT_EQ (menu.searchBox.getBounds(), juce::Rectangle<int> (63, 78, 130, 20));
    EXPECT_EQ (menu.previousButton.getBounds(), juce::Rectangle<int> (116, 368, 35, 28));
    EXPECT_EQ (menu.nextButton.getBounds(), juce::Rectangle<int> (155, 368, 35, 28));
    EXPECT_EQ (menu.background.getBounds(), juce::Rectangle<int> (0, 0, 810, 704));

    // Nudged back at either edge, and kept 2 pixels inside where the nudge is not enough.
    menu.cabMode = false;
    menu.menuWidthAdjust = 0;
    menu.menuOffsetX = -400;
    menu.resized();
    // An offset that would push the panel past the left edge leaves it 2 pixels inside.
    EXPECT_EQ (menu.panelBounds.getX(), 2);
    menu.menuOffsetX = 400;
    menu.resized();
    // Past the right edge the panel is likewise kept 2 pixels inside, so its right edge is at 920.
    EXPECT_EQ (menu.panelBounds.getRight(), 922 - 2);
    menu.menuOffsetX = 330;
    menu.resized();
    // Here no clamp applies: x = 791 − 142 − 34 = 615, and the right edge, 615 + 285 = 900, stays
    // below 920.
    EXPECT_EQ (menu.panelBounds.getX(), 791 - 142 - 34);
}

TEST (GearMenu, ChoosingAndSteppingThroughTheRows)
{
    MenuRig rig;
    auto& menu = *rig.menu;
    menu.setVisible (true);
    ASSERT_TRUE (reloadAndWait (menu, "ampArray", "NAM Player"));
    // The current amp sits at index 2.
    EXPECT_EQ (menu.currentIndex, 2);

    // The next row is a header: the row after it.
    menu.nextItem();
    // The reported id is the gear id, not the display name.
    EXPECT_EQ (rig.chosen, juce::StringArray ({ "Carvash" }));
    EXPECT_EQ (menu.currentIndex, 4);
    EXPECT_TRUE (menu.isVisible()); // stepping keeps the menu open
    // Going back from Carvash meets the header "Full Amps": the row before it.
    menu.previousItem();
    // The recorded id "NAMPlayer" has no blank, while the row's display name does.
    EXPECT_EQ (rig.chosen[1], "NAMPlayer");
    EXPECT_EQ (menu.currentIndex, 2);

    // Within a filter: stepping wraps over the visible rows only.
    rig.selectTab ("Doravo2 +", true);
    // The list is already built, so this call only marks index 80, the last amp.
    menu.reloadMenu ("ampArray", "Faldric");
    EXPECT_EQ (menu.currentIndex, 80);
    menu.nextItem();
    // Stepping on from the last visible row wraps to the first visible one.
    EXPECT_EQ (rig.chosen[2], "Prosk");
    menu.previousItem();
    EXPECT_EQ (rig.chosen[3], "Faldric");

    // A click on a row chooses it, marks it and closes the menu.
    rig.row ("Cadrow")->onChosen();
    EXPECT_EQ (rig.chosen[4], "Cadrow");
    EXPECT_EQ (menu.lastChosenId, "Cadrow");
    EXPECT_TRUE (rig.row ("Cadrow")->isCurrent);
    EXPECT_FALSE (menu.isVisible());

    // Nothing chosen yet: stepping forward does nothing.
    AmpMenu fresh (rig.cache);
    fresh.setBounds (0, 0, 922, 518);
    int calls = 0;
    fresh.onChoose = [&calls] (const juce::String&) { ++calls; };
    ASSERT_TRUE (reloadAndWait (fresh, "ampArray"));
    fresh.nextItem();
    EXPECT_EQ (calls, 0);
    // With no current row, going back chooses the last visible non-header row, which here is index
    // 80.
    fresh.previousItem(); // the last visible row other than row 0
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (fresh.lastChosenId, "Faldric");
}

TEST (GearMenu, RequestsWhileBusyAreDroppedAndDestructionWaitsForTheJob)
{
    MenuRig rig;
    auto& menu = *rig.menu;
    juce::WaitableEvent release;
    // The blocking job holds the pool for up to 5 seconds, so the reload request below stays
    // queued behind it.
    menu.pool.addJob ([&release] { release.wait (5000); });
    menu.reloadMenu ("ampArray", {});
    menu.reloadMenu ("ampArray", {}); // a job is pending: dropped
    // rebuilds counts accepted requests: two calls for the same list while one is pending count
    // once.
    EXPECT_EQ (menu.rebuilds, 1);
    release.signal();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.menuLoaded; }));
    EXPECT_EQ (menu.items.size(), 81);
    EXPECT_EQ (menu.rebuilds, 1);

    // A different list asked for meanwhile is built once the running job is in, and the
    // job's own list is never shown: a slot never gets the rows of another kind of slot.
    menu.pool.addJob ([&release] { release.wait (5000); });
    release.reset();
    menu.menuLoaded = false;
    menu.reloadMenu ("pedalArray", {});
    menu.menuLoaded = false;
    // The pool is still blocked, so the pedal request is replaced by the fx request. One more
    // request is accepted, giving a count of 2, and a third rebuild follows once the pool is free.
    menu.reloadMenu ("fxArray", {});
    EXPECT_EQ (menu.rebuilds, 2);
    release.signal();
    // The test waits for the third rebuild. "Z-IV" at index 1 shows the fx list; the pedal list
    // would have its first pedal there.
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu.rebuilds == 3 && menu.menuLoaded; }));
    EXPECT_EQ (menu.items[1]->displayName, "Z-IV");

    // Destroyed while its job waits or runs: the job stops and nothing it touches is gone.
    for (const char* key : { "cabArray", "ampArray" })
    {
        // A separate menu is made for each key and destroyed straight after the pool is released,
        // while its job may still be queued or running.
        auto other = std::make_unique<AmpMenu> (rig.cache);
        other->setBounds (0, 0, 922, 518);
        juce::WaitableEvent go;
        other->pool.addJob ([&go] { go.wait (5000); });
        other->reloadMenu (key, {});
        go.signal();
        other.reset();
        testkit::drainMessages(); // a completion posted before the end finds no menu
    }
}

TEST (GearMenu, CabinetListFromBothFoldersAndTheirPacks)
{
    const juce::File shared (getSharedDataFolder() + "/Cabs/");
    const juce::File user (getUserDataFolder() + "Cabs/");
    // Both cabinet folders are emptied first, so only the files written below are seen.
    shared.deleteRecursively();
    user.deleteRecursively();
    const auto thumb = pngOf (30, 20, juce::Colours::green);

    writeCabinet (shared.getChildFile ("a/Alpha.kvcabnew"), cabHeader ("Alpha", "4"), thumb);
    writeCabinet (shared.getChildFile ("Upper.KVCABNEW"), cabHeader ("Upper", "2"), thumb);
    // This thumbnail length claims 2^40 bytes, far more than the file holds.
    writeCabinet (shared.getChildFile ("Liar.kvcabnew"), cabHeader ("Liar", "2"), thumb, (juce::int64) 1 << 40);
    writeCabinet (shared.getChildFile ("NotACab.kvcabnew"), "<Other name=\"x\"/>", thumb);
    // This file has the right extension but no readable header; the file search still lists it,
    // but the menu gets no row from it.
    shared.getChildFile ("Garbage.kvcabnew").replaceWithText ("\x01\x02 no header");
    writeCabinet (user.getChildFile ("Beta.kvcabnew"), cabHeader ("Beta", "2"), thumb);
    // The member of this pack, "Lost", appears in no row of the menu below.
    writePack (user.getChildFile ("p/Pack.KvCabPackNew"), "Ignored", { cabHeader ("Lost", "4", "l.kvcab") }, thumb);
    // The middle member is not XML and gives no row, so Gamma and Delta appear next to each other.
    writePack (user.getChildFile ("p/Pack.kvcabpacknew"), "Vintage Pack",
               { cabHeader ("Gamma", "4", "g.kvcab"), "not xml", cabHeader ("Delta", "1", "d.kvcab") }, thumb);
    // A pack with empty info adds no tab of its own; its member still appears in the list.
    writePack (shared.getChildFile ("NoInfo.kvcabpacknew"), "", { cabHeader ("Epsilon", "2", "e.kvcab") }, thumb);
    // A link back up the tree: listed once, never followed round.
    ASSERT_EQ (symlink (shared.getFullPathName().toRawUTF8(),
                        shared.getChildFile ("a/loop").getFullPathName().toRawUTF8()),
               0);

    // The search is recursive, matches the extension in any case ("Upper.KVCABNEW"), and leaves
    // out pack files. It lists each file once despite the link back up the tree.
    const auto listed = AmpMenu::listCabinetFiles (shared, ".kvcabnew");
    juce::StringArray listedNames;
    for (const auto& f : listed)
        listedNames.add (f.getFileName());
    listedNames.sort (false);
    EXPECT_EQ (listedNames, juce::StringArray ({ "Alpha.kvcabnew", "Garbage.kvcabnew", "Liar.kvcabnew",
                                                 "NotACab.kvcabnew", "Upper.KVCABNEW" }));

    MenuRig rig;
    auto& menu = *rig.menu;
    ASSERT_TRUE (reloadAndWait (menu, "cabArray", "Beta"));
    EXPECT_TRUE (menu.cabMode.load());
    juce::StringArray names, ids;
    for (auto* r : menu.items)
    {
        names.add (r->displayName);
        ids.add (r->gearId);
    }
    EXPECT_EQ (names,
               juce::StringArray ({ "IR Loader", "3D Cabs", "Liar", "Alpha", "Beta", "Epsilon", "Gamma", "Delta" }));
    EXPECT_EQ (ids[0], "IRLoader");
    // A single file's id is "CAB:" plus its full path. A pack member's id adds "_" and the
    // member's original file name.
    EXPECT_EQ (ids[3], "CAB:" + shared.getChildFile ("a/Alpha.kvcabnew").getFullPathName());
    EXPECT_EQ (ids[6], "CAB:" + user.getChildFile ("p/Pack.kvcabpacknew").getFullPathName() + "_g.kvcab");
    EXPECT_TRUE (rig.row ("Alpha")->icon.isValid());
    // The icon keeps the thumbnail's 30-pixel width.
    EXPECT_EQ (rig.row ("Gamma")->icon.getWidth(), 30);
    EXPECT_FALSE (rig.row ("Liar")->icon.isValid()); // its thumbnail length lies
    EXPECT_TRUE (rig.row ("Beta")->isCurrent);

    juce::StringArray tabs;
    for (auto* s : menu.selectors)
        tabs.add (s->name);
    // The four fixed cabinet tabs come first, then one tab per pack that has info text.
    EXPECT_EQ (tabs, juce::StringArray ({ "Default Cabs", "4x12", "2x12", "Bass", "Vintage Pack" }));
    rig.selectTab ("4x12", true);
    EXPECT_EQ (visibleNames (menu), juce::StringArray ({ "Alpha", "Gamma" }));
    rig.selectTab ("4x12", false);
    rig.selectTab ("Vintage Pack", true);
    EXPECT_EQ (visibleNames (menu), juce::StringArray ({ "Gamma", "Delta" }));
    rig.selectTab ("Vintage Pack", false);
    rig.selectTab ("Default Cabs", true);
    // "Default Cabs" shows single cabinet files only, not pack members.
    EXPECT_EQ (visibleNames (menu), juce::StringArray ({ "Liar", "Alpha", "Beta" }));

    // With no cabinet files the list still starts with the loader and the header.
    shared.deleteRecursively();
    user.deleteRecursively();
    ASSERT_TRUE (reloadAndWait (menu, "cabArray"));
    // Only the loader and the header are left. The reload also recreates both folders that were
    // deleted above.
    EXPECT_EQ (menu.items.size(), 2);
    EXPECT_TRUE (shared.isDirectory());
    EXPECT_TRUE (user.isDirectory());
}

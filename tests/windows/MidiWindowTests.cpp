/*
 * Tests the MIDI window against a full rig and a fake user. They click footers to add rows, choose
 * labels, and learn controllers from MIDI that the processor handles one block at a time. They
 * also save and load maps, check scene rows and check the layout over the editor. The helpers find
 * rows and footers by scanning window.rows with dynamic_cast. waitForRebuild pumps messages until
 * the manager's changed flag clears, so tests call it after opening a rig or calling markChanged
 * and before they read any rows. File paths are queued in FakeUser's answers before the action
 * that asks for a file.
 */
#include "tests/windows/WindowsKit.h"

using namespace windows;

namespace
{
MidiMenuItem* parameterRow (MidiMenu& window, const juce::String& label)
{
    // Returns the first item whose caption equals label; the last test passes an empty label to
    // find a row with no parameter chosen yet.
    for (auto* row : window.rows)
        if (auto* item = dynamic_cast<MidiMenuItem*> (row))
            if (item->caption() == label)
                return item;
    // Callers ASSERT_NE on the result before they dereference it, or check for nullptr to prove a
    // row is gone.
    return nullptr;
}

// The window rebuilds its rows after every load of the manager, the start-up load included.
void waitForRebuild (Vessimov2AudioProcessor& processor)
{
    // EXPECT rather than ASSERT, so a timeout marks the test failed but lets it go on.
    EXPECT_TRUE (testkit::pumpUntil ([&processor] { return ! processor.midiManager.changed.load(); }));
}

MidiMenuFooter* footer (MidiMenu& window, bool presets)
{
    // forPresets tells the parameter footer (false) from the scene footer (true); tests take the
    // row just above a footer as the one its add button made.
    for (auto* row : window.rows)
        if (auto* f = dynamic_cast<MidiMenuFooter*> (row))
            if (f->forPresets == presets)
                return f;
    return nullptr;
}
} // namespace

TEST (MidiWindow, LearnsAControllerFromMidiAndKeepsItAcrossARestart)
{
    // FakeUser lives outside the inner block so the first rig is closed and destroyed before
    // midi.ini is read and a second rig is opened.
    FakeUser user;
    {
        Rig rig;
        rig.open();
        waitForRebuild (*rig.processor);
        auto& window = *rig.menu().midiMenu;
        window.setSize (400, 380);

        // A new row stands above its footer with the number -1 and learn disabled.
        const int rowsBefore = window.rows.size();
        footer (window, false)->addButton.triggerClick();
        testkit::drainMessages();
        ASSERT_EQ (window.rows.size(), rowsBefore + 1);
        // A new row goes directly above its footer, hence the index minus one.
        auto* row = dynamic_cast<MidiMenuItem*> (window.rows[window.rows.indexOf (footer (window, false)) - 1]);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->shownNumber(), -1);
        EXPECT_FALSE (row->learnButton.isEnabled());

        // Learn stays disabled until a parameter is chosen; choosing also sets the label's shown
        // flag.
        row->chooserButton.triggerClick();
        testkit::drainMessages();
        EXPECT_TRUE (user.items().contains ("Automation Parameters"));
        ASSERT_TRUE (user.choose ("Cab Mix"));
        EXPECT_TRUE (row->learnButton.isEnabled());
        EXPECT_TRUE (
            rig.processor->midiManager.shownFlags.get (rig.processor->midiManager.parameterLabels.indexOf ("Cab Mix"),
                                                       false));

        row->learnButton.triggerClick();
        ASSERT_TRUE (testkit::pumpUntil ([row] { return row->learnButton.caption == "Learning..."; }));
        // Controller 7, value 64, on channel 1. One processed block lets the manager see it, and
        // the row's timer then updates its caption.
        rig.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0);
        rig.runBlocks (1);
        // The row polls every 100 ms.
        EXPECT_TRUE (testkit::pumpUntil ([row] { return row->learnButton.caption == "Learn"; }));
        EXPECT_EQ (row->shownNumber(), 7);

        // The answer is queued before the menu opens so the save dialog receives this path; the
        // file holds "label;number;" pairs.
        user.answers.add (juce::File (getMidiFolder()).getChildFile ("map.kvmidi").getFullPathName());
        window.menuButton.triggerClick();
        testkit::drainMessages();
        ASSERT_TRUE (user.choose ("Save Midi Preset ..."));
        EXPECT_EQ (juce::File (getMidiFolder()).getChildFile ("map.kvmidi").loadFileAsString(), "Cab Mix;7;");
        rig.close();
    }
    // Closing the rig wrote the map to midi.ini in the user data folder.
    EXPECT_TRUE (juce::File (getUserDataFolder() + "midi.ini").loadFileAsString().contains ("Cab Mix;7;"));

    Rig again;
    again.open();
    waitForRebuild (*again.processor);
    auto& window = *again.menu().midiMenu;
    auto* row = parameterRow (window, "Cab Mix");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->shownNumber(), 7);
}

TEST (MidiWindow, LoadingAMapKeepsOtherNumbersAndRebuildsTheRows)
{
    FakeUser user;
    Rig rig;
    rig.open();
    waitForRebuild (*rig.processor);
    auto& manager = rig.processor->midiManager;
    auto& window = *rig.menu().midiMenu;
    // Numbers are set straight on the manager. The loaded map names only Cab Mix, so Input Volume
    // keeping 11 shows that loading merges the map rather than replacing all numbers.
    manager.setControllerForParameter ("Input Volume", 11);
    manager.setControllerForParameter ("Cab Mix", 3);

    auto map = juce::File (getMidiFolder()).getChildFile ("only-cab.kvmidi");
    map.replaceWithText ("Cab Mix;21;");
    user.answers.add (map.getFullPathName());
    // Action 0 is Load. The fake user records each request as "title|folder|pattern|mode".
    window.menuAction (0);
    EXPECT_TRUE (
        user.requests[user.requests.size() - 1].startsWith ("Load Midi Preset|" + getMidiFolder() + "|*.kvmidi|open"));
    waitForRebuild (*rig.processor);
    EXPECT_EQ (manager.midiNumbers.get (manager.parameterLabels.indexOf ("Input Volume"), -1), 11);
    ASSERT_NE (parameterRow (window, "Cab Mix"), nullptr);
    EXPECT_EQ (parameterRow (window, "Cab Mix")->shownNumber(), 21);
    ASSERT_NE (parameterRow (window, "Input Volume"), nullptr);

    // Moving a row's label carries its number; removing the row takes the number away.
    auto* row = parameterRow (window, "Input Volume");
    // Choosing a new label moves the number 11 with it.
    row->choose ("Gate Threshold");
    EXPECT_EQ (manager.midiNumbers.get (manager.parameterLabels.indexOf ("Gate Threshold"), -1), 11);
    // The default 0 differs from the expected -1, so this passes only if the stored entry itself
    // reads -1.
    EXPECT_EQ (manager.midiNumbers.get (manager.parameterLabels.indexOf ("Input Volume"), 0), -1);
    row->removeButton.triggerClick();
    testkit::drainMessages();
    EXPECT_EQ (manager.midiNumbers.get (manager.parameterLabels.indexOf ("Gate Threshold"), 0), -1);
    EXPECT_EQ (parameterRow (window, "Gate Threshold"), nullptr);

    // A row whose label has no number is dropped by the next rebuild, and so is its chosen flag:
    // the label can be chosen again; the rows that stay keep theirs.
    auto chosen = [&manager] (const char* label)
    { return manager.shownFlags.get (manager.parameterLabels.indexOf (label), false); };
    footer (window, false)->addButton.triggerClick();
    testkit::drainMessages();
    auto* fresh = dynamic_cast<MidiMenuItem*> (window.rows[window.rows.indexOf (footer (window, false)) - 1]);
    ASSERT_NE (fresh, nullptr);
    fresh->choose ("Routing");
    EXPECT_TRUE (chosen ("Routing"));
    // Forces a rebuild. The unnumbered Routing row is dropped, its flag clears, and the numbered
    // Cab Mix row stays.
    manager.markChanged();
    EXPECT_TRUE (testkit::pumpUntil ([&window] { return parameterRow (window, "Routing") == nullptr; }));
    EXPECT_EQ (parameterRow (window, "Routing"), nullptr);
    EXPECT_FALSE (chosen ("Routing"));
    EXPECT_TRUE (chosen ("Cab Mix"));
    // createMenu builds the row's label menu; describeMenu marks ticked entries with "[x]".
    parameterRow (window, "Cab Mix")->createMenu();
    EXPECT_TRUE (UiHooks::describeMenu (parameterRow (window, "Cab Mix")->menu).contains ("[x] Cab Mix"));
}

TEST (MidiWindow, ScenePathsAreCheckedAndSceneLearnSkipsUsedNumbers)
{
    FakeUser user;
    Rig rig;
    rig.open();
    waitForRebuild (*rig.processor);
    auto& manager = rig.processor->midiManager;
    auto& window = *rig.menu().midiMenu;
    window.setSize (400, 380);
    manager.setControllerForParameter ("Cab Mix", 7);

    // The scene footer adds a MidiMenuPresetItem rather than a parameter row.
    footer (window, true)->addButton.triggerClick();
    testkit::drainMessages();
    auto* row = dynamic_cast<MidiMenuPresetItem*> (window.rows[window.rows.indexOf (footer (window, true)) - 1]);
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->chooserButton.caption, "Select Preset...");

    const auto folder = testkit::freshFolder ("scenes");
    // A relative path and an absolute path that does not exist are both refused, as is an existing
    // file that is not a preset; none of them adds a scene.
    for (auto* bad : { "relative.kvpreset", "/nowhere/missing.kvpreset" })
        EXPECT_FALSE (row->choosePath (bad)) << bad;
    folder.getChildFile ("Not a preset.txt").replaceWithText ("x");
    EXPECT_FALSE (row->choosePath (folder.getChildFile ("Not a preset.txt").getFullPathName()));
    EXPECT_TRUE (manager.scenes.isEmpty());

    auto preset = folder.getChildFile ("Lead.kvpreset");
    // The rig's own state is saved so the chooser gets a real preset file.
    ASSERT_TRUE (rig.processor->presetManager.savePresetFile (preset));
    row->chooserButton.triggerClick();
    testkit::drainMessages();
    user.answers.add (preset.getFullPathName());
    ASSERT_TRUE (user.choose ("Select User Preset ..."));
    EXPECT_EQ (row->chooserButton.caption, "Lead");
    ASSERT_EQ (manager.scenes.size(), 1);

    EXPECT_TRUE (row->learnButton.isEnabled());
    row->learnButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([row] { return row->learnButton.caption == "Learning..."; }));
    // Scene learn must skip numbers held by parameters.
    rig.midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 10), 0); // used by Cab Mix: ignored
    rig.runBlocks (1);
    // Still learning: the row's caption follows this state on its timer.
    EXPECT_EQ (manager.learnTarget.load(), -2);
    EXPECT_EQ (manager.learnScene.load(), manager.indexOfScene (row->scene));
    testkit::drainMessages();
    EXPECT_EQ (row->learnButton.caption, "Learning...");
    // A program change finishes the scene learn.
    rig.midi.addEvent (juce::MidiMessage::programChange (1, 5), 0);
    rig.runBlocks (1);
    EXPECT_TRUE (testkit::pumpUntil ([row] { return row->learnButton.caption == "Learn"; }));
    // The number as the MIDI processing forms it from the bank and the program.
    const int number = manager.getSceneNumber (row->scene);
    // The number is checked only for range and for not being 7, then mapped back to the preset
    // path.
    EXPECT_GE (number, 0);
    EXPECT_NE (number, 7);
    EXPECT_EQ (manager.findScenePreset (number), preset.getFullPathName());
}

TEST (MidiWindow, UnassignedRowsShowADashAndTheWindowLeavesTheFooterFree)
{
    // open(true) builds and shows the editor, so a display is needed.
    REQUIRE_DISPLAY();
    FakeUser user;
    Rig rig;
    auto& editor = rig.open (true);
    waitForRebuild (*rig.processor);
    auto& menu = rig.menu();
    auto& window = *menu.midiMenu;

    // -1 means unassigned and shows as a dash; 0 is a real number.
    EXPECT_EQ (midiNumberText (-1), "-");
    EXPECT_EQ (midiNumberText (0), "0");
    EXPECT_EQ (midiNumberText (7), "7");

    // One assigned row and one row still without a number.
    rig.processor->midiManager.setControllerForParameter ("Cab Mix", 7);
    rig.processor->midiManager.markChanged();
    waitForRebuild (*rig.processor);
    footer (window, false)->addButton.triggerClick();
    // The click is not drained; pumpUntil waits for the empty-caption row to appear.
    ASSERT_TRUE (testkit::pumpUntil ([&] { return parameterRow (window, {}) != nullptr; }));
    EXPECT_EQ (parameterRow (window, {})->shownNumber(), -1);

    editor.header.midiButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return window.isShowing(); }));
    // The window sits between the editor's header and footer.
    EXPECT_LE (menu.window.getBottom(), editor.footer.getY());
    EXPECT_GT (menu.window.getY(), editor.header.getBottom());
    // The menu button is no taller than the rows' buttons and sits inside the bottom strip.
    EXPECT_LE (window.menuButton.getHeight(), 30);
    // The menu button must lie within the bottom 60 pixels of the window.
    EXPECT_GE (window.menuButton.getY(), window.getHeight() - 60);
    EXPECT_LE (window.menuButton.getBottom(), window.getHeight());
    rig.screenshot ("window-midi-over-the-rig");
}

#include "tests/windows/WindowsKit.h"
#include "tests/testkit/FactoryPresets.h"
#include "tests/testkit/GuitarSignal.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/RigLevel.h"
#include <functional>

using namespace windows;

namespace
{
juce::StringArray rowNames (FileBrowser& b)
{
    juce::StringArray names;
    for (auto* item : b.items)
        names.add (item->isBackEntry ? juce::String ("parent") : item->file.getFileName());
    return names;
}

juce::File makeTree()
{
    auto root = testkit::freshFolder ("browse");
    for (auto* name : { "Beta", "alpha", "_x", ".hid", "Folder.v2" })
        root.getChildFile (name).createDirectory();
    for (auto* name : { "a.kvpreset", "b.KVPRESET", ".h.kvpreset", "notes.txt", "Beta/inner.kvpreset" })
        root.getChildFile (name).replaceWithText ("x");
    return root;
}
} // namespace

TEST (FileBrowser, OrderExtensionRuleHiddenEntriesAndStriping)
{
    auto root = makeTree();
    FileBrowser browser (root.getFullPathName(), ".kvpreset");
    browser.setSize (300, 200);

    // Extensions match exactly, case included, as Linux file names do: "b.KVPRESET" is not listed.
    EXPECT_EQ (rowNames (browser).joinIntoString (","), "parent,alpha,Beta,Folder.v2,_x,a.kvpreset");
    juce::Array<bool> striping;
    for (auto* item : browser.items)
        striping.add (item->striped);
    EXPECT_EQ (striping, (juce::Array<bool> { false, true, false, true, false, true }));
    EXPECT_EQ (browser.items[0]->file, root.getParentDirectory());
    EXPECT_EQ (browser.items[5]->getBounds(),
               juce::Rectangle<int> (0, 120, 300 - browser.viewport.getScrollBarThickness() - 4, 24));
    EXPECT_EQ (browser.list.getHeight(), 7 * 24);

    FileBrowser all (root.getFullPathName(), "*");
    EXPECT_EQ (rowNames (all).joinIntoString (","), "parent,alpha,Beta,Folder.v2,_x,a.kvpreset,b.KVPRESET,notes.txt");

    FileBrowser missing (root.getChildFile ("nope").getFullPathName(), ".kvpreset");
    EXPECT_EQ (missing.items.size(), 1);
    FileBrowser relative ("relative/path", ".kvpreset");
    EXPECT_EQ (relative.items.size(), 1);
}

TEST (FileBrowser, RowColoursFollowTheirState)
{
    FileBrowserItem row (juce::File ("/tmp/x.kvpreset"), false, false);
    EXPECT_EQ (row.fillColour().getARGB(), 0xff363436u);
    row.hovered = true;
    EXPECT_EQ (row.fillColour().getARGB(), 0xff403d40u);
    row.striped = true;
    EXPECT_EQ (row.fillColour().getARGB(), 0xe6403d40u);
    row.hovered = false;
    EXPECT_EQ (row.fillColour().getARGB(), 0xb2363436u);
    row.selected = true;
    EXPECT_EQ (row.fillColour().getARGB(), 0xff1674dau);
}

TEST (FileBrowser, ArrowsSelectFoldersOpenFilesAndWrap)
{
    auto root = makeTree();
    FileBrowser browser (root.getFullPathName(), ".kvpreset");
    browser.setSize (300, 60);
    juce::Array<juce::File> chosen;
    browser.onFileChosen = [&chosen] (const juce::File& f) { chosen.add (f); };

    browser.selectNext(); // nothing selected: the first entry after the parent row
    EXPECT_TRUE (browser.items[1]->selected);
    EXPECT_TRUE (chosen.isEmpty()); // a folder is only selected
    for (int i = 0; i < 4; ++i)
        browser.selectNext();
    ASSERT_EQ (chosen.size(), 1);
    EXPECT_EQ (chosen[0].getFileName(), "a.kvpreset");
    EXPECT_GT (browser.viewport.getViewPositionY(), 0);
    int selectedCount = 0;
    for (auto* item : browser.items)
        selectedCount += item->selected ? 1 : 0;
    EXPECT_EQ (selectedCount, 1);

    browser.selectNext(); // wraps to the parent row and the top
    EXPECT_TRUE (browser.items[0]->selected);
    EXPECT_EQ (browser.viewport.getViewPositionY(), 0);

    FileBrowser other (root.getFullPathName(), ".kvpreset");
    other.onFileChosen = [&chosen] (const juce::File& f) { chosen.add (f); };
    other.selectPrevious(); // nothing selected: the last row
    EXPECT_TRUE (other.items.getLast()->selected);
    EXPECT_EQ (chosen.size(), 2);

    // Opening a folder enters it; the owner hears of the new folder.
    juce::String heard;
    other.onFolderChanged = [&heard] (const juce::String& p) { heard = p; };
    other.openEntry (root.getChildFile ("Beta"));
    EXPECT_EQ (heard, root.getChildFile ("Beta").getFullPathName());
    EXPECT_EQ (rowNames (other).joinIntoString (","), "parent,inner.kvpreset");
}

// Opened again after presets were added and deleted outside, the preset browser lists its folder
// as it is now, whether it is the loaded preset's folder or the one the user went to.
TEST (PresetBrowser, OpenedAgainItListsTheFilesAsTheyAreNow)
{
    Rig rig;
    rig.open();
    auto& menu = rig.menu();
    auto& browser = *menu.presetBrowser;
    for (const bool presetThere : { false, true })
    {
        SCOPED_TRACE (presetThere ? "the loaded preset's folder" : "the folder the user went to");
        const auto folder = testkit::freshFolder ("outside");
        for (auto* name : { "Kept", "Old" })
            ASSERT_TRUE (folder.getChildFile (juce::String (name) + ".kvpreset").replaceWithText ("x"));
        if (presetThere)
            ASSERT_TRUE (rig.processor->presetManager.savePresetFile (folder.getChildFile ("Kept.kvpreset")));
        menu.showWindow (2);
        browser.openEntry (folder);
        EXPECT_EQ (rowNames (browser).joinIntoString (","), "parent,Kept.kvpreset,Old.kvpreset");
        menu.closeWindow();

        ASSERT_TRUE (folder.getChildFile ("Old.kvpreset").deleteFile());
        ASSERT_TRUE (folder.getChildFile ("New.kvpreset").replaceWithText ("x"));
        menu.showWindow (2);
        EXPECT_EQ (browser.currentFolder, folder.getFullPathName());
        EXPECT_EQ (rowNames (browser).joinIntoString (","), "parent,Kept.kvpreset,New.kvpreset");
        menu.closeWindow();
    }
}

TEST (PresetBrowser, SavesListsAndLoadsAPresetIntoTheProcessor)
{
    FakeUser user;
    Rig rig;
    rig.open();
    auto& browser = *rig.menu().presetBrowser;
    browser.setSize (550, 330);
    EXPECT_TRUE (browser.factoryButton.getToggleState());
    EXPECT_EQ (browser.viewport.getBounds(), juce::Rectangle<int> (4, 36, 542, 258));
    EXPECT_EQ (browser.saveButton.getBounds(), juce::Rectangle<int> (438, 302, 104, 24));
    EXPECT_EQ (browser.factoryButton.getBounds(), juce::Rectangle<int> (155, 302, 120, 24));
    EXPECT_EQ (browser.ignoreRoutingButton.getBounds().getCentre(), juce::Point<int> (282, 16));

    rig.set ("inVolume", 3.0f);
    rig.set ("cabmix", 0.25f);
    const auto presetPath = juce::File (getUserPresetFolder()).getChildFile ("Crunch Lead.kvpreset");
    user.answers.add (presetPath.getFullPathName());
    browser.saveButton.triggerClick();
    testkit::drainMessages();
    ASSERT_TRUE (user.requests[0].startsWith ("Save Preset|" + getUserPresetFolder() + "|*.kvpreset|save"));
    ASSERT_TRUE (presetPath.existsAsFile());
    EXPECT_EQ (rig.processor->presetManager.presetName, "Crunch Lead");
    EXPECT_EQ (browser.currentFolder, presetPath.getParentDirectory().getFullPathName());
    EXPECT_TRUE (rowNames (browser).contains ("Crunch Lead.kvpreset"));
    // No temporary file is left beside it.
    EXPECT_EQ (presetPath.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);

    rig.set ("inVolume", 7.0f);
    rig.set ("cabmix", 0.8f);
    browser.openEntry (presetPath);
    rig.settle();
    EXPECT_NEAR (rig.get ("inVolume"), 3.0f, 1.0e-3f);
    EXPECT_NEAR (rig.get ("cabmix"), 0.25f, 1.0e-3f);
    // The whole state is the one saved.
    juce::MemoryBlock saved, now;
    presetPath.loadFileAsData (saved);
    rig.processor->presetManager.writeState (now, {});
    EXPECT_TRUE (saved == now);

    // With the levels ignored the input keeps its current value, the rest comes from the preset.
    rig.set ("inVolume", 6.0f);
    rig.set ("cabmix", 0.9f);
    browser.ignoreLevels = 1;
    browser.openEntry (presetPath);
    rig.settle();
    EXPECT_NEAR (rig.get ("inVolume"), 6.0f, 1.0e-3f);
    EXPECT_NEAR (rig.get ("cabmix"), 0.25f, 1.0e-3f);
}

// A file the browser lists that is no whole-rig preset loads nothing and says why; the header's
// arrows step over it.
TEST (PresetBrowser, AFileThatIsNoRigPresetIsRefusedWithAMessage)
{
    FakeUser user;
    Rig rig;
    auto& editor = rig.open();
    auto& browser = *rig.menu().presetBrowser;
    auto& manager = rig.processor->presetManager;
    const juce::File folder (getUserPresetFolder());

    manager.ampSlot.setGear ("_Torbek", nullptr, false);
    const auto gearPreset = folder.getChildFile ("Rig B Torbek.kvpreset");
    ASSERT_TRUE (PresetManager::saveModulePreset (manager.ampSlot, gearPreset));
    rig.set ("inVolume", 4.0f);
    juce::MemoryBlock whole;
    manager.writeState (whole, "Rig C");
    const auto cut = folder.getChildFile ("Cut.kvpreset");
    ASSERT_TRUE (cut.replaceWithData (whole.getData(), whole.getSize() / 2));
    const auto text = folder.getChildFile ("Notes.kvpreset");
    ASSERT_TRUE (text.replaceWithText ("not a preset"));
    const auto zed = folder.getChildFile ("Rig C.kvpreset");
    ASSERT_TRUE (zed.replaceWithData (whole.getData(), whole.getSize()));
    // After the start-up scan, the last save reads the header's list again, with every file above.
    ASSERT_TRUE (testkit::pumpUntil ([&] { return rig.processor->presetListReady.load(); }, 20000));
    const auto rig1 = folder.getChildFile ("Rig A.kvpreset");
    ASSERT_TRUE (manager.savePresetFile (rig1));
    ASSERT_TRUE (rig.processor->presetNames.contains ("Rig B Torbek"));
    juce::MemoryBlock before;
    manager.writeState (before, {});

    const struct
    {
        juce::File file;
        const char* reason;
    } cases[] = {
        { gearPreset, "It is a gear preset of Torbek+; load it with \"Load Torbek+ Preset ...\"" },
        { cut, "It is not a preset (or it is cut short)." },
        { text, "It is not a preset (or it is cut short)." },
        { folder.getChildFile ("Gone.kvpreset"), "It is not there." },
    };
    for (const auto& c : cases)
    {
        user.messages.clear();
        browser.openEntry (c.file);
        testkit::drainMessages();
        rig.settle();
        ASSERT_EQ (user.messages.size(), 1) << c.file.getFileName();
        EXPECT_TRUE (user.messages[0].startsWith ("Preset Not Loaded|\"" + c.file.getFileName() + "\" was not loaded"))
            << user.messages[0];
        EXPECT_TRUE (user.messages[0].contains (c.reason)) << user.messages[0];
        juce::MemoryBlock now;
        manager.writeState (now, {});
        EXPECT_TRUE (before == now) << c.file.getFileName();
    }

    // Rig A, then Rig B Torbek (a gear preset, stepped over), then Rig C; and back.
    user.messages.clear();
    browser.openEntry (rig1);
    testkit::drainMessages();
    EXPECT_TRUE (user.messages.isEmpty()) << user.messages.joinIntoString ("\n");
    EXPECT_EQ (manager.presetName, "Rig A");
    editor.header.arrowF.triggerClick();
    ASSERT_TRUE (testkit::drainMessages());
    EXPECT_EQ (manager.presetName, "Rig C");
    editor.header.arrowB.triggerClick();
    ASSERT_TRUE (testkit::drainMessages());
    EXPECT_EQ (manager.presetName, "Rig A");
    EXPECT_TRUE (user.messages.isEmpty()) << user.messages.joinIntoString ("\n");
    for (const auto& file : { gearPreset, cut, text, zed, rig1 })
        file.deleteFile();
}

TEST (PresetBrowser, SavingNeverOverwritesAnotherFileSilently)
{
    FakeUser user;
    Rig rig;
    rig.open();
    auto& browser = *rig.menu().presetBrowser;
    const juce::File folder (getUserPresetFolder());

    // A name typed without the extension gets it; an existing file of that name is left alone
    // when the user cancels the question.
    browser.savePresetTo (folder.getChildFile ("Clean").getFullPathName());
    EXPECT_TRUE (folder.getChildFile ("Clean.kvpreset").existsAsFile());
    auto keep = folder.getChildFile ("Keep.kvpreset");
    keep.replaceWithText ("mine");
    browser.savePresetTo (folder.getChildFile ("Keep").getFullPathName());
    EXPECT_EQ (keep.loadFileAsString(), "mine");
    EXPECT_EQ (user.messages.size(), 1);
    browser.savePresetTo ("relative.kvpreset");
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("relative.kvpreset").exists());

    // A cancelled dialog writes nothing.
    const int before = folder.getNumberOfChildFiles (juce::File::findFiles);
    browser.saveButton.triggerClick();
    testkit::drainMessages();
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), before);

    // Closing the editor remembers the folder for the next one.
    browser.readFolder (folder.getFullPathName());
    rig.close();
    rig.open();
    EXPECT_EQ (rig.menu().presetBrowser->currentFolder, folder.getFullPathName());
    // The folder buttons tick the root of the folder listed.
    EXPECT_TRUE (rig.menu().presetBrowser->userButton.getToggleState());
    EXPECT_FALSE (rig.menu().presetBrowser->factoryButton.getToggleState());
}

// Each answer of the save dialogs ends in a saved file or a message saying why not; the header
// names the preset only when it was saved.
TEST (PresetBrowser, EverySaveIsWrittenOrToldWhyNot)
{
    FakeUser user;
    Rig rig;
    rig.open();
    auto& browser = *rig.menu().presetBrowser;
    auto& manager = rig.processor->presetManager;
    const juce::File folder (getUserPresetFolder());
    const auto keep = folder.getChildFile ("Keep.kvpreset");
    const auto readOnly = testkit::freshFolder ("read-only");
    readOnly.setReadOnly (true);
    const bool permissionsHold = ! readOnly.getChildFile ("probe").create().wasOk();
    readOnly.getChildFile ("probe").deleteFile();

    struct Case
    {
        const char* what;
        juce::String typed;        // the dialog's answer
        juce::StringArray buttons; // answers to the message boxes
        juce::uint64 roomLeft;     // 0: room enough
        juce::File expectedFile;   // written with the state, else unchanged
        const char* message;       // part of the one message shown, empty for none
    };
    const Case cases[] = {
        { "typed existing name, overwritten",
          folder.getFullPathName() + "/Keep",
          { "Overwrite" },
          0,
          keep,
          "There's already a file called: " },
        { "typed existing name, cancelled",
          folder.getFullPathName() + "/Keep",
          { "Cancel" },
          0,
          {},
          "Are you sure you want to overwrite it?" },
        { "clicked existing file", keep.getFullPathName(), {}, 0, keep, "" },
        { "name too long",
          folder.getFullPathName() + "/" + juce::String::repeatedString ("n", 300),
          {},
          0,
          {},
          "File name too long" },
        { "full disk", keep.getFullPathName(), {}, 64, {}, "was not saved:\nCould not write" },
        { "hidden name", folder.getFullPathName() + "/.Secret", {}, 0, {}, "hidden from the preset lists" },
        { "read-only folder", readOnly.getFullPathName() + "/Mine", {}, 0, {}, "Permission denied" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (juce::String (c.what) == "read-only folder" && ! permissionsHold)
            continue; // root writes anyway
        keep.replaceWithText ("mine");
        const auto listed = folder.findChildFiles (juce::File::findFiles, false, "*");
        manager.presetName = "Before";
        user.messages.clear();
        user.buttonAnswers = c.buttons;
        user.answers.add (c.typed);
        {
            std::unique_ptr<testkit::NearlyFullDisk> disk;
            if (c.roomLeft > 0)
                disk = std::make_unique<testkit::NearlyFullDisk> (c.roomLeft);
            browser.saveButton.triggerClick();
            testkit::drainMessages();
        }

        if (c.expectedFile != juce::File())
        {
            juce::MemoryBlock saved, state;
            c.expectedFile.loadFileAsData (saved);
            manager.writeState (state, {});
            EXPECT_TRUE (saved == state);
            EXPECT_EQ (manager.presetName, c.expectedFile.getFileNameWithoutExtension());
        }
        else
        {
            EXPECT_EQ (keep.loadFileAsString(), "mine");
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*"), listed);
            EXPECT_EQ (readOnly.getNumberOfChildFiles (juce::File::findFiles), 0);
            EXPECT_EQ (manager.presetName, "Before");
        }
        if (juce::String (c.message).isEmpty())
            EXPECT_TRUE (user.messages.isEmpty()) << user.messages.joinIntoString ("\n");
        else
        {
            ASSERT_EQ (user.messages.size(), 1);
            EXPECT_TRUE (user.messages[0].contains (c.message)) << user.messages[0];
        }
    }
    readOnly.setReadOnly (false);

    // After a save the browser lists the user folder with its button ticked.
    EXPECT_EQ (browser.currentFolder, folder.getFullPathName());
    EXPECT_TRUE (browser.userButton.getToggleState());
    EXPECT_FALSE (browser.factoryButton.getToggleState());
}

// A module preset saved under a plain name gets the extension its load dialog lists.
TEST (PresetBrowser, ModulePresetsGetTheirExtension)
{
    FakeUser user;
    Rig rig;
    auto& manager = rig.processor->presetManager;
    auto& slot = manager.ampSlot;
    slot.setGear ("_Torbek", nullptr, false);
    ASSERT_NE (slot.getNewestGear(), nullptr);
    const auto folder = PresetManager::getModulePresetFolder (*slot.getNewestGear());
    user.answers.add (folder.getChildFile ("Plain").getFullPathName());
    manager.doAction (&slot, 0);
    testkit::drainMessages();
    const auto saved = folder.getChildFile ("Plain.kvpreset");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Plain").exists());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, "*.kvpreset"), juce::Array<juce::File> { saved });
    EXPECT_EQ (user.requests[0], "Save Preset|" + folder.getFullPathName() + "|*.kvpreset|save");

    // A failed save says so.
    user.answers.add (folder.getChildFile (".Hidden").getFullPathName());
    manager.doAction (&slot, 0);
    testkit::drainMessages();
    ASSERT_EQ (user.messages.size(), 1);
    EXPECT_TRUE (user.messages[0].startsWith ("Preset Not Saved|")) << user.messages[0];
}

// Every save dialog, opened as the user opens it: a name typed without the extension gets it (so
// the load dialog lists the file), an existing file of that name is replaced only after the
// Overwrite question, a hidden name is refused with a message, and after a message the dialog
// comes back on the name typed, where a corrected name saves. After Cancel at the Overwrite
// question and after a failed save, the dialogs and messages are those of the screen, answered
// through their buttons: each comes up over the application's window, the dialog the first time
// and when it comes back.
TEST (SaveDialogs, EachAddsItsExtensionAsksBeforeReplacingAndComesBackAfterAMessage)
{
    REQUIRE_DISPLAY();
    gallery::installQuietXErrorHandler();
    FakeUser user;
    SavingRig saving;
    ASSERT_TRUE (saving.open());
    auto& rig = saving.rig;
    auto& menu = rig.menu();
    const auto& moduleFolder = saving.moduleFolder;
    // The editor in a window, as the application shows it, away from the middle of the screen.
    juce::DocumentWindow window ("Rigmora", juce::Colours::black, 0);
    window.setContentNonOwned (rig.editor.get(), true);
    window.setTopLeftPosition (120, 160);
    window.setVisible (true);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return window.isShowing(); }));
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    ASSERT_NE (window.getScreenBounds().getCentre(), screen.getCentre());
    auto fromMidiMenu = [&] (const char* item)
    {
        menu.showWindow (1);
        menu.midiMenu->menuButton.triggerClick();
        testkit::drainMessages();
        EXPECT_TRUE (user.choose (item));
    };

    struct Dialog
    {
        const char* title;
        juce::String folder, extension;
        const char* notSaved;      // the message's "title|start"
        juce::Component& openedIn; // the window the user opens it from
        std::function<void()> open;
    };
    const Dialog dialogs[] = {
        { "Save Preset", getUserPresetFolder(), ".kvpreset", "Preset Not Saved|The preset", menu.window,
          [&]
          {
              menu.showWindow (2);
              menu.presetBrowser->saveButton.triggerClick();
          } },
        { "Save Preset", moduleFolder.getFullPathName(), ".kvpreset", "Preset Not Saved|The preset", window,
          [&] { saving.openGearSave(); } },
        { "Save Midi Preset", getMidiFolder(), ".kvmidi", "Midi Preset Not Saved|The Midi preset", menu.window,
          [&] { fromMidiMenu ("Save Midi Preset ..."); } },
        { "Save Scene Preset", getSceneFolder(), ".kvscene", "Scene Preset Not Saved|The scene preset", menu.window,
          [&] { fromMidiMenu ("Save Scene Preset..."); } },
        { "Convert 3D Cab To IR", Cab3DView::convertedIRFolder().getFullPathName(), ".wav", "IR Not Saved|The IR",
          window, [&] { saving.openIRSave(); } },
    };
    for (const auto& d : dialogs)
    {
        SCOPED_TRACE (juce::String (d.title) + " in " + d.folder);
        const juce::File folder (d.folder);
        auto path = [&] (const juce::String& name) { return folder.getChildFile (name).getFullPathName(); };
        // On the screen, or answered in place (cheaper).
        auto open = [&] (const juce::StringArray& typed, const juce::StringArray& buttons, bool onScreen = false)
        {
            user.onScreen = onScreen;
            user.requests.clear();
            user.messages.clear();
            user.dialogBounds.clear();
            user.messageBounds.clear();
            user.answers = typed;
            user.buttonAnswers = buttons;
            d.open();
            testkit::drainMessages();
            if (! onScreen)
                return;
            // Each dialog shown (the one that came back too) and each message lay over the window
            // the dialog was opened from, whole on the screen.
            EXPECT_EQ (user.dialogBounds.size(), user.requests.size());
            EXPECT_EQ (user.messageBounds.size(), user.messages.size());
            const auto over = d.openedIn.getScreenBounds().getCentre();
            EXPECT_TRUE (d.openedIn.isShowing());
            for (const auto* bounds : { &user.dialogBounds, &user.messageBounds })
                for (const auto& shown : *bounds)
                {
                    EXPECT_LE (shown.getCentre().getDistanceFrom (over), 1) << shown.toString();
                    EXPECT_TRUE (screen.contains (shown)) << shown.toString();
                }
        };
        auto clear = [&]
        {
            for (auto* name : { "Plain", "Keep", "Taken", "Free" })
                juce::File (path (name + d.extension)).deleteRecursively();
        };
        clear(); // other tests of this program save in the same folders
        const auto asked = juce::String (d.title) + "|" + d.folder + "|*" + d.extension + "|save";
        auto askedAgainOn = [&] (const juce::String& typed) {
            return juce::StringArray { asked, asked + "|" + typed };
        };

        open ({ path ("Plain") }, {});
        EXPECT_TRUE (juce::File (path ("Plain" + d.extension)).existsAsFile());
        EXPECT_FALSE (juce::File (path ("Plain")).exists());
        EXPECT_EQ (user.requests, juce::StringArray { asked });
        EXPECT_TRUE (user.messages.isEmpty()) << user.messages.joinIntoString ("\n");

        // An existing file typed without its extension: Cancel keeps it and brings the dialog
        // back; Overwrite replaces it.
        const juce::File keep (path ("Keep" + d.extension));
        keep.replaceWithText ("mine");
        open ({ path ("Keep") }, { "Cancel" }, true);
        EXPECT_EQ (keep.loadFileAsString(), "mine");
        ASSERT_EQ (user.messages.size(), 1);
        EXPECT_EQ (user.messages[0], "File already exists|There's already a file called: " + keep.getFullPathName()
                                         + "\n\nAre you sure you want to overwrite it?");
        EXPECT_EQ (user.requests, askedAgainOn (path ("Keep")));
        open ({ path ("Keep") }, { "Overwrite" });
        EXPECT_NE (keep.loadFileAsString(), "mine");
        EXPECT_EQ (user.messages.size(), 1);

        // A hidden name: refused, nothing written.
        open ({ path (".Hidden") }, {});
        ASSERT_EQ (user.messages.size(), 1);
        EXPECT_TRUE (user.messages[0].startsWith (
            d.notSaved + juce::String (" \".Hidden\" was not saved:\nA name starting with \".\" is hidden")))
            << user.messages[0];
        EXPECT_FALSE (juce::File (path (".Hidden")).exists());
        EXPECT_FALSE (juce::File (path (".Hidden" + d.extension)).exists());
        EXPECT_EQ (user.requests, askedAgainOn (path (".Hidden")));

        // A save that fails (a folder has the name) is told with its reason; in the dialog that
        // comes back another name saves.
        const juce::File taken (path ("Taken" + d.extension));
        ASSERT_TRUE (taken.createDirectory());
        open ({ path ("Taken"), path ("Free") }, {}, true);
        ASSERT_EQ (user.messages.size(), 1);
        EXPECT_EQ (user.messages[0], d.notSaved + juce::String (" \"Taken\" was not saved:\nA folder has this name."));
        EXPECT_EQ (user.requests, askedAgainOn (path ("Taken")));
        EXPECT_TRUE (taken.isDirectory());
        EXPECT_TRUE (juce::File (path ("Free" + d.extension)).existsAsFile());

        clear();
    }
}

// A save into a subfolder of either root lists that subfolder with its root's button ticked;
// a folder outside both ticks neither.
TEST (PresetBrowser, ASaveTicksTheRootItLiesIn)
{
    FakeUser user;
    Rig rig;
    rig.open();
    auto& browser = *rig.menu().presetBrowser;
    const juce::File userRoot (getUserPresetFolder()), factoryRoot (rig.processor->presetManager.factoryPresetFolder);
    const struct
    {
        juce::File folder;
        bool factoryTicked, userTicked;
    } cases[] = {
        { userRoot.getChildFile ("Sub"), false, true },
        { factoryRoot.getChildFile ("My Clean"), true, false },
        { factoryRoot, true, false },
        { userRoot, false, true },
        { testkit::freshFolder ("elsewhere"), false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder.getFullPathName());
        ASSERT_TRUE (c.folder.createDirectory());
        // The other root ticked before.
        (c.factoryTicked ? browser.userButton : browser.factoryButton).triggerClick();
        const auto saved = c.folder.getChildFile ("Mine.kvpreset");
        user.answers.add (saved.getFullPathName());
        browser.saveButton.triggerClick();
        testkit::drainMessages();
        ASSERT_TRUE (saved.existsAsFile());
        EXPECT_EQ (browser.currentFolder, c.folder.getFullPathName());
        EXPECT_TRUE (rowNames (browser).contains ("Mine.kvpreset"));
        EXPECT_EQ (browser.factoryButton.getToggleState(), c.factoryTicked);
        EXPECT_EQ (browser.userButton.getToggleState(), c.userTicked);
        saved.deleteFile();
    }
    userRoot.getChildFile ("Sub").deleteRecursively();
    factoryRoot.getChildFile ("My Clean").deleteRecursively();
}

namespace
{
// The preset browser of an editor on the screen, worked as the user works it: the header's preset
// name opens it, the window's close button closes it, a row is opened by a double click.
struct BrowserUser
{
    Rig& rig;
    FakeUser& user;

    HeaderComponent& header() { return rig.editor->header; }
    PresetBrowser& browser() { return *rig.menu().presetBrowser; }
    PresetManager& manager() { return rig.processor->presetManager; }
    void click (juce::Button& button)
    {
        button.triggerClick();
        testkit::drainMessages();
    }
    void open() { click (header().presetsButton); }
    void close()
    {
        ASSERT_NE (rig.menu().window.getCloseButton(), nullptr);
        click (*rig.menu().window.getCloseButton());
    }
    void saveAs (const juce::File& file)
    {
        user.answers.add (file.getFullPathName());
        browser().saveButton.triggerClick();
        testkit::drainMessages();
    }
    // False when the list shows no such row.
    bool doubleClick (const juce::File& file)
    {
        for (auto* item : browser().items)
            if (! item->isBackEntry && item->file == file)
            {
                item->onOpen();
                testkit::drainMessages();
                return true;
            }
        return false;
    }
    void arrow (bool forward) { click (forward ? header().arrowF : header().arrowB); }
    // From a start with no preset loaded, the header's arrow loads the first factory preset.
    void arrowFromNothing()
    {
        manager().presetName = PresetManager::defaultPresetName;
        arrow (true);
    }
};

void writePreset (PresetManager& manager, const juce::File& file)
{
    juce::MemoryBlock block;
    manager.writeState (block, file.getFileNameWithoutExtension());
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithData (block.getData(), block.getSize()));
}
} // namespace

// However the list got to its folder (a save, a load from the other root, the header's arrows, a
// preset whose folder went, the parent row), the browser lists the folder of the root it ticks,
// and a double click loads from the folder listed. The first case is the one seen: an arrow into a
// factory preset, a save into "User Presets", the browser closed and opened again.
TEST (PresetBrowser, ItListsTheFolderOfTheRootItTicks)
{
    REQUIRE_DISPLAY();
    FakeUser user;
    Rig rig;
    rig.open (true);
    BrowserUser u { rig, user };
    auto& manager = u.manager();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return rig.processor->presetListReady.load(); }, 20000));
    const auto factory = testkit::freshFolder ("factory");
    manager.factoryPresetFolder = factory.getFullPathName();
    const juce::File userRoot (manager.userPresetFolder);
    writePreset (manager, factory.getChildFile ("Clean/Cadrow Capture.kvpreset"));
    writePreset (manager, factory.getChildFile ("Clean/Dulcet.kvpreset"));
    writePreset (manager, userRoot.getChildFile ("Mine.kvpreset"));
    // The first entry of the user root (its sub-folders come first): the arrow back from it goes
    // to the last factory preset.
    writePreset (manager, userRoot.getChildFile ("0 First/Deep.kvpreset"));
    const auto goneFolder = userRoot.getChildFile ("Gone Soon");
    writePreset (manager, goneFolder.getChildFile ("Gone.kvpreset"));

    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::File listed;
        int ticked; // 0 neither, 1 "Factory Presets", 2 "User Presets"
    };
    const Case cases[] = {
        { "an arrow into a factory preset, a save into User Presets",
          [&]
          {
              u.arrowFromNothing();
              u.open();
              u.saveAs (userRoot.getChildFile ("Repro One.kvpreset"));
              u.close();
              u.open();
          },
          userRoot, 2 },
        { "an arrow into a factory preset, a save into a sub-folder of User Presets",
          [&]
          {
              u.arrowFromNothing();
              u.open();
              EXPECT_TRUE (userRoot.getChildFile ("Sub").createDirectory());
              u.saveAs (userRoot.getChildFile ("Sub/Repro Two.kvpreset"));
              u.close();
              u.open();
          },
          userRoot.getChildFile ("Sub"), 2 },
        { "an arrow into a factory preset, a load from User Presets",
          [&]
          {
              u.arrowFromNothing();
              u.open();
              u.click (u.browser().userButton);
              EXPECT_TRUE (u.doubleClick (userRoot.getChildFile ("Mine.kvpreset")));
              u.close();
              u.open();
          },
          userRoot, 2 },
        { "a load from User Presets, an arrow into the factory presets",
          [&]
          {
              u.open();
              u.click (u.browser().userButton);
              EXPECT_TRUE (u.doubleClick (userRoot.getChildFile ("0 First")));
              EXPECT_TRUE (u.doubleClick (userRoot.getChildFile ("0 First/Deep.kvpreset")));
              u.close();
              u.arrow (false);
              EXPECT_EQ (manager.presetName, "Dulcet");
              u.open();
          },
          factory.getChildFile ("Clean"), 1 },
        { "the loaded preset's folder removed",
          [&]
          {
              u.open();
              u.click (u.browser().userButton);
              EXPECT_TRUE (u.doubleClick (goneFolder));
              EXPECT_TRUE (u.doubleClick (goneFolder.getChildFile ("Gone.kvpreset")));
              u.close();
              EXPECT_TRUE (goneFolder.deleteRecursively());
              u.open();
          },
          userRoot, 2 },
        { "the parent row of the factory root",
          [&]
          {
              u.arrowFromNothing();
              u.open();
              u.click (u.browser().factoryButton);
              u.browser().openEntry (u.browser().items[0]->file);
          },
          factory.getParentDirectory(), 0 },
    };
    const juce::StringArray ours { "Cadrow Capture", "Dulcet", "Mine", "Deep", "Repro One", "Repro Two" };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        auto& browser = u.browser();
        EXPECT_TRUE (browser.isShowing());
        EXPECT_EQ (juce::File (browser.currentFolder), c.listed);
        EXPECT_EQ (browser.factoryButton.getToggleState(), c.ticked == 1);
        EXPECT_EQ (browser.userButton.getToggleState(), c.ticked == 2);
        if (&c == &cases[0])
        {
            EXPECT_TRUE (rowNames (browser).contains ("Repro One.kvpreset"));
            rig.screenshot ("window-presets-saved-and-opened-again");
        }
        // A double click on a preset row loads that preset, from the folder listed.
        for (auto* item : browser.items)
            if (! item->isBackEntry && ours.contains (item->file.getFileNameWithoutExtension()))
            {
                manager.presetName = "Before";
                EXPECT_TRUE (u.doubleClick (item->file));
                EXPECT_EQ (manager.getPresetFile(), item->file);
                EXPECT_EQ (manager.presetName, item->file.getFileNameWithoutExtension());
                break;
            }
        u.close();
    }
    for (auto* name : { "Mine.kvpreset", "Repro One.kvpreset", "0 First", "Sub" })
        userRoot.getChildFile (name).deleteRecursively();
}

// Presets added and renamed in the user folder after the preset list was read: the header's arrows
// step through the rows the browser lists (over a file that does not load and a link back to the
// folder), on into the factory presets, and back.
TEST (PresetBrowser, TheHeaderArrowsStepThroughTheRowsItListsNow)
{
    FakeUser user;
    Rig rig;
    rig.open();
    BrowserUser u { rig, user };
    auto& p = *rig.processor;
    auto& manager = u.manager();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return p.presetListReady.load(); }, 20000));
    const auto root = testkit::freshFolder ("arrows");
    const auto users = root.getChildFile ("User Presets"), factory = root.getChildFile ("Presets");
    manager.userPresetFolder = users.getFullPathName();
    manager.factoryPresetFolder = factory.getFullPathName();
    for (auto* name : { "a1", "c1", "d1" })
        writePreset (manager, users.getChildFile (juce::String (name) + ".kvpreset"));
    for (auto* name : { "Cadrow Capture", "Dulcet" })
        writePreset (manager, factory.getChildFile ("Clean").getChildFile (juce::String (name) + ".kvpreset"));
    ASSERT_TRUE (users.getChildFile ("Broken.kvpreset").replaceWithText ("not a preset"));
    // The list as the start-up scan reads it.
    std::atomic<bool> running { true };
    p.presetFiles.clear();
    p.presetNames.clear();
    ASSERT_TRUE (scanPresetFolders ({ users, factory }, running, p.presetFiles, p.presetNames));

    // Come since: one preset added (written before the load, as writing a state names it), two renamed.
    writePreset (manager, users.getChildFile ("b0 new.kvpreset"));
    u.open();
    u.click (u.browser().userButton);
    ASSERT_TRUE (u.doubleClick (users.getChildFile ("a1.kvpreset")));
    u.close();
    ASSERT_TRUE (users.getChildFile ("c1.kvpreset").moveFileTo (users.getChildFile ("a5 renamed.kvpreset")));
    ASSERT_TRUE (users.getChildFile ("d1.kvpreset").moveFileTo (users.getChildFile ("b5 renamed.kvpreset")));
    ASSERT_TRUE (users.createSymbolicLink (users.getChildFile ("Loop"), true));
    ASSERT_EQ (manager.getPresetFile(), users.getChildFile ("a1.kvpreset"));

    u.open();
    const auto rows = rowNames (u.browser());
    EXPECT_EQ (rows.joinIntoString (","),
               "parent,Loop,a1.kvpreset,a5 renamed.kvpreset,b0 new.kvpreset,b5 renamed.kvpreset,Broken.kvpreset");
    u.close();
    // The rows after a1 that load, then the first factory preset.
    juce::StringArray expected;
    for (int i = rows.indexOf ("a1.kvpreset") + 1; i < rows.size(); ++i)
        if (rows[i] != "Broken.kvpreset")
            expected.add (rows[i]);
    expected.add ("Cadrow Capture.kvpreset");
    juce::StringArray forward, back;
    for (int i = 0; i < expected.size(); ++i)
    {
        u.arrow (true);
        forward.add (manager.getPresetFile().getFileName());
    }
    EXPECT_EQ (forward, expected);
    for (int i = 0; i < expected.size(); ++i)
    {
        u.arrow (false);
        back.insert (0, manager.getPresetFile().getFileName());
    }
    juce::StringArray expectedBack { "a1.kvpreset" };
    expectedBack.addArray (expected, 0, expected.size() - 1);
    EXPECT_EQ (back, expectedBack);
    // Back from the first row: the link back to the folder is no way round; the last factory preset.
    u.arrow (false);
    EXPECT_EQ (manager.getPresetFile(), factory.getChildFile ("Clean/Dulcet.kvpreset"));
}

TEST (PresetBrowser, ASavedPresetIsTickedListedAndReachedByTheHeaderArrows)
{
    REQUIRE_DISPLAY();
    FakeUser user;
    ASSERT_TRUE (testkit::installFactoryPresets());
    Rig rig;
    auto& editor = rig.open (true);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return rig.processor->presetListReady.load(); }, 20000));
    auto& menu = rig.menu();
    auto& browser = *menu.presetBrowser;

    // The factory bank: its folders are listed below the parent row.
    browser.readFolder (getUserPresetFolder());
    browser.factoryButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return rowNames (browser).contains ("High Gain"); }));
    EXPECT_TRUE (browser.factoryButton.getToggleState());
    EXPECT_GE (rig.processor->presetNames.size(), 24);
    editor.header.presetsButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return browser.isShowing(); }));
    rig.screenshot ("window-presets-factory");

    const auto saved = juce::File (getUserPresetFolder()).getChildFile ("My First Sound.kvpreset");
    const auto second = saved.getSiblingFile ("My Second Sound.kvpreset");
    ASSERT_TRUE (rig.processor->presetManager.savePresetFile (second));
    user.answers.add (saved.getFullPathName());
    browser.saveButton.triggerClick();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return saved.existsAsFile(); }));
    const auto rows = rowNames (browser);
    ASSERT_TRUE (rows.contains ("My First Sound.kvpreset"));
    EXPECT_EQ (rows[rows.indexOf ("My First Sound.kvpreset") + 1], "My Second Sound.kvpreset");
    ASSERT_TRUE (testkit::pumpUntil ([&] { return editor.header.presetsButton.caption == "My First Sound"; }));
    rig.screenshot ("window-presets-after-save");

    // The header arrows step on from the new preset without a restart, to the row after it.
    auto& manager = rig.processor->presetManager;
    editor.header.arrowF.triggerClick();
    EXPECT_TRUE (testkit::pumpUntil ([&] { return manager.presetName == "My Second Sound"; }));
    editor.header.arrowF.triggerClick();
    ASSERT_TRUE (testkit::drainMessages());
    const auto twoOn = manager.getPresetFile();
    EXPECT_NE (twoOn, juce::File());
    editor.header.arrowB.triggerClick();
    editor.header.arrowB.triggerClick();
    EXPECT_TRUE (testkit::pumpUntil ([&] { return manager.presetName == "My First Sound"; }));

    // Quick clicks step on from the preset just loaded: the second click is served before the
    // header has looked again and changed its caption.
    editor.header.arrowF.triggerClick();
    editor.header.arrowF.triggerClick();
    ASSERT_TRUE (testkit::drainMessages());
    EXPECT_EQ (manager.getPresetFile(), twoOn);
    editor.header.arrowB.triggerClick();
    editor.header.arrowB.triggerClick();
    ASSERT_TRUE (testkit::drainMessages());
    EXPECT_EQ (manager.presetName, "My First Sound");
    saved.deleteFile();
    second.deleteFile();
    testkit::removeFactoryPresets();
}

// A factory preset plays at one level whichever way it is loaded: a double click on its row in the
// browser, the header's arrows, a MIDI program change or a controller bound to it as a scene.
// Each load follows another factory preset loaded from the browser whose level stage cuts its rig
// by 15.7 dB (Tarquess Clean Comp; Neural Player Empty has none): what that one set must not
// carry over. A DI on input 1 alone plays in both speakers by every way.
TEST (PresetBrowser, AFactoryPresetPlaysAtOneLevelWhicheverWayItIsLoaded)
{
    const auto source = testkit::factoryPresetSource();
    ASSERT_TRUE (source.isDirectory()) << "built without the factory presets";
    // The two alone in a folder: the arrows step from the preset before to the one measured.
    const auto folder = testkit::freshFolder ("two presets");
    const auto before = folder.getChildFile ("Tarquess Clean Comp.kvpreset");
    const auto preset = folder.getChildFile ("Neural Player Empty.kvpreset");
    ASSERT_TRUE (source.getChildFile ("Clean").getChildFile (before.getFileName()).copyFileTo (before));
    ASSERT_TRUE (source.getChildFile ("Captures").getChildFile (preset.getFileName()).copyFileTo (preset));

    Rig rig;
    rig.open();
    auto& p = *rig.processor;
    auto& header = rig.editor->header;
    auto& browser = *rig.menu().presetBrowser;
    ASSERT_TRUE (testkit::pumpUntil ([&] { return p.presetListReady.load(); }, 20000));
    p.presetFiles = { before, preset };
    p.presetNames = { before.getFileNameWithoutExtension(), preset.getFileNameWithoutExtension() };
    p.midiManager.scenes.add ({ preset, 5 });
    p.midiManager.scenes.add ({ preset, 30 });

    auto doubleClick = [&browser] (const juce::File& file)
    {
        browser.readFolder (file.getParentDirectory().getFullPathName());
        for (auto* item : browser.items)
            if (item->file == file && item->onOpen)
                item->onOpen();
    };
    auto sendMidi = [&p] (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> silence (2, p.getBlockSize());
        silence.clear();
        juce::MidiBuffer midi;
        for (const auto& m : messages)
            midi.addEvent (m, 0);
        p.processBlock (silence, midi);
    };
    struct Route
    {
        const char* name;
        std::function<void()> load;
    };
    const Route routes[] = {
        { "browser", [&] { doubleClick (preset); } },
        { "header arrow", [&] { header.arrowF.triggerClick(); } },
        { "program change",
          [&]
          {
              sendMidi ({ juce::MidiMessage::controllerEvent (1, 0, 0), juce::MidiMessage::controllerEvent (1, 32, 0),
                          juce::MidiMessage::programChange (1, 5) });
          } },
        { "scene controller", [&] { sendMidi ({ juce::MidiMessage::controllerEvent (1, 30, 127) }); } },
    };

    const auto di = testkit::onInputOne (testkit::pluckedStrings (48000.0, 1, 0.7f, { 0.25, 0.33f }));
    double browserDb = 0.0;
    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        doubleClick (before);
        ASSERT_TRUE (testkit::pumpUntil ([&] { return p.presetManager.presetName == p.presetNames[0]; }));
        ASSERT_TRUE (testkit::settle (p));
        route.load();
        ASSERT_TRUE (testkit::pumpUntil ([&] { return p.presetManager.presetName == p.presetNames[1]; }));
        ASSERT_TRUE (testkit::settle (p));
        const auto level = testkit::playLevel (p, di);
        std::cout << "[ level    ] " << route.name << ": " << level.db << " dB, left " << level.leftDb << " dB, right "
                  << level.rightDb << " dB" << std::endl;
        if (&route == &routes[0])
            browserDb = level.db;
        EXPECT_NEAR (level.db, browserDb, 0.5);
        EXPECT_LT (std::abs (level.leftDb - level.rightDb), 1.0);
    }
}

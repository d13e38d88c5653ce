/*
 * Tests the preset manager's per-gear presets and its preset lists. A module preset goes in a
 * folder named after the gear's display name, holds the slot's state as CRLF text, and loads only
 * into a slot of a kind that accepts that gear. Bad, foreign or whole-rig files are refused
 * without touching the slot. The fixture registers extra test gear through setExtraGearMaker and
 * clears it on destruction, and DialogAnswers swaps the UiHooks chooser and message box for
 * recorders. The preset-folder scan is checked for order, recursion, cancellation and rescans
 * after saves.
 */
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "base/DataFolders.h"
#include "tests/core/TestGear.h"
#include "tests/testkit/TestKit.h"
#include "toolkit/FileChoosers.h"

namespace
{
// Test gear whose display name is chosen by the test (a cabinet's name comes from a file).
class NamedGear : public TestGear
{
public:
    // The display name is stored as given, so a test can pass path-like, empty or blank names
    // straight through to the folder-naming code.
    NamedGear (const juce::String& id, const juce::String& name) : TestGear (id, 1.0f), displayName (name) {}
    juce::String getDisplayName() override { return displayName; }
    juce::String displayName;
};

// Gives each test two slots that share one single-thread pool: slot receives gear and other is
// left without gear, which the tests use as the empty case.
struct ModulePresetFixture : ::testing::Test
{
    ModulePresetFixture()
    {
        // Handles ids the tests invent. For example, "Named:../x" makes a NamedGear whose display
        // name is "../x", because fromFirstOccurrenceOf is called with includeSubString false. Ids
        // starting with "Test:x" make a plain TestGear, and every other id returns nullptr.
        setExtraGearMaker (
            [] (const juce::String& id) -> std::unique_ptr<GearProcessor>
            {
                if (id.startsWith ("Named:"))
                    return std::make_unique<NamedGear> (id, id.fromFirstOccurrenceOf ("Named:", false, false));
                if (id.startsWith ("Test:x"))
                    return std::make_unique<TestGear> (id, 1.0f);
                return nullptr;
            });
    }
    // The maker is cleared here so it does not outlive the fixture into other tests.
    ~ModulePresetFixture() override { setExtraGearMaker (nullptr); }

    // Reads the newest gear's "gain" parameter and converts it back from 0..1 to its real range,
    // so tests compare real values such as 8.0. The slot must hold gear that has a "gain"
    // parameter.
    static float gainOf (Vessimov2::Vessimo& slot)
    {
        auto* p = slot.getNewestGear()->getParameterManager()->valueTreeState.getParameter ("gain");
        return p->convertFrom0to1 (p->getValue());
    }
    // Converts the real value to 0..1 and sets it through setValueNotifyingHost, the same path
    // host automation takes.
    static void setGain (Vessimov2::Vessimo& slot, float value)
    {
        auto* p = slot.getNewestGear()->getParameterManager()->valueTreeState.getParameter ("gain");
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    juce::ThreadPool pool { 1 };
    Vessimov2::Vessimo slot { &pool, true };
    Vessimov2::Vessimo other { &pool, true };
    // Plain concatenation, so getUserDataFolder must end with a separator; the dialog path checked
    // near the end of this file shows the "Module Presets/" form.
    juce::File moduleRoot { getUserDataFolder() + "Module Presets" };
};
} // namespace

// Saves a preset and loads it back through the gear's own folder. It checks the folder name, the
// file's exact bytes and the restored gain.
TEST_F (ModulePresetFixture, SaveAndLoadThroughTheDisplayNameFolder)
{
    slot.setGear ("Test:x2", nullptr, false);
    setGain (slot, 8.0f);
    const auto folder = PresetManager::getModulePresetFolder (*slot.getNewestGear());
    EXPECT_EQ (folder, moduleRoot.getChildFile ("Test_x2")); // ":" is no path character
    EXPECT_TRUE (folder.isDirectory());

    const auto file = folder.getChildFile ("Bright.kvpreset");
    ASSERT_TRUE (PresetManager::saveModulePreset (slot, file));
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // The text is built from the raw file bytes, so the checks below see exactly what was written.
    const juce::String text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_TRUE (text.startsWith ("<?xml")); // no byte-order mark
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')); // every line ends with "\r\n"
    // CRLF is first turned into LF and then every LF into CRLF, so the expected text has CRLF
    // everywhere. Done in one step, an existing "\r\n" would become "\r\r\n".
    EXPECT_EQ (text, slot.getState().replace ("\r\n", "\n").replace ("\n", "\r\n"));

    // "pedal0" names the target slot for the kind check; a test gear is accepted there.
    ASSERT_TRUE (PresetManager::loadModulePreset (other, file, "pedal0"));
    EXPECT_EQ (other.getGearType(), "Test:x2");
    EXPECT_FLOAT_EQ (gainOf (other), 8.0f);
}

// Every display name must give an existing folder directly under moduleRoot. An empty or blank
// name still needs its own child folder, because returning moduleRoot itself would fail the parent
// check.
TEST_F (ModulePresetFixture, FolderNameStaysInsideModulePresets)
{
    const juce::StringArray hostile { "../../escape", "/etc/cron.d", "..", "a/../../b", "", "   ", "C:\\x\\y" };
    for (auto& name : hostile)
    {
        // The same slot is reused, and setGear replaces its gear on each pass.
        slot.setGear ("Named:" + name, nullptr, false);
        const auto folder = PresetManager::getModulePresetFolder (*slot.getNewestGear());
        EXPECT_EQ (folder.getParentDirectory(), moduleRoot) << name;
        EXPECT_TRUE (folder.isDirectory()) << name;
    }
}

// Each unreadable preset file must make loadModulePreset return false while the slot keeps its
// gear and its gain of 2.0. Saving from an empty slot must fail without overwriting the target
// file.
TEST_F (ModulePresetFixture, BadFilesLeaveTheSlotAlone)
{
    slot.setGear ("Test:x3", nullptr, false);
    setGain (slot, 2.0f);
    auto folder = testkit::freshFolder ("modules");

    // The root tag names a known test gear, so only the 50000 unclosed PARAM elements make this
    // text unreadable.
    const auto deep = "<Test:x2>" + juce::String::repeatedString ("<PARAM>", 50000);
    const std::vector<std::pair<const char*, juce::String>> cases {
        { "empty", "" },
        { "not xml", "gain = 5" },
        { "truncated", slot.getState().substring (0, 40) },
        { "nested too deep", deep },
        { "entity expansion", "<!DOCTYPE a [<!ENTITY x \"xxxxxxxx\"><!ENTITY y \"&x;&x;&x;&x;\">]><a v=\"&y;\"/>" },
    };
    for (auto& [what, text] : cases)
    {
        auto file = folder.getChildFile (juce::String (what) + ".kvpreset");
        file.replaceWithText (text);
        EXPECT_FALSE (PresetManager::loadModulePreset (slot, file, "pedal0")) << what;
        EXPECT_EQ (slot.getGearType(), "Test:x3") << what;
        EXPECT_FLOAT_EQ (gainOf (slot), 2.0f) << what;
    }
    // A file that does not exist is refused the same way.
    EXPECT_FALSE (PresetManager::loadModulePreset (slot, folder.getChildFile ("absent.kvpreset"), "pedal0"));

    // The empty gear has no state: nothing is written over an existing preset.
    auto existing = folder.getChildFile ("keep.kvpreset");
    existing.replaceWithText ("previous");
    EXPECT_FALSE (PresetManager::saveModulePreset (other, existing));
    EXPECT_EQ (existing.loadFileAsString(), "previous");
}

// resetGear keeps the gear type but returns gain to 5.0, its default for test gear. On a slot with
// no gear it returns false and creates no new gear object.
TEST_F (ModulePresetFixture, DefaultPresetResetsTheModel)
{
    slot.setGear ("Test:x2", nullptr, false);
    setGain (slot, 9.0f);
    EXPECT_TRUE (PresetManager::resetGear (slot));
    EXPECT_EQ (slot.getGearType(), "Test:x2");
    EXPECT_FLOAT_EQ (gainOf (slot), 5.0f);

    auto* empty = other.getNewestGear();
    EXPECT_FALSE (PresetManager::resetGear (other));
    EXPECT_EQ (other.getNewestGear(), empty);
}

// Slots reach the processor's preset manager through presetHelper. Action 2 resets the gear like
// resetGear does, and action 7 here only has to create the gear's module folder.
TEST_F (ModulePresetFixture, SlotMenuActionsOnTheProcessor)
{
    Vessimov2AudioProcessor p;
    EXPECT_EQ (p.ampSlot.presetHelper, &p.presetManager);
    EXPECT_EQ (p.cabSlots[1]->presetHelper, &p.presetManager);
    p.preSlots[0]->setGear ("Test:x2", nullptr, false);
    setGain (*p.preSlots[0], 1.0f);
    p.presetManager.doAction (p.preSlots[0], 2);
    EXPECT_FLOAT_EQ (gainOf (*p.preSlots[0]), 5.0f);

    // Not a slot: nothing happens. Another action only makes the folder.
    juce::Component notASlot;
    // A plain Component is passed where a slot is expected; the call must do nothing.
    p.presetManager.doAction (&notASlot, 2);
    p.presetManager.doAction (p.preSlots[0], 7);
    EXPECT_TRUE (moduleRoot.getChildFile ("Test_x2").isDirectory());
}

namespace
{
// Answers the load dialog with a path and keeps each message box as "title|text".
struct DialogAnswers
{
    // The chooser hook records "title|initialFolder|patterns" and answers at once with the path in
    // answer. Message boxes are recorded as "title|text" instead of being shown.
    DialogAnswers()
    {
        UiHooks::setChooser (
            [this] (UiHooks::ChooserRequest request)
            {
                requests.add (request.title + "|" + request.initialFolder + "|" + request.patterns);
                request.onChosen (answer.getFullPathName());
            });
        UiHooks::setMessageBoxShower ([this] (UiHooks::MessageBoxRequest request)
                                      { messages.add (request.title + "|" + request.text); });
    }
    // Both hooks are reset so later tests get the real dialogs back.
    ~DialogAnswers()
    {
        UiHooks::setChooser (nullptr);
        UiHooks::setMessageBoxShower (nullptr);
    }
    juce::File answer;
    juce::StringArray requests, messages;
};
} // namespace

// "Load <gear> Preset ..." in every kind of slot: gear of the slot's kind loads; gear of another
// kind, a whole-rig preset and a file that is no gear preset are refused with a message that names
// the file, the slot and the gear, and the slot keeps the gear it had.
TEST (GearPresetLoad, OnlyGearOfTheSlotsKindLoadsAndEveryRefusalIsTold)
{
    // The processor starts with gear in pedal slot 0 and in rack slot 1. The first load dialog
    // opens from pedal slot 0, and that gear's folder is checked at the end.
    DialogAnswers user;
    Vessimov2AudioProcessor p;
    p.preSlots[0]->setGear ("BRUMHALBoost", nullptr, false);
    p.postSlots[1]->setGear ("Z-IV", nullptr, false);
    auto folder = testkit::freshFolder ("gear-presets");

    // Gear presets as a slot's menu saves them, one per gear.
    juce::ThreadPool pool { 1 };
    Vessimov2::Vessimo spare { &pool, false };
    // Saves one preset per gear through a spare slot, so each file holds only that gear's state.
    // It is named "<gearId>.kvpreset".
    auto presetOf = [&] (const char* gearId)
    {
        spare.setGear (gearId, nullptr, false);
        const auto file = folder.getChildFile (juce::String (gearId) + ".kvpreset");
        EXPECT_TRUE (PresetManager::saveModulePreset (spare, file)) << gearId;
        return file;
    };
    const auto amp = presetOf ("Grallow"), pedal = presetOf ("TollickDistortion"), rack = presetOf ("Chorus"),
               cab = presetOf ("IRLoader");

    // Whole-rig presets (the state stream, and its tree as XML text) and files that are no preset.
    juce::MemoryBlock rigState;
    // A whole-rig state named "Rig" is written twice: rig holds the raw state bytes and rigText
    // holds the same tree as XML. Both forms must be recognised as whole-rig presets.
    p.presetManager.writeState (rigState, "Rig");
    const auto rig = folder.getChildFile ("Rig.kvpreset"), rigText = folder.getChildFile ("Rig Text.kvpreset");
    ASSERT_TRUE (rig.replaceWithData (rigState.getData(), rigState.getSize()));
    ASSERT_TRUE (
        rigText.replaceWithText (juce::ValueTree::readFromData (rigState.getData(), rigState.getSize()).toXmlString()));
    const auto notAPreset = folder.getChildFile ("Notes.kvpreset"), cut = folder.getChildFile ("Cut.kvpreset");
    ASSERT_TRUE (notAPreset.replaceWithText ("gain = 5"));
    // Keeps the first half of the amp preset's text, so the file is gear XML that has been cut
    // short.
    ASSERT_TRUE (cut.replaceWithText (amp.loadFileAsString().substring (0, amp.loadFileAsString().length() / 2)));
    const auto missing = folder.getChildFile ("Gone.kvpreset");
    // Well-formed XML of no gear the registry knows: foreign files, the empty gear's names, and a
    // gear's own state under a name no gear has.
    juce::Array<juce::File> foreign;
    // Well-formed XML whose root the gear registry does not know. "Renamed Gear" renames only the
    // opening and closing Grallow tags to Grallowx, so its body is still a valid gear state.
    const std::pair<const char*, juce::String> foreignTexts[] = {
        { "Shopping", "<ShoppingList><item>eggs</item></ShoppingList>" },
        { "No Such Gear", "<NoSuchGear gain=\"1\"/>" },
        { "None Lower", "<none/>" },
        { "None", "<None/>" },
        { "Blank", "<blank level=\"0.5\"/>" },
        { "Renamed Gear",
          amp.loadFileAsString().replace ("<Grallow", "<Grallowx").replace ("</Grallow>", "</Grallowx>") },
    };
    for (const auto& [name, text] : foreignTexts)
    {
        foreign.add (folder.getChildFile (juce::String (name) + ".kvpreset"));
        ASSERT_TRUE (foreign.getLast().replaceWithText (text));
    }

    struct Case
    {
        const char* slot;
        juce::File file;
        const char* loads;      // the gear the slot then holds; null: refused
        juce::StringArray said; // what the message says beside the file and the slot
    };
    // The expected outcomes show which slot takes which gear. A pedal slot takes pedal and rack
    // gear, the amp slot takes only amp gear, a rack slot takes pedal gear, and a cab slot takes
    // only cab gear. Messages use display names such as "IR Loader", not ids such as "IRLoader".
    const Case cases[] = {
        { "pedal0", amp, nullptr, { "It holds Grallow, which goes only in the amp slot." } },
        { "pedal0", cab, nullptr, { "It holds IR Loader, which goes only in a cab slot." } },
        { "pedal0", rack, "Chorus", {} },
        { "pedal0", pedal, "TollickDistortion", {} },
        { "amp", pedal, nullptr, { "It holds Tollick Distortion, which goes only in a pedal slot or a rack slot." } },
        { "amp", cab, nullptr, { "IR Loader" } },
        { "amp", amp, "Grallow", {} },
        { "fx1", amp, nullptr, { "Grallow", "the amp slot" } },
        { "fx1", pedal, "TollickDistortion", {} },
        { "cab1", amp, nullptr, { "Grallow", "the amp slot" } },
        { "cab1", rack, nullptr, { "Chorus", "a pedal slot or a rack slot" } },
        { "cab1", cab, "IRLoader", {} },
    };
    // Remembers the slot's gear object, state and message count, then answers the chooser with
    // file and runs action 1 (load). drainMessages runs any queued work before the checks. A load
    // must add no message. A refusal must keep the same gear object and state and add exactly one
    // message. For example, pedal0 given Grallow.kvpreset gives "Preset Not
    // Loaded|\"Grallow.kvpreset\" was not loaded into pedal slot 1:\n" followed by the reason.
    auto check = [&] (const char* slotName, const juce::File& file, const char* loads, const juce::StringArray& said)
    {
        SCOPED_TRACE (juce::String (slotName) + " <- " + file.getFileName());
        auto& slot = *p.getSlot (slotName);
        auto* before = slot.getNewestGear();
        const auto stateBefore = slot.getState();
        const int told = user.messages.size();
        user.answer = file;
        p.presetManager.doAction (&slot, 1);
        testkit::drainMessages();
        if (loads != nullptr)
        {
            EXPECT_EQ (user.messages.size(), told) << user.messages.joinIntoString ("\n");
            EXPECT_EQ (slot.getGearType(), loads);
            return;
        }
        EXPECT_EQ (slot.getNewestGear(), before);
        EXPECT_EQ (slot.getState(), stateBefore);
        ASSERT_EQ (user.messages.size(), told + 1);
        const auto& message = user.messages[told];
        EXPECT_TRUE (message.startsWith ("Preset Not Loaded|\"" + file.getFileName() + "\" was not loaded into "
                                         + PresetManager::shownSlotName (slotName) + ":\n"))
            << message;
        for (auto& text : said)
            EXPECT_TRUE (message.contains (text)) << message << " lacks " << text;
    };
    for (auto& c : cases)
        check (c.slot, c.file, c.loads, c.said);

    // Whatever the slot's kind: whole rigs, files that are no gear preset, a file gone.
    for (auto* slotName : { "pedal0", "amp", "fx1", "cab1" })
    {
        check (slotName, rig, nullptr, { "It is a whole-rig preset; load it from the preset browser" });
        check (slotName, rigText, nullptr, { "whole-rig preset" });
        check (slotName, notAPreset, nullptr, { "It is not a gear preset (or it is cut short)." });
        check (slotName, cut, nullptr, { "not a gear preset" });
        check (slotName, missing, nullptr, { "It is not there." });
        for (const auto& file : foreign)
            check (slotName, file, nullptr, { "It is not a gear preset (or it is cut short)." });
    }
    // A slot's own gear preset still loads after every refusal.
    check ("pedal0", pedal, "TollickDistortion", {});
    check ("amp", amp, "Grallow", {});
    // The dialog opens in the folder of the gear the slot held.
    EXPECT_EQ (user.requests[0], "Load Preset|" + getUserDataFolder() + "Module Presets/BRUMHAL Boost|*.kvpreset");

    // The names the messages give the slots.
    const std::pair<const char*, const char*> shown[] = {
        { "pedal0", "pedal slot 1" }, { "pedal4", "pedal slot 5" }, { "amp", "the amp slot" },
        { "fx1", "rack slot 2" },     { "cab0", "cab slot 1" },     { "cab1", "cab slot 2" },
    };
    for (auto& [slotName, text] : shown)
        EXPECT_EQ (PresetManager::shownSlotName (slotName), text);
}

// A stored state keeps the gear it holds where it holds it, a slot of another kind included:
// nothing a user saved is dropped.
TEST (GearPresetLoad, StoredStatesLoadAsStored)
{
    // An amp gear in pedal slot 0 and a pedal gear in rack slot 2 are placements the load dialog
    // refuses. A stored state must still restore them unchanged.
    Vessimov2AudioProcessor p;
    p.preSlots[0]->setGear ("Grallow", nullptr, false);
    p.postSlots[2]->setGear ("TollickDistortion", nullptr, false);
    juce::MemoryBlock state;
    p.presetManager.writeState (state, "Odd Rig");

    Vessimov2AudioProcessor other;
    // No name and default keep options are passed.
    ASSERT_TRUE (other.presetManager.readState (state.getData(), (int) state.getSize(), {}, {}));
    EXPECT_EQ (other.preSlots[0]->getGearType(), "Grallow");
    EXPECT_EQ (other.postSlots[2]->getGearType(), "TollickDistortion");
    // Saved again, it still holds them there.
    juce::MemoryBlock again;
    other.presetManager.writeState (again, {});
    const auto tree = juce::ValueTree::readFromData (again.getData(), again.getSize());
    // Each slot property holds the gear's XML text. Its root type is the gear id, for example
    // "pedal0" holds a tree of type "Grallow".
    EXPECT_TRUE (PresetFiles::treeFromXml (tree["pedal0"].toString()).hasType ("Grallow"));
    EXPECT_TRUE (PresetFiles::treeFromXml (tree["fx2"].toString()).hasType ("TollickDistortion"));
}

// The scan lists user presets before factory presets and searches sub-folders. It skips
// directories whose names end in .kvpreset and files with other extensions: here 3 user and 2
// factory files, 5 in all.
TEST (PresetScan, UserPresetsFirstAndSubFoldersIncluded)
{
    auto user = testkit::freshFolder ("user");
    auto factory = testkit::freshFolder ("factory");
    for (auto name : { "a", "b" })
        user.getChildFile (juce::String (name) + ".kvpreset").replaceWithText ("x");
    // create() also makes the missing "sub" folder.
    user.getChildFile ("sub/c.kvpreset").create();
    user.getChildFile ("folder.kvpreset").createDirectory();
    user.getChildFile ("notes.txt").create();
    factory.getChildFile ("f1.kvpreset").create();
    factory.getChildFile ("deep/er/f2.kvpreset").create();

    std::atomic<bool> running { true };
    juce::Array<juce::File> files;
    juce::StringArray names;
    ASSERT_TRUE (scanPresetFolders ({ user, factory }, running, files, names));
    ASSERT_EQ (files.size(), 5);
    ASSERT_EQ (names.size(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (files[i].isAChildOf (user));
    for (int i = 3; i < 5; ++i)
        EXPECT_TRUE (files[i].isAChildOf (factory));
    EXPECT_TRUE (names.contains ("c"));
    EXPECT_TRUE (names.contains ("f2"));
    EXPECT_FALSE (names.contains ("folder"));
    // names runs parallel to files, so entry 0 of names is the file name of files[0] without its
    // extension.
    EXPECT_EQ (names.indexOf (files[0].getFileNameWithoutExtension()), 0);

    // With the running flag already false, the scan returns false and adds nothing to either list.
    running = false;
    juce::Array<juce::File> none;
    juce::StringArray noNames;
    EXPECT_FALSE (scanPresetFolders ({ user, factory }, running, none, noNames));
    EXPECT_TRUE (none.isEmpty());
}

// The processor scans the real user and shared preset folders when it is built. pumpUntil waits
// for presetListReady with a limit of 20000. "Mine" must be first because user presets come first.
TEST (PresetScan, ProcessorListsItsPresetFolders)
{
    auto user = juce::File (getUserPresetFolder());
    auto factory = juce::File (getSharedDataFolder() + "/Presets/");
    user.getChildFile ("Mine.kvpreset").create();
    factory.getChildFile ("Factory.kvpreset").create();

    Vessimov2AudioProcessor p;
    ASSERT_TRUE (testkit::pumpUntil ([&] { return p.presetListReady.load(); }, 20000));
    EXPECT_EQ (p.presetNames.indexOf ("Mine"), 0);
    EXPECT_GE (p.presetNames.indexOf ("Factory"), 1);
    EXPECT_EQ (p.presetFiles.size(), p.presetNames.size());

    user.getChildFile ("Mine.kvpreset").deleteFile();
    factory.getChildFile ("Factory.kvpreset").deleteFile();
}

// A save after the start-up scan adds the new preset to the lists at once. A save while the scan
// is still running only sets presetRescanWanted. The scan then reads the folders again before it
// marks the lists ready.
TEST (PresetScan, SavedPresetsJoinTheListsDuringAndAfterTheStartUpScan)
{
    const juce::File user (getUserPresetFolder());
    Vessimov2AudioProcessor p;
    ASSERT_TRUE (testkit::pumpUntil ([&] { return p.presetListReady.load(); }, 20000));

    // A save after the start-up scan reads the folders again at once.
    ASSERT_TRUE (p.presetManager.savePresetFile (user.getChildFile ("After.kvpreset")));
    EXPECT_TRUE (p.presetNames.contains ("After"));
    EXPECT_EQ (p.presetFiles.size(), p.presetNames.size());

    // A save while the start-up scan still runs (its lists not handed over) leaves the lists to
    // that scan, which reads the folders once more before it hands them over.
    p.presetListReady = false;
    ASSERT_TRUE (p.presetManager.savePresetFile (user.getChildFile ("During.kvpreset")));
    EXPECT_TRUE (p.presetRescanWanted);
    EXPECT_FALSE (p.presetNames.contains ("During"));
    // The processor overload runs on this thread: it clears presetRescanWanted, fills the lists
    // and sets presetListReady.
    scanPresetFolders (p);
    EXPECT_FALSE (p.presetRescanWanted);
    EXPECT_TRUE (p.presetListReady.load());
    EXPECT_TRUE (p.presetNames.contains ("During"));

    user.getChildFile ("After.kvpreset").deleteFile();
    user.getChildFile ("During.kvpreset").deleteFile();
}

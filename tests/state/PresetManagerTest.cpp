#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "base/DataFolders.h"
#include "tests/core/TestGear.h"
#include "tests/testkit/TestKit.h"

namespace
{
// Test gear whose display name is chosen by the test (a cabinet's name comes from a file).
class NamedGear : public TestGear
{
public:
    NamedGear (const juce::String& id, const juce::String& name) : TestGear (id, 1.0f), displayName (name) {}
    juce::String getDisplayName() override { return displayName; }
    juce::String displayName;
};

struct ModulePresetFixture : ::testing::Test
{
    ModulePresetFixture()
    {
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
    ~ModulePresetFixture() override { setExtraGearMaker (nullptr); }

    static float gainOf (Vessimov2::Vessimo& slot)
    {
        auto* p = slot.getNewestGear()->getParameterManager()->valueTreeState.getParameter ("gain");
        return p->convertFrom0to1 (p->getValue());
    }
    static void setGain (Vessimov2::Vessimo& slot, float value)
    {
        auto* p = slot.getNewestGear()->getParameterManager()->valueTreeState.getParameter ("gain");
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    juce::ThreadPool pool { 1 };
    Vessimov2::Vessimo slot { &pool, true };
    Vessimov2::Vessimo other { &pool, true };
    juce::File moduleRoot { getUserDataFolder() + "Module Presets" };
};
} // namespace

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
    const juce::String text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    EXPECT_TRUE (text.startsWith ("<?xml")); // no byte-order mark
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')); // every line ends with "\r\n"
    EXPECT_EQ (text, slot.getState().replace ("\r\n", "\n").replace ("\n", "\r\n"));

    ASSERT_TRUE (PresetManager::loadModulePreset (other, file));
    EXPECT_EQ (other.getGearType(), "Test:x2");
    EXPECT_FLOAT_EQ (gainOf (other), 8.0f);
}

TEST_F (ModulePresetFixture, FolderNameStaysInsideModulePresets)
{
    const juce::StringArray hostile { "../../escape", "/etc/cron.d", "..", "a/../../b", "", "   ", "C:\\x\\y" };
    for (auto& name : hostile)
    {
        slot.setGear ("Named:" + name, nullptr, false);
        const auto folder = PresetManager::getModulePresetFolder (*slot.getNewestGear());
        EXPECT_EQ (folder.getParentDirectory(), moduleRoot) << name;
        EXPECT_TRUE (folder.isDirectory()) << name;
    }
}

TEST_F (ModulePresetFixture, BadFilesLeaveTheSlotAlone)
{
    slot.setGear ("Test:x3", nullptr, false);
    setGain (slot, 2.0f);
    auto folder = testkit::freshFolder ("modules");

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
        EXPECT_FALSE (PresetManager::loadModulePreset (slot, file)) << what;
        EXPECT_EQ (slot.getGearType(), "Test:x3") << what;
        EXPECT_FLOAT_EQ (gainOf (slot), 2.0f) << what;
    }
    EXPECT_FALSE (PresetManager::loadModulePreset (slot, folder.getChildFile ("absent.kvpreset")));

    // The empty gear has no state: nothing is written over an existing preset.
    auto existing = folder.getChildFile ("keep.kvpreset");
    existing.replaceWithText ("previous");
    EXPECT_FALSE (PresetManager::saveModulePreset (other, existing));
    EXPECT_EQ (existing.loadFileAsString(), "previous");
}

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
    p.presetManager.doAction (&notASlot, 2);
    p.presetManager.doAction (p.preSlots[0], 7);
    EXPECT_TRUE (moduleRoot.getChildFile ("Test_x2").isDirectory());
}

TEST (PresetScan, UserPresetsFirstAndSubFoldersIncluded)
{
    auto user = testkit::freshFolder ("user");
    auto factory = testkit::freshFolder ("factory");
    for (auto name : { "a", "b" })
        user.getChildFile (juce::String (name) + ".kvpreset").replaceWithText ("x");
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
    EXPECT_EQ (names.indexOf (files[0].getFileNameWithoutExtension()), 0);

    running = false;
    juce::Array<juce::File> none;
    juce::StringArray noNames;
    EXPECT_FALSE (scanPresetFolders ({ user, factory }, running, none, noNames));
    EXPECT_TRUE (none.isEmpty());
}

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
    scanPresetFolders (p);
    EXPECT_FALSE (p.presetRescanWanted);
    EXPECT_TRUE (p.presetListReady.load());
    EXPECT_TRUE (p.presetNames.contains ("During"));

    user.getChildFile ("After.kvpreset").deleteFile();
    user.getChildFile ("During.kvpreset").deleteFile();
}

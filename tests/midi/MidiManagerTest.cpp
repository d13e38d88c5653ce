/*
 * Tests how MidiManager reads and writes the controller map ("label;number;" pairs) and the scene
 * list ("path;number;" pairs), both as text and through the two ini files or files the user picks,
 * and how it handles MIDI learn and queued scene requests. Each manager is built over a
 * processor's parameter set, made here without a processor. The fixture empties both ini files
 * before each test and deletes them after, so a manager built in a test starts from what that test
 * wrote. Several tests close a scope to destroy the manager and only then check the files it
 * leaves behind. Scene loads reach onSceneLoad only once the message loop is pumped.
 */
#include <gtest/gtest.h>
#include "core/MidiManager.h"
#include "base/DataFolders.h"
#include "core/PluginProcessor.h"
#include "tests/testkit/TestKit.h"

namespace
{
// The processor's parameter set without a processor.
struct ProcessorParameters
{
    // Declared before parameters, so it already exists when the ParameterManager is built from it.
    ModellingDSP::ProcessorBase owner;
    KorvaneBase::ParameterManager parameters { owner, "Vessimov2", Vessimov2AudioProcessor::parameterDocument };
};

juce::MemoryBlock bytesOf (const juce::File& file)
{
    // Reads the file as raw bytes, so comparisons catch any extra line break or change of
    // encoding.
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

juce::MemoryBlock bytesOf (const char* text)
{
    // Takes the text without its terminating zero, to match bytes read back from a file.
    return juce::MemoryBlock (text, std::strlen (text));
}

struct MidiFilesFixture : ::testing::Test
{
    MidiFilesFixture()
    {
        MidiManager::getMidiIniFile().replaceWithText ("");
        MidiManager::getScenesIniFile().replaceWithText ("");
    }
    ~MidiFilesFixture() override
    {
        MidiManager::getMidiIniFile().deleteFile();
        MidiManager::getScenesIniFile().deleteFile();
    }

    // Gives -1 when the id is not in the manager's parameter list.
    int indexOf (MidiManager& m, const char* id) { return m.parameterIds.indexOf (id); }

    ProcessorParameters set;
    // A fresh folder for each test, so preset files made by one test never appear in another.
    juce::File presets { testkit::freshFolder ("scenes") };
};
} // namespace

TEST_F (MidiFilesFixture, IniFilesReadAndWrittenExactly)
{
    const auto a = presets.getChildFile ("A.kvpreset").getFullPathName();
    // The map file holds label;number; pairs with no line breaks. The manager reads both files
    // when it is constructed.
    MidiManager::getMidiIniFile().replaceWithText ("Input Volume;7;Cab Mix;11;");
    MidiManager::getScenesIniFile().replaceWithText (a + ";105;");
    {
        MidiManager m (set.parameters);
        EXPECT_EQ (m.midiNumbers.get (indexOf (m, "inVolume"), 0), 7);
        EXPECT_EQ (m.midiNumbers.get (indexOf (m, "cabmix"), 0), 11);
        // A parameter the file does not name reads back as -1, meaning unmapped.
        EXPECT_EQ (m.midiNumbers.get (indexOf (m, "routing"), 0), -1);
        ASSERT_EQ (m.scenes.size(), 1);
        EXPECT_EQ (m.scenes[0].presetFile.getFullPathName(), a);
        EXPECT_EQ (m.scenes[0].programNumber, 105);
        // Loading from the files counts as a change.
        EXPECT_TRUE (m.changed.load());
        EXPECT_EQ (m.controllerMapToText(), "Input Volume;7;Cab Mix;11;");

        m.setControllerForParameter ("Automation 3", 20);
        m.scenes.add ({ presets.getChildFile ("B.kvpreset"), -1 }); // no number: not written
        m.scenes.add ({ presets.getChildFile ("C.kvpreset"), 2 });
    }
    // The closing brace destroyed the manager. Its map, with the new mapping after the two it
    // read, is now in the file byte for byte.
    EXPECT_EQ (bytesOf (MidiManager::getMidiIniFile()), bytesOf ("Input Volume;7;Cab Mix;11;Automation 3;20;"));
    const auto c = presets.getChildFile ("C.kvpreset").getFullPathName();
    // The -1 scene is missing from the scene file, so only the scenes with numbers were written.
    EXPECT_EQ (bytesOf (MidiManager::getScenesIniFile()), bytesOf ((a + ";105;" + c + ";2;").toRawUTF8()));
}

TEST_F (MidiFilesFixture, MapTextsMergeTwoTokensAtATime)
{
    MidiManager m (set.parameters);
    ASSERT_TRUE (m.loadControllerMap ("Routing;3;Cab Mix;21;"));
    // Cleared so the next load's effect on the flag can be seen.
    m.changed = false;

    // Labels the map does not know are skipped; the others keep their numbers.
    EXPECT_TRUE (m.loadControllerMap ("No Such Label;5;Cab Mix; 30 ;"));
    // exchange both checks the flag and clears it for later checks.
    EXPECT_TRUE (m.changed.exchange (false));
    EXPECT_EQ (m.midiNumbers.get (indexOf (m, "routing"), 0), 3);
    EXPECT_EQ (m.midiNumbers.get (indexOf (m, "cabmix"), 0), 30);
    // An unknown label returns -1 and maps nothing.
    EXPECT_EQ (m.setControllerForParameter ("No Such Label", 4), -1);

    // Earlier pairs apply; a label without its number, or a number without digits, gives 0.
    struct Case
    {
        const char* text;
        const char* map; // starting from "Routing;3;Cab Mix;30;"
    };
    // The output lists parameters in the manager's order, not the text's order, which is why Gate
    // Threshold comes before Routing. Examples: "5x" keeps its leading digits, 5; "abc" gives 0;
    // 12345678901 is held at 2147483647; a negative number unmaps Routing, so it drops out of the
    // text.
    const Case cases[] = {
        { "Routing;5;Gate Threshold;", "Gate Threshold;0;Routing;5;Cab Mix;30;" },
        { "Routing;5;Gate Threshold", "Gate Threshold;0;Routing;5;Cab Mix;30;" },
        { "Routing;abc;", "Routing;0;Cab Mix;30;" },
        { "Routing;5x;", "Routing;5;Cab Mix;30;" },
        { "Routing;;Cab Mix;7;", "Routing;0;Cab Mix;7;" },
        { "Routing; -7 ;", "Cab Mix;30;" },                           // negative: not mapped
        { "Routing;12345678901;", "Routing;2147483647;Cab Mix;30;" }, // held at the limit
        { "Routing;-99999999999;", "Cab Mix;30;" },
        { "\x01\x02\x7f;;;;;", "Routing;3;Cab Mix;30;" }, // nothing to apply
    };
    for (auto& c : cases)
    {
        // Each case starts from Routing 3, Cab Mix 30 and Gate unmapped, because the first two
        // cases map Gate to 0.
        m.midiNumbers.set (indexOf (m, "gate"), -1);
        m.setControllerForParameter ("Routing", 3);
        m.setControllerForParameter ("Cab Mix", 30);
        m.loadControllerMap (c.text);
        EXPECT_EQ (m.controllerMapToText(), c.map) << c.text;
    }
    // A text that applies nothing returns false.
    EXPECT_FALSE (m.loadControllerMap ("\x01\x02\x7f;;;;;"));

    // The MIDI window's files: a map naming only some parameters keeps the others.
    m.midiNumbers.set (indexOf (m, "gate"), -1);
    m.setControllerForParameter ("Routing", 3);
    auto file = presets.getChildFile ("map.kvmidi");
    file.replaceWithText ("Cab Mix;40;");
    EXPECT_TRUE (m.loadControllerMapFile (file));
    // The file named only Cab Mix, so Routing keeps its 3.
    EXPECT_EQ (m.controllerMapToText(), "Routing;3;Cab Mix;40;");
    EXPECT_TRUE (m.saveControllerMapFile (file));
    EXPECT_EQ (bytesOf (file), bytesOf ("Routing;3;Cab Mix;40;"));
    // A file that does not exist counts as a failed load.
    EXPECT_FALSE (m.loadControllerMapFile (presets.getChildFile ("absent.kvmidi")));
}

TEST_F (MidiFilesFixture, SceneTextsKeepPresetPathsRelativeOnesFromTheUserPresetFolder)
{
    MidiManager m (set.parameters);
    const auto a = presets.getChildFile ("A.kvpreset").getFullPathName();
    const auto txt = presets.getChildFile ("notes.txt").getFullPathName();
    const juce::File userPresets (getUserPresetFolder());
    // Only two entries are kept: the absolute .kvpreset path and the relative one. The .txt path
    // and the "~/" path are dropped, so findScenePreset gives "" for 6 and 8.
    ASSERT_TRUE (m.loadScenes (a + ";5;" + txt + ";6;presets/rel.kvpreset;7;~/C.kvpreset;8;"));
    ASSERT_EQ (m.scenes.size(), 2);
    EXPECT_EQ (m.scenes[0].programNumber, 5);
    EXPECT_EQ (m.findScenePreset (5), a);
    EXPECT_EQ (m.findScenePreset (6), "");
    // A relative path is resolved against the user preset folder and kept as that full path, which
    // is also what scenesToText writes.
    EXPECT_EQ (m.findScenePreset (7), userPresets.getChildFile ("presets/rel.kvpreset").getFullPathName());
    EXPECT_EQ (m.findScenePreset (8), "");
    EXPECT_EQ (m.scenesToText(),
               a + ";5;" + userPresets.getChildFile ("presets/rel.kvpreset").getFullPathName() + ";7;");
    // Its program change loads it.
    const auto rel = userPresets.getChildFile ("presets/rel.kvpreset");
    // The file must exist, since a request for a missing preset loads nothing.
    ASSERT_TRUE (rel.create());
    juce::Array<juce::File> loaded;
    m.onSceneLoad = [&] (const juce::File& f) { loaded.add (f); };
    m.requestScene (7);
    // The load runs only when the message loop does, so the test pumps the loop until the callback
    // fires.
    ASSERT_TRUE (testkit::pumpUntil ([&] { return loaded.size() == 1; }));
    EXPECT_EQ (loaded[0], rel);
    // Cleared so that nothing later in the test can call into the lambda that refers to loaded.
    m.onSceneLoad = nullptr;

    // Read two tokens at a time like the map: a missing or digitless number is 0.
    EXPECT_TRUE (m.loadScenes (a + ";five;" + a));
    // The trailing path with no number also becomes a scene, with number 0.
    EXPECT_EQ (m.scenesToText(), a + ";0;" + a + ";0;");
    EXPECT_TRUE (m.loadScenes (a + ";5;"));

    // A path holding the separator cannot be written.
    m.scenes.add ({ presets.getChildFile ("x;y.kvpreset"), 9 });
    // The scene stays in the list, but scenesToText leaves it out.
    EXPECT_EQ (m.scenesToText(), a + ";5;");

    auto file = presets.getChildFile ("list.kvscene");
    EXPECT_TRUE (m.saveScenesFile (file));
    m.scenes.clear();
    // A save followed by a load gives back the same scene.
    EXPECT_TRUE (m.loadScenesFile (file));
    EXPECT_EQ (m.findScenePreset (5), a);
}

// "Load Scene Preset...": a file that names a preset replaces the list with the scenes it names
// (one cut short keeps those it still names), an empty one (what the save writes for an empty
// list) empties it, and one that names no preset is refused with the list kept.
TEST_F (MidiFilesFixture, SceneFilesThatNameNoPresetAreRefusedAndTheListKept)
{
    const auto a = presets.getChildFile ("A.kvpreset").getFullPathName();
    const auto b = presets.getChildFile ("B.kvpreset").getFullPathName();
    const auto kept = b + ";9;";
    juce::MemoryBlock randomBytes (512);
    // A fixed seed gives the same 512 bytes on every run, so a failure can be repeated.
    juce::Random (68).fillBitsRandomly (randomBytes.getData(), randomBytes.getSize());
    const juce::String twoScenes = a + ";5;" + a + ";6;";
    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        bool refused;
        juce::String listAfter;
    };
    const auto textBytes = [] (const juce::String& text)
    { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };
    const Case cases[] = {
        { "two scenes", textBytes (twoScenes), false, twoScenes },
        { "cut in half", textBytes (twoScenes.substring (0, twoScenes.length() / 2 + 4)), false, a + ";5;" },
        { "a relative preset path", textBytes ("sub/C.kvpreset;3;"), false,
          juce::File (getUserPresetFolder()).getChildFile ("sub/C.kvpreset").getFullPathName() + ";3;" },
        { "empty", {}, false, "" },
        { "random bytes", randomBytes, true, kept },
        { "a Midi preset", textBytes ("Cab Mix;21;Routing;3;"), true, kept },
        { "blanks only", textBytes (" \n"), true, kept },
        { "cut before the first name ends", textBytes (a.substring (0, 8)), true, kept },
    };
    MidiManager m (set.parameters);
    const auto file = presets.getChildFile ("list.kvscene");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the one-scene list in kept, so a refused load can be seen to leave
        // it alone.
        m.loadScenes (kept);
        // (JUCE deletes the file for no data.)
        ASSERT_TRUE (c.bytes.isEmpty() ? file.deleteFile() && file.create().wasOk()
                                       : file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));
        const auto loaded = m.loadScenesFile (file);
        // loadScenesFile returns a juce::Result. failed() marks a refused file, which always
        // carries the same message.
        EXPECT_EQ (loaded.failed(), c.refused);
        if (c.refused)
            EXPECT_EQ (loaded.getErrorMessage(), "it is not a scene file");
        EXPECT_EQ (m.scenesToText(), c.listAfter);
    }
    // What "Save Scene Preset..." writes for an empty list loads back as an empty list.
    m.scenes.clear();
    ASSERT_TRUE (m.saveScenesFile (file));
    EXPECT_EQ (file.getSize(), 0);
    m.loadScenes (kept);
    EXPECT_TRUE (m.loadScenesFile (file));
    EXPECT_TRUE (m.scenes.isEmpty());
}

TEST_F (MidiFilesFixture, ScenesReadBackAsTheyWereKept)
{
    // Paths are normalised as they are written: what a load keeps, the next load keeps alike.
    const auto root = presets.getFullPathName();
    struct Case
    {
        juce::String path;
        bool kept;
    };
    // Only the path ending in "/../" is dropped, because it resolves to the folder itself.
    const Case cases[] = {
        { root + "/sub/../A.kvpreset", true },
        { root + "/./B.kvpreset", true },
        { root + "//C.kvpreset", true },
        { root + "/D.kvpreset/../", false }, // names the folder
        { root + "/x.kvpreset/../E.kvpreset", true },
        { root + "/F.kvpreset/", true },
        { "/../" + root + "/G.kvpreset", true },
        { "/../" + root + "/../H.kvpreset", true },
        { "relative/../I.kvpreset", true }, // from the user preset folder
        { "J.kvpreset", true },
    };
    MidiManager m (set.parameters);
    for (auto& c : cases)
    {
        m.loadScenes (c.path + ";4;");
        const auto kept = m.scenes;
        const auto text = m.scenesToText();
        EXPECT_EQ (kept.size(), c.kept ? 1 : 0) << c.path;
        m.loadScenes (text);
        ASSERT_EQ (m.scenes.size(), kept.size()) << c.path;
        for (int i = 0; i < kept.size(); ++i)
            EXPECT_EQ (m.scenes[i].presetFile, kept[i].presetFile) << c.path;
        EXPECT_EQ (m.scenesToText(), text) << c.path;
    }
}

TEST_F (MidiFilesFixture, UnreadableIniFilesAreNotOverwrittenWithNothing)
{
    // Control bytes and an unknown label: nothing in this text can be read.
    const char* junk = "\x01\x02\xff;;No Such Label;7;";
    MidiManager::getMidiIniFile().replaceWithData (junk, std::strlen (junk));
    MidiManager::getScenesIniFile().replaceWithData (junk, std::strlen (junk));
    {
        MidiManager m (set.parameters);
        EXPECT_EQ (m.controllerMapToText(), "");
        EXPECT_TRUE (m.scenes.isEmpty());
    }
    // A manager that read nothing and mapped nothing leaves both files untouched when it is
    // destroyed.
    EXPECT_EQ (bytesOf (MidiManager::getMidiIniFile()), bytesOf (junk));
    EXPECT_EQ (bytesOf (MidiManager::getScenesIniFile()), bytesOf (junk));

    // Once something is mapped, the new map replaces it.
    {
        MidiManager m (set.parameters);
        m.setControllerForParameter ("Routing", 9);
    }
    // Once a mapping is set, destruction writes the whole new map over the unreadable bytes.
    EXPECT_EQ (bytesOf (MidiManager::getMidiIniFile()), bytesOf ("Routing;9;"));
}

TEST_F (MidiFilesFixture, LearnParametersAndScenes)
{
    MidiManager m (set.parameters);
    const int routing = indexOf (m, "routing");
    m.learn (20); // idle: nothing
    EXPECT_EQ (m.midiNumbers.get (routing, 0), -1);

    // Arming sets learnTarget to the parameter's index and sets its learning flag. The next learn
    // stores the number, clears the flag and puts learnTarget back to -1.
    m.startLearn ("Routing");
    EXPECT_EQ (m.learnTarget.load(), routing);
    EXPECT_TRUE (m.learningFlags.get (routing, false));
    m.learn (20);
    EXPECT_EQ (m.midiNumbers.get (routing, 0), 20);
    EXPECT_FALSE (m.learningFlags.get (routing, true));
    EXPECT_EQ (m.learnTarget.load(), -1);

    const MidiScene scene { presets.getChildFile ("A.kvpreset"), -1 };
    m.scenes.add (scene);
    m.startSceneLearn (scene);
    // -2 means a scene is being learned rather than a parameter.
    EXPECT_EQ (m.learnTarget.load(), -2);
    m.learn (20); // a parameter's number: the scene stays armed
    m.serveSceneRequests();
    EXPECT_EQ (m.learnTarget.load(), -2);
    // A number already mapped to a parameter is not taken: the scene keeps -1 and stays armed,
    // even after requests are served.
    EXPECT_EQ (m.getSceneNumber (scene), -1);
    m.learn (31);
    EXPECT_EQ (m.learnTarget.load(), -1);
    // The learned number reaches the scene only when serveSceneRequests runs.
    m.serveSceneRequests();
    EXPECT_EQ (m.getSceneNumber (scene), 31);
    EXPECT_EQ (m.selectScene (scene), 31);
    // selectScene returns the scene's number, and learnScene reads 0 afterwards.
    EXPECT_EQ (m.learnScene.load(), 0);
    // A scene with another file is not found, even though its number matches.
    EXPECT_EQ (m.indexOfScene ({ presets.getChildFile ("other.kvpreset"), 31 }), -1);
}

TEST_F (MidiFilesFixture, SceneRequestsLoadOnlyExistingPresets)
{
    MidiManager m (set.parameters);
    auto existing = presets.getChildFile ("Here.kvpreset");
    existing.create();
    // Only the first of the two preset files exists on disk.
    m.scenes.add ({ existing, 30 });
    m.scenes.add ({ presets.getChildFile ("Gone.kvpreset"), 31 });
    juce::Array<juce::File> loaded;
    m.onSceneLoad = [&] (const juce::File& f) { loaded.add (f); };

    // Two requests for 30, one for a scene whose file is missing and one for a number with no
    // scene: only the two requests for 30 load.
    m.requestScene (30);
    m.requestScene (31);
    m.requestScene (32);
    m.requestScene (30);
    EXPECT_TRUE (loaded.isEmpty()); // served on the message thread
    ASSERT_TRUE (testkit::pumpUntil ([&] { return loaded.size() == 2; }));
    EXPECT_EQ (loaded[0], existing);
    EXPECT_EQ (loaded[1], existing);

    // A full queue drops requests instead of growing.
    m.onSceneLoad = nullptr;
    // Sends far more requests than are served in between. The test checks only that queuing and
    // then serving them both finish.
    for (int i = 0; i < 10000; ++i)
        m.requestScene (30);
    m.serveSceneRequests();
}

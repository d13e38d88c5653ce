// Saves go through hidden temporary files: an interrupted save leaves the previous file whole
// and nothing any scan lists; start-up removes what killed processes left.
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "base/DataFolders.h"
#include "players/capture/CaptureFolder.h"
#include "tests/testkit/TestKit.h"
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// A payload that proves itself whole: its round number, then bytes that follow from it.
juce::MemoryBlock payload (juce::uint32 round, size_t size)
{
    // Fills the block with the round number in its first four bytes (native byte order), then with
    // bytes from a 32-bit xorshift generator seeded from that round, so any round's content can be
    // regenerated from its first four bytes; the size must be at least 4, and the callers here use
    // 2 MiB.
    juce::MemoryBlock data (size);
    auto* bytes = static_cast<juce::uint8*> (data.getData());
    std::memcpy (bytes, &round, 4);
    // The +1 keeps the seed non-zero for round 0, which would otherwise give 1 and not 0; xorshift
    // started from zero stays at zero. Round 1 gives 2654435762, and round 2 wraps to 1013904226.
    juce::uint32 x = round * 2654435761u + 1;
    for (size_t i = 4; i < size; ++i)
    {
        // Shifts 13, 17 and 5 form the 32-bit xorshift step; only the low byte of each state goes
        // into the payload.
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        bytes[i] = (juce::uint8) x;
    }
    return data;
}

// Reads the round back from the file's own first four bytes and compares the whole file with a
// regenerated payload. The save loop alternates rounds 1 and 2, so a file holding the head of one
// round and the tail of the other fails, and so does a short file.
bool isWholePayload (const juce::File& file, size_t size)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() != size)
        return false;
    juce::uint32 round = 0;
    std::memcpy (&round, data.getData(), 4);
    return data == payload (round, size);
}

// Lists only direct children (the false argument), files and folders alike, and drops dot-named
// entries unless withHidden is set. The case-sensitive sort makes the result comparable with a
// literal StringArray.
juce::StringArray namesIn (const juce::File& folder, bool withHidden)
{
    juce::StringArray names;
    for (auto& f :
         folder.findChildFiles (juce::File::findFilesAndDirectories | (withHidden ? 0 : juce::File::ignoreHiddenFiles),
                                false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

// At 2 MiB each save takes long enough that the kill often lands while a temporary file exists.
constexpr size_t payloadSize = 2 * 1024 * 1024;
// Carries the target path from the parent test to the child process through its environment.
const char* const saveLoopVariable = "RIG_SAVE_LOOP_TARGET";
} // namespace

// Not a test of its own: the child process of the kill test, saving until it is killed.
TEST (SaveLoop, DISABLED_SavesUntilKilled)
{
    // An absolute path is required so the child never writes relative to its working directory.
    const auto path = juce::SystemStats::getEnvironmentVariable (saveLoopVariable, {});
    ASSERT_TRUE (juce::File::isAbsolutePath (path));
    const juce::File target (path);
    // Killed, this process never removes its own temporary root: done now, it is not used.
    juce::File (juce::SystemStats::getEnvironmentVariable ("RIG_TEST_ROOT", {})).deleteRecursively();
    // Made beforehand, so that nearly all the time goes into saving.
    const juce::MemoryBlock payloads[] = { payload (1, payloadSize), payload (2, payloadSize) };
    // Runs until the child is killed, or until a save fails and the ASSERT ends the test;
    // alternating payloads make each save differ from the one before it.
    for (int round = 0;; ++round)
    {
        const auto& data = payloads[round % 2];
        ASSERT_TRUE (DataFolders::replaceFileSafely (target, data.getData(), data.getSize()));
    }
}

TEST (SaveFiles, KilledDuringRepeatedSavesLeavesThePreviousFileAndNothingListed)
{
    auto folder = testkit::freshFolder ("kill-save");
    const auto target = folder.getChildFile ("Lead.kvpreset");
    const auto executable = testkit::programFile().getFullPathName();
    int killedMidSave = 0;

    // Each kill comes while a save's hidden temporary file is there, after a first whole save.
    for (int round = 0; round < 3; ++round)
    {
        const auto where = "round " + std::to_string (round);
        // With the old file gone, existsAsFile below can only become true after the child finishes
        // a save in this round.
        target.deleteFile();
        // The variable is set before start so the child inherits it, and it is removed right after
        // so that it does not stay in this process.
        setenv (saveLoopVariable, target.getFullPathName().toRawUTF8(), 1);
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { executable, "--gtest_also_run_disabled_tests",
                                                      "--gtest_filter=SaveLoop.DISABLED_SavesUntilKilled" },
                                  0));
        unsetenv (saveLoopVariable);
        // Waits, up to 20000, until one save has finished and a second entry (the hidden temporary
        // file) sits beside the target.
        ASSERT_TRUE (
            testkit::pumpUntil ([&] { return target.existsAsFile() && namesIn (folder, true).size() > 1; }, 20000))
            << where;
        ASSERT_TRUE (child.kill()); // SIGKILL
        child.waitForProcessToFinish (5000);

        // Whatever the kill interrupted, the target still holds one complete round.
        EXPECT_TRUE (isWholePayload (target, payloadSize)) << where;
        EXPECT_EQ (namesIn (folder, false), juce::StringArray { "Lead.kvpreset" }) << where;
        juce::Array<juce::File> files;
        juce::StringArray names;
        std::atomic<bool> running { true };
        // The running flag stays true so the scan runs to the end; the preset scan sees the target
        // alone.
        ASSERT_TRUE (scanPresetFolders ({ folder }, running, files, names));
        EXPECT_EQ (files, juce::Array<juce::File> { target }) << where;

        // What the killed save left is hidden, and removed by the start-up clean-up.
        killedMidSave += DataFolders::removeStaleTemporaryFiles (folder, true);
        EXPECT_EQ (namesIn (folder, true), juce::StringArray { "Lead.kvpreset" }) << where;
    }
    EXPECT_GE (killedMidSave, 1);
}

TEST (SaveFiles, TemporaryFilesAreHiddenSiblingsNamedForTheirProcess)
{
    auto folder = testkit::freshFolder ("temp-names");
    const auto target = folder.getChildFile ("settings.ini");
    // The temporary file is a sibling whose name starts with a dot and the target's name, and
    // isTemporaryFileName parses this process's id back out of it.
    const auto temp = DataFolders::hiddenTemporaryFileFor (target);
    EXPECT_EQ (temp.getParentDirectory(), folder);
    EXPECT_TRUE (temp.getFileName().startsWith (".settings.ini."));
    int processId = 0;
    ASSERT_TRUE (DataFolders::isTemporaryFileName (temp.getFileName(), processId));
    EXPECT_EQ (processId, (int) getpid());

    // Each name breaks the pattern seen in this document, ".<name>.<pid>.<8 hex digits>.tmp": no
    // pid or suffix, 'g' as a hex digit, 'x' as a pid, no ".tmp", an empty base name, or pid 0.
    for (auto* name : { "settings.ini", ".settings.ini", ".settings.ini.12.0000000g.tmp",
                        ".settings.ini.x.00000000.tmp", ".ini.12.00000000", "..12.00000000.tmp", ".a.0.00000000.tmp" })
        EXPECT_FALSE (DataFolders::isTemporaryFileName (name, processId)) << name;

    // A failed save leaves nothing behind: here the target is a folder.
    const auto blocked = folder.getChildFile ("blocked.kvpreset");
    // A folder in the target's place makes the save fail; the folder must stay and no temporary
    // file may be left.
    blocked.createDirectory();
    EXPECT_FALSE (DataFolders::replaceFileSafely (blocked, juce::String ("data")));
    EXPECT_TRUE (blocked.isDirectory());
    EXPECT_EQ (namesIn (folder, true), juce::StringArray { "blocked.kvpreset" });

    EXPECT_TRUE (DataFolders::replaceFileSafely (target, juce::String ("a=1")));
    EXPECT_EQ (target.loadFileAsString(), "a=1");
    EXPECT_EQ (namesIn (folder, true), juce::StringArray ({ "blocked.kvpreset", "settings.ini" }));
}

TEST (SaveFiles, StartUpRemovesOnlyTheStaleTemporaryFiles)
{
    auto root = juce::File (getUserDataFolder());
    auto presets = juce::File (getUserPresetFolder()).getChildFile ("Sub");
    presets.createDirectory();
    const juce::String deadProcess = "4999999"; // above any process id the system hands out (2^22)
    const auto own = juce::String ((int) getpid());
    // The cabinet conversion writes into the shared "Cabs/" folder and its sub-folders too.
    const auto sharedCabs = juce::File (getSharedDataFolder()).getChildFile ("Cabs/Rooms");
    sharedCabs.createDirectory();
    // The stale files cover the user folder, a preset sub-folder, the shared Cabs folder and a
    // sub-folder below it, so clean-up must reach into sub-folders.
    const juce::File stale[] = { root.getChildFile (".settings.ini." + deadProcess + ".0badcafe.tmp"),
                                 presets.getChildFile (".Lead.kvpreset." + deadProcess + ".12345678.tmp"),
                                 sharedCabs.getParentDirectory().getChildFile (".A.kvcabnew." + deadProcess
                                                                               + ".00c0ffee.tmp"),
                                 sharedCabs.getChildFile (".Big.kvcabpacknew." + deadProcess + ".0000abcd.tmp") };
    // Each file is kept for one reason: a live process id (this one), a name without the pid and
    // hex parts, an ordinary preset, or no leading dot.
    const juce::File kept[] = { root.getChildFile (".midi.ini." + own + ".0badcafe.tmp"), // a save running now
                                root.getChildFile (".notes.tmp"), presets.getChildFile ("Lead.kvpreset"),
                                presets.getChildFile ("x." + deadProcess + ".12345678.tmp"),
                                sharedCabs.getChildFile (".B.kvcabnew." + own + ".0badcafe.tmp") };
    for (auto& f : stale)
        ASSERT_TRUE (f.replaceWithText ("half"));
    for (auto& f : kept)
        ASSERT_TRUE (f.replaceWithText ("keep"));
    // A capture pack install killed while staging, and one killed with the old folder set aside.
    const auto captures = ProfilingPlayerGUI::captureFolder();
    // Start-up must remove the staging folder of a dead install and put the set-aside
    // ".pack-old.Blues" back as "Blues", as the checks after the processor show.
    const auto staging = captures.getChildFile (".pack-install." + deadProcess + ".0badcafe");
    ASSERT_TRUE (staging.getChildFile ("Blues0.KVSnapshot").create());
    ASSERT_TRUE (captures.getChildFile (".pack-old.Blues/Blues0.KVSnapshot").create());

    {
        // Constructing the processor runs the start-up clean-up and the preset scan; the block
        // ends before the checks so the processor is gone by then.
        Vessimov2AudioProcessor processor;
        ASSERT_TRUE (testkit::pumpUntil ([&] { return processor.presetListReady.load(); }, 20000));
        EXPECT_EQ (processor.presetFiles, juce::Array<juce::File> { presets.getChildFile ("Lead.kvpreset") });
    }
    for (auto& f : stale)
        EXPECT_FALSE (f.exists()) << f.getFullPathName();
    for (auto& f : kept)
        EXPECT_TRUE (f.exists()) << f.getFullPathName();
    // These folders are not fresh per test, so kept files and the restored pack are removed by
    // hand.
    for (auto& f : kept)
        f.deleteFile();
    EXPECT_FALSE (staging.exists());
    EXPECT_FALSE (captures.getChildFile (".pack-old.Blues").exists());
    EXPECT_TRUE (captures.getChildFile ("Blues/Blues0.KVSnapshot").existsAsFile());
    captures.getChildFile ("Blues").deleteRecursively();
}

TEST (SaveFiles, StaleTemporaryFilesOfJuceSavesAreRemoved)
{
    auto folder = testkit::freshFolder ("juce-temp");
    const auto target = folder.getChildFile ("Rigmora.settings");
    // One hour old against a one-minute limit makes these files count as stale.
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    for (auto* name :
         { "Rigmora.settings", "Rigmora_temp1a2b3c4d.settings", "Rigmora_temp9.settings", "Rigmora_tempo.settings",
           "Rigmora_temp123456789.settings", "Rigmora_temp1a2b.kvpreset", "Other_temp1a2b.settings" })
    {
        folder.getChildFile (name).replaceWithText ("x");
        folder.getChildFile (name).setLastModificationTime (old);
    }
    // Written with the current time, this file is younger than the limit and must stay.
    folder.getChildFile ("Rigmora_tempfeed.settings").replaceWithText ("a save running now");

    // Only "Rigmora_temp1a2b3c4d.settings" and "Rigmora_temp9.settings" go: the others have a
    // non-hex suffix, nine digits, another extension or another stem, or they are the target
    // itself.
    EXPECT_EQ (DataFolders::removeStaleJuceTemporaryFiles (target, juce::RelativeTime::minutes (1)), 2);
    EXPECT_EQ (namesIn (folder, true),
               juce::StringArray ({ "Other_temp1a2b.settings", "Rigmora.settings", "Rigmora_temp123456789.settings",
                                    "Rigmora_temp1a2b.kvpreset", "Rigmora_tempfeed.settings",
                                    "Rigmora_tempo.settings" }));
}

TEST (SettingsFile, EditorSizeOutsideItsLimitsGivesTheDefaults)
{
    const juce::Point<int> defaults { 922, 518 };
    struct Case
    {
        juce::var width, height;
        juce::Point<int> expected;
    };
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    // 8000 is accepted and 8001 rejected; zero, negative values, NaN, infinities, huge values,
    // strings and void all fail. One bad dimension replaces both with the defaults, and doubles
    // such as 461.0 become ints.
    const Case cases[] = {
        { 1200, 675, { 1200, 675 } },
        { 461.0, 259.0, { 461, 259 } },
        { (juce::int64) 8000, 100, { 8000, 100 } },
        { 1e300, 518, defaults },
        { 922, 1e300, defaults },
        { nan, 518, defaults },
        { 922, nan, defaults },
        { -inf, 518, defaults },
        { -922, 518, defaults },
        { 922, -1, defaults },
        { 0, 0, defaults },
        { 8001, 518, defaults },
        { (juce::int64) 1 << 40, 518, defaults },
        { "922", 518, defaults },
        { juce::var(), 518, defaults },
    };
    for (auto& c : cases)
    {
        juce::ValueTree settings ("settings", { { "width", c.width }, { "height", c.height } });
        EXPECT_EQ (Vessimov2AudioProcessor::editorSizeFromSettings (settings, defaults), c.expected)
            << c.width.toString() << " x " << c.height.toString();
    }

    // As read from settings.ini.
    juce::MemoryOutputStream out;
    // Writes the bad values to the real settings file, so the check covers what the processor
    // loads when it is constructed.
    juce::ValueTree ("settings", { { "width", 1e300 }, { "height", nan } }).writeToStream (out);
    ASSERT_TRUE (Vessimov2AudioProcessor::getSettingsFile().replaceWithData (out.getData(), out.getDataSize()));
    Vessimov2AudioProcessor processor;
    EXPECT_EQ (Vessimov2AudioProcessor::editorSizeFromSettings (processor.settings, defaults), defaults);
}

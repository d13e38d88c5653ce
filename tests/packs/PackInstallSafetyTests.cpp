// Capture pack installs are all or nothing: what the old pack folder holds besides the replaced
// members stays, an install killed at any point leaves, after the start-up recovery, either the
// old or the new pack whole and no hidden leftovers, and large packs install on the job's thread.
#include "players/capture/CaptureFolder.h"
#include "players/capture/CapturePack.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <unistd.h>

using namespace ProfilingPlayerGUI;

namespace
{
using Tree = std::map<juce::String, juce::String>;

// Every entry below the folder (hidden ones too), as relative path -> content or "<dir>".
Tree treeOf (const juce::File& folder)
{
    Tree files;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        files[f.getRelativePathFrom (folder)] = f.isDirectory() ? "<dir>" : f.loadFileAsString();
    return files;
}

// A pack of members with the given texts ("" for an empty member).
juce::MemoryBlock packOf (const juce::String& name, const juce::StringArray& members)
{
    juce::MemoryOutputStream out;
    out.write (name.toRawUTF8(), name.getNumBytesAsUTF8() + 1);
    out.writeInt64 (members.size());
    for (const auto& m : members)
    {
        out.writeInt64 ((juce::int64) m.getNumBytesAsUTF8());
        out.write (m.toRawUTF8(), m.getNumBytesAsUTF8());
    }
    return out.getMemoryBlock();
}

PackInstallResult installBlock (const juce::MemoryBlock& pack, const juce::File& folder,
                                const PackInstallOptions& options = {})
{
    juce::MemoryInputStream in (pack, false);
    return installSnapshotPack (in, folder, options);
}

juce::StringArray numbered (const juce::String& stem, int count)
{
    juce::StringArray texts;
    for (int i = 0; i < count; ++i)
        texts.add (stem + juce::String (i));
    return texts;
}

// The pack folder as a complete install of the members leaves it, with the extra files.
Tree expectedPack (const juce::String& name, const juce::StringArray& members, const Tree& extra)
{
    Tree files { { name, "<dir>" } };
    for (int i = 0; i < members.size(); ++i)
        if (members[i].isNotEmpty())
            files[name + "/" + name + juce::String (i) + ".KVSnapshot"] = members[i];
    for (const auto& [path, content] : extra)
        files[path] = content;
    return files;
}

constexpr int killMembers = 3000;
const char* const killFolderVariable = "RIG_PACK_KILL_FOLDER";
const char* const killPackVariable = "RIG_PACK_KILL_PACK";
const char* const killStepVariable = "RIG_PACK_KILL_STEP";
} // namespace

TEST (CapturePackSafety, ReinstallKeepsOtherFilesAndLeavesNothingHidden)
{
    const auto folder = testkit::freshFolder ("pack-keep").getChildFile ("Snapshots");
    ASSERT_TRUE (installBlock (packOf ("Blues", numbered ("old", 5)), folder).installed);
    const auto pack = folder.getChildFile ("Blues");
    pack.getChildFile ("notes.txt").replaceWithText ("mine");
    pack.getChildFile ("Sub/deep.KVSnapshot").create();
    pack.getChildFile ("Sub/deep.KVSnapshot").replaceWithText ("deep");
    pack.getChildFile ("Blues01.KVSnapshot").replaceWithText ("not a member name");
    const Tree extra { { "Blues/notes.txt", "mine" },           { "Blues/Sub", "<dir>" },
                       { "Blues/Sub/deep.KVSnapshot", "deep" }, { "Blues/Blues01.KVSnapshot", "not a member name" },
                       { "Blues/Blues3.KVSnapshot", "old3" },   { "Blues/Blues4.KVSnapshot", "old4" } };

    const juce::StringArray members { "new0", "", "new2" };
    const auto r = installBlock (packOf ("Blues", members), folder);
    EXPECT_TRUE (r.installed) << r.error;
    EXPECT_EQ (r.written, 2);
    EXPECT_EQ (r.deleted, 1);
    EXPECT_EQ (treeOf (folder), expectedPack ("Blues", members, extra));

    // The unnamed pack writes into the capture folder itself, and empties delete there.
    ASSERT_TRUE (installBlock (packOf ("", { "a", "b", "c" }), folder).installed);
    const auto r2 = installBlock (packOf ("", { "", "B" }), folder);
    EXPECT_TRUE (r2.installed) << r2.error;
    EXPECT_EQ (r2.deleted, 1);
    auto wanted = expectedPack ("Blues", members, extra);
    wanted["1.KVSnapshot"] = "B";
    wanted["2.KVSnapshot"] = "c";
    EXPECT_EQ (treeOf (folder), wanted);
}

TEST (CapturePackSafety, ManyEmptyMembersInstallQuicklyAndOnlyWithinTheirCount)
{
    const auto folder = testkit::freshFolder ("pack-empty").getChildFile ("Snapshots");
    ASSERT_TRUE (installBlock (packOf ("Many", numbered ("old", 8)), folder).installed);
    // 100000 members of size 0: 800 KB of size fields.
    juce::MemoryOutputStream out;
    out.write ("Many", 5);
    out.writeInt64 (100000);
    for (int i = 0; i < 100000; ++i)
        out.writeInt64 (0);
    juce::int64 calls = 0, lastDone = 0, lastTotal = 0;
    PackInstallOptions options;
    options.progress = [&] (juce::int64 done, juce::int64 total)
    {
        ++calls;
        EXPECT_GT (done, lastDone);
        lastDone = done;
        lastTotal = total;
    };
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto r = installBlock (out.getMemoryBlock(), folder, options);
    const auto took = juce::Time::getMillisecondCounterHiRes() - started;
    EXPECT_TRUE (r.installed) << r.error;
    EXPECT_EQ (r.deleted, 8);
    EXPECT_EQ (lastDone, lastTotal);
    EXPECT_EQ (calls, 100003);
    EXPECT_EQ (treeOf (folder), (Tree { { "Many", "<dir>" } }));
    std::cout << "100000 empty members installed in " << took << " ms\n";
}

TEST (CapturePackSafety, RecoveryFinishesOrUndoesWhatAnInterruptedInstallLeft)
{
    const juce::StringArray oldMembers { "old0", "old1" }, newMembers { "new0", "new1", "new2" };
    // Leftover states by the step at which an install stopped; the expected pack afterwards.
    struct Row
    {
        const char* what;
        std::function<void (const juce::File& folder)> leave;
        const juce::StringArray* result;
    };
    auto place = [] (const juce::File& at, const juce::String& name, const juce::StringArray& members)
    {
        at.createDirectory();
        for (int i = 0; i < members.size(); ++i)
            at.getChildFile (name + juce::String (i) + ".KVSnapshot").replaceWithText (members[i]);
        at.getChildFile ("notes.txt").replaceWithText ("mine");
    };
    const std::vector<Row> rows {
        { "partly staged (this process's own, and an older form)",
          [&] (const juce::File& f)
          {
              place (f.getChildFile ("Blues"), "Blues", oldMembers);
              place (f.getChildFile (".pack-install." + juce::String (getpid()) + ".0000abcd"), "Blues", { "new0" });
              place (f.getChildFile (".pack-install"), "Blues", { "new0" });
          },
          &oldMembers },
        { "staged and marked ready",
          [&] (const juce::File& f)
          {
              place (f.getChildFile ("Blues"), "Blues", oldMembers);
              place (f.getChildFile (".pack-ready.Blues"), "Blues", newMembers);
          },
          &newMembers },
        { "old folder set aside",
          [&] (const juce::File& f)
          {
              place (f.getChildFile (".pack-old.Blues"), "Blues", oldMembers);
              place (f.getChildFile (".pack-ready.Blues"), "Blues", newMembers);
          },
          &newMembers },
        { "new folder in, old not yet removed",
          [&] (const juce::File& f)
          {
              place (f.getChildFile (".pack-old.Blues"), "Blues", oldMembers);
              place (f.getChildFile ("Blues"), "Blues", newMembers);
          },
          &newMembers },
        { "old folder set aside alone",
          [&] (const juce::File& f) { place (f.getChildFile (".pack-old.Blues"), "Blues", oldMembers); }, &oldMembers },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto folder = testkit::freshFolder ("pack-recover").getChildFile ("Snapshots");
        row.leave (folder);
        EXPECT_GT (recoverPackInstalls (folder), 0);
        EXPECT_EQ (treeOf (folder), expectedPack ("Blues", *row.result, { { "Blues/notes.txt", "mine" } }));
        EXPECT_EQ (recoverPackInstalls (folder), 0);
    }

    // The unnamed pack's ready folder: members moved in, markers delete.
    const auto folder = testkit::freshFolder ("pack-recover").getChildFile ("Snapshots");
    folder.getChildFile ("0.KVSnapshot").create();
    folder.getChildFile ("1.KVSnapshot").replaceWithText ("old1");
    folder.getChildFile (".pack-ready./0.KVSnapshot").create();
    folder.getChildFile (".pack-ready./0.KVSnapshot").replaceWithText ("new0");
    folder.getChildFile (".pack-ready./1.KVSnapshot.gone").create();
    // A staging folder of another running process stays (process 1 always runs).
    folder.getChildFile (".pack-install.1.00000000").createDirectory();
    EXPECT_EQ (recoverPackInstalls (folder), 1);
    EXPECT_EQ (treeOf (folder), (Tree { { "0.KVSnapshot", "new0" }, { ".pack-install.1.00000000", "<dir>" } }));
}

// Not a test of its own: the child process of the kill test. It installs the pack and kills
// itself (SIGKILL) at the given progress call.
TEST (PackInstallKill, DISABLED_InstallsUntilKilled)
{
    const juce::File folder (juce::SystemStats::getEnvironmentVariable (killFolderVariable, {}));
    const juce::File packFile (juce::SystemStats::getEnvironmentVariable (killPackVariable, {}));
    const auto killAt = juce::SystemStats::getEnvironmentVariable (killStepVariable, {}).getLargeIntValue();
    ASSERT_TRUE (folder.isDirectory());
    // Killed, this process never removes its own temporary root: done now, it is not used.
    juce::File (juce::SystemStats::getEnvironmentVariable ("RIG_TEST_ROOT", {})).deleteRecursively();
    juce::FileInputStream in (packFile);
    ASSERT_TRUE (in.openedOk());
    juce::int64 calls = 0;
    PackInstallOptions options;
    options.progress = [&] (juce::int64, juce::int64)
    {
        if (++calls == killAt)
            ::kill (::getpid(), SIGKILL);
    };
    const auto r = installSnapshotPack (in, folder, options);
    ASSERT_TRUE (r.installed) << r.error;
}

TEST (CapturePackSafety, KilledInstallLeavesOldOrNewPackWholeAfterRecovery)
{
    // In memory where the system has it: on a busy disk, deleting the synced members between
    // rounds takes seconds.
    const juce::File shm ("/dev/shm");
    const auto root = shm.isDirectory() && shm.hasWriteAccess()
                          ? shm.getChildFile ("rig-pack-kill-" + juce::String (getpid())).getNonexistentSibling (false)
                          : testkit::freshFolder ("pack-kill");
    root.createDirectory();
    struct Cleanup
    {
        juce::File folder;
        ~Cleanup()
        {
            std::error_code ec;
            std::filesystem::remove_all (folder.getFullPathName().toStdString(), ec);
        }
    } cleanup { root };
    const auto folder = root.getChildFile ("Snapshots");
    const auto oldMembers = numbered ("old", killMembers + 2);
    const auto newMembers = numbered ("new", killMembers);
    const auto packFile = root.getChildFile ("Big.SnapshotPack");
    const auto newPack = packOf ("Big", newMembers);
    ASSERT_TRUE (packFile.replaceWithData (newPack.getData(), newPack.getSize()));
    const Tree extra { { "Big/notes.txt", "mine" } };
    Tree oldTree = expectedPack ("Big", oldMembers, extra), newTree = expectedPack ("Big", newMembers, extra);
    // Members past the new pack's count stay.
    for (int i = killMembers; i < killMembers + 2; ++i)
        newTree["Big/Big" + juce::String (i) + ".KVSnapshot"] = oldMembers[i];
    const auto executable = testkit::programFile().getFullPathName();

    // Progress calls: one per staged member, then ready (n + 1), old set aside (n + 2), new in (n + 3).
    const juce::int64 steps[] = { 1, killMembers / 2, killMembers, killMembers + 1, killMembers + 2, killMembers + 3 };
    for (const auto step : steps)
    {
        const auto where = "killed at progress call " + std::to_string (step);
        std::error_code ec;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), ec);
        ASSERT_TRUE (installBlock (packOf ("Big", oldMembers), folder).installed) << where;
        folder.getChildFile ("Big/notes.txt").replaceWithText ("mine");
        ASSERT_EQ (treeOf (folder), oldTree) << where;

        setenv (killFolderVariable, folder.getFullPathName().toRawUTF8(), 1);
        setenv (killPackVariable, packFile.getFullPathName().toRawUTF8(), 1);
        setenv (killStepVariable, std::to_string (step).c_str(), 1);
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { executable, "--gtest_also_run_disabled_tests",
                                                      "--gtest_filter=PackInstallKill.DISABLED_InstallsUntilKilled" }));
        unsetenv (killFolderVariable);
        unsetenv (killPackVariable);
        unsetenv (killStepVariable);
        // Read until the child's end: killed, it never reports its test as passed.
        const auto output = child.readAllProcessOutput();
        EXPECT_FALSE (output.contains ("[  PASSED  ]")) << where << "\n" << output;
        EXPECT_TRUE (output.contains ("InstallsUntilKilled")) << where << "\n" << output;
        // Reaped: a process that is gone (not a zombie) owns the staging folder it left.
        ASSERT_TRUE (child.waitForProcessToFinish (60000)) << where;

        // The next start: the old pack or the new one, whole; nothing else left.
        recoverPackInstalls (folder);
        const auto after = treeOf (folder);
        EXPECT_TRUE (after == oldTree || after == newTree) << where << ": " << after.size() << " entries";
        // Members are staged first: a kill before the ready mark keeps the old pack.
        EXPECT_EQ (after == newTree, step > killMembers) << where;
    }
}

TEST (CapturePackSafety, JobInstallsOffTheMessageThreadAndStopsWhenDeleted)
{
    const auto folder = testkit::freshFolder ("pack-job").getChildFile ("Snapshots");
    const auto members = numbered ("m", 200);
    const auto pack = packOf ("Job", members);
    std::vector<double> progress;
    std::optional<PackInstallResult> done;
    int completions = 0;
    {
        PackInstallJob job;
        job.start ([pack] { return std::make_unique<juce::MemoryInputStream> (pack, true); }, folder,
                   [&] (double p)
                   {
                       EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                       progress.push_back (p);
                   },
                   [&] (std::optional<PackInstallResult> r)
                   {
                       EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
                       done = r;
                       ++completions;
                   });
        // A stream that does not open completes without a result.
        job.start ([] { return std::unique_ptr<juce::InputStream>(); }, folder, {},
                   [&] (std::optional<PackInstallResult> r)
                   {
                       EXPECT_FALSE (r.has_value());
                       ++completions;
                   });
        EXPECT_TRUE (job.isBusy());
        ASSERT_TRUE (testkit::pumpUntil ([&] { return ! job.isBusy(); }, 60000));
    }
    EXPECT_EQ (completions, 2);
    ASSERT_TRUE (done.has_value());
    EXPECT_TRUE (done->installed) << done->error;
    ASSERT_FALSE (progress.empty());
    EXPECT_DOUBLE_EQ (progress.back(), 1.0);
    EXPECT_TRUE (std::is_sorted (progress.begin(), progress.end()));
    EXPECT_EQ (treeOf (folder), expectedPack ("Job", members, {}));

    // Deleted while installing a larger version: the pack is the old one or the new one, whole.
    const auto bigger = numbered ("b", 2000);
    {
        PackInstallJob job;
        job.start ([p = packOf ("Job", bigger)] { return std::make_unique<juce::MemoryInputStream> (p, true); }, folder,
                   {}, {});
    }
    const auto after = treeOf (folder);
    EXPECT_TRUE (after == expectedPack ("Job", members, {}) || after == expectedPack ("Job", bigger, {}))
        << after.size();
}

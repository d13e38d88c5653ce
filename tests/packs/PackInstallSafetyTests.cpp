// Capture pack installs are all or nothing: what the old pack folder holds besides the replaced
// members stays, an install killed at any point leaves, after the start-up recovery, either the
// old or the new pack whole and no hidden leftovers, another instance leaves a running install
// alone, read-only leftovers are cleared, and large packs install on the job's thread.
#include "players/capture/CaptureFolder.h"
#include "players/capture/CapturePack.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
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
const char* const stopStepVariable = "RIG_PACK_STOP_STEP";
const char* const stoppedPipeVariable = "RIG_PACK_STOPPED_PIPE";
const char* const goOnPipeVariable = "RIG_PACK_GO_ON_PIPE";

// Two named pipes between a test and a child process whose install stops at a step: the child
// writes a byte into the first once it has stopped, then waits for a byte from the second.
struct StopLine
{
    juce::File stopped, goOn;
    int stoppedEnd = -1;

    explicit StopLine (const juce::File& root)
        : stopped (root.getChildFile ("stopped.pipe")),
          goOn (root.getChildFile ("go-on.pipe"))
    {
        ::mkfifo (stopped.getFullPathName().toRawUTF8(), 0600);
        ::mkfifo (goOn.getFullPathName().toRawUTF8(), 0600);
        stoppedEnd = ::open (stopped.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    ~StopLine()
    {
        ::close (stoppedEnd);
        stopped.deleteFile();
        goOn.deleteFile();
    }
    // False when the child ended (or never got there) instead.
    bool waitForStop() const
    {
        pollfd end { stoppedEnd, POLLIN, 0 };
        char byte = 0;
        return ::poll (&end, 1, 60000) == 1 && ::read (stoppedEnd, &byte, 1) == 1;
    }
    bool letGoOn() const
    {
        // The stopped child holds the pipe open: this open does not wait.
        const int end = ::open (goOn.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const bool sent = end >= 0 && ::write (end, "g", 1) == 1;
        ::close (end);
        return sent;
    }
};

// A child process that a failing test leaves behind is killed and reaped.
struct Reaped
{
    juce::ChildProcess& child;
    ~Reaped()
    {
        if (child.isRunning())
            child.kill();
        child.waitForProcessToFinish (60000);
    }
};

// When a process started, as its stat line in /proc tells (clock ticks since boot; 0: unknown).
unsigned long long startTicks (pid_t pid)
{
    std::ifstream stat ("/proc/" + std::to_string (pid) + "/stat");
    std::string line;
    std::getline (stat, line);
    const auto nameEnd = line.rfind (')');
    if (nameEnd == std::string::npos)
        return 0;
    std::istringstream fields (line.substr (nameEnd + 1));
    std::string field;
    // Fields 3 (state) to 22 (start time).
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22)
            return std::stoull (field);
    return 0;
}

// The id of a process that has ended.
pid_t endedProcess()
{
    const auto pid = ::fork();
    if (pid == 0)
        ::_exit (0);
    ::waitpid (pid, nullptr, 0);
    return pid;
}

Tree withoutPack (Tree tree, const juce::String& name)
{
    for (auto it = tree.begin(); it != tree.end();)
        it = it->first == name || it->first.startsWith (name + "/") ? tree.erase (it) : std::next (it);
    return tree;
}

// Every folder below the root (the root too) writable again, so that it can be removed.
void makeWritable (const juce::File& root)
{
    std::error_code ec;
    const std::filesystem::path top (root.getFullPathName().toStdString());
    std::filesystem::permissions (top, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    for (std::filesystem::recursive_directory_iterator it (top, ec), end; ! ec && it != end; it.increment (ec))
        if (it->is_directory() && ! it->is_symlink())
            std::filesystem::permissions (it->path(), std::filesystem::perms::owner_all,
                                          std::filesystem::perm_options::add, ec);
}

void makeReadOnly (const juce::File& folder)
{
    std::error_code ec;
    std::filesystem::permissions (folder.getFullPathName().toStdString(),
                                  std::filesystem::perms::owner_write | std::filesystem::perms::group_write
                                      | std::filesystem::perms::others_write,
                                  std::filesystem::perm_options::remove, ec);
    EXPECT_FALSE (ec) << ec.message();
}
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

TEST (CapturePackSafety, RecoveryClearsOnlyWhatEndedInstallsLeft)
{
    // Hidden entries are named "<kind>-<process id>-<process start>-<hex>[.<pack name>]".
    const auto parent = ::getppid(), ended = endedProcess();
    const auto parentStart = startTicks (parent);
    ASSERT_GT (parentStart, 0u) << "no start time for process " << parent;
    const auto running = std::to_string (parent) + "-" + std::to_string (parentStart) + "-0000abcd";
    const auto reused = std::to_string (parent) + "-" + std::to_string (parentStart + 1) + "-0000abcd";
    const auto gone = std::to_string (ended) + "-5-0000abcd";

    const auto folder = testkit::freshFolder ("pack-owners").getChildFile ("Snapshots");
    auto place = [&] (const std::string& entry, const juce::String& name, const juce::StringArray& members)
    {
        const auto at = folder.getChildFile (entry);
        at.createDirectory();
        for (int i = 0; i < members.size(); ++i)
            at.getChildFile (name + juce::String (i) + ".KVSnapshot").replaceWithText (members[i]);
    };
    const juce::StringArray oldMembers { "old0", "old1" }, newMembers { "new0", "new1", "new2" };
    place ("Blues", "Blues", oldMembers);
    place (".pack-ready-" + gone + ".Blues", "Blues", newMembers);
    place (".pack-install-" + reused, "Blues", { "new0" });
    place (".pack-old-" + reused + ".Jazz", "Jazz", oldMembers);
    place (".pack-install-" + running, "Blues", { "new0" });
    place (".pack-ready-" + running + ".Rock", "Rock", newMembers);
    place (".pack-old-" + running + ".Rock", "Rock", oldMembers);
    Tree runningEntries;
    for (const auto& [path, content] : treeOf (folder))
        if (path.contains (juce::String (running)))
            runningEntries[path] = content;

    // The ended install's pack goes in, the reused id's leftovers go; the running one's stay.
    EXPECT_EQ (recoverPackInstalls (folder), 3);
    auto wanted = expectedPack ("Blues", newMembers, runningEntries);
    for (const auto& [path, content] : expectedPack ("Jazz", oldMembers, {}))
        wanted[path] = content;
    EXPECT_EQ (treeOf (folder), wanted);
    EXPECT_EQ (recoverPackInstalls (folder), 0);
}

// Not a test of its own: the child process of the interleaving test. It installs the pack and
// stops at the given progress call until the test lets it go on.
TEST (PackInstallStop, DISABLED_InstallsWithAStop)
{
    const juce::File folder (juce::SystemStats::getEnvironmentVariable (killFolderVariable, {}));
    const juce::File packFile (juce::SystemStats::getEnvironmentVariable (killPackVariable, {}));
    const auto stopAt = juce::SystemStats::getEnvironmentVariable (stopStepVariable, {}).getLargeIntValue();
    const auto stopped = juce::SystemStats::getEnvironmentVariable (stoppedPipeVariable, {});
    // Open before stopping, for reading and writing: the test's write end then opens at once, and
    // a read waits for its byte.
    const int goOn =
        ::open (juce::SystemStats::getEnvironmentVariable (goOnPipeVariable, {}).toRawUTF8(), O_RDWR | O_CLOEXEC);
    ASSERT_GE (goOn, 0);
    juce::FileInputStream in (packFile);
    ASSERT_TRUE (in.openedOk());
    juce::int64 calls = 0;
    PackInstallOptions options;
    options.progress = [&] (juce::int64, juce::int64)
    {
        if (++calls != stopAt)
            return;
        char byte = 's';
        const int end = ::open (stopped.toRawUTF8(), O_WRONLY | O_CLOEXEC);
        ASSERT_EQ (::write (end, &byte, 1), 1);
        ::close (end);
        ASSERT_EQ (::read (goOn, &byte, 1), 1);
    };
    const auto r = installSnapshotPack (in, folder, options);
    ::close (goOn);
    EXPECT_TRUE (r.installed) << r.error;
    EXPECT_TRUE (r.error.isEmpty()) << r.error;
}

TEST (CapturePackSafety, AnotherInstanceLeavesARunningInstallAlone)
{
    const auto root = testkit::freshFolder ("pack-stop");
    const auto folder = root.getChildFile ("Snapshots");
    const auto oldMembers = numbered ("old", 12), newMembers = numbered ("new", 10);
    const auto count = (juce::int64) newMembers.size();
    const auto packFile = root.getChildFile ("Big.SnapshotPack");
    const auto newPack = packOf ("Big", newMembers);
    ASSERT_TRUE (packFile.replaceWithData (newPack.getData(), newPack.getSize()));
    const Tree extra { { "Big/notes.txt", "mine" } };
    auto newTree = expectedPack ("Big", newMembers, extra);
    for (int i = (int) count; i < oldMembers.size(); ++i)
        newTree["Big/Big" + juce::String (i) + ".KVSnapshot"] = oldMembers[i];

    // Progress calls: n + 1 once marked ready, n + 2 once the old folder is set aside (between the
    // install's two renames). The second instance either starts (its start-up recovery and an
    // install of its own), or completes the first one's swap as a recovery that took it for a
    // crashed install would (the old folder aside, the ready one in, the old one removed).
    struct Row
    {
        const char* what;
        juce::int64 step;
        bool completesTheSwap;
    };
    const Row rows[] = {
        { "stopped once marked ready, another instance starts", count + 1, false },
        { "stopped between its two renames, another instance starts", count + 2, false },
        { "stopped once marked ready, its swap completed by another", count + 1, true },
        { "stopped between its two renames, its swap completed by another", count + 2, true },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        std::error_code ec;
        std::filesystem::remove_all (folder.getFullPathName().toStdString(), ec);
        ASSERT_TRUE (installBlock (packOf ("Big", oldMembers), folder).installed);
        folder.getChildFile ("Big/notes.txt").replaceWithText ("mine");

        StopLine line (root);
        juce::ChildProcess child;
        ASSERT_TRUE (testkit::startCase (child, "PackInstallStop.DISABLED_InstallsWithAStop",
                                         { { killFolderVariable, folder.getFullPathName().toStdString() },
                                           { killPackVariable, packFile.getFullPathName().toStdString() },
                                           { stopStepVariable, std::to_string (row.step) },
                                           { stoppedPipeVariable, line.stopped.getFullPathName().toStdString() },
                                           { goOnPipeVariable, line.goOn.getFullPathName().toStdString() } }));
        Reaped reaped { child };
        ASSERT_TRUE (line.waitForStop());
        const auto whileStopped = treeOf (folder);

        if (! row.completesTheSwap)
        {
            EXPECT_EQ (recoverPackInstalls (folder), 0);
            const auto other = installBlock (packOf ("Other", { "o0" }), folder);
            EXPECT_TRUE (other.installed) << other.error;
            EXPECT_EQ (withoutPack (treeOf (folder), "Other"), whileStopped);
        }
        else
        {
            namespace fs = std::filesystem;
            const fs::path captures (folder.getFullPathName().toStdString());
            fs::path ready;
            for (const auto& entry : fs::directory_iterator (captures))
                if (entry.path().filename().string().rfind (".pack-ready", 0) == 0)
                    ready = entry.path();
            ASSERT_FALSE (ready.empty());
            if (fs::exists (captures / "Big"))
                fs::rename (captures / "Big", captures / "replaced");
            fs::rename (ready, captures / "Big");
            fs::remove_all (captures / "replaced");
            for (const auto& entry : fs::directory_iterator (captures))
                if (entry.path().filename().string().rfind (".pack-old", 0) == 0)
                    fs::remove_all (entry.path());
        }

        ASSERT_TRUE (line.letGoOn());
        const auto output = child.readAllProcessOutput();
        EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
        // The new pack whole, nothing hidden left.
        EXPECT_EQ (withoutPack (treeOf (folder), "Other"), newTree);
    }
}

// Not a test of its own: run by the read-only test in a child process that, under root, meets
// folder modes as every other user does.
TEST (PackReadOnly, DISABLED_ReadOnlyFoldersAndLeftovers)
{
    const auto root = testkit::freshFolder ("pack-readonly");
    struct Writable
    {
        juce::File root;
        ~Writable() { makeWritable (root); }
    } writable { root };
    const auto oldMembers = numbered ("old", 40), newMembers = numbered ("new", 40);
    const auto newTree = expectedPack ("Blues", newMembers, { { "Blues/notes.txt", "mine" } });
    // A capture folder of its own for each case, holding the old pack and a file of the user.
    auto captures = [&]
    {
        const auto folder = root.getChildFile ("Snapshots").getNonexistentSibling (false);
        EXPECT_TRUE (installBlock (packOf ("Blues", oldMembers), folder).installed);
        folder.getChildFile ("Blues/notes.txt").replaceWithText ("mine");
        return folder;
    };
    // A read-only leftover, with a read-only folder inside, of an install that has ended.
    auto leave = [] (const juce::File& folder, const std::string& entry)
    {
        const auto at = folder.getChildFile (entry);
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE (at.getChildFile ("Blues" + juce::String (i) + ".KVSnapshot").create());
        EXPECT_TRUE (at.getChildFile ("Sub/deep.KVSnapshot").create());
        makeReadOnly (at.getChildFile ("Sub"));
        makeReadOnly (at);
    };
    {
        SCOPED_TRACE ("the pack folder read-only: replaced, and its old copy removed all the same");
        const auto folder = captures();
        makeReadOnly (folder.getChildFile ("Blues"));
        const auto r = installBlock (packOf ("Blues", newMembers), folder);
        EXPECT_TRUE (r.installed) << r.error;
        EXPECT_TRUE (r.error.isEmpty()) << r.error;
        EXPECT_EQ (treeOf (folder), newTree);
        const auto again = installBlock (packOf ("Blues", newMembers), folder);
        EXPECT_TRUE (again.installed) << again.error;
    }
    {
        SCOPED_TRACE ("an old folder set aside beside the pack: cleared by the next install");
        const auto folder = captures();
        leave (folder, ".pack-old.Blues");
        const auto r = installBlock (packOf ("Blues", newMembers), folder);
        EXPECT_TRUE (r.installed) << r.error;
        EXPECT_EQ (treeOf (folder), newTree);
    }
    {
        SCOPED_TRACE ("staging folders of ended processes and an old folder set aside: cleared at start-up");
        const auto folder = captures();
        const auto ended = std::to_string (endedProcess());
        for (const auto& entry : { ".pack-install." + ended + ".0000abcd", ".pack-install-" + ended + "-5-0000abcd",
                                   std::string (".pack-old.Blues") })
            leave (folder, entry);
        EXPECT_EQ (recoverPackInstalls (folder), 3);
        EXPECT_EQ (treeOf (folder), expectedPack ("Blues", oldMembers, { { "Blues/notes.txt", "mine" } }));
    }
    {
        SCOPED_TRACE ("the capture folder read-only: refused with the reason");
        const auto folder = captures();
        const auto before = treeOf (folder);
        makeReadOnly (folder);
        const auto r = installBlock (packOf ("Jazz", { "j0" }), folder);
        EXPECT_FALSE (r.installed);
        EXPECT_TRUE (r.error.contains (std::generic_category().message (EACCES))) << r.error;
        EXPECT_EQ (treeOf (folder), before);
    }
}

TEST (CapturePackSafety, ReadOnlyFoldersAndLeftoversNeitherBlockNorHide)
{
    // Run as root, the child meets folder modes through a preloaded library, as other users do.
    const auto output = testkit::runCase ("PackReadOnly.DISABLED_ReadOnlyFoldersAndLeftovers",
                                          testkit::preloading (RIG_ROOT_HONOURS_FOLDER_MODES));
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

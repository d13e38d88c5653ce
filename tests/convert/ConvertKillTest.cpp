// A conversion killed at any point into the shared and the user "Cabs/" folder: after the next
// start nothing half-done is visible, no cabinet is lost and no temporary file is left.
#include "cabinet/CabConvert.h"
#include "cabinet/CabPackIndex.h"
#include "core/PluginProcessor.h"
#include "base/DataFolders.h"
#include "editor/GearMenu.h"
#include "tests/cabinet/CabinetTestKit.h"
#include "tests/testkit/TestKit.h"
#include <cstdlib>
#include <map>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace
{
const char* const configVariable = "RIG_CONVERT_CONFIG_HOME";
const char* const dataVariable = "RIG_CONVERT_DATA_HOME";

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}

// An old container whose response is long (and compresses well in a ZIP archive).
juce::MemoryBlock longKvcab (int speakers, int length, int width)
{
    return CabFiles::writeKvcab (cabtest::png (cabtest::picture (width, 30)),
                                 cabtest::wav (cabtest::response (1, length), 48000, 16), speakers);
}

juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, data] : entries)
        builder.addEntry (new juce::MemoryInputStream (data.getData(), data.getSize(), false), 9, name,
                          juce::Time (2020, 1, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// Every file below a folder (hidden ones too), relative to it.
juce::StringArray filesBelow (const juce::File& folder, bool withHidden)
{
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*",
                                        juce::File::findFiles | (withHidden ? 0 : juce::File::ignoreHiddenFiles)))
        names.add (entry.getFile().getRelativePathFrom (folder));
    names.sort (false);
    return names;
}

bool anyHiddenTemporary (const juce::File& folder)
{
    for (const auto& name : filesBelow (folder, true))
        if (name.fromLastOccurrenceOf ("/", false, false).startsWithChar ('.'))
            return true;
    return false;
}

struct OldFile
{
    juce::String relative; // below "Cabs/"
    bool shared;
    juce::MemoryBlock bytes;
    juce::String newName;     // the converted file's name beside it
    juce::MemoryBlock result; // what the conversion writes there
};

juce::File cabsFolder (bool shared)
{
    return shared ? juce::File (getSharedDataFolder()).getChildFile ("Cabs")
                  : juce::File (getUserDataFolder()).getChildFile ("Cabs");
}

juce::File oldFormatFolder()
{
    return juce::File (getUserDataFolder()).getChildFile ("OldFormatCabs");
}

// The old cabinets of both folders, each with the bytes its conversion gives (converted once,
// in a scratch folder, under the same name).
std::vector<OldFile> makeOldFiles()
{
    std::vector<OldFile> files;
    const int frames = AudioDecode::maxFrames / 16;
    files.push_back ({ "Single.kvcab", true, longKvcab (2, 5000, 40), "Single.kvcabnew", {} });
    files.push_back ({ "Rooms/Big.kvcabpack",
                       true,
                       zipOf ({ { "INFO.TXT", juce::MemoryBlock ("Shared rooms", 12) },
                                { "A/One.kvcab", longKvcab (1, frames, 50) },
                                { "A/Two.kvcab", longKvcab (2, frames, 60) },
                                { "Three.kvcab", longKvcab (4, frames, 70) } }),
                       "Big.kvcabpacknew",
                       {} });
    files.push_back ({ "Lone.kvcab", false, longKvcab (4, 3000, 45), "Lone.kvcabnew", {} });
    files.push_back ({ "Big.kvcabpack",
                       false,
                       zipOf ({ { "Four.kvcab", longKvcab (1, frames, 55) },
                                { "B/Five.kvcab", longKvcab (2, frames, 65) },
                                { "B/Six.kvcab", longKvcab (4, frames, 75) },
                                { "Seven.kvcab", longKvcab (1, frames, 85) } }),
                       "Big.kvcabpacknew",
                       {} });
    const auto scratch = testkit::freshFolder ("convert-reference");
    for (auto& f : files)
    {
        const auto old =
            cabtest::writeFile (scratch.getChildFile (f.shared ? "s" : "u").getChildFile (f.relative), f.bytes);
        juce::String problem;
        const bool converted = f.relative.endsWith (".kvcabpack") ? CabConvert::convertCabPack (old, problem)
                                                                  : CabConvert::convertCabFile (old, problem);
        EXPECT_TRUE (converted) << problem;
        f.result = contentOf (old.getSiblingFile (f.newName));
    }
    scratch.deleteRecursively();
    return files;
}

void layOut (const std::vector<OldFile>& files)
{
    for (bool shared : { true, false })
        cabsFolder (shared).deleteRecursively();
    oldFormatFolder().deleteRecursively();
    for (const auto& f : files)
        cabtest::writeFile (cabsFolder (f.shared).getChildFile (f.relative), f.bytes);
}

// What a killed conversion may leave: each old file where it was or among the moved ones
// (possibly twice, when the kill came between a finished move and the next file); each new
// file missing or whole; nothing else visible.
void expectNothingHalfDoneOrLost (const std::vector<OldFile>& files, const std::string& where)
{
    SCOPED_TRACE (where);
    std::vector<juce::MemoryBlock> moved;
    for (const auto& name : filesBelow (oldFormatFolder(), false))
        moved.push_back (contentOf (oldFormatFolder().getChildFile (name)));

    std::map<juce::String, int> expected[2];
    for (const auto& f : files)
    {
        const auto old = cabsFolder (f.shared).getChildFile (f.relative);
        const auto target = old.getSiblingFile (f.newName);
        const bool inPlace = old.existsAsFile();
        const bool wasMoved = std::find (moved.begin(), moved.end(), f.bytes) != moved.end();
        EXPECT_TRUE (inPlace || wasMoved) << f.relative << " is lost";
        if (inPlace)
        {
            EXPECT_TRUE (contentOf (old) == f.bytes) << f.relative;
            ++expected[f.shared ? 1 : 0][f.relative];
        }
        if (target.existsAsFile())
        {
            EXPECT_TRUE (contentOf (target) == f.result) << target.getFullPathName() << " is half-written";
            ++expected[f.shared ? 1 : 0][target.getRelativePathFrom (cabsFolder (f.shared))];
        }
        else
        {
            EXPECT_TRUE (inPlace) << f.relative << " was moved away before its conversion was written";
        }
    }
    for (const auto& m : moved)
    {
        bool known = false;
        for (const auto& f : files)
            known = known || m == f.bytes;
        EXPECT_TRUE (known) << "a moved file differs from every old file";
    }
    for (bool shared : { true, false })
    {
        juce::StringArray wanted;
        for (const auto& [name, count] : expected[shared ? 1 : 0])
            wanted.add (name);
        wanted.sort (false);
        EXPECT_EQ (filesBelow (cabsFolder (shared), false), wanted) << (shared ? "shared" : "user");
    }
}
} // namespace

// Not a test of its own: the child process of the kill test, converting the old cabinets of the
// data folders it is given, as the menu does, until it is killed or done.
TEST (ConvertLoop, DISABLED_ConvertsUntilKilled)
{
    const auto config = juce::SystemStats::getEnvironmentVariable (configVariable, {});
    const auto data = juce::SystemStats::getEnvironmentVariable (dataVariable, {});
    ASSERT_TRUE (juce::File::isAbsolutePath (config) && juce::File::isAbsolutePath (data));
    // Killed, this process never removes its own temporary root: done now, it is not used.
    juce::File (juce::SystemStats::getEnvironmentVariable ("RIG_TEST_ROOT", {})).deleteRecursively();
    setenv ("XDG_CONFIG_HOME", config.toRawUTF8(), 1);
    setenv ("XDG_DATA_HOME", data.toRawUTF8(), 1);

    IconCache cache { juce::File (config).getChildFile ("child-cabCache.cac") };
    AmpMenu menu (cache);
    menu.showAlert = [] (const juce::String&, const juce::String&) {};
    menu.convertOldCabs (cabsFolder (true), cabsFolder (false));
    EXPECT_TRUE (menu.failedConversions.isEmpty());
}

TEST (CabConvertKill, KilledAnywhereTheNextStartLeavesNothingHalfDoneNothingLostAndNoTemporaries)
{
    const auto files = makeOldFiles();
    const auto executable = testkit::programFile().getFullPathName();

    // Where the child is killed: right after the n-th file event of a kind in a folder (or when
    // it has ended). Events come from inotify, as they happen: a write the child is in the middle
    // of is seen while it lasts.
    enum Kind : juce::uint32 { created = IN_CREATE, written = IN_MODIFY, renamed = IN_MOVED_TO };
    struct Point
    {
        const char* what;
        juce::File folder;
        Kind kind;
        const char* name; // the file's name, or "." for any hidden temporary file
        int count;
    };
    const auto sharedRooms = cabsFolder (true).getChildFile ("Rooms");
    const Point points[] = {
        { "shared file's temporary made", cabsFolder (true), created, ".", 1 },
        { "shared file converted", cabsFolder (true), renamed, "Single.kvcabnew", 1 },
        { "shared pack's temporary made", sharedRooms, created, ".", 1 },
        { "shared pack half-written", sharedRooms, written, ".", 2 },
        { "shared pack written", sharedRooms, renamed, "Big.kvcabpacknew", 1 },
        { "shared pack moved away", oldFormatFolder(), renamed, "Big.kvcabpack", 1 },
        { "user pack half-written", cabsFolder (false), written, ".", 3 },
        { "user pack written", cabsFolder (false), renamed, "Big.kvcabpacknew", 1 },
    };

    int killedMidWrite = 0;
    for (const auto& point : points)
    {
        const std::string where = point.what;
        layOut (files);
        oldFormatFolder().createDirectory();
        const int watcher = inotify_init1 (IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE (watcher, 0);
        ASSERT_GE (inotify_add_watch (watcher, point.folder.getFullPathName().toRawUTF8(), point.kind), 0) << where;

        setenv (configVariable, DataFolders::userConfigRoot().getFullPathName().toRawUTF8(), 1);
        setenv (dataVariable, DataFolders::userDataRoot().getFullPathName().toRawUTF8(), 1);
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { executable, "--gtest_also_run_disabled_tests",
                                                      "--gtest_filter=ConvertLoop.DISABLED_ConvertsUntilKilled" },
                                  0));
        unsetenv (configVariable);
        unsetenv (dataVariable);

        // The time limit only fails the test.
        const auto giveUp = juce::Time::getMillisecondCounter() + 120000;
        int seen = 0;
        while (seen < point.count && child.isRunning())
        {
            ASSERT_LT (juce::Time::getMillisecondCounter(), giveUp) << where;
            pollfd ready { watcher, POLLIN, 0 };
            if (::poll (&ready, 1, 100) <= 0)
                continue;
            alignas (inotify_event) char buffer[4096];
            const auto length = ::read (watcher, buffer, sizeof (buffer));
            for (ssize_t at = 0; at < length && seen < point.count;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + at);
                const juce::String name (event->len > 0 ? event->name : "");
                if (std::strcmp (point.name, ".") == 0 ? name.startsWithChar ('.') : name == point.name)
                    ++seen;
                at += (ssize_t) (sizeof (inotify_event) + event->len);
            }
        }
        child.kill(); // SIGKILL
        child.waitForProcessToFinish (20000);
        ::close (watcher);

        for (bool shared : { true, false })
            killedMidWrite += anyHiddenTemporary (cabsFolder (shared)) ? 1 : 0;
        expectNothingHalfDoneOrLost (files, where);

        // The next start: the processor's start-up removes the temporary files of the dead process.
        {
            Vessimov2AudioProcessor processor;
            ASSERT_TRUE (testkit::pumpUntil ([&] { return processor.presetListReady.load(); }, 60000)) << where;
        }
        for (bool shared : { true, false })
            EXPECT_FALSE (anyHiddenTemporary (cabsFolder (shared))) << where << (shared ? " shared" : " user");
        EXPECT_FALSE (anyHiddenTemporary (oldFormatFolder())) << where;
        expectNothingHalfDoneOrLost (files, where + ", after the start-up");

        // ...and its cab menu converts what is left: every cabinet in the new format.
        const auto cacheFolder = testkit::freshFolder ("convert-kill");
        IconCache cache { cacheFolder.getChildFile ("cabCache.cac") };
        auto menu = std::make_unique<AmpMenu> (cache);
        menu->setBounds (0, 0, 922, 518);
        menu->showAlert = [] (const juce::String&, const juce::String&) {};
        menu->menuLoaded = false;
        menu->reloadMenu ("cabArray", {});
        ASSERT_TRUE (testkit::pumpUntil ([&] { return menu->menuLoaded; }, 60000)) << where;
        EXPECT_TRUE (menu->failedConversions.isEmpty()) << where;
        menu.reset();
        for (const auto& f : files)
        {
            const auto old = cabsFolder (f.shared).getChildFile (f.relative);
            EXPECT_FALSE (old.exists()) << where << ": " << f.relative;
            EXPECT_TRUE (contentOf (old.getSiblingFile (f.newName)) == f.result) << where << ": " << f.newName;
        }
        expectNothingHalfDoneOrLost (files, where + ", after the conversion");
        for (bool shared : { true, false })
            EXPECT_FALSE (anyHiddenTemporary (cabsFolder (shared))) << where;
    }
    // The points inside a write did kill the child there.
    EXPECT_GE (killedMidWrite, 1);
}

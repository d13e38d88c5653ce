// Every recursive scan of user folders (the processor's cabinet and preset lists, the gear
// menu's cabinet and old-cabinet lists, the capture browser) over folder trees with link loops
// and FIFOs: each ends, lists the one real file of its kind once, and never opens a FIFO.
#include "core/CabinetScan.h"
#include "core/PluginProcessor.h"
#include "core/PresetManager.h"
#include "editor/GearMenu.h"
#include "base/NativePaths.h"
#include "players/capture/CaptureBrowser.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace ProfilingPlayerGUI;

namespace
{
// Generous: a scan that has not ended by then never will.
constexpr int scanTimeoutMs = 30000;

const char* const fileNames[] = { "one.kvcabnew", "one.kvcab", "one.kvpreset", "one.KVSnapshot" };
const char* const fifoNames[] = { "a.kvcabnew", "a.kvcab", "a.kvpreset", "c.KVSnapshot" };

bool link (const juce::String& target, const juce::File& at)
{
    at.getParentDirectory().createDirectory();
    return ::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0;
}

// D below a fresh folder, holding one cabinet, old cabinet, preset and capture, and the tree's
// links or FIFOs.
struct Tree
{
    const char* name;
    std::function<bool (const juce::File& top, const juce::File& d)> shape;
};

const Tree trees[] = {
    { "A: absolute link to D below D, relative link to D's parent", [] (const juce::File&, const juce::File& d)
      { return link (d.getFullPathName(), d.getChildFile ("sub/loop")) && link ("..", d.getChildFile ("up")); } },
    { "B: x -> . and three links to x",
      [] (const juce::File&, const juce::File& d)
      {
          bool ok = link (".", d.getChildFile ("x"));
          for (auto* l : { "l1", "l2", "l3" })
              ok = link ("x", d.getChildFile (l)) && ok;
          return ok;
      } },
    { "C: alias -> D beside D and three absolute links to alias",
      [] (const juce::File& top, const juce::File& d)
      {
          bool ok = link (d.getFullPathName(), top.getChildFile ("alias"));
          for (auto* l : { "l1", "l2", "l3" })
              ok = link (top.getChildFile ("alias").getFullPathName(), d.getChildFile (l)) && ok;
          return ok;
      } },
    { "F: FIFOs named like the scanned files",
      [] (const juce::File&, const juce::File& d)
      {
          bool ok = true;
          for (auto* name : fifoNames)
              ok = ::mkfifo (d.getChildFile (name).getFullPathName().toRawUTF8(), 0600) == 0 && ok;
          return ok;
      } },
};

void writeFiles (const juce::File& d)
{
    juce::MemoryOutputStream cabinet;
    cabinet.writeString ("<Cab3D name=\"One\" confx12=\"4\"/>");
    cabinet.writeInt64 (0);
    d.getChildFile (fileNames[0]).replaceWithData (cabinet.getData(), cabinet.getDataSize());
    for (int i = 1; i < 4; ++i)
        d.getChildFile (fileNames[i]).replaceWithText ("x");
}

// Lets a reader blocked opening one of the FIFOs go on (it then reads an empty stream).
void releaseFifos (const juce::File& d)
{
    for (auto* name : fifoNames)
    {
        const int fd = ::open (d.getChildFile (name).getFullPathName().toRawUTF8(), O_RDWR | O_NONBLOCK);
        if (fd >= 0)
            ::close (fd);
    }
}

// One scan under way over D.
struct Run
{
    virtual ~Run() = default;
    virtual bool finished() = 0;
    virtual juce::StringArray found() = 0; // the paths listed
    virtual void stop() = 0;
};

// A scan that runs to its end on a thread of its own.
struct ThreadRun : Run
{
    struct State
    {
        std::atomic<bool> running { true }, done { false };
        juce::StringArray found;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    std::thread thread;

    explicit ThreadRun (std::function<juce::StringArray (const std::atomic<bool>&)> scan)
    {
        thread = std::thread (
            [s = state, scan]
            {
                auto list = scan (s->running);
                s->found = list;
                s->done = true;
            });
    }
    ~ThreadRun() override
    {
        if (state->done.load())
            thread.join();
        else
            thread.detach(); // it failed already; it keeps its own state
    }
    bool finished() override { return state->done.load(); }
    juce::StringArray found() override { return state->found; }
    void stop() override { state->running = false; }
};

// The capture browser's own scan, which ends on the message thread.
struct BrowserRun : Run
{
    LoadCallback callback = [] (juce::String, juce::Image, ProfilingPlayer::DescriptionHolder) {};
    juce::ComboBox group;
    juce::TextEditor search;
    std::unique_ptr<ProfileComponentViewer> browser;

    explicit BrowserRun (const juce::File& d)
        : browser (std::make_unique<ProfileComponentViewer> (&callback, d.getFullPathName(), &group, &search))
    {
    }
    bool finished() override { return ! browser->isScanning(); }
    juce::StringArray found() override
    {
        juce::StringArray paths;
        for (int i = 0; i < browser->getNumRows(); ++i)
            paths.add (browser->getRow (i).data.filePath);
        return paths;
    }
    void stop() override { browser.reset(); }
};

juce::StringArray paths (const juce::Array<juce::File>& files)
{
    juce::StringArray list;
    for (auto& f : files)
        list.add (f.getFullPathName());
    return list;
}

struct Scan
{
    const char* name;
    const char* lists; // the one file of D it finds
    std::function<std::unique_ptr<Run> (const juce::File& d)> start;
};

const Scan scans[] = {
    { "processor's cabinet list", fileNames[0],
      [] (const juce::File& d) -> std::unique_ptr<Run>
      {
          return std::make_unique<ThreadRun> (
              [d] (const std::atomic<bool>& running)
              {
                  juce::StringArray list;
                  for (auto& entry : scanCabinetFolders ({ d }, running))
                      list.add (entry.filePath);
                  return list;
              });
      } },
    { "gear menu's cabinet list", fileNames[0],
      [] (const juce::File& d) -> std::unique_ptr<Run>
      {
          return std::make_unique<ThreadRun> (
              [d] (const std::atomic<bool>& running)
              { return paths (AmpMenu::listCabinetFiles (d, ".kvcabnew", [&running] { return running.load(); })); });
      } },
    { "old cabinets to convert", fileNames[1],
      [] (const juce::File& d) -> std::unique_ptr<Run>
      {
          return std::make_unique<ThreadRun> (
              [d] (const std::atomic<bool>& running)
              { return paths (AmpMenu::listCabinetFiles (d, ".kvcab", [&running] { return running.load(); })); });
      } },
    { "preset list", fileNames[2],
      [] (const juce::File& d) -> std::unique_ptr<Run>
      {
          return std::make_unique<ThreadRun> (
              [d] (const std::atomic<bool>& running)
              {
                  juce::Array<juce::File> files;
                  juce::StringArray names;
                  scanPresetFolders ({ d }, running, files, names);
                  return paths (files);
              });
      } },
    { "capture browser", fileNames[3],
      [] (const juce::File& d) -> std::unique_ptr<Run> { return std::make_unique<BrowserRun> (d); } },
};
} // namespace

TEST (ScanTrees, EveryScanEndsOverLinkLoopsAndFifosListingEachFileOnce)
{
    for (auto& tree : trees)
        for (auto& scan : scans)
        {
            SCOPED_TRACE (juce::String (scan.name) + " over tree " + tree.name);
            const auto top = testkit::freshFolder ("scantree");
            const auto d = top.getChildFile ("D");
            ASSERT_TRUE (d.createDirectory());
            writeFiles (d);
            ASSERT_TRUE (tree.shape (top, d));

            const auto began = juce::Time::getMillisecondCounterHiRes();
            auto run = scan.start (d);
            const bool ended = testkit::pumpUntil ([&] { return run->finished(); }, scanTimeoutMs);
            const auto took = juce::Time::getMillisecondCounterHiRes() - began;
            EXPECT_TRUE (ended) << "the scan did not end";
            if (! ended)
            {
                releaseFifos (d);
                run->stop();
                continue;
            }
            EXPECT_EQ (run->found().joinIntoString ("\n"), d.getChildFile (scan.lists).getFullPathName());
            std::cout << scan.name << ", tree " << juce::String (tree.name).substring (0, 1) << ": " << took << " ms\n";
        }
}

// Names that are not UTF-8: each scan lists all three files of its kind (one plain, one named
// by the bytes FF FE, one in a folder "dir\xC3("), opens each by its bytes, and shows the names
// with U+FFFD for the stray bytes.
TEST (ScanTrees, NamesThatAreNotUtf8AreListedAndOpenedByTheirBytes)
{
    const auto d = testkit::freshFolder ("scanbytes").getChildFile ("D");
    ASSERT_TRUE (d.createDirectory());
    const std::string root = d.getFullPathName().toStdString();
    ASSERT_EQ (::mkdir ((root + "/dir\xc3(").c_str(), 0755), 0);

    juce::MemoryOutputStream cabinet;
    cabinet.writeString ("<Cab3D name=\"One\" confx12=\"4\"/>");
    cabinet.writeInt64 (0);
    const auto preset = juce::String ("<Preset/>");
    const auto capture = capturetest::make();
    struct Kind
    {
        const char* extension;
        const void* data;
        size_t size;
    };
    const Kind kinds[] = { { ".kvcabnew", cabinet.getData(), cabinet.getDataSize() },
                           { ".kvpreset", preset.toRawUTF8(), preset.getNumBytesAsUTF8() },
                           { ".KVSnapshot", capture.getData(), capture.getSize() } };
    std::map<std::string, std::vector<std::string>> expected;
    for (const auto& kind : kinds)
        for (const char* stem : { "/plain", "/\xff\xfe", "/dir\xc3(/inside" })
        {
            const auto path = root + stem + kind.extension;
            const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_GE (fd, 0) << path;
            ASSERT_EQ (::write (fd, kind.data, kind.size), (ssize_t) kind.size);
            ::close (fd);
            expected[kind.extension].push_back (path);
        }
    for (auto& [extension, paths] : expected)
        std::sort (paths.begin(), paths.end());

    auto bytesOf = [] (const juce::StringArray& paths)
    {
        std::vector<std::string> bytes;
        for (const auto& p : paths)
            bytes.push_back (NativePaths::bytesOf (p));
        std::sort (bytes.begin(), bytes.end());
        return bytes;
    };
    const std::atomic<bool> running { true };

    // Cabinets: listed only when the header was read from the file.
    juce::StringArray cabinets, cabinetNames;
    for (auto& entry : scanCabinetFolders ({ d }, running))
    {
        cabinets.add (entry.filePath);
        cabinetNames.add (entry.name);
    }
    EXPECT_EQ (bytesOf (cabinets), expected[".kvcabnew"]);
    EXPECT_EQ (cabinetNames.joinIntoString (","), "One,One,One");

    // Presets: listed, each file read back by its path, the names shown as well as they can be.
    juce::Array<juce::File> presetFiles;
    juce::StringArray presetNames;
    ASSERT_TRUE (scanPresetFolders ({ d }, running, presetFiles, presetNames));
    juce::StringArray presetPaths;
    for (const auto& f : presetFiles)
    {
        presetPaths.add (f.getFullPathName());
        juce::MemoryBlock data;
        EXPECT_TRUE (PresetFiles::readFile (f, PresetFiles::maxPresetBytes, data)) << f.getFullPathName();
        EXPECT_EQ (data.toString(), preset);
    }
    EXPECT_EQ (bytesOf (presetPaths), expected[".kvpreset"]);
    presetNames.sort (false);
    EXPECT_EQ (presetNames.joinIntoString (","), juce::CharPointer_UTF8 ("inside,plain,\xef\xbf\xbd\xef\xbf\xbd"));

    // Captures: every row has the description read from its file, and its folder a name to show.
    BrowserRun run (d);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return run.finished(); }, scanTimeoutMs));
    EXPECT_EQ (bytesOf (run.found()), expected[".KVSnapshot"]);
    juce::StringArray captureNames, folders;
    for (int i = 0; i < run.browser->getNumRows(); ++i)
    {
        captureNames.add (run.browser->getRow (i).data.description.name);
        folders.addIfNotAlreadyThere (run.browser->getRow (i).data.folderName);
    }
    EXPECT_EQ (captureNames.joinIntoString (","), "Test,Test,Test");
    folders.sort (false);
    EXPECT_EQ (folders.joinIntoString (","), juce::CharPointer_UTF8 ("D,dir\xef\xbf\xbd("));
    juce::StringArray groups;
    for (int i = 0; i < run.group.getNumItems(); ++i)
        groups.add (run.group.getItemText (i));
    EXPECT_TRUE (groups.contains (juce::CharPointer_UTF8 ("dir\xef\xbf\xbd("))) << groups.joinIntoString (",");
    if (gallery::hasDisplay())
    {
        run.browser->setSize (600, 300);
        gallery::savePicture (gallery::snapshot (*run.browser), "capture-browser-names-not-utf8");
    }
}

// Capture pack installs: well-formed, short and hostile packs, failure roll-back, and the
// editor's drop, chooser-free file install and base pack.
#include "toolkit/NativeTheme.h"
#include "players/MiraboldEditor.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <map>

using namespace ProfilingPlayerGUI;

namespace
{
// Builds a capture pack in memory in the layout these tests give the installer. The layout is the
// pack name as UTF-8, optionally closed by a zero byte, then a 64-bit member count, then each
// member as a 64-bit size followed by its bytes. Each builder method returns the pack, so calls
// chain as in Pack ("Blues").count (1).member ("b0").
struct Pack
{
    juce::MemoryOutputStream out;

    explicit Pack (const juce::String& name, bool terminate = true)
    {
        out.write (name.toRawUTF8(), name.getNumBytesAsUTF8());
        // Without the zero byte the name runs into whatever follows, so a test can append raw name
        // bytes and its own zero, or end the data inside the name.
        if (terminate)
            out.writeByte (0);
    }
    Pack& count (juce::int64 n)
    {
        // OutputStream::writeInt64 writes the eight bytes little-endian; counts and sizes below
        // share this encoding.
        out.writeInt64 (n);
        return *this;
    }
    // The size is the UTF-8 byte count, not the character count: "m0" is written as size 2
    // followed by two bytes.
    Pack& member (const juce::String& text) { return member ((juce::int64) text.getNumBytesAsUTF8(), text); }
    // The size is written apart from the text, so a test can claim more bytes than follow or a
    // negative size. For example, size 100 with "zz" leaves two bytes where a hundred are
    // promised.
    Pack& member (juce::int64 size, const juce::String& text)
    {
        out.writeInt64 (size);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        return *this;
    }
    // Appends bytes with no size before them, for counts or sizes shorter than eight bytes and for
    // names made of arbitrary bytes.
    Pack& raw (const void* data, size_t size)
    {
        out.write (data, size);
        return *this;
    }
    juce::MemoryBlock block() const { return out.getMemoryBlock(); }
};

// Reads the pack from the builder's own buffer, since the false asks MemoryInputStream not to copy
// it, so the Pack must outlive the call.
PackInstallResult install (const Pack& pack, const juce::File& folder)
{
    juce::MemoryInputStream in (pack.out.getData(), pack.out.getDataSize(), false);
    return installSnapshotPack (in, folder);
}

// Every file below the folder, as relative path -> content.
std::map<juce::String, juce::String> tree (const juce::File& folder)
{
    std::map<juce::String, juce::String> files;
    // The search is recursive and skips hidden entries. Folders map to "<dir>", so an empty folder
    // still shows in the comparison.
    for (const auto& f :
         folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, true))
        files[f.getRelativePathFrom (folder)] = f.isDirectory() ? "<dir>" : f.loadFileAsString();
    return files;
}

bool noHiddenLeft (const juce::File& folder)
{
    // The search is not recursive and matches names starting with a dot, such as the staging
    // folder named in the editor test. Tests use it to require that no such entry is left directly
    // in the capture folder.
    return folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").isEmpty();
}

struct Captures
{
    juce::File root = testkit::freshFolder ("packs");
    // The capture folder is not created here. Most tests expect the install to make it, and the
    // hostile-name test creates it itself.
    juce::File folder = root.getChildFile ("Snapshots");
};
} // namespace

TEST (CapturePack, InstallsMembersAndKeepsOrDeletesByIndex)
{
    Captures c;
    // Count 0: only the folder.
    auto r = install (Pack ("Blues").count (0), c.folder);
    EXPECT_TRUE (r.installed);
    EXPECT_EQ (r.packName, juce::String ("Blues"));
    EXPECT_EQ (tree (c.folder), (std::map<juce::String, juce::String> { { "Blues", "<dir>" } }));

    // Four members are written as Blues0 to Blues3.KVSnapshot in the Blues folder, and written
    // counts them.
    r = install (Pack ("Blues").count (4).member ("m0").member ("m1").member ("m2").member ("m3"), c.folder);
    EXPECT_TRUE (r.installed);
    EXPECT_EQ (r.packName, juce::String ("Blues"));
    EXPECT_EQ (r.written, 4);
    // Again with fewer members: same indices overwritten, index 2 deleted by its empty member, index 3 stays.
    r = install (Pack ("Blues").count (3).member ("n0").member ("n1").member (""), c.folder);
    EXPECT_TRUE (r.installed);
    // Only the empty member at index 2 is counted as deleted; index 3 lies beyond the new count
    // and is kept.
    EXPECT_EQ (r.deleted, 1);
    EXPECT_EQ (tree (c.folder), (std::map<juce::String, juce::String> { { "Blues", "<dir>" },
                                                                        { "Blues/Blues0.KVSnapshot", "n0" },
                                                                        { "Blues/Blues1.KVSnapshot", "n1" },
                                                                        { "Blues/Blues3.KVSnapshot", "m3" } }));
    EXPECT_TRUE (noHiddenLeft (c.folder));

    // An empty name installs straight into the capture folder.
    r = install (Pack ("").count (2).member ("e0").member ("e1"), c.folder);
    EXPECT_TRUE (r.installed);
    // With an empty pack name, member files are named by their index alone.
    EXPECT_EQ (c.folder.getChildFile ("0.KVSnapshot").loadFileAsString(), "e0");
    EXPECT_EQ (c.folder.getChildFile ("1.KVSnapshot").loadFileAsString(), "e1");
}

TEST (CapturePack, CountsAndSizesAreBoundedByTheData)
{
    Captures c;
    install (Pack ("Big")
                 .count (8)
                 .member ("a")
                 .member ("b")
                 .member ("c")
                 .member ("d")
                 .member ("e")
                 .member ("f")
                 .member ("g")
                 .member ("h"),
             c.folder);
    const auto big = c.folder.getChildFile ("Big");
    // This count claims far more members than the data holds, so the installer must stop at the
    // end of the data rather than loop or allocate by the count.
    const auto maxCount = std::numeric_limits<juce::int64>::max();
    // Each case runs on a fresh copy of the eight members above; expected: Big0.. contents, "" for
    // no file. A pack cut short (its count or a size reaching past the data) changes nothing.
    const std::vector<juce::String> unchanged { "a", "b", "c", "d", "e", "f", "g", "h" };
    struct Row
    {
        const char* what;
        std::function<void (Pack&)> build;
        bool installs;
        std::vector<juce::String> expected;
    };
    // Each cut-short row expects all eight files untouched, even where the leading members were
    // complete. With count 3 and only "x", Big0 must still hold "a", not "x".
    const std::vector<Row> rows {
        { "huge count, one member: cut short", [&] (Pack& p) { p.count (maxCount).member ("x"); }, false, unchanged },
        { "count past the data: cut short", [&] (Pack& p) { p.count (3).member ("x"); }, false, unchanged },
        { "cut off in its third of five members",
          [&] (Pack& p) { p.count (5).member ("x").member ("y").member (100, "zz"); }, false, unchanged },
        { "cut off in its third and last member",
          [&] (Pack& p) { p.count (3).member ("x").member ("y").member (100, "zz"); }, false, unchanged },
        { "negative count installs nothing", [&] (Pack& p) { p.count (-5).member ("x"); }, true, unchanged },
        { "size past the data: cut short", [&] (Pack& p) { p.count (1).member (1LL << 62, "xyz"); }, false, unchanged },
        { "negative size takes the rest",
          [&] (Pack& p) { p.count (1).member (-1, "rest"); },
          true,
          { "rest", "b", "c", "d", "e", "f", "g", "h" } },
        { "negative size, then a member without data: cut short", [&] (Pack& p) { p.count (2).member (-1, "rest..."); },
          false, unchanged },
        { "short count: cut short", [&] (Pack& p) { p.raw ("\x01\x02\x03", 3); }, false, unchanged },
        { "short size: cut short", [&] (Pack& p) { p.count (1).raw ("\x05", 1); }, false, unchanged },
        { "empty members delete their files",
          [&] (Pack& p) { p.count (3).member ("").member ("y").member (""); },
          true,
          { "", "y", "", "d", "e", "f", "g", "h" } },
        { "bytes after the last member are ignored",
          [&] (Pack& p) { p.count (1).member ("x").member ("y"); },
          true,
          { "x", "b", "c", "d", "e", "f", "g", "h" } },
    };
    // The eight-member state is captured once. Each row then deletes Big and rewrites every file
    // from this map, so every row starts from the same files.
    const auto original = tree (c.folder);
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        big.deleteRecursively();
        for (const auto& [path, content] : original)
            if (content != "<dir>")
            {
                c.folder.getChildFile (path).getParentDirectory().createDirectory();
                c.folder.getChildFile (path).replaceWithText (content);
            }
        Pack p ("Big");
        row.build (p);
        const auto r = install (p, c.folder);
        // The error text is streamed only to explain a mismatch.
        EXPECT_EQ (r.installed, row.installs) << r.error;
        // A refused install must carry an error, and a successful one must carry none.
        EXPECT_EQ (r.error.isEmpty(), row.installs);
        // Installed or refused, the result names the pack it read.
        EXPECT_EQ (r.packName, juce::String ("Big"));
        for (int i = 0; i < 8; ++i)
        {
            const auto f = big.getChildFile ("Big" + juce::String (i) + ".KVSnapshot");
            // An index past the row's expected list counts as no file. Every row here lists all
            // eight.
            const juce::String want = i < (int) row.expected.size() ? row.expected[(size_t) i] : juce::String();
            // A missing file compares as the empty string, so an expected "" means the file must
            // be gone. In the empty-members row that applies to indices 0 and 2.
            EXPECT_EQ (f.existsAsFile() ? f.loadFileAsString() : juce::String(), want) << i;
        }
        EXPECT_TRUE (noHiddenLeft (c.folder));
    }
}

TEST (CapturePack, HostileNamesNeverLeaveTheCaptureFolder)
{
    Captures c;
    // The folder is created first, so the before-tree already holds it and any entry an install
    // adds shows as a difference.
    c.folder.createDirectory();
    // This file lies one level above the capture folder, where a name climbing out with .. would
    // reach.
    c.root.getChildFile ("outside.KVSnapshot").replaceWithText ("keep");
    const auto before = tree (c.root);
    // Malformed UTF-8 ("F0 AE AE" ends in the middle of a sequence, "BB" is a stray continuation
    // byte), hidden names, JUCE's home folder.
    for (std::string name : { "..", ".", "../Escape", "a/b", "a\\b", "/tmp/abs", "x\x01y", "Blues\xf0\xae\xae",
                              "\x51\xbb", "\xc0\xaf", ".hidden", ".pack-ready.x", "~", "~root" })
    {
        SCOPED_TRACE (testing::PrintToString (name));
        // The name is appended as raw bytes, so malformed UTF-8 reaches the installer unchanged.
        // The one-byte raw ("", 1) then writes the string literal's terminating zero as the name's
        // end.
        Pack pack ("", false);
        pack.raw (name.data(), name.size()).raw ("", 1);
        const auto r = install (pack.count (1).member ("evil"), c.folder);
        EXPECT_FALSE (r.installed);
        EXPECT_TRUE (r.error.isNotEmpty());
        // The whole root is compared, so neither the capture folder nor its parent may gain or
        // lose anything.
        EXPECT_EQ (tree (c.root), before);
        EXPECT_TRUE (noHiddenLeft (c.folder));
    }
    // A name of a thousand bytes without its zero byte is refused without reading on.
    EXPECT_FALSE (install (Pack (juce::String::repeatedString ("n", 1000), false), c.folder).installed);
    // A name ending with the data: cut short, no folder made.
    EXPECT_FALSE (install (Pack ("Cut", false), c.folder).installed);
    EXPECT_EQ (tree (c.root), before);
    // A pack folder that is a link to elsewhere is not written through.
    const auto elsewhere = c.root.getChildFile ("elsewhere");
    elsewhere.createDirectory();
    // This makes Snapshots/Linked a symbolic link to the elsewhere folder. The test stops if the
    // platform refuses to create it.
    ASSERT_TRUE (elsewhere.createSymbolicLink (c.folder.getChildFile ("Linked"), true));
    EXPECT_FALSE (install (Pack ("Linked").count (1).member ("x"), c.folder).installed);
    // Counting the files in elsewhere shows that no member was written through the link.
    EXPECT_EQ (elsewhere.getNumberOfChildFiles (juce::File::findFiles), 0);
}

TEST (CapturePack, FailedInstallLeavesTheFolderAsItWas)
{
    Captures c;
    // The steps that follow rely on these three files, so the test stops here if they are not
    // installed.
    ASSERT_TRUE (
        install (Pack ("Blues").count (3).member ("old0").member ("old1").member ("old2"), c.folder).installed);
    // Member 2's place taken by a folder: the install fails after members 0 and 1 were moved in.
    const auto blocker = c.folder.getChildFile ("Blues/Blues2.KVSnapshot");
    blocker.deleteFile();
    // The folder is left non-empty, so member 2 cannot simply replace or remove it.
    blocker.createDirectory();
    blocker.getChildFile ("inside").replaceWithText ("x");
    const auto before = tree (c.folder);
    // This pack overwrites index 0, deletes index 1 through its empty member, and then meets the
    // folder at index 2. The tree must match before, so old0 and old1 have to be restored.
    const auto r = install (Pack ("Blues").count (3).member ("new0").member ("").member ("new2"), c.folder);
    EXPECT_FALSE (r.installed);
    EXPECT_EQ (tree (c.folder), before);
    EXPECT_TRUE (noHiddenLeft (c.folder));

    // A fresh pack folder made by a failed install goes again.
    c.folder.getChildFile ("Fresh/Fresh0.KVSnapshot").createDirectory();
    const auto r2 = install (Pack ("Other").count (1).member ("x"), c.folder);
    EXPECT_TRUE (r2.installed);
}

TEST (CapturePackEditor, DropsChooserFilesAndBasePack)
{
    NativeGUI::NativeTheme theme;
    // The theme outlives the inner block and is unset at the end, so the default look and feel
    // never points at a destroyed theme.
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);
    {
        const auto folder = captureFolder();
        // Removing Base Pack makes the install at construction write it anew, which gives the 20
        // browser rows counted below.
        folder.getChildFile ("Base Pack").deleteRecursively();
        SnapshotProcessor gear;
        auto* snapshotHolder = dynamic_cast<SnapshotHolder*> (gear.getCustomEditor());
        ASSERT_NE (snapshotHolder, nullptr);
        // 922 x 518 is the editor's design size, and every bound checked below follows from it.
        snapshotHolder->setBounds (0, 0, 922, 518);
        auto* holder = snapshotHolder->content.get();
        // The editor's layout at its placed size.
        EXPECT_EQ (holder->getBounds(), juce::Rectangle<int> (0, 64, 922, 382));
        EXPECT_EQ (holder->browser.getBounds(), juce::Rectangle<int> (6, 32, 611, 270));
        EXPECT_EQ (gear.core->getPanel().getBounds(), juce::Rectangle<int> (257, 294, 360, 82));
        EXPECT_EQ (gear.core->getInfoPanel().getBounds(), juce::Rectangle<int> (621, 4, 297, 372));
        EXPECT_EQ (holder->searchBox.getBounds(), juce::Rectangle<int> (62, 6, 196, 22));
        EXPECT_EQ (holder->groupBox.getBounds(), juce::Rectangle<int> (326, 6, 196, 22));
        EXPECT_EQ (holder->settingsButton.getBounds(), juce::Rectangle<int> (526, 6, 91, 22));
        EXPECT_EQ (holder->filterButton.getBounds(), juce::Rectangle<int> (236, 6, 22, 22));
        holder->genMenu();
        EXPECT_EQ (holder->settingsMenu.getNumItems(), 3) << "three items between separators";

        // The base pack installed at construction, off the message thread.
        EXPECT_TRUE (holder->installs.isBusy());
        EXPECT_TRUE (holder->installBar.isVisible());
        // Taken while the install is still running; this picture is saved later as the installing
        // screenshot.
        const auto installing = snapshotHolder->createComponentSnapshot (snapshotHolder->getLocalBounds(), true, 1.0f);
        ASSERT_TRUE (testkit::pumpUntil ([holder] { return ! holder->installs.isBusy(); }, 20000));
        EXPECT_FALSE (holder->installBar.isVisible());
        EXPECT_TRUE (holder->lastInstall.installed);
        EXPECT_EQ (holder->lastInstall.packName, juce::String ("Base Pack"));
        for (int i = 0; i < 20; ++i)
            EXPECT_TRUE (folder.getChildFile ("Base Pack/Base Pack" + juce::String (i) + ".KVSnapshot")
                             .loadFileAsString()
                             .startsWith ("KVSnapshotv2"))
                << i;
        EXPECT_FALSE (folder.getChildFile ("Base Pack/Base Pack20.KVSnapshot").exists());
        ASSERT_TRUE (testkit::pumpUntil (
            [holder] { return ! holder->browser.isScanning() && holder->browser.getNumRows() == 20; }));

        // The .SnapshotPack extension is matched in any case, even with .bak after it. Single
        // captures and audio files are refused.
        for (auto [path, wanted] : std::vector<std::pair<const char*, bool>> { { "/x/Blues.SnapshotPack", true },
                                                                               { "/x/Blues.snapshotpack", true },
                                                                               { "/x/Blues.SnapshotPack.bak", true },
                                                                               { "/x/a.KVSnapshot", false },
                                                                               { "/x/room.wav", false } })
            EXPECT_EQ (holder->isInterestedInFileDrag (juce::StringArray (path)), wanted) << path;
        // A drag that holds any file that is not a pack is refused as a whole.
        EXPECT_FALSE (holder->isInterestedInFileDrag ({ "/x/a.wav", "/x/b.SnapshotPack" }));

        // A pack being staged by another running process (process 1 always runs) is not listed.
        const auto staged = folder.getChildFile (".pack-install.1.00000000/Blues0.KVSnapshot");
        // create() also makes the dot-named staging folder that holds this file.
        ASSERT_TRUE (staged.create());
        // Two packs dropped: the first installs.
        const auto dir = testkit::freshFolder ("packfiles");
        auto write = [&] (const juce::String& file, const Pack& p)
        {
            dir.getChildFile (file).replaceWithData (p.out.getData(), p.out.getDataSize());
            return dir.getChildFile (file).getFullPathName();
        };
        const auto first = write ("Blues.SnapshotPack.bak", Pack ("Blues").count (1).member ("b0"));
        const auto second = write ("Jazz.SnapshotPack", Pack ("Jazz").count (1).member ("j0"));
        // Entering a drag sets dragOver, and the overlay picture is taken in that state.
        holder->fileDragEnter ({ first, second }, 10, 10);
        EXPECT_TRUE (holder->dragOver);
        const auto overlay = holder->createComponentSnapshot (holder->getLocalBounds(), true, 1.0f);
        holder->filesDropped ({ first, second }, 10, 10);
        EXPECT_FALSE (holder->dragOver);
        ASSERT_TRUE (testkit::pumpUntil ([holder] { return ! holder->installs.isBusy(); }, 20000));
        EXPECT_EQ (folder.getChildFile ("Blues/Blues0.KVSnapshot").loadFileAsString(), "b0");
        EXPECT_TRUE (holder->lastInstall.installed);
        EXPECT_EQ (holder->lastInstall.packName, juce::String ("Blues"));
        // Of the two dropped files only the first installs, so no Jazz folder may appear.
        EXPECT_FALSE (folder.getChildFile ("Jazz").exists());
        // The rescan shows the new capture.
        ASSERT_TRUE (testkit::pumpUntil (
            [holder] { return ! holder->browser.isScanning() && holder->browser.getNumRows() == 21; }));
        // The staging folder is removed only after the row count has been checked.
        staged.getParentDirectory().deleteRecursively();

        // A file that cannot be opened changes nothing.
        holder->lastInstall = {};
        holder->extract (dir.getChildFile ("missing.SnapshotPack"));
        ASSERT_TRUE (testkit::pumpUntil ([holder] { return ! holder->installs.isBusy(); }, 20000));
        EXPECT_FALSE (holder->lastInstall.installed);
        // Nothing could be read, so no pack name is reported.
        EXPECT_TRUE (holder->lastInstall.packName.isEmpty());

        const auto shots = testkit::programFile().getParentDirectory().getChildFile ("screenshots");
        shots.createDirectory();
        juce::FileOutputStream out (shots.getChildFile ("mirabold-drop-overlay.png"));
        out.setPosition (0);
        // FileOutputStream appends to an existing file, so the position is reset and the file
        // truncated to stop an older, longer picture from leaving trailing bytes.
        out.truncate();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (overlay, out));
        // A pixel near the corner of the overlay must be dark.
        EXPECT_EQ (overlay.getPixelAt (5, 5).getBrightness() < 0.2f, true);

        juce::FileOutputStream installingShot (shots.getChildFile ("mirabold-installing-pack.png"));
        installingShot.setPosition (0);
        installingShot.truncate();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (installing, installingShot));

        const auto editorShot = snapshotHolder->createComponentSnapshot (snapshotHolder->getLocalBounds(), true, 1.0f);
        juce::FileOutputStream shot (shots.getChildFile ("mirabold-editor-packs.png"));
        shot.setPosition (0);
        shot.truncate();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (editorShot, shot));
        holder->searchBox.setText ("zzz-no-such", true);
        // The messages are drained so the filter reaches the rows before they are counted.
        testkit::drainMessages();
        int visible = 0;
        for (int i = 0; i < holder->browser.getNumRows(); ++i)
            visible += holder->browser.getRow (i).isVisible() ? 1 : 0;
        EXPECT_EQ (visible, 0);
        holder->setSize (500, 382);
        // At 500 pixels wide the layout leaves the settings button no width.
        EXPECT_EQ (holder->settingsButton.getWidth(), 0);

        gear.customEditorDeleted();
        // The test owns the editor from getCustomEditor, and deletes it only after the processor
        // has been told.
        delete snapshotHolder;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

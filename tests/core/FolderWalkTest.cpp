/*
 * Tests FolderWalk::forEachFile and NativePaths against real files made in fresh folders. Small
 * helpers make symlinks and files, and walked records each reported file's path relative to the
 * root, in callback order, along with forEachFile's result. The walk tests cover symlinked folders
 * read only once, reporting only regular files, skipping hidden names, depth, folder and name
 * limits, and stopping either when a predicate says so or when a thread pool removes the job. The
 * NativePaths tests check that any byte path comes back unchanged, through both display text and
 * percent-escaped text, and that an opened file stays readable after its name is deleted.
 */
#include <gtest/gtest.h>
#include "base/FolderWalk.h"
#include "base/NativePaths.h"
#include "tests/testkit/TestKit.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The target is stored as given, so a relative target such as "c1" resolves against the link's own
// folder. This returns false if the link cannot be made, for example when the name already exists.
bool link (const juce::String& target, const juce::File& at)
{
    at.getParentDirectory().createDirectory();
    return ::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0;
}

void touch (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("x");
}

// The walked files' paths below root, in walk order.
juce::StringArray walked (const juce::File& root, const FolderWalk::Options& options = {}, bool* ended = nullptr)
{
    juce::StringArray names;
    const bool result =
        FolderWalk::forEachFile (root, options,
                                 [&] (const juce::File& f) { names.add (f.getRelativePathFrom (root)); });
    // ended receives forEachFile's return value, which the tests expect to be false only when a
    // walk was stopped.
    if (ended != nullptr)
        *ended = result;
    return names;
}
} // namespace

TEST (FolderWalk, ReadsEachRealFolderOnceAndReportsOnlyRegularFiles)
{
    const auto top = testkit::freshFolder ("walk");
    const auto root = top.getChildFile ("root");
    touch (root.getChildFile ("b.txt"));
    touch (root.getChildFile ("a/one.txt"));
    touch (root.getChildFile (".hidden/h.txt"));
    touch (root.getChildFile (".h.txt"));
    touch (top.getChildFile ("outside/o.txt"));
    // Tracing the walk in name order: a/self points at root, which is already being read. c1 reads
    // outside, and c2 resolves to the same real folder, so it is not read again. e.txt dangles,
    // f.txt is a device, and g.txt is a FIFO, so none of these is reported. up reaches top, whose
    // only entries are the folders root and outside, both already read, so it adds nothing.
    ASSERT_TRUE (link (top.getChildFile ("outside").getFullPathName(), root.getChildFile ("c1"))); // read here
    ASSERT_TRUE (link ("c1", root.getChildFile ("c2")));                                           // already read
    ASSERT_TRUE (link ("a/one.txt", root.getChildFile ("d.txt"))); // a link to a file counts
    ASSERT_TRUE (link ("missing", root.getChildFile ("e.txt")));
    ASSERT_TRUE (link ("/dev/null", root.getChildFile ("f.txt")));
    ASSERT_TRUE (link ("..", root.getChildFile ("up")));
    ASSERT_TRUE (link (root.getFullPathName(), root.getChildFile ("a/self")));
    ASSERT_EQ (::mkfifo (root.getChildFile ("g.txt").getFullPathName().toRawUTF8(), 0600), 0);

    bool ended = false;
    EXPECT_EQ (walked (root, {}, &ended),
               juce::StringArray ({ ".h.txt", ".hidden/h.txt", "a/one.txt", "b.txt", "c1/o.txt", "d.txt" }));
    EXPECT_TRUE (ended);
    FolderWalk::Options noHidden;
    noHidden.skipHidden = true;
    // skipHidden drops both the hidden file and the hidden folder with everything below it.
    EXPECT_EQ (walked (root, noHidden), juce::StringArray ({ "a/one.txt", "b.txt", "c1/o.txt", "d.txt" }));

    // A root that is no folder gives nothing.
    EXPECT_TRUE (walked (root.getChildFile ("b.txt")).isEmpty());
    EXPECT_TRUE (walked (top.getChildFile ("absent")).isEmpty());
}

TEST (FolderWalk, DepthFoldersAndNamesAreBounded)
{
    const auto root = testkit::freshFolder ("walkbounds");
    auto folder = root;
    // The chain gives root f0 and z, z gives f1 and z, and so on, putting f0 to f7 at depths 0 to
    // 7. With the 20 files in wide this makes 28 files in all.
    for (int level = 0; level < 8; ++level)
    {
        touch (folder.getChildFile ("f" + juce::String (level)));
        folder = folder.getChildFile ("z");
    }
    for (int i = 0; i < 20; ++i)
        touch (root.getChildFile ("wide/w" + juce::String (i)));

    struct Case
    {
        const char* what;
        FolderWalk::Limits limits;
        int files;
    };
    // Going by the case names, the three limit numbers bound depth, folders read and names read.
    // With depth 3, f0 to f3 are found plus the 20 in wide. Twelve names are root's f0, wide and
    // z, then nine of wide's, which gives f0 plus nine files. Reaching a limit still ends the walk
    // with true.
    const Case cases[] = {
        { "no limit reached", {}, 28 },
        { "depth 3", { 3, 1000, 1000 }, 4 + 20 },
        { "two folders", { 24, 2, 1000 }, 1 + 20 },  // root, then wide
        { "twelve names", { 24, 1000, 12 }, 1 + 9 }, // root's three, then nine of wide's
    };
    for (auto& c : cases)
    {
        FolderWalk::Options options;
        options.limits = c.limits;
        bool ended = false;
        EXPECT_EQ (walked (root, options, &ended).size(), c.files) << c.what;
        EXPECT_TRUE (ended) << c.what;
    }
}

TEST (FolderWalk, StopsWhenAskedOrWhenItsPoolJobMustExit)
{
    const auto root = testkit::freshFolder ("walkstop");
    for (int i = 0; i < 10; ++i)
        touch (root.getChildFile ("sub" + juce::String (i) + "/f"));

    int seen = 0;
    // The fourth argument is asked whether to go on. It turns false once seen reaches 3, so the
    // third file is the last one reported and forEachFile returns false.
    EXPECT_FALSE (FolderWalk::forEachFile (
        root, {}, [&] (const juce::File&) { ++seen; }, [&] { return seen < 3; }));
    EXPECT_EQ (seen, 3);

    // A pool told to remove its jobs stops a walk under way at its next name.
    juce::ThreadPool pool (1);
    juce::WaitableEvent reached, go;
    std::atomic<int> found { 0 };
    std::atomic<bool> done { false }, result { true };
    pool.addJob (
        [&]
        {
            result = FolderWalk::forEachFile (root, {},
                                              [&] (const juce::File&)
                                              {
                                                  if (found++ == 0)
                                                  {
                                                      reached.signal();
                                                      // The job stays blocked inside its first callback
                                                      // until the test has asked the pool to remove it.
                                                      go.wait (-1);
                                                  }
                                              });
            done = true;
        });
    ASSERT_TRUE (reached.wait (30000));
    // A timeout of 0 returns without waiting for the blocked job. Once go is signalled, the walk
    // sees the removal at its next name and returns false, with found still at 1.
    pool.removeAllJobs (true, 0);
    go.signal();
    ASSERT_TRUE (testkit::pumpUntil ([&] { return done.load(); }, 30000));
    EXPECT_FALSE (result.load());
    EXPECT_EQ (found.load(), 1);
}

TEST (NativePaths, EveryByteComesBackAndValidUtf8ReadsAsItself)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* shown; // UTF-8
    };
    const Case cases[] = {
        { "ASCII", "/a/b.txt", "/a/b.txt" },
        { "valid UTF-8 of 2, 3 and 4 bytes", "/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8",
          "/caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb8" },
        { "FF FE", "/\xff\xfe.kvpreset", "/\xef\xbf\xbd\xef\xbf\xbd.kvpreset" },
        { "lead byte before ASCII", "/dir\xc3(/x", "/dir\xef\xbf\xbd(/x" },
        { "overlong slash", "/\xc0\xaf", "/\xef\xbf\xbd\xef\xbf\xbd" },
        { "encoded surrogate", "/\xed\xa0\x80", "/\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "cut short at the end", "/x\xe2\x82", "/x\xef\xbf\xbd\xef\xbf\xbd" },
        { "beyond U+10FFFF", "/\xf4\x90\x80\x80", "/\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
    };
    for (const auto& c : cases)
    {
        const auto path = NativePaths::pathFromBytes (c.bytes);
        // The bytes must come back unchanged even after juce::File has built its own full path
        // from them. For example, "/a/b.txt" comes back as "/a/b.txt".
        EXPECT_EQ (NativePaths::bytesOf (path), c.bytes) << c.what;
        EXPECT_EQ (NativePaths::bytesOf (juce::File (path).getFullPathName()), c.bytes) << c.what;
        EXPECT_EQ (NativePaths::displayName (path), juce::String (juce::CharPointer_UTF8 (c.shown))) << c.what;
        // For the cases whose shown text equals their bytes, the path must be the plain UTF-8
        // string itself.
        if (juce::String (juce::CharPointer_UTF8 (c.shown)).toStdString() == c.bytes) // valid UTF-8
            EXPECT_EQ (path, juce::String::fromUTF8 (c.bytes.c_str())) << c.what;
    }
}

TEST (NativePaths, EscapedTextIsUtf8AndKeepsEveryByte)
{
    const std::pair<std::string, const char*> kept[] = {
        { "Base Pack/A.KVSnapshot", "Base Pack/A.KVSnapshot" },
        { "Gr\xc3\xbcn 100%/\xf0\x9f\x8e\xb8", "Gr\xc3\xbcn 100%25/\xf0\x9f\x8e\xb8" },
        { "caf\xe9.KVSnapshot", "caf%E9.KVSnapshot" },
        { "bad\xff\xfe.KVSnapshot", "bad%FF%FE.KVSnapshot" },
        { "sub\x80/x", "sub%80/x" },
        { "/\xed\xa0\x80 \xe2\x82", "/%ED%A0%80 %E2%82" },
    };
    for (const auto& [bytes, escaped] : kept)
    {
        SCOPED_TRACE (testing::PrintToString (bytes));
        const auto path = NativePaths::pathFromBytes (bytes);
        // Each path made from bytes, even ill-formed ones, must pass isPathUtf8. escapedText must
        // give the listed form, and pathFromEscapedText must restore the original bytes.
        EXPECT_TRUE (NativePaths::isPathUtf8 (path.toRawUTF8(), std::strlen (path.toRawUTF8())));
        const auto text = NativePaths::escapedText (path);
        EXPECT_EQ (text.toStdString(), escaped);
        const auto back = NativePaths::pathFromEscapedText (text);
        ASSERT_TRUE (back.has_value());
        EXPECT_EQ (NativePaths::bytesOf (*back), bytes);
    }
    // Lowercase hex digits in an escape are accepted as well.
    EXPECT_EQ (NativePaths::bytesOf (*NativePaths::pathFromEscapedText ("caf%e9")), "caf\xe9");
    // raw copies the given bytes into a String as they are, so the refused list can also hold text
    // that escapedText never produces.
    auto raw = [] (const char* bytes)
    { return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + std::strlen (bytes))); };
    // Refused inputs include a lone "%", an escape cut short, non-hex digits, an escaped zero
    // byte, and text holding characters that escapedText would have escaped.
    for (const auto& refused : { juce::String ("%"), juce::String ("a%4"), juce::String ("%zz"), juce::String ("%4G"),
                                 juce::String ("x%00y"), raw ("caf\xe9"), raw ("\xed\xb2\x80") })
        EXPECT_FALSE (NativePaths::pathFromEscapedText (refused).has_value()) << refused.toRawUTF8();
    // Only the escape characters U+DC80..U+DCFF may stand beside well-formed UTF-8.
    for (const char* notPath : { "\xed\xa0\x80", "\xed\xb4\x80", "\xc0\xaf", "x\xe2\x82", "\xed\xb2" })
        EXPECT_FALSE (NativePaths::isPathUtf8 (notPath, std::strlen (notPath))) << notPath;
}

TEST (NativePaths, AnOpenedFileKeepsItsLengthWhenItsNameGoes)
{
    const auto file = testkit::freshFolder ("native").getChildFile ("a.bin");
    ASSERT_TRUE (file.replaceWithText ("0123456789"));
    auto in = NativePaths::openRegularFile (file);
    ASSERT_NE (in, nullptr);
    ASSERT_TRUE (file.deleteFile());
    // The stream keeps its full 10-byte length and content after the name is deleted.
    EXPECT_EQ (in->getTotalLength(), 10);
    EXPECT_EQ (in->readEntireStreamAsString(), "0123456789");
    juce::MemoryBlock data;
    // With the name gone, reading by path fails, and opening a folder gives no stream.
    EXPECT_FALSE (NativePaths::readRegularFile (file, 100, data));
    EXPECT_EQ (NativePaths::openRegularFile (file.getParentDirectory()), nullptr);
}

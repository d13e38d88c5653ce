// Conversion of old-format cabinets: byte layout of the new files, refusal of hostile packs,
// failures that leave the old file in place, and the menu's start-up conversion.
#include "cabinet/CabConvert.h"
#include "cabinet/CabLoader.h"
#include "cabinet/CabPackIndex.h"
#include "base/DataFolders.h"
#include "editor/GearMenu.h"
#include "tests/cabinet/CabinetTestKit.h"
#include "tests/core_tools/ByteWriter.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/SharedDataZip.h"
#include "tests/testkit/TestKit.h"
#include <sys/stat.h>
#include <unistd.h>

namespace juce
{
// gtest calls this overload to print a StringArray when an EXPECT_EQ on two arrays fails. It joins
// the items with "|", so a file name that is extra, missing or out of order shows in the failure
// message.
inline void PrintTo (const StringArray& a, std::ostream* os)
{
    *os << "[" << a.joinIntoString ("|") << "]";
}
} // namespace juce

namespace
{
// An old-format cabinet kept in memory. The same values are written as a .kvcab container and also
// used to build the bytes the converter must produce, so the two sides can be compared byte for
// byte.
struct OldCab
{
    juce::Image picture;
    juce::AudioBuffer<float> response;
    int speakers = 0;
    int rate = 0;
};

// The response always has one channel of `length` samples. The picture is 40 by 30 unless a test
// asks for another size, as the pack test does with 80 by 50 to check that the icon is still
// scaled to 60.
OldCab oldCab (int speakers, int length, int rate, int width = 40, int height = 30)
{
    return { cabtest::picture (width, height), cabtest::response (1, length), speakers, rate };
}

// The old container as our writer makes it, the response stored as 32-bit float WAV.
juce::MemoryBlock kvcabOf (const OldCab& cab)
{
    return CabFiles::writeKvcab (cabtest::png (cab.picture), cabtest::wav (cab.response, cab.rate, 32), cab.speakers);
}

// The new single-cabinet image laid out field by field.
juce::MemoryBlock expectedImage (const OldCab& cab, const juce::String& name, const juce::String& original)
{
    // The header holds the name without its extension, the speaker count as text under "confx12"
    // and the old file name with its extension. For "My.kvcab Cab.kvcab" the name is "My.kvcab
    // Cab".
    juce::ValueTree header ("Cab3D");
    header.setProperty ("name", name, nullptr).setProperty ("confx12", juce::String (cab.speakers), nullptr);
    header.setProperty ("originalFilename", original, nullptr);
    // The picture as the old file's PNG decodes.
    const auto decoded =
        juce::ImageFileFormat::loadFrom (cabtest::png (cab.picture).getData(), cabtest::png (cab.picture).getSize());
    // Two PNGs are made from the decoded picture: a 60 by 60 thumbnail at medium resampling
    // quality, and the full picture at its own size.
    juce::MemoryOutputStream thumb, full;
    juce::PNGImageFormat().writeImageToStream (decoded.rescaled (60, 60, juce::Graphics::mediumResamplingQuality),
                                               thumb);
    juce::PNGImageFormat().writeImageToStream (decoded, full);

    // Order of the expected fields: the header XML string, the thumbnail's length as int64 and
    // then its bytes, the sample count and rate as int64, each sample as an int32, and last the
    // full PNG's length and bytes. For 300 samples the response part is 8 + 8 + 1200 bytes.
    ByteWriter w;
    w.string (header.toXmlString())
        .int64 ((juce::int64) thumb.getDataSize())
        .bytes (thumb.getData(), thumb.getDataSize());
    // The rate is written as a whole number. The reader returns it as a float, which is why the
    // round-trip check compares irRate with 44100.0f.
    w.int64 (cab.response.getNumSamples()).int64 (cab.rate);
    for (int i = 0; i < cab.response.getNumSamples(); ++i)
    {
        const float v = cab.response.getSample (0, i);
        juce::uint32 bits;
        // memcpy moves the float's bit pattern into an integer without converting the value, so
        // each sample is stored exactly. That is what lets the read-back test compare sample 7
        // with ==.
        std::memcpy (&bits, &v, 4);
        w.int32 ((int) bits);
    }
    w.int64 ((juce::int64) full.getDataSize()).bytes (full.getData(), full.getDataSize());
    return w.block();
}

// A ZIP archive of the named entries, in order.
juce::File writeZip (const juce::File& file, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries,
                     int level = 6)
{
    // Every entry gets the same fixed time, so the archive's bytes never depend on when the test
    // runs. The streams do not copy their data, which is fine because `entries` outlives
    // writeToStream. Level 0 stores entries uncompressed, and 9 compresses the most.
    juce::ZipFile::Builder builder;
    for (const auto& [name, data] : entries)
        builder.addEntry (new juce::MemoryInputStream (data.getData(), data.getSize(), false), level, name,
                          juce::Time (2020, 1, 1, 0, 0));
    file.getParentDirectory().createDirectory();
    // The old file is deleted first because a JUCE FileOutputStream writes after whatever an
    // existing file already holds.
    file.deleteFile();
    juce::FileOutputStream out (file);
    EXPECT_TRUE (builder.writeToStream (out, nullptr));
    return file;
}

juce::MemoryBlock textBlock (const juce::String& text)
{
    // The block holds the text's UTF-8 bytes with no terminating zero.
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// Every file below a folder, as paths relative to it.
juce::StringArray filesBelow (const juce::File& folder)
{
    // Hidden files are left out here. Tests that must catch a hidden temporary file walk the
    // folder themselves. The sort is case-sensitive, so "Alpha(2).kvcab" comes before
    // "Alpha.kvcab", because '(' sorts before '.'.
    juce::StringArray names;
    for (const auto& entry :
         juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
        names.add (entry.getFile().getRelativePathFrom (folder));
    names.sort (false);
    return names;
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}
} // namespace

// The folder's name and the start of the file name both contain ".kvcab". Only the final extension
// may change: "My.kvcab Cab.kvcab" must become "My.kvcab Cab.kvcabnew" in the same folder.
TEST (CabConvert, SingleFileBecomesTheNewLayoutBesideItsOwnName)
{
    // The folder's name holds the old extension: only the file's own name changes.
    const auto folder = testkit::freshFolder ("convert").getChildFile ("Old.kvcab stuff");
    const auto cab = oldCab (4, 300, 44100);
    const auto file = cabtest::writeFile (folder.getChildFile ("My.kvcab Cab.kvcab"), kvcabOf (cab));

    juce::String problem;
    // On failure the converter's reason in `problem` is printed with the assertion.
    ASSERT_TRUE (CabConvert::convertCabFile (file, problem)) << problem;
    const auto target = folder.getChildFile ("My.kvcab Cab.kvcabnew");
    ASSERT_TRUE (target.existsAsFile());
    EXPECT_TRUE (contentOf (target) == expectedImage (cab, "My.kvcab Cab", "My.kvcab Cab.kvcab"));
    EXPECT_TRUE (file.existsAsFile()); // moving is the caller's step
    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "My.kvcab Cab.kvcab", "My.kvcab Cab.kvcabnew" }));

    // What was written reads back as the same cabinet.
    CabFileReader reader;
    juce::String headerText;
    // The file is read back through readCabNew, the reader of the new format, and headerText
    // receives the header.
    const auto back = readCabNew (reader, target.getFullPathName(), headerText);
    EXPECT_EQ (back.impulseResponse.getNumSamples(), 300);
    EXPECT_EQ (back.irRate, 44100.0f);
    EXPECT_EQ (back.impulseResponse.getSample (0, 7), cab.response.getSample (0, 7));
}

// Only the top-level "info.txt" supplies the pack's text. The nested INFO.TXT, the __MACOSX
// resource fork, the readme and the bare folder entry "P/" must not become records. The info entry
// is 15 bytes with a zero inside, and the expected text stops at that zero.
TEST (CabConvert, PackBecomesTheNewPackLayoutWithInfoAndFolderNames)
{
    const auto folder = testkit::freshFolder ("convert");
    const auto a = oldCab (4, 200, 48000, 80, 50);
    const auto b = oldCab (2, 120, 96000);
    const auto pack = writeZip (folder.getChildFile ("Vintage.kvcabpack"),
                                { { "P/A.kvcab", kvcabOf (a) },
                                  { "Sub/INFO.TXT", textBlock ("not the info") },
                                  { "__MACOSX/P/._A.kvcab", textBlock ("resource fork") },
                                  { "readme.md", textBlock ("skipped") },
                                  { "P/", {} },
                                  { "info.txt", juce::MemoryBlock ("Vintage \xc3\xa9\0tail", 15) },
                                  { "P/B.kvcab", kvcabOf (b) } });

    juce::String problem;
    ASSERT_TRUE (CabConvert::convertCabPack (pack, problem)) << problem;

    // Records keep the members' own file names, which pack paths name; the header's name
    // keeps the archive's folder.
    const auto imageA = expectedImage (a, "P/A", "A.kvcab");
    const auto imageB = expectedImage (b, "P/B", "B.kvcab");
    const juce::String info = juce::String::fromUTF8 ("Vintage \xc3\xa9");
    ByteWriter head;
    head.string ("KVCABNEW").string (info).int64 (2);
    // Each index record is the name's UTF-8 bytes, one terminator byte and two int64 fields
    // (offset and size). "A.kvcab" has 7 bytes, so a record is 7 + 1 + 16 = 24 bytes, and the
    // index is 48 bytes for both names, which have the same length.
    const auto indexBytes = (juce::int64) (2 * (juce::String ("A.kvcab").getNumBytesAsUTF8() + 1 + 16));
    // The first image starts right after the magic, the info, the count and the whole index. The
    // second image starts where the first one ends.
    const auto first = (juce::int64) head.size() + indexBytes;
    head.string ("A.kvcab").int64 (first).int64 ((juce::int64) imageA.getSize());
    head.string ("B.kvcab").int64 (first + (juce::int64) imageA.getSize()).int64 ((juce::int64) imageB.getSize());
    head.bytes (imageA).bytes (imageB);
    EXPECT_TRUE (contentOf (folder.getChildFile ("Vintage.kvcabpacknew")) == head.block());

    // The menu's index reader sees both members with their headers.
    juce::String packName;
    const auto members = readCabPackIndex (folder.getChildFile ("Vintage.kvcabpacknew"), packName, true);
    ASSERT_EQ (members.size(), 2);
    EXPECT_EQ (packName, info);
    EXPECT_EQ (members[1].info.getProperty ("name").toString(), "P/B");
    // The icon is the 60 by 60 thumbnail from the header, even though this member's picture is 80
    // by 50.
    EXPECT_EQ (members[0].icon.getWidth(), 60);
}

// Two members share the name "Room A.kvcab", and a third member's own name is "Room A (2).kvcab".
// The duplicate therefore gets "(3)", not "(2)". A member that does not end in ".kvcab" gets
// ".kvcab" appended to its record name.
TEST (CabConvert, MembersInFoldersAreReachedByPackPathsMenuRowsAndOldPresets)
{
    const auto root = testkit::freshFolder ("convert");
    const auto user = root.getChildFile ("user/"), factory = root.getChildFile ("factory/");
    const auto roomA = oldCab (4, 210, 48000), other = oldCab (2, 130, 48000), taken = oldCab (1, 90, 44100),
               top = oldCab (1, 70, 44100), odd = oldCab (1, 50, 44100);
    const auto pack = writeZip (user.getChildFile ("Vintage.kvcabpack"), { { "Cabs/Room A.kvcab", kvcabOf (roomA) },
                                                                           { "More/Room A.kvcab", kvcabOf (other) },
                                                                           { "Room A (2).kvcab", kvcabOf (taken) },
                                                                           { "Top.kvcab", kvcabOf (top) },
                                                                           { "Old/Odd.kvcab.bak", kvcabOf (odd) } });
    juce::String problem;
    ASSERT_TRUE (CabConvert::convertCabPack (pack, problem)) << problem;
    const auto packNew = user.getChildFile ("Vintage.kvcabpacknew").getFullPathName();

    // The later member of a taken name gets the next free number; a name ends in ".kvcab".
    juce::String info;
    const auto members = readCabPackIndex (juce::File (packNew), info);
    juce::StringArray records, originals, names;
    for (const auto& m : members)
    {
        records.add (m.name);
        originals.add (m.info.getProperty ("originalFilename").toString());
        names.add (m.info.getProperty ("name").toString());
    }
    EXPECT_EQ (records, juce::StringArray ({ "Room A.kvcab", "Room A (3).kvcab", "Room A (2).kvcab", "Top.kvcab",
                                             "Odd.kvcab.bak.kvcab" }));
    EXPECT_EQ (originals, records);
    // Header names keep the member's folder and lose the ".kvcab" text: "Old/Odd.kvcab.bak"
    // becomes "Old/Odd.bak".
    EXPECT_EQ (names, juce::StringArray ({ "Cabs/Room A", "More/Room A", "Room A (2)", "Top", "Old/Odd.bak" }));

    struct Case
    {
        juce::String path;
        int length;
        juce::String display;
    };
    // Each case names a pack file and a member, joined by "_". It gives the response length
    // expected from that member, and the display name when one is checked.
    const Case cases[] = {
        // A menu row: the pack, "_" and the record's original file name.
        { packNew + "_" + originals[0], 210, "Room A" },
        { packNew + "_" + originals[1], 130, "Room A (3)" },
        { packNew + "_" + originals[4], 50, {} },
        // A pack path without ".kvcab", as presets save it.
        { packNew + "_Room A", 210, "Room A" },
        { packNew + "_Top", 70, "Top" },
        // An old preset naming the old pack reaches the converted one.
        { CabLoaderState::resolveStateCabFile ("Vintage.kvcabpack_Room A", user.getFullPathName() + "/",
                                               factory.getFullPathName() + "/"),
          210, "Room A" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // The last "_" must split the path back into exactly the converted pack's path. The member
        // names here contain no "_".
        EXPECT_EQ (c.path.upToLastOccurrenceOf ("_", false, false), packNew);
        const auto cab = CabFiles::readAnyCab (c.path);
        EXPECT_EQ (cab.impulseResponse.getNumSamples(), c.length) << cab.problem;
        // The odd member's display name is not checked; an empty display string turns this check
        // off.
        if (c.display.isNotEmpty())
            EXPECT_EQ (CabFiles::resolveCabPath (c.path, CabFiles::defaultCabName), c.display);
    }
}

// count is the number of longest members needed to pass the pack's total bound by at least one
// member. With a bound of 10 and a longest length of 3 (example numbers), count is 4 and the
// members hold 12 samples in all.
TEST (CabConvert, PacksWhoseResponsesPassTheBoundOfAllSamplesAreRefusedBeforeWriting)
{
    // Members of a few kilobytes each whose responses decode to the longest length allowed:
    // one more than the bound of all the pack's samples together.
    const auto longest = oldCab (1, AudioDecode::maxFrames, 48000);
    // The response is stored as 16-bit WAV, which makes each member smaller than a 32-bit one
    // would be.
    const auto member =
        CabFiles::writeKvcab (cabtest::png (longest.picture), cabtest::wav (longest.response, 48000, 16), 1);
    const int count = (int) (CabConvert::maxPackFrames / AudioDecode::maxFrames) + 1;
    std::vector<std::pair<juce::String, juce::MemoryBlock>> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back ({ "Long " + juce::String (i) + ".kvcab", member });

    const auto root = testkit::freshFolder ("convert");
    const auto pack = writeZip (root.getChildFile ("Cabs/Bomb.kvcabpack"), entries, 9);
    // At level 9 the whole archive must be smaller than a single member. The refusal must
    // therefore come from the decoded lengths, not from the archive's size on disk.
    EXPECT_LT (pack.getSize(), (juce::int64) member.getSize());

    juce::String problem;
    EXPECT_FALSE (CabConvert::convertCabPack (pack, problem));
    EXPECT_TRUE (problem.contains ("samples in all")) << problem;
    // Nothing written, not even a hidden temporary file.
    juce::StringArray all;
    // This walk does not skip hidden files, unlike filesBelow, so a leftover temporary file whose
    // name starts with a dot would also show up.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        all.add (entry.getFile().getRelativePathFrom (root));
    EXPECT_EQ (all, juce::StringArray ({ "Cabs/Bomb.kvcabpack" }));
}

TEST (CabConvert, PacksWhoseEntriesOverlapAreRefusedBeforeAnyDecoding)
{
    // Entries that all list the bytes of one member whose response decodes to the longest
    // length: decoded, they would pass the bound of all samples; they are refused first.
    const auto longest = oldCab (1, AudioDecode::maxFrames, 48000);
    const auto member =
        CabFiles::writeKvcab (cabtest::png (longest.picture), cabtest::wav (longest.response, 48000, 16), 1);
    const auto root = testkit::freshFolder ("convert");
    // Level 0 stores the member's bytes unchanged. The helper archive is deleted once it has been
    // read, so the folder listing below shows only the packs.
    const auto one = contentOf (writeZip (root.getChildFile ("one.zip"), { { "A.kvcab", member } }, 0));
    root.getChildFile ("one.zip").deleteFile();
    const int count = (int) (CabConvert::maxPackFrames / AudioDecode::maxFrames) + 1;
    const auto pack =
        cabtest::writeFile (root.getChildFile ("Cabs/Shared.kvcabpack"), testkit::sharedDataZip (one, count));

    juce::String problem;
    EXPECT_FALSE (CabConvert::convertCabPack (pack, problem));
    EXPECT_TRUE (problem.contains ("overlap")) << problem;
    EXPECT_EQ (filesBelow (root), juce::StringArray ({ "Cabs/Shared.kvcabpack" }));

    // One entry of the same archive converts.
    const auto single =
        cabtest::writeFile (root.getChildFile ("Cabs/Single.kvcabpack"), testkit::sharedDataZip (one, 1));
    // The single entry converts, so the refusal above comes from the repeated entries and not from
    // the shape of the archive. `problem` still holds the earlier reason and is printed only if
    // this call fails.
    EXPECT_TRUE (CabConvert::convertCabPack (single, problem)) << problem;
}

TEST (CabConvert, HostileOrBrokenPacksAreRefusedAndNothingIsWritten)
{
    const auto good = kvcabOf (oldCab (2, 64, 48000));
    // A block of zeros 1024 bytes longer than maxFileBytes. At level 9 it becomes a small entry,
    // both as a member and as the info text, and each of those cases must be refused.
    juce::MemoryBlock zeros ((size_t) CabFiles::maxFileBytes + 1024, true);
    juce::MemoryBlock garbage;
    garbage.append ("PK\x03\x04 not really a zip", 22);

    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::String, juce::MemoryBlock>> entries;
        bool rawGarbage = false;
    };
    // Each case must fail with a reason, write nothing and leave the pack's bytes as they were.
    // Two cases also hold a valid member, so one bad entry refuses the whole pack.
    const std::vector<Case> cases {
        { "parent folder name", { { "A.kvcab", good }, { "../evil.kvcab", good } } },
        { "nested parent name", { { "P/../../evil.kvcab", good } } },
        { "absolute name", { { "/tmp/evil.kvcab", good } } },
        { "backslash name", { { "..\\evil.kvcab", good } } },
        { "duplicate names", { { "P/A.kvcab", good }, { "P/A.kvcab", good } } },
        { "zip bomb", { { "Bomb.kvcab", zeros } } },
        { "info bomb", { { "INFO.TXT", zeros }, { "A.kvcab", good } } },
        { "member not a cabinet", { { "A.kvcab", good }, { "B.kvcab", textBlock ("KVPK broken") } } },
        { "no cabinet at all", { { "INFO.TXT", textBlock ("Empty") } } },
        { "not a zip", {}, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case gets a fresh folder, so one case's leftovers cannot hide or cause another
        // case's result.
        const auto root = testkit::freshFolder ("convert");
        const auto folder = root.getChildFile ("Cabs");
        const auto pack = folder.getChildFile ("Hostile.kvcabpack");
        if (c.rawGarbage)
            cabtest::writeFile (pack, garbage);
        else
            writeZip (pack, c.entries, 9);
        const auto before = contentOf (pack);

        juce::String problem;
        EXPECT_FALSE (CabConvert::convertCabPack (pack, problem));
        EXPECT_TRUE (problem.isNotEmpty());
        EXPECT_EQ (filesBelow (root), juce::StringArray ({ "Cabs/Hostile.kvcabpack" }));
        EXPECT_TRUE (contentOf (pack) == before);
    }
}

TEST (CabConvert, FailedConversionsLeaveTheOldFileAndNoNewOne)
{
    const auto folder = testkit::freshFolder ("convert");
    const auto old = folder.getChildFile ("Old");
    const auto broken = cabtest::writeFile (folder.getChildFile ("Broken.kvcab"), textBlock ("not a container"));
    // No impulse response: nothing worth converting.
    const auto silent =
        cabtest::writeFile (folder.getChildFile ("Silent.kvcab"),
                            CabFiles::writeKvcab ({ { CabFiles::speakerEntry, juce::MemoryBlock ("\x04\0\0\0", 4) } }));
    // The new name is taken by a folder: the write fails.
    const auto blocked = cabtest::writeFile (folder.getChildFile ("Blocked.kvcab"), kvcabOf (oldCab (1, 50, 48000)));
    folder.getChildFile ("Blocked.kvcabnew").createDirectory();
    const auto good = cabtest::writeFile (folder.getChildFile ("Good.kvcab"), kvcabOf (oldCab (1, 50, 48000)));

    // `files` is both input and output. The test expects it to be emptied, the failures to land in
    // `failed` in input order, and the converted old file to move into `old`.
    juce::Array<juce::File> files { broken, silent, blocked, good }, failed;
    CabConvert::convertCabFiles (files, old, failed);
    EXPECT_TRUE (files.isEmpty());
    EXPECT_EQ (failed, (juce::Array<juce::File> { broken, silent, blocked }));
    EXPECT_EQ (filesBelow (folder), juce::StringArray ({ "Blocked.kvcab", "Broken.kvcab", "Good.kvcabnew",
                                                         "Old/Good.kvcab", "Silent.kvcab" }));
    // No temporary file stays behind, hidden or not.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        EXPECT_FALSE (entry.getFile().getFileName().startsWithChar ('.')) << entry.getFile().getFullPathName();
}

TEST (CabConvert, FilesOfOneNameFromTwoFoldersAreBothKept)
{
    const auto root = testkit::freshFolder ("convert");
    const auto old = root.getChildFile ("OldFormatCabs");
    const auto first = cabtest::writeFile (root.getChildFile ("shared/A.kvcab"), textBlock ("first"));
    const auto second = cabtest::writeFile (root.getChildFile ("user/A.kvcab"), textBlock ("second"));
    // Both sources are named "A.kvcab". The first takes the plain name in the target folder, and
    // the second must get a different name instead of overwriting it.
    const auto movedFirst = CabConvert::moveToFolder (first, old);
    const auto movedSecond = CabConvert::moveToFolder (second, old);
    EXPECT_EQ (movedFirst, old.getChildFile ("A.kvcab"));
    EXPECT_NE (movedSecond, movedFirst);
    EXPECT_EQ (movedFirst.loadFileAsString(), "first");
    EXPECT_EQ (movedSecond.loadFileAsString(), "second");
    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.exists());
}

TEST (CabConvert, MovesToAnotherFileSystemCopyWholeUnderAHiddenNameFirst)
{
    // The shared and user data folders may lie on different file systems: here /dev/shm.
    const auto first =
        cabtest::writeFile (testkit::freshFolder ("convert").getChildFile ("A.kvcabpack"), textBlock ("old pack"));
    // The process id in the name keeps test runs that happen at the same time apart.
    const juce::File other ("/dev/shm/rigtest-move-" + juce::String ((int) getpid()));
    struct stat from
    {
    }, to {};
    // The device numbers of /dev/shm and the source file are compared. On the same device a plain
    // rename works, so the case would not test a copy across file systems and is skipped.
    if (::stat ("/dev/shm", &to) != 0 || ::stat (first.getFullPathName().toRawUTF8(), &from) != 0
        || from.st_dev == to.st_dev)
        GTEST_SKIP() << "no second file system";
    const auto moved = CabConvert::moveToFolder (first, other.getChildFile ("OldFormatCabs"));
    EXPECT_EQ (moved, other.getChildFile ("OldFormatCabs/A.kvcabpack"));
    EXPECT_EQ (moved.loadFileAsString(), "old pack");
    EXPECT_FALSE (first.exists());
    // Exactly one file in the target folder: the copy must not leave its temporary name behind.
    EXPECT_EQ (other.getChildFile ("OldFormatCabs").getNumberOfChildFiles (juce::File::findFiles), 1)
        << "no temporary file left";
    other.deleteRecursively();
}

TEST (CabConvert, MenuConvertsOnRebuildAndListsTheNewCabinetsAtOnce)
{
    // Every folder the conversion reads or writes is cleared first, so files from earlier runs do
    // not change the counts below.
    const juce::File shared (getSharedDataFolder() + "/Cabs/");
    const juce::File user (getUserDataFolder() + "Cabs/");
    const juce::File old (getUserDataFolder() + "OldFormatCabs");
    shared.deleteRecursively();
    user.deleteRecursively();
    old.deleteRecursively();
    cabtest::writeFile (shared.getChildFile ("Alpha.kvcab"), kvcabOf (oldCab (4, 100, 48000)));
    cabtest::writeFile (user.getChildFile ("Alpha.kvcab"), kvcabOf (oldCab (2, 100, 48000)));
    cabtest::writeFile (user.getChildFile ("Broken.kvcab"), textBlock ("not a container"));
    writeZip (user.getChildFile ("Pack.kvcabpack"),
              { { "INFO.TXT", textBlock ("Old Pack") }, { "Gamma.kvcab", kvcabOf (oldCab (1, 80, 48000)) } });
    // The entry's name climbs out of the pack's folder. The test expects the pack to stay
    // unconverted where it is and nothing to be written one level up.
    writeZip (shared.getChildFile ("Evil.kvcabpack"), { { "../Evil.kvcab", kvcabOf (oldCab (1, 80, 48000)) } });

    const auto folder = testkit::freshFolder ("convertmenu");
    IconCache cache { folder.getChildFile ("cabCache.cac") };
    auto menu = std::make_unique<AmpMenu> (cache);
    menu->setBounds (0, 0, 922, 518);
    juce::StringArray alerts;
    // The menu's alert hook is replaced so the texts are collected instead of shown. Every alert
    // must carry the same title.
    menu->showAlert = [&] (const juce::String& title, const juce::String& text)
    {
        EXPECT_EQ (title, "Old Format Cabs");
        alerts.add (text);
    };

    menu->menuLoaded = false;
    menu->reloadMenu ("cabArray", {});
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu->menuLoaded; }, 20000));
    // Messages still queued after menuLoaded, such as the closing alert, are handled before the
    // checks run.
    testkit::drainMessages();
    EXPECT_FALSE (menu->convertingCabs.load());
    // Both counters end at 2 once the conversion is done. The paint test below sets them by hand
    // instead.
    EXPECT_EQ (menu->cabPacksTotal.load(), 2);
    EXPECT_EQ (menu->cabPacksDone.load(), 2);

    juce::StringArray names;
    for (auto* row : menu->items)
        names.add (row->displayName);
    EXPECT_TRUE (names.contains ("Alpha"));
    EXPECT_TRUE (names.contains ("Gamma"));
    EXPECT_EQ (names.size(), 2 + 2 + 1); // loader, header, two Alphas, Gamma

    EXPECT_EQ (filesBelow (shared), juce::StringArray ({ "Alpha.kvcabnew", "Evil.kvcabpack" }));
    EXPECT_EQ (filesBelow (user), juce::StringArray ({ "Alpha.kvcabnew", "Broken.kvcab", "Pack.kvcabpacknew" }));
    // The shared Alpha was moved into the old folder first and took the plain name. The user's
    // Alpha got "Alpha(2).kvcab", with no space before the number, unlike the pack's record names.
    EXPECT_EQ (filesBelow (old), juce::StringArray ({ "Alpha(2).kvcab", "Alpha.kvcab", "Pack.kvcabpack" }));
    EXPECT_FALSE (juce::File (getUserDataFolder()).getParentDirectory().getChildFile ("Evil.kvcab").exists());
    // The shared file was converted first, so it took the plain name.
    EXPECT_TRUE (contentOf (old.getChildFile ("Alpha.kvcab")) == kvcabOf (oldCab (4, 100, 48000)));

    // A message box before and one after, which tells of the two files left in place.
    ASSERT_EQ (alerts.size(), 2);
    EXPECT_TRUE (alerts[0].startsWith ("You have cabs in the old format\n We are converting"));
    EXPECT_EQ (
        alerts[1],
        "Cabs have been converted! \n\nPlease restart Rigmora to get\nArrow Button functionality in the cab section."
        "\n\n2 files could not be converted and stayed where they were.");

    // Files that failed are not tried again in this run: no more message boxes.
    menu->menuLoaded = false;
    // A second reload in the same run: the two files that failed must not be tried again and must
    // cause no new alert.
    menu->reloadMenu ("cabArray", {});
    ASSERT_TRUE (testkit::pumpUntil ([&] { return menu->menuLoaded; }, 20000));
    testkit::drainMessages();
    EXPECT_EQ (alerts.size(), 2);
    EXPECT_TRUE (user.getChildFile ("Broken.kvcab").existsAsFile());
    menu.reset();
}

TEST (CabConvert, MenuShowsTheConvertingTextWhileItRuns)
{
    const auto folder = testkit::freshFolder ("convertpaint");
    IconCache cache { folder.getChildFile ("cabCache.cac") };
    gallery::Stage stage (juce::Colours::darkslategrey);
    stage.setSize (922, 518);
    AmpMenu menu (cache);
    stage.addAndMakeVisible (menu);
    menu.setBounds (stage.getLocalBounds());
    const auto before = gallery::snapshot (stage);
    // The flags are set by hand, with no conversion running, so the snapshot shows the menu as it
    // is drawn during a conversion.
    menu.convertingCabs = true;
    menu.cabPacksDone = 1;
    menu.cabPacksTotal = 3;
    const auto during = gallery::snapshot (stage);
    gallery::savePicture (during, "menu-converting-cabs");

    // The text is drawn in white where nothing white was before.
    int whiteAdded = 0;
    for (int y = 0; y < during.getHeight(); ++y)
        for (int x = 0; x < during.getWidth(); ++x)
            if (gallery::colourDistance (during.getPixelAt (x, y), juce::Colours::white) < 40
                && gallery::colourDistance (before.getPixelAt (x, y), juce::Colours::white) >= 40)
                ++whiteAdded;
    EXPECT_GT (whiteAdded, 100);
    stage.removeAllChildren();
}

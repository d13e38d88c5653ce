// The four cabinet file formats: readers, writers, pack paths and hostile files.
#include "cabinet/AudioDecode.h"
#include "cabinet/CabFiles.h"
#include "base/DataFolders.h"
#include "base/FileFaults.h"
#include "tests/cabinet/CabinetTestKit.h"
#include "tests/core_tools/ByteWriter.h"
#include "tests/testkit/TestKit.h"
#include <cmath>
#include <limits>

using namespace cabtest;

namespace
{
juce::MemoryBlock speakerBytes (int count)
{
    return ByteWriter().int32 (count).int32 (0).block();
}

juce::MemoryBlock oldCabinet (int speakers = 2, int length = 300)
{
    return CabFiles::writeKvcab (png (picture()), wav (response (1, length), 44100.0), speakers);
}

CabData readOld (const juce::MemoryBlock& data)
{
    CabFileReader reader;
    return reader.readCabData (data.getData(), data.getSize());
}

CabData readNew (const juce::MemoryBlock& data)
{
    CabFileReader reader;
    return readCabNewFromMemory (reader, data);
}

void expectSameCabinet (const CabData& a, const CabData& b)
{
    EXPECT_EQ (a.speakerCount, b.speakerCount);
    EXPECT_EQ (a.irRate, b.irRate);
    ASSERT_EQ (a.impulseResponse.getNumSamples(), b.impulseResponse.getNumSamples());
    for (int i = 0; i < a.impulseResponse.getNumSamples(); ++i)
        ASSERT_EQ (a.impulseResponse.getSample (0, i), b.impulseResponse.getSample (0, i));
    EXPECT_EQ (a.picture.getBounds(), b.picture.getBounds());
}

using testkit::zipOf;

juce::MemoryBlock pack (const juce::StringArray& names)
{
    juce::Array<CabFiles::PackMember> members;
    int speakers = 1;
    for (const auto& n : names)
        members.add (
            { n, CabFiles::writeCabNew (cabinet (speakers++), n.upToFirstOccurrenceOf (".kvcab", false, false), n) });
    return CabFiles::writeCabPackNew ("A pack", members);
}
} // namespace

// The default record has four speakers, a valid picture, over 1000 samples at 44.1 kHz or more,
// and no problem text. Every path below that names no readable file must give that same record.
TEST (CabFiles, DefaultCabinetIsEmbeddedWithFourSpeakers)
{
    const auto cab = CabFiles::readDefaultCab();
    EXPECT_EQ (cab.speakerCount, 4);
    EXPECT_TRUE (cab.picture.isValid());
    EXPECT_GT (cab.impulseResponse.getNumSamples(), 1000);
    EXPECT_GE (cab.irRate, 44100.0f);
    EXPECT_TRUE (cab.problem.isEmpty()) << cab.problem;

    // Paths that name nothing fall back to it.
    CabFileReader reader;
    // The paths are an empty string, a relative path, an absolute path to no file and a pack
    // member in an absent pack. Each falls back to the four-speaker default.
    for (const juce::String path : { "", "relative/path.kvcab", "/nowhere/x.kvcab", "/nowhere/x.kvcabpack_Room A" })
        EXPECT_EQ (reader.readCab (path).speakerCount, 4) << path;
    // The header starts filled, so the check after the call can see that a failed new-format read
    // leaves it untouched instead of clearing it.
    juce::String header = "unchanged";
    EXPECT_EQ (readCabNew (reader, "/nowhere/x.kvcabnew", header).speakerCount, 4);
    EXPECT_EQ (header, "unchanged");
    EXPECT_EQ (readCabPackNew (reader, "/nowhere/x.kvcabpacknew_Room A").speakerCount, 4);
}

// The old container's entries are matched by name, not by position. When a name repeats, only its
// first entry counts.
TEST (CabFiles, OldContainerReadsAnyEntryOrderAndTheFirstDuplicate)
{
    const auto pic = png (picture());
    const auto audio = wav (response (1, 300), 44100.0);
    // This reference read fixes what the rebuilt containers below must match: 3 speakers, 300
    // samples and a rate of 44100.
    const auto reference = readOld (CabFiles::writeKvcab (pic, audio, 3));
    ASSERT_EQ (reference.speakerCount, 3);
    ASSERT_EQ (reference.impulseResponse.getNumSamples(), 300);
    EXPECT_EQ (reference.irRate, 44100.0f);

    using Entries = std::vector<std::pair<juce::String, juce::MemoryBlock>>;
    // The speaker entry comes first here, and an unknown "extra" entry carrying audio sits ahead
    // of the real audio entry. The result still equals the reference, so unknown names are passed
    // over.
    const Entries reordered = {
        { "x12", speakerBytes (3) }, { "extra", audio }, { " eeKVX9 3 ", audio }, { "#e 3fa ", pic }
    };
    expectSameCabinet (reference, readOld (CabFiles::writeKvcab (reordered)));

    // The speaker entry appears twice, with 3 and then 5. The result keeps 3, so the first copy
    // wins and the second is ignored.
    const Entries duplicates = {
        { "x12", speakerBytes (3) }, { "x12", speakerBytes (5) }, { " eeKVX9 3 ", audio }, { "#e 3fa ", pic }
    };
    expectSameCabinet (reference, readOld (CabFiles::writeKvcab (duplicates)));

    // A missing entry leaves its field empty; the others are read.
    const auto noPicture =
        readOld (CabFiles::writeKvcab (Entries { { "x12", speakerBytes (3) }, { " eeKVX9 3 ", audio } }));
    EXPECT_FALSE (noPicture.picture.isValid());
    EXPECT_EQ (noPicture.speakerCount, 3);
    EXPECT_EQ (noPicture.impulseResponse.getNumSamples(), 300);
    EXPECT_FALSE (noPicture.problem.isEmpty());
}

// A broken header gives the all-empty record with a problem text. A broken picture entry only
// drops the picture, and cut files never yield more samples than were written.
TEST (CabFiles, HostileOldContainersGiveAnEmptyRecord)
{
    const auto sound = oldCabinet();
    // Copies the container and overwrites four bytes at `at` with value. The header fields can
    // then be corrupted one at a time without rebuilding the file.
    auto patched = [&] (size_t at, juce::int32 value)
    {
        juce::MemoryBlock copy (sound);
        juce::ByteOrder::littleEndianInt (&value);
        std::memcpy (static_cast<char*> (copy.getData()) + at, &value, 4);
        return copy;
    };
    // The first entry's offset starts at byte 17. Its size follows at byte 21, which is why the
    // size cases below patch firstOffsetAt + 4.
    const size_t firstOffsetAt = 9 + 8; // after "KVPK\0", the count and the name "#e 3fa \0"
    // The cases are a wrong magic, a count of -1 or 0x7fffffff at byte 5, and speaker counts of 7
    // or -1. The last case has no bytes at all. A count of 5 does read elsewhere in this file.
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "wrong magic", ByteWriter().string ("KVPX").int32 (0).block() },
        { "negative count", patched (5, -1) },
        { "huge count", patched (5, 0x7fffffff) },
        { "speakers 7", CabFiles::writeKvcab (png (picture()), wav (response (1, 10), 44100.0), 7) },
        { "speakers -1", CabFiles::writeKvcab (png (picture()), wav (response (1, 10), 44100.0), -1) },
        { "empty", juce::MemoryBlock() },
    };
    for (const auto& [name, data] : cases)
    {
        const auto cab = readOld (data);
        EXPECT_TRUE (isEmptyRecord (cab)) << name;
        EXPECT_FALSE (cab.problem.isEmpty()) << name;
    }

    // Offsets and sizes outside the file leave the picture out, never read elsewhere.
    for (const auto& data : { patched (firstOffsetAt, -100), patched (firstOffsetAt, 0x7ffffff0),
                              patched (firstOffsetAt + 4, 0x7fffffff), patched (firstOffsetAt + 4, -5) })
    {
        const auto cab = readOld (data);
        EXPECT_FALSE (cab.picture.isValid());
        EXPECT_EQ (cab.speakerCount, 2);
    }

    // Every truncation reads without a crash and never more than the data holds.
    for (size_t n = 0; n < sound.getSize(); n += 7)
    {
        const auto cab = readOld (juce::MemoryBlock (sound.getData(), n));
        ASSERT_LE (cab.impulseResponse.getNumSamples(), 300);
    }
}

// Old packs are zip archives, and a member is named after the "_" without its ".kvcab" extension.
TEST (CabFiles, OldPackMembersAreFoundAtTheRootAndInFolders)
{
    const auto folder = testkit::freshFolder ("oldpack");
    // The archive holds a text file, a root member and a member in Sub/. It also holds a member
    // under __MACOSX and a member whose name is lower case.
    const auto archive =
        writeFile (folder.getChildFile ("Vintage.kvcabpack"), zipOf ({ { "INFO.TXT", juce::MemoryBlock ("info", 4) },
                                                                       { "Room A.kvcab", oldCabinet (1) },
                                                                       { "Sub/Room B.kvcab", oldCabinet (2) },
                                                                       { "__MACOSX/Room C.kvcab", oldCabinet (5) },
                                                                       { "room d.kvcab", oldCabinet (3) } }));
    CabFileReader reader;
    const auto path = archive.getFullPathName();
    EXPECT_EQ (reader.readCab (path + "_Room A").speakerCount, 1);
    // "Room B" lives in Sub/ and is still found by its file name alone, so the folder part of a
    // zip entry name is ignored.
    EXPECT_EQ (reader.readCab (path + "_Room B").speakerCount, 2);
    EXPECT_EQ (reader.readCab (path.replace ("Vintage.kvcabpack", "Vintage.KVCABPACK") + "_Room A").speakerCount,
               4);                                                 // no such file
    EXPECT_EQ (reader.readCab (path + "_Room C").speakerCount, 4); // resource forks are skipped: default
    EXPECT_EQ (reader.readCab (path + "_Room D").speakerCount, 4); // the member's case differs: default

    // A folder whose name holds the token does not move the cut.
    const auto odd = folder.getChildFile ("x.kvcabpack_y");
    // The pack sits inside a folder whose own name holds ".kvcabpack_". Reading still yields this
    // pack's 6 speakers, so the path is split in its file name, not in a folder.
    const auto inner = writeFile (odd.getChildFile ("Inner.kvcabpack"), zipOf ({ { "Room A.kvcab", oldCabinet (6) } }));
    EXPECT_EQ (reader.readCab (inner.getFullPathName() + "_Room A").speakerCount, 6);
}

TEST (CabFiles, OversizedPackMembersAreRefused)
{
    const auto folder = testkit::freshFolder ("zipbomb");
    // The member is one byte over maxFileBytes and is all zeros.
    juce::MemoryBlock zeros ((size_t) CabFiles::maxFileBytes + 1, true);
    const auto archive = writeFile (folder.getChildFile ("Bomb.kvcabpack"), zipOf ({ { "Room A.kvcab", zeros } }, 9));
    // The archive stays under 1 MiB because zeros compress well. The refusal therefore has to come
    // from the member's unpacked size, not from the size of the archive.
    EXPECT_LT (archive.getSize(), 1024 * 1024);
    CabFileReader reader;
    const auto cab = reader.readCab (archive.getFullPathName() + "_Room A");
    EXPECT_TRUE (isEmptyRecord (cab));
    // The refusal comes with the exact problem text FileFaults::tooLarge("cabinet").
    EXPECT_EQ (cab.problem, FileFaults::tooLarge ("cabinet"));
}

TEST (CabFiles, ResponseExportRefusesRatesAndShapesItCannotWriteAndWritesFiniteSamples)
{
    const auto folder = testkit::freshFolder ("export");
    const auto target = folder.getChildFile ("Export.wav");
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* what;
        int channels, frames;
        double rate;
    };
    // The refused rates are NaN, infinity, 1e300, a negative rate, zero and one above
    // AudioDecode::maxSampleRate. The refused shapes are one channel too many, one frame too many
    // and zero frames.
    const Case refused[] = {
        { "rate no number", 1, 8, nan },
        { "rate infinite", 1, 8, std::numeric_limits<double>::infinity() },
        { "rate past an int", 1, 8, 1e300 },
        { "rate negative", 1, 8, -48000.0 },
        { "rate zero", 1, 8, 0.0 },
        { "rate above the decoder's", 1, 8, AudioDecode::maxSampleRate + 1.0 },
        { "too many channels", AudioDecode::maxChannels + 1, 8, 48000.0 },
        { "too long", 1, AudioDecode::maxFrames + 1, 48000.0 },
        { "empty", 1, 0, 48000.0 },
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        // The target is refilled with "previous" before each case, so a refused write can be seen
        // to leave the existing file as it was.
        ASSERT_TRUE (target.replaceWithText ("previous"));
        juce::AudioBuffer<float> response (c.channels, c.frames);
        response.clear();
        EXPECT_FALSE (CabFiles::writeResponseWav (target, response, c.rate));
        EXPECT_EQ (target.loadFileAsString(), "previous");
        // A single file in the folder means a refused write leaves no temporary file behind.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
    }

    // Written at the rate truncated, non-finite samples as 0; it reads back as written.
    juce::AudioBuffer<float> response (2, 4);
    // Three samples are NaN or plus or minus infinity and must come back as 0. The finite values
    // must come back exactly equal.
    const float samples[2][4] = { { 0.5f, std::numeric_limits<float>::quiet_NaN(), -0.25f,
                                    std::numeric_limits<float>::infinity() },
                                  { 0.0f, 1.0f, -std::numeric_limits<float>::infinity(), 0.125f } };
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            response.setSample (c, i, samples[c][i]);
    // A rate of 44100.9 reads back as 44100, so the fraction is cut off, not rounded.
    ASSERT_TRUE (CabFiles::writeResponseWav (target, response, 44100.9));
    int rate = 0;
    juce::MemoryBlock wav;
    target.loadFileAsData (wav);
    const auto back = decodeAudioFromMemory (wav.getData(), wav.getSize(), rate);
    EXPECT_EQ (rate, 44100);
    ASSERT_EQ (back.getNumChannels(), 2);
    ASSERT_EQ (back.getNumSamples(), 4);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (back.getSample (c, i), std::isfinite (samples[c][i]) ? samples[c][i] : 0.0f) << c << " " << i;
    // After a successful write the folder again holds only the target, with no leftover temporary
    // file.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (CabFiles, NewCabinetSavesAndLoadsAgain)
{
    const auto folder = testkit::freshFolder ("newcab");
    // The cabinet has 4 speakers and 777 samples at 48 kHz. expectSameCabinet checks all of these
    // after the round trip.
    const auto original = cabinet (4, 777, 48000.0);
    const auto image = CabFiles::writeCabNew (original, "Room A", "Room A.kvcab");
    const auto file = folder.getChildFile ("Room A.kvcabnew");
    ASSERT_TRUE (DataFolders::replaceFileSafely (file, image.getData(), image.getSize()));

    CabFileReader reader;
    juce::String header;
    // readCabNew fills header with the file's XML. It parses to a Cab3D tree whose name and
    // originalFilename properties are the two strings given to writeCabNew.
    const auto read = readCabNew (reader, file.getFullPathName(), header);
    expectSameCabinet (original, read);
    EXPECT_TRUE (read.problem.isEmpty()) << read.problem;
    const auto tree = juce::ValueTree::fromXml (header);
    EXPECT_EQ (tree.getType().toString(), "Cab3D");
    EXPECT_EQ (tree.getProperty ("name").toString(), "Room A");
    EXPECT_EQ (tree.getProperty ("originalFilename").toString(), "Room A.kvcab");

    // What loads saves to the same bytes.
    EXPECT_EQ (CabFiles::writeCabNew (read, "Room A", "Room A.kvcab"), image);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false).size(), 1); // no stray file
}

TEST (CabFiles, NewCabinetEdgeAndHostileFields)
{
    // A header without "confx12": 0 speakers, picture and response read.
    {
        // The file is built by hand: an empty Cab3D header, then int64 fields of 0, 3 and 44100,
        // and three raw floats. A PNG with its int64 size in front comes last.
        ByteWriter w;
        w.string (juce::ValueTree ("Cab3D").toXmlString()).int64 (0).int64 (3).int64 (44100);
        for (float v : { 0.5f, -0.25f, 0.125f })
            w.bytes (&v, 4);
        const auto pic = png (picture());
        w.int64 ((juce::int64) pic.getSize()).bytes (pic);
        const auto cab = readNew (w.block());
        EXPECT_EQ (cab.speakerCount, 0);
        EXPECT_EQ (cab.impulseResponse.getNumSamples(), 3);
        EXPECT_EQ (cab.impulseResponse.getSample (0, 1), -0.25f);
        EXPECT_TRUE (cab.picture.isValid());
    }

    // Builds a header whose confx12 property is the given speaker text. Three int64 fields follow,
    // in the order the parameters are named, with no samples or picture after them.
    auto image = [] (juce::int64 thumbnail, juce::int64 samples, juce::int64 rate, const juce::String& speakers)
    {
        juce::ValueTree header ("Cab3D");
        header.setProperty ("confx12", speakers, nullptr);
        return ByteWriter().string (header.toXmlString()).int64 (thumbnail).int64 (samples).int64 (rate).block();
    };
    // The fields are pushed just out of range: a thumbnail that is negative or past the end, a
    // sample count of -1 or 2^40, and rates of 7999 and 768001. The speaker text is 7 in one case
    // and, in another, too large for a 32-bit int.
    const std::pair<const char*, juce::MemoryBlock> hostile[] = {
        { "negative thumbnail", image (-8, 0, 44100, "1") },
        { "thumbnail past the end", image (1 << 30, 0, 44100, "1") },
        { "negative samples", image (0, -1, 44100, "1") },
        { "huge samples", image (0, (juce::int64) 1 << 40, 44100, "1") },
        { "rate too low", image (0, 4, 7999, "1") },
        { "rate too high", image (0, 4, 768001, "1") },
        { "seven speakers", image (0, 0, 44100, "7") },
        { "overflowing speakers", image (0, 0, 44100, "99999999999999") },
    };
    for (const auto& [name, data] : hostile)
    {
        const auto cab = readNew (data);
        EXPECT_TRUE (isEmptyRecord (cab)) << name;
        EXPECT_FALSE (cab.problem.isEmpty()) << name;
    }

    // A file that ends inside its samples keeps the ones it has, no more.
    const auto cut = readNew (ByteWriter().bytes (image (0, 1000000, 48000, "2")).int32 (0).int32 (0).block());
    EXPECT_EQ (cut.impulseResponse.getNumSamples(), 2);
    EXPECT_FALSE (cut.problem.isEmpty());

    // Every truncation of a sound file reads without a crash.
    const auto sound = CabFiles::writeCabNew (cabinet (2, 100), "n", "n.kvcab");
    for (size_t n = 0; n < sound.getSize(); n += 5)
        ASSERT_LE (readNew (juce::MemoryBlock (sound.getData(), n)).impulseResponse.getNumSamples(), 100);
}

// Members of a new pack match with or without ".kvcab", and the extension is matched by exact
// case.
TEST (CabFiles, NewPackMembersByNameWithOrWithoutExtension)
{
    const auto folder = testkit::freshFolder ("newpack");
    const auto file =
        writeFile (folder.getChildFile ("Vintage.kvcabpacknew"), pack ({ "Room A.kvcab", "Room B.kvcab" }));
    CabFileReader reader;
    const auto path = file.getFullPathName();
    // pack() numbers speakers by position, so "Room A" has 1 speaker and "Room B" has 2.
    EXPECT_EQ (readCabPackNew (reader, path + "_Room A").speakerCount, 1);
    EXPECT_EQ (readCabPackNew (reader, path + "_Room A.kvcab").speakerCount, 1);
    EXPECT_EQ (readCabPackNew (reader, path + "_Room B").speakerCount, 2);
    EXPECT_EQ (readCabPackNew (reader, path.replace (".kvcabpacknew", ".KVCABPACKNEW") + "_Room B").speakerCount,
               4); // no such file
    EXPECT_EQ (CabFiles::readAnyCab (path + "_Room B").speakerCount, 2);

    // A member missing from a pack that exists gives the empty record, not the default. The
    // default is kept for paths that name no file at all.
    const auto missing = readCabPackNew (reader, path + "_Room C");
    EXPECT_TRUE (isEmptyRecord (missing));
    EXPECT_FALSE (missing.problem.isEmpty());

    // A first text with anything after the magic: empty record, not the default cabinet.
    auto data = pack ({ "Room A.kvcab" });
    // Byte 8 follows the eight-character magic. Overwriting it makes the first text run on past
    // the magic.
    static_cast<char*> (data.getData())[8] = 'X';
    const auto wrongMagic = writeFile (folder.getChildFile ("Wrong.kvcabpacknew"), data);
    EXPECT_TRUE (isEmptyRecord (readCabPackNew (reader, wrongMagic.getFullPathName() + "_Room A")));

    // The pack is cut at the first token of the file name, wherever folders hold the same text.
    const auto nested = writeFile (folder.getChildFile ("a.kvcabpacknew_b").getChildFile ("Inner.kvcabpacknew"),
                                   pack ({ "Room A.kvcab" }));
    EXPECT_EQ (readCabPackNew (reader, nested.getFullPathName() + "_Room A").speakerCount, 1);
}

TEST (CabFiles, HostileNewPacksGiveAnEmptyRecord)
{
    const auto folder = testkit::freshFolder ("hostilepack");
    const auto member = CabFiles::writeCabNew (cabinet (2), "Room A", "Room A.kvcab");
    // Writes the magic, an empty text, the member count, and one member's name, offset and size,
    // followed by a real member's bytes. Each case below breaks exactly one of count, offset or
    // size.
    auto packWith = [&] (juce::int64 count, juce::int64 offset, juce::int64 size)
    {
        return ByteWriter()
            .string ("KVCABNEW")
            .string ("")
            .int64 (count)
            .string ("Room A.kvcab")
            .int64 (offset)
            .int64 (size)
            .bytes (member)
            .block();
    };
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "negative count", packWith (-1, 0, 0) },    { "huge count", packWith ((juce::int64) 1 << 62, 0, 0) },
        { "negative offset", packWith (1, -4, 100) }, { "offset past the end", packWith (1, 1 << 30, 100) },
        { "negative size", packWith (1, 50, -1) },    { "size past the end", packWith (1, 50, (juce::int64) 1 << 50) },
    };
    CabFileReader reader;
    int i = 0;
    for (const auto& [name, data] : cases)
    {
        // Each case gets its own file, p0 to p5.
        const auto file = writeFile (folder.getChildFile ("p" + juce::String (i++) + ".kvcabpacknew"), data);
        const auto cab = readCabPackNew (reader, file.getFullPathName() + "_Room A");
        EXPECT_TRUE (isEmptyRecord (cab)) << name;
        EXPECT_FALSE (cab.problem.isEmpty()) << name;
    }

    const auto sound = pack ({ "Room A.kvcab" });
    const auto file = folder.getChildFile ("cut.kvcabpacknew");
    for (size_t n = 1; n < sound.getSize(); n += 11) // (an empty file would be no file at all)
    {
        writeFile (file, juce::MemoryBlock (sound.getData(), n));
        // Every cut gives at most 1 speaker, which is the member's own count or the empty record.
        // A cut of a pack that exists therefore never falls back to the four-speaker default.
        ASSERT_LE (readCabPackNew (reader, file.getFullPathName() + "_Room A").speakerCount, 1);
    }
}

TEST (CabFiles, PackPathsAndDisplayNames)
{
    struct Case
    {
        const char* path;
        const char* pack;
        const char* member;
    };
    // Only the file name is cut, at the first place the token appears, and case does not matter.
    // In the fourth case the token appears twice, so the member keeps "A.kvcabpack_B".
    const Case cases[] = {
        { "/c/Vintage.kvcabpack_Room A", "/c/Vintage.kvcabpack", "Room A" },
        { "/c/Vintage.KvCabPack_Room A", "/c/Vintage.KvCabPack", "Room A" },
        { "/c/x.kvcabpack_y/Vintage.kvcabpack_Room A", "/c/x.kvcabpack_y/Vintage.kvcabpack", "Room A" },
        { "/c/V.kvcabpack_A.kvcabpack_B", "/c/V.kvcabpack", "A.kvcabpack_B" },
    };
    for (const auto& c : cases)
    {
        juce::String pack, member;
        ASSERT_TRUE (CabFiles::splitPackPath (c.path, ".kvcabpack", pack, member)) << c.path;
        EXPECT_EQ (pack, c.pack);
        EXPECT_EQ (member, c.member);
    }
    juce::String pack, member;
    // Here the token appears only in a folder name and the file name has none, so there is no
    // split.
    EXPECT_FALSE (CabFiles::splitPackPath ("/c/x.kvcabpack_y/plain.kvcab", ".kvcabpack", pack, member));

    // The display name drops a trailing ".kvcab" or ".kvcabnew" from the member. When the path
    // resolves to nothing, the given fallback name is returned.
    const std::pair<const char*, const char*> names[] = {
        { "/c/Vintage.kvcabpack_Room A", "Room A" },
        { "/c/Vintage.kvcabpacknew_Room A.kvcab", "Room A" },
        { "/c/Vintage.kvcabpacknew_Room A.kvcabnew", "Room A" },
        { "/c/Missing.kvcab", "Merrow 4x12" },
        { "", "Merrow 4x12" },
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ (CabFiles::resolveCabPath (path, "Merrow 4x12"), name) << path;
}

TEST (CabFiles, ReaderChoiceFollowsThePath)
{
    const auto folder = testkit::freshFolder ("choice");
    const auto newFile =
        writeFile (folder.getChildFile ("A.kvcabnew"), CabFiles::writeCabNew (cabinet (5), "A", "A.kvcab"));
    const auto oldFile = writeFile (folder.getChildFile ("B.kvcab"), oldCabinet (3));
    EXPECT_EQ (CabFiles::readAnyCab (newFile.getFullPathName()).speakerCount, 5);
    EXPECT_EQ (CabFiles::readAnyCab (oldFile.getFullPathName()).speakerCount, 3);
    // A file that is no cabinet gives an empty record, not the default cabinet.
    EXPECT_TRUE (isEmptyRecord (CabFiles::readAnyCab (
        writeFile (folder.getChildFile ("C.kvcab"), juce::MemoryBlock ("abc", 3)).getFullPathName())));
}

// A member name may itself hold a pack token. Only the first token in the path's file name decides
// which pack is read.
TEST (CabFiles, PackPathsFollowTheirFirstTokenWhateverTheMemberHolds)
{
    const auto folder = testkit::freshFolder ("firsttoken");
    writeFile (folder.getChildFile ("A.kvcabpack"), zipOf ({ { "B.kvcabpack_C.kvcab", oldCabinet (3) } }));
    writeFile (folder.getChildFile ("D.kvcabpack"), zipOf ({ { "E.kvcabpacknew_F.kvcab", oldCabinet (5) } }));
    // pack() gives "R.kvcabpacknew_S.kvcab" 1 speaker and "R.kvcabpack_S.kvcab" 2 speakers.
    writeFile (folder.getChildFile ("Q.kvcabpacknew"), pack ({ "R.kvcabpacknew_S.kvcab", "R.kvcabpack_S.kvcab" }));

    struct Case
    {
        const char* name;
        CabFiles::PackPath::Kind kind;
        const char* pack;
        int speakers;
        const char* display;
    };
    using Kind = CabFiles::PackPath::Kind;
    // Everything after the first token's "_" is taken as the member name. In the last case
    // "R.kvcabpack_S.kvcab" therefore finds the second member, and it is shown without ".kvcab".
    const Case cases[] = {
        { "A.kvcabpack_B.kvcabpack_C", Kind::oldPack, "A.kvcabpack", 3, "B.kvcabpack_C" },
        { "D.kvcabpack_E.kvcabpacknew_F", Kind::oldPack, "D.kvcabpack", 5, "E.kvcabpacknew_F" },
        { "Q.kvcabpacknew_R.kvcabpacknew_S", Kind::newPack, "Q.kvcabpacknew", 1, "R.kvcabpacknew_S" },
        { "Q.kvcabpacknew_R.kvcabpack_S.kvcab", Kind::newPack, "Q.kvcabpacknew", 2, "R.kvcabpack_S" },
    };
    for (const auto& c : cases)
    {
        const auto path = folder.getChildFile (c.name).getFullPathName();
        const auto parsed = CabFiles::parsePackPath (path);
        EXPECT_EQ ((int) parsed.kind, (int) c.kind) << c.name;
        EXPECT_EQ (parsed.packFile, folder.getChildFile (c.pack).getFullPathName()) << c.name;
        EXPECT_EQ (CabFiles::readAnyCab (path).speakerCount, c.speakers) << c.name;
        EXPECT_EQ (CabFiles::resolveCabPath (path, "Merrow 4x12"), juce::String (c.display)) << c.name;
    }
    // The token appears only in a folder name, so the path is not a pack path.
    EXPECT_EQ ((int) CabFiles::parsePackPath ("/a.kvcabpack_b/plain.kvcabnew").kind,
               (int) CabFiles::PackPath::Kind::none);
}

/*
 * Exercises readCabPackIndex on pack images laid out by buildCabPack and ByteWriter, read both
 * from memory streams and from files in a fresh test folder. Sound packs must give one entry per
 * index record, in index order, each with its header parsed into a Cab3D tree, and must set the
 * pack name. Inputs without the exact magic leave the name untouched. Damaged packs are checked
 * against expected counts of entries and valid trees. parseHeaderText's depth limit and
 * readBoundedString's limit are tested directly.
 */
#include "cabinet/CabPackIndex.h"
#include "tests/core_tools/ByteWriter.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <chrono>
#include <limits>
#include <string>

namespace
{
// Each header carries exactly one PARAM child, which is why a parsed entry is expected to report
// one child and its name attribute.
juce::String cabHeader (const juce::String& name)
{
    return "<Cab3D name=\"" + name + "\" mic=\"3\"><PARAM id=\"distance\" value=\"0.5\"/></Cab3D>";
}

juce::Array<CabFileEntry> readMemory (const juce::MemoryBlock& data, juce::String& packName)
{
    // The stream is built without its own copy, so it reads data in place and must not outlive it.
    juce::MemoryInputStream in (data, false);
    return readCabPackIndex (in, packName);
}

juce::File writeFile (const juce::String& name, const juce::MemoryBlock& data)
{
    auto file = testkit::freshFolder ("cabpack").getChildFile (name);
    file.replaceWithData (data.getData(), data.getSize());
    return file;
}

// For example nested (2) gives "<a><a></a></a>": depth opening tags, then as many closing ones.
juce::String nested (int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return juce::String (text);
}
} // namespace

TEST (CabPackIndex, ReadsMembersInIndexOrderFromAFile)
{
    const auto pack = buildCabPack ("My Pack", { { "first", cabHeader ("Cab A") },
                                                 { "second", cabHeader ("Cab B") },
                                                 { "third", cabHeader ("Cab C") } });
    juce::String packName = "unchanged";
    const auto entries = readCabPackIndex (writeFile ("three.kvcabpacknew", pack), packName);

    EXPECT_EQ (packName, "My Pack");
    ASSERT_EQ (entries.size(), 3);
    const char* names[] = { "first", "second", "third" };
    const char* cabs[] = { "Cab A", "Cab B", "Cab C" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (entries[i].name, names[i]);
        EXPECT_TRUE (entries[i].info.hasType ("Cab3D"));
        EXPECT_EQ (entries[i].info["name"].toString(), cabs[i]);
        EXPECT_EQ (entries[i].info.getNumChildren(), 1);
        EXPECT_FALSE (entries[i].icon.isValid());
    }
}

TEST (CabPackIndex, FilesThatAreNotPacksLeaveTheNameAlone)
{
    const juce::MemoryBlock kvcab ("KVPK\0\0\0\0more bytes", 18);
    const auto missing = testkit::freshFolder ("cabpack").getChildFile ("missing.kvcabpacknew");

    // The cases are an empty file, another magic, extra bytes before the magic's terminator, and a
    // file that ends inside the magic; each must leave packName as it was.
    for (const auto& data :
         { juce::MemoryBlock(), kvcab, ByteWriter().string ("KVCABNEWX").string ("n").int64 (1).block(),
           juce::MemoryBlock ("KVCABNE", 7) })
    {
        juce::String packName = "unchanged";
        EXPECT_TRUE (readMemory (data, packName).isEmpty());
        EXPECT_EQ (packName, "unchanged");
    }

    juce::String packName = "unchanged";
    EXPECT_TRUE (readCabPackIndex (missing, packName).isEmpty());
    EXPECT_EQ (packName, "unchanged");
}

TEST (CabPackIndex, EmptyPackStillNamesThePack)
{
    juce::String packName;
    EXPECT_TRUE (readMemory (buildCabPack ("Empty", {}), packName).isEmpty());
    EXPECT_EQ (packName, "Empty");
}

// Hostile and damaged packs: entries are bounded by the index bytes present, headers that
// cannot be trusted leave an invalid tree, and nothing reads outside the file.
struct HostilePack
{
    const char* name;
    juce::MemoryBlock data;
    int entries;
    int validInfos;
};

TEST (CabPackIndex, HostilePacksGiveBoundedResults)
{
    const auto good = buildCabPack ("P", { { "a", cabHeader ("A") }, { "b", cabHeader ("B") } });
    // Size up to the end of the first index record, whose name "a" has the same length as in the
    // good pack; cutting 3 bytes before it splits that record's second number.
    const auto indexEnd =
        ByteWriter().string ("KVCABNEW").string ("P").int64 (2).string ("a").int64 (0).int64 (0).size();

    const auto singleRecord = [] (juce::int64 count, juce::int64 offset)
    {
        return ByteWriter()
            .string ("KVCABNEW")
            .string ("P")
            .int64 (count)
            .string ("m")
            .int64 (offset)
            .int64 (0)
            .string (cabHeader ("M"))
            .block();
    };
    // The count field is always 8 bytes, so this header offset holds for every count singleRecord
    // is given.
    const auto headerAt =
        (juce::int64) ByteWriter().string ("KVCABNEW").string ("P").int64 (1).string ("m").int64 (0).int64 (0).size();

    std::vector<HostilePack> cases;
    // Only one record's bytes follow the count, so even a huge count yields one entry, and its
    // offset is sound.
    cases.push_back ({ "huge count", singleRecord (std::numeric_limits<juce::int64>::max(), headerAt), 1, 1 });
    cases.push_back ({ "negative count", singleRecord (-1, headerAt), 0, 0 });
    // Offsets outside the file, or pointing back into the magic and index, keep the entry but give
    // it no valid tree.
    cases.push_back ({ "offset past the end", singleRecord (1, 1 << 30), 1, 0 });
    cases.push_back ({ "negative offset", singleRecord (1, -8), 1, 0 });
    cases.push_back ({ "offset into the index", singleRecord (1, 0), 1, 0 });
    cases.push_back ({ "index cut inside a record", juce::MemoryBlock (good.getData(), indexEnd - 3), 0, 0 });
    // The last 40 bytes are the 22 filler bytes after the second header plus that header's last 18
    // bytes, so only the first header parses.
    cases.push_back ({ "cut inside the second header", juce::MemoryBlock (good.getData(), good.getSize() - 40), 2, 1 });
    cases.push_back ({ "header not XML", buildCabPack ("P", { { "x", "just text" }, { "y", "" } }), 2, 0 });
    // Nesting of 200000 levels is far beyond maxHeaderDepth; both this and the self-referencing
    // entity below are expected to give an invalid tree.
    cases.push_back ({ "deeply nested header", buildCabPack ("P", { { "deep", nested (200000) } }), 1, 0 });
    cases.push_back ({ "entity declarations",
                       buildCabPack ("P", { { "dtd", "<!DOCTYPE c [<!ENTITY a \"&a;&a;\">]><Cab3D name=\"&a;\"/>" } }),
                       1, 0 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String packName;
        const auto entries = readMemory (c.data, packName);
        EXPECT_EQ (entries.size(), c.entries);
        int valid = 0;
        for (const auto& e : entries)
            valid += e.info.isValid() ? 1 : 0;
        EXPECT_EQ (valid, c.validInfos);
    }
}

// Many index records pointing at one large header: the header bytes read in total stay
// within the file's size, so the scan ends quickly instead of re-parsing the header each time.
TEST (CabPackIndex, RecordsSharingOneHeaderAreReadWithinTheFileBudget)
{
    juce::String big = "<Cab3D name=\"shared\" pad=\"" + juce::String::repeatedString ("x", 200000) + "\"/>";
    ByteWriter w;
    w.string ("KVCABNEW").string ("P").int64 (5000);
    // Each record is "m" with its terminator (2 bytes) plus two 8-byte numbers, so 5000 records
    // take 90000 bytes and the header starts right after them.
    const auto headerAt = (juce::int64) (w.size() + 5000 * (2 + 16));
    for (int i = 0; i < 5000; ++i)
        w.string ("m").int64 (headerAt).int64 (0);
    w.string (big);

    const auto start = std::chrono::steady_clock::now();
    juce::String packName;
    const auto entries = readMemory (w.block(), packName);
    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ (entries.size(), 5000);
    EXPECT_TRUE (entries[0].info.isValid());
    // The file is about 290 KB, so the 200 KB header fits the budget once; by the last record the
    // budget is spent and that tree stays invalid.
    EXPECT_FALSE (entries[4999].info.isValid());
    EXPECT_LT (seconds, 10.0);
}

TEST (CabPackIndex, HeaderChecksKeepOrdinaryXml)
{
    using CabPackIndex::parseHeaderText;
    // Angle brackets inside a comment, quoted attributes and CDATA must not trip the header
    // checks.
    EXPECT_TRUE (parseHeaderText (
                     "<?xml version=\"1.0\"?><!-- <<<< --><Cab3D a=\"/>\" b='x>y'><c/><d><![CDATA[<<<]]></d></Cab3D>")
                     .isValid());
    // The depth limit is inclusive: exactly maxHeaderDepth levels parse, and one more is refused.
    EXPECT_TRUE (parseHeaderText (nested (CabPackIndex::maxHeaderDepth)).isValid());
    EXPECT_FALSE (parseHeaderText (nested (CabPackIndex::maxHeaderDepth + 1)).isValid());
    EXPECT_FALSE (parseHeaderText ("").isValid());
    EXPECT_FALSE (parseHeaderText ("no xml here").isValid());
}

TEST (CabPackIndex, BoundedStringStopsAtTheLimit)
{
    juce::MemoryInputStream in ("abcdef", 6, false);
    juce::String s = "kept";
    // Six bytes with no terminator exceed the limit of 4, so the call fails and leaves s
    // unchanged.
    EXPECT_FALSE (CabPackIndex::readBoundedString (in, 4, s));
    EXPECT_EQ (s, "kept");

    juce::MemoryInputStream whole ("abc\0def", 7, false);
    EXPECT_TRUE (CabPackIndex::readBoundedString (whole, 4, s));
    EXPECT_EQ (s, "abc");
    // Reaching the stream's end ends the string just as a terminator would.
    EXPECT_TRUE (CabPackIndex::readBoundedString (whole, 4, s)); // ends at the end of the stream
    EXPECT_EQ (s, "def");
}

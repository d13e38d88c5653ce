/*
 * Tests IconCache's reading of cache file images, its background load, icon decoding and saving.
 * readFileImage fills an IconCacheLists from raw bytes: a version tag, group keys with their
 * members, an extra list in version 4, then a count of entries made of name, text, number and
 * image bytes. The parallel lists must stay equal in length whatever the input, and damaged data
 * yields only what its bytes hold. Cache objects load on their own and set loaded when done, so
 * tests pump the message loop until then.
 */
#include "core/IconCache.h"
#include "base/DataFolders.h"
#include "tests/testkit/TestKit.h"
#include "tests/core_tools/ByteWriter.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <limits>

namespace
{
// Solid-colour PNG bytes, so images can be compared byte for byte with what was read back.
juce::MemoryBlock pngOf (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return png.getMemoryBlock();
}

// Calls the reader directly with a flag that stays true, so the whole image is parsed
// synchronously without a cache object or a file.
IconCacheLists parse (const juce::MemoryBlock& data)
{
    IconCacheLists lists;
    std::atomic<bool> go { true };
    IconCache::readFileImage (data.getData(), data.getSize(), lists, go);
    return lists;
}

// The per-entry lists run in parallel and need one element per name; namesAtLoad must match the
// names just read, and each group key has one member list.
void expectConsistent (const IconCacheLists& lists)
{
    const int n = lists.entryNames.size();
    EXPECT_EQ (lists.entryTexts.size(), n);
    EXPECT_EQ (lists.entryNumbers.size(), n);
    EXPECT_EQ (lists.entryImages.size(), n);
    EXPECT_EQ (lists.namesAtLoad, lists.entryNames);
    EXPECT_EQ (lists.groupKeys.size(), lists.groupMembers.size());
}

// Pumps the message loop until the load flag is set; callers assert the result, so a load that
// does not finish in time fails the test.
bool waitLoaded (IconCache& cache)
{
    return testkit::pumpUntil ([&] { return cache.loaded.load(); });
}

class IconCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = testkit::freshFolder ("iconcache");
        // getIcon results come from JUCE's image cache, so unused images left by earlier tests are
        // released first.
        juce::ImageCache::releaseUnusedImages();
    }

    juce::File writeCache (const juce::MemoryBlock& data)
    {
        auto file = folder.getChildFile ("cabCache.cac");
        EXPECT_TRUE (file.replaceWithData (data.getData(), data.getSize()));
        return file;
    }

    juce::File folder;
};
} // namespace

TEST_F (IconCacheTest, FreshInstallCreatesAnEmptyFileAndNeverWritesIt)
{
    // The default constructor uses this file in the shared data folder, so it is deleted first to
    // start as a fresh install would.
    const auto file = juce::File (getSharedDataFolder()).getChildFile ("cabCache.cac");
    file.deleteFile();
    {
        IconCache cache;
        ASSERT_TRUE (waitLoaded (cache));
        EXPECT_EQ (cache.getFile(), file);
        EXPECT_TRUE (file.existsAsFile());
        // A missing file is created empty, and saving a cache that loaded nothing must not write
        // to it.
        EXPECT_EQ (file.getSize(), 0);
        EXPECT_TRUE (cache.entryNames.isEmpty());
        EXPECT_TRUE (cache.groupKeys.isEmpty());
        cache.save();
    }
    EXPECT_EQ (file.getSize(), 0);
}

TEST_F (IconCacheTest, ReadsVersion3WithItsFinalSeparator)
{
    const auto red = pngOf (8, 8, juce::Colours::red);
    ByteWriter w;
    w.string ("cachev3")
        .string ("a:x,y;")
        .int32 (2)
        .cacheEntry ("one", "text one", 11, red)
        .cacheEntry ("two", "", -5, {});

    IconCache cache (writeCache (w.block()));
    ASSERT_TRUE (waitLoaded (cache));
    expectConsistent (cache);
    // The trailing ";" in "a:x,y;" produces a final empty key with no members; version 3 has no
    // extra list.
    EXPECT_EQ (cache.groupKeys, juce::StringArray ({ "a", "" }));
    ASSERT_EQ (cache.groupMembers.size(), 2);
    EXPECT_EQ (cache.groupMembers[0], juce::StringArray ({ "x", "y" }));
    EXPECT_TRUE (cache.groupMembers[1].isEmpty());
    EXPECT_TRUE (cache.extraList.isEmpty());
    EXPECT_EQ (cache.entryNames, juce::StringArray ({ "one", "two" }));
    EXPECT_EQ (cache.entryTexts, juce::StringArray ({ "text one", "" }));
    EXPECT_EQ (cache.entryNumbers, (juce::Array<int> { 11, -5 }));
    EXPECT_EQ (cache.entryImages[0], red);
    EXPECT_EQ (cache.entryImages[1].getSize(), 0u);
}

TEST_F (IconCacheTest, ReadsVersion4ExtraListAndKeysWithoutColon)
{
    ByteWriter w;
    // Version 4 adds the extra list after the group string; a key without ":" or with nothing
    // after it gets no members, and with no final ";" no empty key follows.
    w.string ("cachev4").string ("solo;k:;m:p").string ("e1,e2,").int32 (0);
    const auto lists = parse (w.block());
    expectConsistent (lists);
    EXPECT_EQ (lists.groupKeys, juce::StringArray ({ "solo", "k", "m" }));
    EXPECT_TRUE (lists.groupMembers[0].isEmpty());
    EXPECT_TRUE (lists.groupMembers[1].isEmpty());
    EXPECT_EQ (lists.groupMembers[2], juce::StringArray ({ "p" }));
    // The trailing comma leaves an empty last element in the extra list.
    EXPECT_EQ (lists.extraList, juce::StringArray ({ "e1", "e2", "" }));
}

// Truncated, empty and hostile files: never more entries than the bytes can hold,
// never an image larger than the bytes that follow it.
struct HostileCache
{
    const char* name;
    juce::MemoryBlock data;
    // Expected numbers of entries and group keys for the case.
    int entries;
    int groupKeys;
};

TEST_F (IconCacheTest, HostileFilesLoadOnlyWhatTheBytesHold)
{
    const auto png = pngOf (4, 4, juce::Colours::blue);
    // A version 4 header whose one group "g:1;" reads as two keys, "g" and the empty one after the
    // ";", which is why most cases expect 2 keys.
    const auto header = [] (int count)
    { return ByteWriter().string ("cachev4").string ("g:1;").string ("").int32 (count); };

    ByteWriter complete = header (2);
    complete.cacheEntry ("first", "t", 1, png).cacheEntry ("second", "u", 2, png);
    const auto full = complete.block();

    std::vector<HostileCache> cases;
    cases.push_back ({ "empty", {}, 0, 0 });
    cases.push_back ({ "one byte", juce::MemoryBlock ("c", 1), 0, 0 });
    // An unknown version tag yields no group keys either.
    cases.push_back ({ "unknown version", ByteWriter().string ("cachev5").string ("g:1;").int32 (0).block(), 0, 0 });
    cases.push_back ({ "version without terminator", juce::MemoryBlock ("cachev4", 7), 0, 0 });
    cases.push_back ({ "ends after version", ByteWriter().string ("cachev4").block(), 0, 0 });
    // With the count cut short the groups are already read, but no entry is.
    cases.push_back ({ "count cut short", header (2).truncated (header (2).size() - 2), 0, 2 });
    // However large the count, only the one entry present is loaded.
    cases.push_back ({ "huge count, one entry",
                       header (std::numeric_limits<int>::max()).cacheEntry ("only", "", 0, png).block(), 1, 2 });
    // A negative count loads no entry even though a whole entry follows.
    cases.push_back ({ "negative count", header (-3).cacheEntry ("x", "", 0, png).block(), 0, 2 });
    // Cutting 5 bytes off the end falls inside the second image, yet the second entry is kept with
    // the bytes that remain.
    cases.push_back ({ "cut inside the second entry", complete.truncated (full.getSize() - 5), 2, 2 });
    cases.push_back ({ "cut after the first entry",
                       complete.truncated (header (2).block().getSize()
                                           + ByteWriter().cacheEntry ("first", "t", 1, png).block().getSize()),
                       1, 2 });
    // A negative image size still yields the entry.
    cases.push_back ({ "negative image size",
                       header (1).string ("n").string ("").int32 (0).int64 (-100).bytes (png).block(), 1, 2 });
    cases.push_back ({ "image size past the end",
                       header (1)
                           .string ("n")
                           .string ("")
                           .int32 (0)
                           .int64 (std::numeric_limits<juce::int64>::max())
                           .bytes (png)
                           .block(),
                       1, 2 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto lists = parse (c.data);
        expectConsistent (lists);
        EXPECT_EQ (lists.entryNames.size(), c.entries);
        EXPECT_EQ (lists.groupKeys.size(), c.groupKeys);

        // However the data is damaged, the images together never hold more bytes than the data
        // itself.
        size_t imageBytes = 0;
        for (const auto& image : lists.entryImages)
            imageBytes += image.getSize();
        EXPECT_LE (imageBytes, c.data.getSize());
    }

    // An image size past the end takes the bytes that are there.
    const auto pastEnd = parse (cases.back().data);
    // The declared size is the largest int64 but only the PNG follows, so the image is exactly
    // those bytes.
    EXPECT_EQ (pastEnd.entryImages[0], png);
}

TEST_F (IconCacheTest, OversizedFileLoadsNothing)
{
    ByteWriter w;
    w.string ("cachev4").string ("").string ("").int32 (1).cacheEntry ("big", "", 0,
                                                                       pngOf (4, 4, juce::Colours::green));
    const auto file = writeCache (w.block());
    // Padding the file to one byte past maxFileBytes makes the cache load nothing, even though the
    // file starts with a valid entry.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) IconCache::maxFileBytes + 1);

    IconCache cache (file);
    ASSERT_TRUE (waitLoaded (cache));
    EXPECT_TRUE (cache.entryNames.isEmpty());
}

TEST_F (IconCacheTest, DestroyingDuringTheLoadStopsIt)
{
    ByteWriter w;
    w.string ("cachev4").string ("").string ("").int32 (200000);
    for (int i = 0; i < 200000; ++i)
        w.cacheEntry ("entry" + juce::String (i), "text", i, {});
    const auto image = w.block();
    const auto file = writeCache (image);

    // The reader stops between steps once its flag is false, and reads everything while it holds.
    const std::atomic<bool> stopped { false }, reading { true };
    IconCacheLists none, all;
    // With the flag false from the start, no entry is read.
    IconCache::readFileImage (image.getData(), image.getSize(), none, stopped);
    EXPECT_TRUE (none.entryNames.isEmpty());
    EXPECT_TRUE (none.extraList.isEmpty());
    IconCache::readFileImage (image.getData(), image.getSize(), all, reading);
    EXPECT_EQ (all.entryNames.size(), 200000);

    // A cache told to stop while it loads still ends its load, with whole entries only.
    {
        IconCache cache (file);
        // alive is cleared after the load has started; the load still sets loaded, and the lists
        // hold only whole entries.
        cache.alive = false;
        ASSERT_TRUE (waitLoaded (cache));
        expectConsistent (cache);
    }

    // Destroyed at once, a cache waits for its load job (the sanitizer sees any use after free)
    // and leaves the file as it was.
    for (int round = 0; round < 5; ++round)
        IconCache cache (file);
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_EQ (after, image);
}

TEST_F (IconCacheTest, GetIconDecodesOnceAtIconSize)
{
    ByteWriter w;
    w.string ("cachev4")
        .string ("")
        .string ("")
        .int32 (3)
        .cacheEntry ("big", "", 0, pngOf (100, 60, juce::Colours::red))
        .cacheEntry ("broken", "", 0, juce::MemoryBlock ("not an image", 12))
        .cacheEntry ("empty", "", 0, {});
    IconCache cache (writeCache (w.block()));
    ASSERT_TRUE (waitLoaded (cache));

    const auto first = cache.getIcon ("big");
    ASSERT_TRUE (first.isValid());
    // The 100 by 60 image comes back as a 46 by 46 icon.
    EXPECT_EQ (first.getWidth(), 46);
    EXPECT_EQ (first.getHeight(), 46);
    // A second call returns the same image, decoded only once.
    EXPECT_EQ (cache.getIcon ("big"), first); // same pixel data: served from the image cache

    // Lookup is by exact name, so "Big" is not found; undecodable or empty image bytes give an
    // invalid icon too.
    EXPECT_FALSE (cache.getIcon ("Big").isValid());
    EXPECT_FALSE (cache.getIcon ("missing").isValid());
    EXPECT_FALSE (cache.getIcon ("broken").isValid());
    EXPECT_FALSE (cache.getIcon ("empty").isValid());
}

TEST_F (IconCacheTest, SaveWritesOnlyAChangedListAndTheResultLoadsAgain)
{
    ByteWriter w;
    w.string ("cachev3")
        .string ("a:x,y;")
        .int32 (2)
        .cacheEntry ("red", "r", 1, pngOf (20, 20, juce::Colours::red))
        .cacheEntry ("broken", "b", 2, juce::MemoryBlock ("xx", 2));
    const auto original = w.block();
    const auto file = writeCache (original);

    {
        IconCache cache (file);
        ASSERT_TRUE (waitLoaded (cache));
        cache.save();
        juce::MemoryBlock now;
        file.loadFileAsData (now);
        // Saving a cache as it was loaded leaves the file byte for byte identical.
        EXPECT_EQ (now, original);

        // An entry added since the load: the file is rewritten whole.
        cache.entryNames.add ("green");
        // Only a name and an image are added; the reload shows save filling the missing text with
        // "" and the number with 0.
        cache.entryImages.add (pngOf (10, 10, juce::Colours::green));
        cache.save();
    }

    IconCache reloaded (file);
    ASSERT_TRUE (waitLoaded (reloaded));
    expectConsistent (reloaded);
    EXPECT_EQ (reloaded.entryNames, juce::StringArray ({ "red", "broken", "green" }));
    EXPECT_EQ (reloaded.entryTexts, juce::StringArray ({ "r", "b", "" }));
    EXPECT_EQ (reloaded.entryNumbers, (juce::Array<int> { 1, 2, 0 }));
    // Each key is written with its own ";", so the empty last key read before comes back
    // followed by another empty one.
    EXPECT_EQ (reloaded.groupKeys, juce::StringArray ({ "a", "", "" }));
    EXPECT_EQ (reloaded.groupMembers[0], juce::StringArray ({ "x", "y" }));
    EXPECT_EQ (reloaded.entryImages[1].getSize(), 0u); // undecodable icon: written empty

    juce::ImageCache::releaseUnusedImages();
    for (auto name : { "red", "green" })
    {
        // The red 20 by 20 and the green 10 by 10 images are both stored at the 46-pixel icon
        // width after saving.
        const auto icon =
            juce::ImageFileFormat::loadFrom (reloaded.entryImages[reloaded.entryNames.indexOf (name)].getData(),
                                             reloaded.entryImages[reloaded.entryNames.indexOf (name)].getSize());
        ASSERT_TRUE (icon.isValid()) << name;
        EXPECT_EQ (icon.getWidth(), 46);
    }

    // Nothing to save for a cache as loaded, unless forced.
    const juce::Time before (2001, 0, 1, 12, 0);
    // With the file's time set to a fixed past moment, saving an unchanged cache must leave that
    // time as it is.
    ASSERT_TRUE (file.setLastModificationTime (before));
    reloaded.save();
    EXPECT_EQ (file.getLastModificationTime(), before);
    // saveForced makes save run even with nothing changed; only the file's existence is checked
    // here.
    reloaded.saveForced = true;
    reloaded.save();
    EXPECT_TRUE (file.existsAsFile());
}

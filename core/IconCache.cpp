#include "core/IconCache.h"
#include "base/SafeText.h"
#include "base/DataFolders.h"
#include "toolkit/ImageDecoding.h"

namespace
{
// Every cache gets its own range of image-cache keys; the first cache's keys start at 12069.
std::atomic<juce::int64> nextCacheSerial { 0 };
constexpr juce::int64 firstCacheKey = 12069;

juce::StringArray splitAt (const juce::String& text, const char* separator)
{
    return juce::StringArray::fromTokens (text, separator, "");
}

// A zero-terminated string, or the rest of the data when no zero byte follows.
juce::String readText (juce::InputStream& in)
{
    juce::String text;
    SafeText::readBoundedString (in, std::numeric_limits<size_t>::max(), text);
    return text;
}
} // namespace

IconCache::IconCache() : IconCache (juce::File (getSharedDataFolder() + "/" + fileName))
{
}

IconCache::IconCache (const juce::File& cacheFile)
    : file (cacheFile),
      cacheKeyBase ((nextCacheSerial++ << 32) + firstCacheKey)
{
    pool.addJob (
        [this]
        {
            load();
            loaded = true;
        });
}

IconCache::~IconCache()
{
    alive = false;
    pool.removeAllJobs (true, -1);
}

void IconCache::load()
{
    // A cache that is not kept is not read either: the icons are made afresh.
    if (! alive || ! DataFolders::mayChange (file))
        return;

    if (! file.existsAsFile())
    {
        file.create();
        return;
    }

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return;

    // Read at most one byte more than allowed, whatever the file claims meanwhile.
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, maxFileBytes + 1);
    if (data.getSize() < 2 || (juce::int64) data.getSize() > maxFileBytes || ! alive)
        return;

    readFileImage (data.getData(), data.getSize(), *this, alive);
}

void IconCache::readFileImage (const void* data, size_t numBytes, IconCacheLists& lists,
                               const std::atomic<bool>& keepReading)
{
    if (data == nullptr || numBytes < 2)
        return;

    // Strings end at a zero byte or at the end of the data; reads past the end give 0.
    juce::MemoryInputStream in (data, numBytes, false);

    const auto version = readText (in);
    const bool version4 = version == "cachev4";
    if (! version4 && version != "cachev3")
        return;
    if (! keepReading)
        return;

    for (const auto& token : splitAt (readText (in), ";"))
    {
        const int colon = token.indexOfChar (':');
        if (colon < 0)
        {
            lists.groupKeys.add (token);
            lists.groupMembers.add ({});
        }
        else
        {
            lists.groupKeys.add (token.substring (0, colon));
            lists.groupMembers.add (splitAt (token.substring (colon + 1), ","));
        }
    }
    if (! keepReading)
        return;

    if (version4)
    {
        lists.extraList = splitAt (readText (in), ",");
        if (! keepReading)
            return;
    }

    const int count = in.readInt();

    // Every record takes at least one byte: a record that would start at the end of
    // the data is not read, so a hostile count cannot run the loop past the data.
    for (int i = 0; i < count && keepReading && ! in.isExhausted(); ++i)
    {
        const auto name = readText (in);
        lists.entryNames.add (name);
        lists.namesAtLoad.add (name);
        lists.entryTexts.add (readText (in));
        lists.entryNumbers.add (in.readInt());

        const auto declared = in.readInt64();
        const auto remaining = in.getNumBytesRemaining();
        const auto size = juce::jlimit ((juce::int64) 0, remaining, declared);
        const auto position = in.getPosition();
        lists.entryImages.add (juce::MemoryBlock (static_cast<const char*> (data) + position, (size_t) size));
        in.setPosition (position + size);
    }
}

juce::Image IconCache::getIcon (const juce::String& name)
{
    if (! loaded)
        return {};

    const int index = entryNames.indexOf (name);
    if (index < 0)
        return {};

    const auto key = cacheKeyBase + index;
    auto image = juce::ImageCache::getFromHashCode (key);
    if (image.isValid())
        return image;

    if (index >= entryImages.size())
        return {};

    const auto& block = entryImages.getReference (index);
    // Declared sizes are checked before decoding: a hostile header cannot take huge memory.
    image = ImageLimits::decodeBounded (block.getData(), block.getSize());
    if (! image.isValid())
        return {};

    image = image.rescaled (iconSize, iconSize, juce::Graphics::mediumResamplingQuality);
    juce::ImageCache::addImageToCache (image, key);
    return image;
}

juce::MemoryBlock IconCache::buildFileImage()
{
    juce::MemoryOutputStream out;
    out.writeString ("cachev4");

    juce::String groupTable;
    for (int i = 0; i < groupKeys.size(); ++i)
    {
        groupTable << groupKeys[i] << ":";
        if (i < groupMembers.size())
            groupTable << groupMembers.getReference (i).joinIntoString (",");
        groupTable << ";";
    }
    out.writeString (groupTable);
    out.writeString (extraList.joinIntoString (","));

    out.writeInt (entryNames.size());
    for (int i = 0; i < entryNames.size(); ++i)
    {
        out.writeString (entryNames[i]);
        out.writeString (entryTexts[i]); // empty past the end
        out.writeInt (entryNumbers[i]);  // 0 past the end

        // An icon that does not decode is written as an empty image: the file stays loadable.
        juce::MemoryOutputStream png;
        const auto icon = getIcon (entryNames[i]);
        if (icon.isValid())
            juce::PNGImageFormat().writeImageToStream (icon, png);
        out.writeInt64 ((juce::int64) png.getDataSize());
        out.write (png.getData(), png.getDataSize());
    }

    return out.getMemoryBlock();
}

void IconCache::save()
{
    // A load still running (or stopped half-way) is never written back.
    if (! loaded)
        return;
    if (! saveForced && entryNames.size() == namesAtLoad.size())
        return;

    const auto image = buildFileImage();
    DataFolders::replaceFileSafely (file, image.getData(), image.getSize());
}

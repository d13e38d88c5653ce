#include "toolkit/GraphicsStore.h"
#include "toolkit/EmbeddedResources.h"
#include "base/SafeText.h"
#include <atomic>

namespace
{
// Every store gets its own range of image-cache keys; the first store's keys start at 42069.
std::atomic<juce::int64> nextStoreSerial { 0 };

constexpr juce::int64 firstCacheKey = 42069;

// Reads up to a zero byte or the end of the stream. False when the name exceeds the limit.
bool readName (juce::InputStream& in, juce::String& name)
{
    // The terminating zero byte counts towards the reader's limit.
    return SafeText::readBoundedString (in, (size_t) GraphicsStore::maxNameBytes + 1, name);
}

// Reads at most wanted bytes (all remaining ones when wanted is negative), in chunks, so a
// declared size never decides how much memory is taken up front.
juce::MemoryBlock readData (juce::InputStream& in, juce::int64 wanted)
{
    juce::MemoryBlock block;
    const juce::int64 remaining = in.getNumBytesRemaining();
    juce::int64 toRead = wanted < 0 ? remaining : juce::jmin (wanted, remaining);
    if (remaining < 0) // length unknown: read until the stream ends
        toRead = wanted < 0 ? std::numeric_limits<juce::int64>::max() : wanted;

    constexpr int chunk = 1 << 14;
    char buffer[chunk];
    juce::MemoryOutputStream out (block, false);
    while (toRead > 0)
    {
        const int n = in.read (buffer, (int) juce::jmin ((juce::int64) chunk, toRead));
        if (n <= 0)
            break;
        out.write (buffer, (size_t) n);
        toRead -= n;
    }
    out.flush();
    return block;
}
} // namespace

GraphicsStore::GraphicsStore() : cacheBase ((nextStoreSerial++ << 32) + firstCacheKey)
{
}

void GraphicsStore::load (const juce::File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return;

    juce::BufferedInputStream in (*stream, 8192);
    while (! in.isExhausted())
    {
        juce::String name;
        if (! readName (in, name))
            break;
        const juce::int64 size = in.readInt64(); // little-endian; 0 when fewer than 8 bytes remain
        imageData.add (readData (in, size));
        imageNames.add (name);
    }
}

juce::int64 GraphicsStore::cacheKeyFor (int index) const
{
    return cacheBase + index;
}

juce::Image GraphicsStore::getImage (const juce::String& name) const
{
    const auto key = name.fromLastOccurrenceOf ("/", false, false);
    const int index = imageNames.indexOf (key, false);
    if (index < 0 || index >= imageData.size())
        return {};

    const auto hash = cacheKeyFor (index);
    auto cached = juce::ImageCache::getFromHashCode (hash);
    if (cached.isValid())
        return cached;

    const auto& block = imageData.getReference (index);
    auto image = ImageLimits::decodeBounded (block.getData(), block.getSize());
    juce::ImageCache::addImageToCache (image, hash);
    return image;
}

juce::Image resolveWidgetImage (const juce::String& name, const juce::String& basePath)
{
    auto key = name;
    if (basePath.isNotEmpty() && name.contains ("@"))
        key = name.fromLastOccurrenceOf ("/", false, false);

    const auto found = EmbeddedResources::findByFilename (key);
    if (found.first == nullptr || found.second <= 0)
        return {};

    // Kept in the image cache under the data's address, as juce::ImageCache::getFromMemory does.
    const auto hash = (juce::int64) (juce::pointer_sized_int) found.first;
    auto cached = juce::ImageCache::getFromHashCode (hash);
    if (cached.isValid())
        return cached;
    auto image = ImageLimits::decodeBounded (found.first, (size_t) found.second);
    juce::ImageCache::addImageToCache (image, hash);
    return image;
}

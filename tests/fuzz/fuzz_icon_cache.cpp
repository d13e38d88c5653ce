// Icon cache file reader: any bytes give consistent lists, bounded by the bytes given.
#include "core/IconCache.h"
#include "toolkit/ImageDecoding.h"
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    IconCacheLists lists;
    const std::atomic<bool> keepReading { true };
    IconCache::readFileImage (data, size, lists, keepReading);

    const int n = lists.entryNames.size();
    if (lists.entryTexts.size() != n || lists.entryNumbers.size() != n || lists.entryImages.size() != n
        || lists.namesAtLoad.size() != n || lists.groupKeys.size() != lists.groupMembers.size())
        __builtin_trap();

    size_t imageBytes = 0;
    for (const auto& image : lists.entryImages)
        imageBytes += image.getSize();
    if (imageBytes > size || (size_t) n > size)
        __builtin_trap();

    // getIcon decodes stored images the same way.
    for (int i = 0; i < juce::jmin (n, 4); ++i)
    {
        const auto& block = lists.entryImages.getReference (i);
        ImageLimits::decodeBounded (block.getData(), block.getSize());
    }
    return 0;
}

#include "cabinet/CabPackIndex.h"
#include "base/NativePaths.h"
#include "base/SafeText.h"
#include "toolkit/ImageDecoding.h"

namespace CabPackIndex
{
juce::ValueTree parseHeaderText (const juce::String& text)
{
    SafeText::XmlLimits limits;
    limits.maxBytes = maxHeaderBytes;
    limits.maxDepth = maxHeaderDepth;
    return SafeText::treeFromXml (text, limits);
}

juce::Image readThumbnail (juce::InputStream& stream)
{
    const auto size = stream.readInt64();
    const auto remaining = stream.getNumBytesRemaining();
    if (size <= 0 || size > maxThumbnailBytes || (remaining >= 0 && size > remaining))
        return {};
    juce::MemoryBlock data;
    if (stream.readIntoMemoryBlock (data, (ssize_t) size) != (size_t) size)
        return {};
    return ImageLimits::decodeBounded (data.getData(), data.getSize());
}

juce::ValueTree readHeader (juce::InputStream& stream, size_t maxBytes)
{
    juce::String text;
    if (! readBoundedString (stream, maxBytes, text))
        return {};
    return parseHeaderText (text);
}
} // namespace CabPackIndex

juce::Array<CabFileEntry> readCabPackIndex (juce::InputStream& in, juce::String& packName, bool withIcons)
{
    using namespace CabPackIndex;

    juce::String magic, name;
    if (! readBoundedString (in, 16, magic) || magic != "KVCABNEW")
        return {};
    if (! readBoundedString (in, CabPackIndex::maxNameBytes, name))
        return {};
    packName = name;

    const auto count = in.readInt64();
    const auto total = in.getTotalLength();

    // Members' headers lie apart in a sound pack, so together they never exceed the file;
    // an index that points many members at the same bytes stops being read at that budget.
    auto headerBudget = total >= 0 ? total : (juce::int64) maxHeaderBytes;

    juce::Array<CabFileEntry> entries;
    for (juce::int64 i = 0; i < count && ! in.isExhausted(); ++i)
    {
        CabFileEntry entry;
        if (! readBoundedString (in, CabPackIndex::maxNameBytes, entry.name))
            break;
        // A record cut short by the end of the file ends the index.
        if (total >= 0 && total - in.getPosition() < 16)
            break;

        const auto offset = in.readInt64();
        in.readInt64(); // second value, not used here
        const auto resume = in.getPosition();

        if (offset >= 0 && (total < 0 || offset < total) && headerBudget > 0 && in.setPosition (offset))
        {
            entry.info = readHeader (in, (size_t) juce::jmin ((juce::int64) maxHeaderBytes, headerBudget));
            headerBudget -= juce::jmax ((juce::int64) 1, in.getPosition() - offset);
            // Thumbnails count against the same budget: members sharing bytes stop early.
            if (withIcons && entry.info.isValid() && headerBudget > 0)
            {
                const auto start = in.getPosition();
                entry.icon = readThumbnail (in);
                headerBudget -= juce::jmax ((juce::int64) 1, in.getPosition() - start);
            }
        }

        if (! in.setPosition (resume))
            break;
        entries.add (std::move (entry));
    }

    return entries;
}

juce::Array<CabFileEntry> readCabPackIndex (const juce::File& packFile, juce::String& packName, bool withIcons)
{
    auto file = NativePaths::openRegularFile (packFile);
    if (file == nullptr)
        return {};
    juce::BufferedInputStream in (*file, 8192);
    return readCabPackIndex (in, packName, withIcons);
}

/*
 * Builds, writes and reads the graphics archive. renderArchive draws each spec in order into a PNG
 * record, writeArchive lays the records out back to back, and readArchive splits such bytes back
 * into records.
 */
#include "tools/gfxgen/Archive.h"
#include "tools/gfxgen/Painters.h"
#include "tools/artkit/ArtKit.h"

namespace gfxgen
{
std::vector<ArchiveRecord> renderArchive (const std::vector<ImageSpec>& specs)
{
    std::vector<ArchiveRecord> records;
    // Holds the backgrounds drawn so far, by name, and is passed to each later drawing, so a spec
    // can only draw from backgrounds that come earlier in the list.
    std::map<juce::String, juce::Image> backgrounds;
    for (const auto& spec : specs)
    {
        const auto image = renderImage (spec, backgrounds);
        if (spec.kind == ImageKind::background)
            backgrounds.emplace (spec.name, image);
        records.push_back ({ spec.name, artkit::encodePng (image) });
    }
    return records;
}

void writeArchive (juce::OutputStream& out, const std::vector<ArchiveRecord>& records)
{
    for (const auto& r : records)
    {
        out.write (r.name.toRawUTF8(), r.name.getNumBytesAsUTF8());
        // There is no header or record count; the reader finds each name by its terminating zero
        // byte.
        out.writeByte (0);
        out.writeInt64 ((juce::int64) r.data.getSize());
        if (r.data.getSize() > 0)
            out.write (r.data.getData(), r.data.getSize());
    }
}

std::vector<ArchiveRecord> readArchive (const juce::MemoryBlock& bytes)
{
    std::vector<ArchiveRecord> records;
    const auto* data = static_cast<const char*> (bytes.getData());
    const size_t size = bytes.getSize();
    size_t pos = 0;
    while (pos < size)
    {
        const auto* end = static_cast<const char*> (std::memchr (data + pos, 0, size - pos));
        if (end == nullptr)
            break;
        ArchiveRecord r;
        r.name = juce::String::fromUTF8 (data + pos, (int) (end - (data + pos)));
        pos = (size_t) (end - data) + 1;

        juce::int64 length = 0;
        // With fewer than 8 bytes left, the size is taken as 0 and reading stops, but the named
        // record is still kept.
        if (size - pos >= 8)
        {
            length = (juce::int64) juce::ByteOrder::littleEndianInt64 (data + pos);
            pos += 8;
        }
        else
            pos = size;

        const size_t remaining = size - pos;
        const size_t take = (length < 0 || (juce::uint64) length > remaining) ? remaining : (size_t) length;
        if (take > 0)
            r.data.append (data + pos, take);
        pos += take;
        records.push_back (std::move (r));
    }
    return records;
}
} // namespace gfxgen

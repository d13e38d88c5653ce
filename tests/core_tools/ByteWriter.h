#pragma once
#include <juce_core/juce_core.h>
#include <string>
#include <vector>

// Builds binary file images field by field (zero-terminated UTF-8 strings, little-endian
// integers), so that tests and fuzz seeds can write sound and broken files alike.
struct ByteWriter
{
    ByteWriter& string (const juce::String& s)
    {
        buffer.append (s.toRawUTF8(), s.getNumBytesAsUTF8() + 1);
        return *this;
    }
    ByteWriter& int32 (int v) { return little ((juce::uint64) (juce::uint32) v, 4); }
    ByteWriter& int64 (juce::int64 v) { return little ((juce::uint64) v, 8); }
    ByteWriter& bytes (const juce::MemoryBlock& b) { return bytes (b.getData(), b.getSize()); }
    ByteWriter& bytes (const void* p, size_t n)
    {
        buffer.append (static_cast<const char*> (p), n);
        return *this;
    }

    // One icon cache entry record.
    ByteWriter& cacheEntry (const juce::String& name, const juce::String& text, int number,
                            const juce::MemoryBlock& image)
    {
        return string (name).string (text).int32 (number).int64 ((juce::int64) image.getSize()).bytes (image);
    }

    size_t size() const { return buffer.size(); }
    juce::MemoryBlock block() const { return juce::MemoryBlock (buffer.data(), buffer.size()); }
    juce::MemoryBlock truncated (size_t size) const
    {
        return juce::MemoryBlock (buffer.data(), juce::jmin (size, buffer.size()));
    }

private:
    ByteWriter& little (juce::uint64 v, int numBytes)
    {
        for (int i = 0; i < numBytes; ++i)
            buffer.push_back ((char) ((v >> (8 * i)) & 0xff));
        return *this;
    }

    std::string buffer;
};

// Lays out a cabinet pack: magic, pack name, member count, index records, then each
// member's header text at the offset its record gives.
struct PackMember
{
    juce::String name;
    juce::String header; // written zero-terminated at the member's offset
};

inline juce::MemoryBlock buildCabPack (const juce::String& packName, const std::vector<PackMember>& members,
                                       juce::int64 declaredCount = -1)
{
    ByteWriter head;
    head.string ("KVCABNEW").string (packName).int64 (declaredCount >= 0 ? declaredCount : (juce::int64) members.size());

    size_t indexSize = 0;
    for (const auto& m : members)
        indexSize += (size_t) m.name.getNumBytesAsUTF8() + 1 + 16;

    ByteWriter body;
    auto offset = (juce::int64) (head.size() + indexSize);
    for (const auto& m : members)
    {
        head.string (m.name).int64 (offset + (juce::int64) body.size()).int64 (12345);
        body.string (m.header).bytes ("pictures and responses", 22);
    }
    return head.bytes (body.block()).block();
}

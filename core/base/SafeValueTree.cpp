/*
 * Checks a byte buffer against a ValueTree layout before juce::ValueTree::readFromData parses it,
 * so a malformed buffer yields an invalid tree instead of reaching the reader. Checker walks the
 * bytes with a single cursor. tree reads a non-empty zero-terminated type name, a property count,
 * name and variant pairs, a child count and the nested child trees; compressedInt, string, skip
 * and variant consume the smaller pieces. Every read first compares against the bytes left, and
 * the nesting of both trees and variant lists is bounded by maxDepth.
 */
#include "core/base/SafeValueTree.h"

namespace
{
class Checker
{
public:
    Checker (const juce::uint8* d, size_t n) : data (d), size (n) {}

    bool tree (int depth)
    {
        // The depth limit bounds the recursion through nested children, so a deeply nested buffer
        // fails instead of exhausting the stack.
        if (depth > maxDepth || ! string (true))
            return false;
        int numProps = 0;
        // Each property takes at least one byte, so a count larger than the bytes left can never
        // be met. Rejecting it here stops a huge count from driving the loop.
        if (! compressedInt (numProps) || numProps < 0 || (size_t) numProps > remaining())
            return false;
        for (int i = 0; i < numProps; ++i)
            if (! string (true) || ! variant (depth))
                return false;
        int numChildren = 0;
        // Same bound as for properties: each child needs at least one byte.
        if (! compressedInt (numChildren) || numChildren < 0 || (size_t) numChildren > remaining())
            return false;
        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;
        return true;
    }

    size_t position() const { return pos; }

private:
    static constexpr int maxDepth = 64;
    const juce::uint8* data;
    size_t size;
    size_t pos = 0;

    size_t remaining() const { return size - pos; }

    bool skip (size_t n)
    {
        if (n > remaining())
            return false;
        pos += n;
        return true;
    }

    bool string (bool mustBeNonEmpty)
    {
        const size_t start = pos;
        while (pos < size && data[pos] != 0)
            ++pos;
        // No terminator before the end of the buffer means the string is cut off; the cursor is
        // left at the end.
        if (pos >= size)
            return false;
        ++pos;
        // Example: "a\0" moves pos two past start and passes; a lone "\0" moves it one and fails
        // when a non-empty string is required.
        return ! mustBeNonEmpty || pos - start > 1;
    }

    bool compressedInt (int& value)
    {
        if (remaining() < 1)
            return false;
        const auto sizeByte = data[pos++];
        // The low seven bits give the byte count and the top bit gives the sign. Example: bytes
        // 0x82 0x10 0x01 give numBytes 2 and v = 0x10 | 0x01 << 8 = 272, and the set top bit makes
        // the value -272.
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4 || (size_t) numBytes > remaining())
            return false;
        juce::uint32 v = 0;
        for (int i = 0; i < numBytes; ++i)
            v |= (juce::uint32) data[pos++] << (8 * i);
        // Values above INT_MAX are rejected, so neither the cast nor the negation can overflow.
        if (v > (juce::uint32) std::numeric_limits<int>::max())
            return false;
        value = (sizeByte & 0x80) ? -(int) v : (int) v;
        return true;
    }

    bool variant (int depth)
    {
        int numBytes = 0;
        if (! compressedInt (numBytes) || numBytes < 0)
            return false;
        // A size of zero is a variant with no marker byte and no payload.
        if (numBytes == 0)
            return true;
        if ((size_t) numBytes > remaining() + 0 || depth > maxDepth)
            return false;
        // The marker byte counts toward numBytes, so the generic payload that follows it is
        // numBytes - 1 bytes.
        const auto marker = data[pos++];
        switch (marker)
        {
            // The fixed-size cases skip their own width whatever numBytes says beyond the marker.
            case 1: return skip (4);
            case 2: case 3: return true;
            case 4: case 6: return skip (8);
            case 5: case 8: return skip ((size_t) numBytes - 1);
            // A list holds a count of variants, each checked one level deeper so that nested lists
            // share the depth limit.
            case 7:
            {
                int count = 0;
                if (! compressedInt (count) || count < 0 || (size_t) count > remaining())
                    return false;
                for (int i = 0; i < count; ++i)
                    if (! variant (depth + 1))
                        return false;
                return true;
            }
            default: return skip ((size_t) numBytes - 1);
        }
    }
};
} // namespace

bool isWellFormedValueTreeData (const void* data, size_t size)
{
    // A null pointer or an empty buffer is never well formed.
    if (data == nullptr || size == 0)
        return false;
    Checker checker (static_cast<const juce::uint8*> (data), size);
    // The result covers the bytes up to the end of the root tree; position() reports where that
    // end is.
    return checker.tree (0);
}

juce::ValueTree readValueTreeChecked (const void* data, size_t size)
{
    // A default-constructed, invalid ValueTree signals that the data was rejected.
    if (! isWellFormedValueTreeData (data, size))
        return {};
    return juce::ValueTree::readFromData (data, size);
}

/*
 * Walks JUCE's binary value-tree stream with a bounds-checked cursor before JUCE reads it.
 * Checker::tree reads a node's type name, then a property count with each property's name and
 * variant, then a child count, recursing into each child. Every count is compared with the bytes
 * left, and both node nesting and nested arrays stop past depth 64. On the way it records the
 * spans of names and text values that are not well-formed UTF-8. readValueTreeChecked repairs
 * those spans in a copy before calling juce::ValueTree::readFromData; isWellFormedValueTreeData
 * only runs the walk.
 */
#include "base/SafeValueTree.h"
#include "base/SafeText.h"
#include <vector>

namespace
{
class Checker
{
public:
    Checker (const juce::uint8* d, size_t n) : data (d), size (n) {}

    bool tree (int depth)
    {
        // Depths 0 to 64 pass, so at most 65 levels of nodes; the type name must be non-empty.
        if (depth > maxDepth || ! string (true))
            return false;
        int numProps = 0;
        // Every property takes at least one byte, so a count larger than the bytes left is refused
        // before the loop. This keeps the loop's work bounded by the input size whatever count the
        // stream claims.
        if (! compressedInt (numProps) || numProps < 0 || (size_t) numProps > remaining())
            return false;
        for (int i = 0; i < numProps; ++i)
            if (! string (true) || ! variant (depth))
                return false;
        int numChildren = 0;
        if (! compressedInt (numChildren) || numChildren < 0 || (size_t) numChildren > remaining())
            return false;
        for (int i = 0; i < numChildren; ++i)
            if (! tree (depth + 1))
                return false;
        return true;
    }

    size_t position() const { return pos; }

    // Names and string values whose bytes are not well-formed UTF-8: (start, length).
    std::vector<std::pair<size_t, size_t>> malformedTexts;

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

    void checkText (size_t start, size_t length)
    {
        if (! SafeText::isWellFormedUtf8 (data + start, length))
            malformedTexts.emplace_back (start, length);
    }

    bool string (bool mustBeNonEmpty)
    {
        const size_t start = pos;
        while (pos < size && data[pos] != 0)
            ++pos;
        if (pos >= size)
            return false;
        checkText (start, pos - start);
        ++pos;
        // pos - start includes the terminating zero, so it exceeds 1 only when a byte precedes it:
        // an empty string "\0" gives 1 and fails when a name is required.
        return ! mustBeNonEmpty || pos - start > 1;
    }

    // The first byte's low seven bits say how many little-endian bytes follow (0 to 4), and its
    // top bit makes the value negative. For example, 0x02 0x2c 0x01 reads 300 and 0x81 0x05 reads
    // -5.
    bool compressedInt (int& value)
    {
        if (remaining() < 1)
            return false;
        const auto sizeByte = data[pos++];
        const int numBytes = sizeByte & 0x7f;
        if (numBytes > 4 || (size_t) numBytes > remaining())
            return false;
        juce::uint32 v = 0;
        for (int i = 0; i < numBytes; ++i)
            v |= (juce::uint32) data[pos++] << (8 * i);
        // Refusing values above INT_MAX keeps both the cast and the negation within int.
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
        if (numBytes == 0)
            return true;
        // numBytes counts the marker byte plus its payload, so it must fit in what is left; the
        // depth test bounds recursion through nested arrays.
        if ((size_t) numBytes > remaining() + 0 || depth > maxDepth)
            return false;
        const auto marker = data[pos++];
        switch (marker)
        {
            // Marker 1 carries four bytes, markers 4 and 6 carry eight, and markers 2 and 3 carry
            // none.
            case 1: return skip (4);
            case 2:
            case 3: return true;
            case 4:
            case 6: return skip (8);
            case 5:
            {
                // The text's bytes, normally followed by a zero byte.
                const auto length = (size_t) numBytes - 1;
                if (length > remaining())
                    return false;
                // The trailing zero is left out of the check, since isWellFormedUtf8 refuses zero
                // bytes. For example, numBytes 4 for "hi\0" gives length 3 and checks 2 bytes.
                checkText (pos, length > 0 && data[pos + length - 1] == 0 ? length - 1 : length);
                return skip (length);
            }
            case 8: return skip ((size_t) numBytes - 1);
            case 7:
            {
                int count = 0;
                // Each element needs at least its own size byte, so a count above the bytes left
                // cannot be met.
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
    if (data == nullptr || size == 0)
        return false;
    Checker checker (static_cast<const juce::uint8*> (data), size);
    return checker.tree (0);
}

juce::ValueTree readValueTreeChecked (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    Checker checker (static_cast<const juce::uint8*> (data), size);
    if (! checker.tree (0))
        return {};
    // With nothing to repair, the caller's bytes are read directly and no copy is made.
    if (checker.malformedTexts.empty())
        return juce::ValueTree::readFromData (data, size);

    // Repaired in a copy, byte for byte, so that no size in the stream changes.
    juce::MemoryBlock copy (data, size);
    // Each span lies inside the stream, and the replacement keeps every byte count, so all offsets
    // stay valid.
    for (auto [start, length] : checker.malformedTexts)
        SafeText::replaceMalformedUtf8 (copy.begin() + start, length, '?');
    return juce::ValueTree::readFromData (copy.getData(), copy.getSize());
}

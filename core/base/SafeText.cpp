#include "core/base/SafeText.h"
#include <cstring>
#include <unordered_set>

namespace SafeText
{
namespace
{
// Length of the well-formed UTF-8 sequence at bytes[0] (at most `available` bytes), or 0.
size_t sequenceLength (const juce::uint8* bytes, size_t available)
{
    const auto lead = bytes[0];
    if (lead >= 0x01 && lead <= 0x7f)
        return 1;

    // Allowed range of the second byte per lead byte; the others are plain continuation bytes.
    size_t length = 0;
    juce::uint8 low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        if (lead == 0xe0)
            low = 0xa0; // overlong
        else if (lead == 0xed)
            high = 0x9f; // surrogates
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        if (lead == 0xf0)
            low = 0x90; // overlong
        else if (lead == 0xf4)
            high = 0x8f; // above U+10FFFF
    }

    if (length == 0 || length > available || bytes[1] < low || bytes[1] > high)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if ((bytes[k] & 0xc0) != 0x80)
            return 0;
    return length;
}
} // namespace

juce::String textFromUtf8 (const void* data, size_t size)
{
    if (size == 0)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::MemoryOutputStream text (size + 1);

    for (size_t i = 0; i < size;)
    {
        if (const auto length = sequenceLength (bytes + i, size - i))
        {
            text.write (bytes + i, length);
            i += length;
        }
        else
        {
            text.write ("\xef\xbf\xbd", 3); // U+FFFD
            ++i;
        }
    }

    return juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) text.getDataSize());
}

bool readBoundedString (juce::InputStream& stream, size_t maxBytes, juce::String& result)
{
    juce::MemoryOutputStream buffer;
    for (size_t n = 0; ! stream.isExhausted(); ++n)
    {
        if (n == maxBytes)
            return false;
        const char c = stream.readByte();
        if (c == 0)
            break;
        buffer.writeByte (c);
    }
    result = textFromUtf8 (buffer.getData(), buffer.getDataSize());
    return true;
}

namespace
{
// Checks the markup against the limits without building anything. Anything unusual counts as
// an element and every identifier before '=' in a tag as an attribute name, so neither the
// depth nor the number of names falls below what the parser would build.
class XmlMeasure
{
public:
    explicit XmlMeasure (const XmlLimits& l) : limits (l) {}

    bool accepts (const juce::String& text)
    {
        if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
            return false;

        p = text.getCharPointer();
        int depth = 0;
        while (! p.isEmpty())
        {
            if (p.getAndAdvance() != '<')
                continue;

            if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
                skipPast ("-->");
            else if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
                skipPast ("]]>");
            else if (*p == '?')
                skipPast ("?>");
            else if (*p == '!')
                skipPast (">");
            else if (*p == '/')
                depth = juce::jmax (0, depth - 1);
            else if (++depth > limits.maxDepth || ! addName (identifierHash()))
                return false;
            else if (! readStartTag (depth))
                return false;
        }
        return true;
    }

private:
    const XmlLimits& limits;
    juce::String::CharPointerType p { nullptr };
    std::unordered_set<juce::uint64> names;

    void skipPast (const char* terminator)
    {
        const auto found = p.indexOf (juce::CharPointer_ASCII (terminator));
        if (found < 0)
            p = p.findTerminatingNull();
        else
            p += found + (int) std::strlen (terminator);
    }

    static bool isNameCharacter (juce::juce_wchar c)
    {
        return c > ' ' && c != '=' && c != '>' && c != '/' && c != '"' && c != '\'' && c != '<';
    }

    // Hash of the name at p (FNV-1a over its characters); p moves past it.
    juce::uint64 identifierHash()
    {
        juce::uint64 hash = 14695981039346656037ull;
        while (isNameCharacter (*p))
            hash = (hash ^ (juce::uint64) p.getAndAdvance()) * 1099511628211ull;
        return hash;
    }

    bool addName (juce::uint64 hash)
    {
        names.insert (hash);
        return (int) names.size() <= limits.maxDistinctNames;
    }

    // The rest of a start tag: quoted values may hold '>' and '/'; the name before each '='
    // is an attribute name. A tag ending in "/>" closes its element at once.
    bool readStartTag (int& depth)
    {
        juce::uint64 name = 0;
        bool named = false, slashLast = false;
        while (! p.isEmpty())
        {
            if (isNameCharacter (*p))
            {
                name = identifierHash();
                named = true;
                slashLast = false;
                continue;
            }

            const auto c = p.getAndAdvance();
            if (c == '>')
            {
                if (slashLast)
                    depth = juce::jmax (0, depth - 1);
                return true;
            }
            if (c == '"' || c == '\'')
            {
                while (! p.isEmpty() && p.getAndAdvance() != c) {}
                named = false;
            }
            else if (c == '=')
            {
                if (named && ! addName (name))
                    return false;
                named = false;
            }
            if (! juce::CharacterFunctions::isWhitespace (c))
                slashLast = c == '/';
        }
        return true;
    }
};
} // namespace

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, const XmlLimits& limits)
{
    if (text.isEmpty() || text.getNumBytesAsUTF8() > limits.maxBytes)
        return {};
    if (! XmlMeasure (limits).accepts (text))
        return {};
    // JUCE's parser loops forever on a processing instruction inside an element followed by
    // text and an unfinished closing tag; processing instructions belong in the prolog only.
    const auto rootStart = [&text]
    {
        for (int i = text.indexOfChar ('<'); i >= 0; i = text.indexOfChar (i + 1, '<'))
            if (text[i + 1] != '?' && text[i + 1] != '!')
                return i;
        return -1;
    }();
    if (rootStart >= 0 && text.indexOf (rootStart, "<?") >= 0)
        return {};
    return juce::parseXML (text);
}

juce::ValueTree treeFromXml (const juce::String& text, const XmlLimits& limits)
{
    if (auto xml = parseXml (text, limits))
        return juce::ValueTree::fromXml (*xml);
    return {};
}
} // namespace SafeText

#include "base/SafeText.h"
#include <algorithm>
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

bool isWellFormedUtf8 (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);
    for (size_t i = 0; i < size;)
    {
        const auto length = sequenceLength (bytes + i, size - i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void replaceMalformedUtf8 (void* data, size_t size, char replacement)
{
    auto* bytes = static_cast<juce::uint8*> (data);
    for (size_t i = 0; i < size;)
    {
        if (const auto length = sequenceLength (bytes + i, size - i))
            i += length;
        else
            bytes[i++] = (juce::uint8) replacement;
    }
}

bool readBoundedString (juce::InputStream& stream, size_t maxBytes, juce::String& result)
{
    juce::MemoryOutputStream buffer;
    // Ends at the zero byte or where the data ends, whatever length the stream claims.
    for (size_t n = 0;; ++n)
    {
        char c = 0;
        if (stream.read (&c, 1) != 1)
            break;
        if (n == maxBytes)
            return false;
        if (c == 0)
            break;
        buffer.writeByte (c);
    }
    result = textFromUtf8 (buffer.getData(), buffer.getDataSize());
    return true;
}

namespace
{
// Accepts only plain, well-formed markup, the kind JUCE's writer produces, and measures it:
// an optional prolog of whitespace, comments and processing instructions, then one root
// element whose names are ASCII, whose attribute values are quoted and whose content is text,
// elements, comments and CDATA sections. What follows the root is not read, by this check or
// by JUCE's parser. On such markup the parser builds exactly the elements and names counted
// here; on other markup it can loop forever (a processing instruction followed by text inside
// an element) or nest where a lenient reading sees none, so anything else is refused.
class PlainXmlCheck
{
public:
    PlainXmlCheck (const char* text, size_t size, const XmlLimits& l) : p (text), end (text + size), limits (l) {}

    bool accepts()
    {
        if (! prolog() || ! at ('<'))
            return false;
        ++p;
        if (! startTag())
            return false;

        while (depth > 0)
        {
            if (! skipText ('<'))
                return false;

            if (skipped ("<!--", "-->") || skipped ("<![CDATA[", "]]>"))
                continue;
            if (failed)
                return false;

            ++p;
            if (at ('/'))
            {
                ++p;
                if (name() == 0)
                    return false;
                skipWhitespace();
                if (! at ('>'))
                    return false;
                ++p;
                --depth;
            }
            else if (! startTag())
            {
                return false;
            }
        }
        return true;
    }

private:
    const char* p;
    const char* const end;
    const XmlLimits& limits;
    int depth = 0;
    bool failed = false;
    std::unordered_set<juce::uint64> names;

    bool at (char c) const { return p < end && *p == c; }

    static bool isWhitespace (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool isAlphaNumeric (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    }

    // The parser's identifier characters, restricted to ASCII.
    static bool isNameCharacter (char c) { return isAlphaNumeric (c) || c == '_' || c == '-' || c == ':' || c == '.'; }

    void skipWhitespace()
    {
        while (p < end && isWhitespace (*p))
            ++p;
    }

    // When p is at `open`, moves past the next `close` and returns true; a missing `close`
    // sets failed.
    bool skipped (const char* open, const char* close)
    {
        const auto openLength = std::strlen (open), closeLength = std::strlen (close);
        if ((size_t) (end - p) < openLength || std::memcmp (p, open, openLength) != 0)
            return false;
        const auto* found = std::search (p + openLength, end, close, close + closeLength);
        if (found == end)
        {
            failed = true;
            return false;
        }
        p = found + closeLength;
        return true;
    }

    bool prolog()
    {
        for (;;)
        {
            skipWhitespace();
            if (! (skipped ("<?", "?>") || skipped ("<!--", "-->")))
                return ! failed;
        }
    }

    // The length of the name at p (moving past it), counted as a distinct name when new.
    size_t name()
    {
        const auto* start = p;
        juce::uint64 hash = 14695981039346656037ull; // FNV-1a
        while (p < end && isNameCharacter (*p))
            hash = (hash ^ (juce::uint8) *p++) * 1099511628211ull;
        const auto length = (size_t) (p - start);
        if (length > 0)
        {
            names.insert (hash);
            if ((int) names.size() > limits.maxDistinctNames)
                failed = true;
        }
        return failed ? 0 : length;
    }

    // After '<': the element's name, its attributes and "/>" or ">".
    bool startTag()
    {
        if (++depth > limits.maxDepth || name() == 0)
            return false;

        for (;;)
        {
            const bool spaced = p < end && isWhitespace (*p);
            skipWhitespace();
            if (at ('>'))
            {
                ++p;
                return true;
            }
            if (at ('/'))
            {
                ++p;
                if (! at ('>'))
                    return false;
                ++p;
                --depth;
                return true;
            }
            if (! spaced || name() == 0)
                return false;
            skipWhitespace();
            if (! at ('='))
                return false;
            ++p;
            skipWhitespace();
            if (! (at ('"') || at ('\'')))
                return false;
            const auto quote = *p++;
            if (! skipText (quote))
                return false;
            ++p;
        }
    }

    // Moves to the next `stop` character. Every '&' on the way must start a reference of
    // letters, digits and '#' closed by ';': the parser looks for the ';' of a reference
    // however far it is, past quotes and markup.
    bool skipText (char stop)
    {
        while (p < end && *p != stop)
        {
            if (*p++ != '&')
                continue;
            int length = 0;
            while (p < end && length <= 32 && (isAlphaNumeric (*p) || *p == '#'))
                ++p, ++length;
            if (! at (';'))
                return false;
        }
        return p < end;
    }
};
} // namespace

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& original, const XmlLimits& limits)
{
    // Text built from unchecked bytes elsewhere is repaired before anything reads it as UTF-8.
    const auto* raw = original.toRawUTF8();
    const auto rawSize = std::strlen (raw);
    if (rawSize == 0 || rawSize > limits.maxBytes)
        return {};
    const auto text = isWellFormedUtf8 (raw, rawSize) ? original : textFromUtf8 (raw, rawSize);
    const auto size = text.getNumBytesAsUTF8();
    if (size > limits.maxBytes)
        return {};
    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return {};
    if (! PlainXmlCheck (text.toRawUTF8(), size, limits).accepts())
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

#include "core/base/SafeText.h"
#include <cstring>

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

XmlShape measureXml (const juce::String& text)
{
    XmlShape shape;
    shape.declaresDocumentType = text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY");

    auto p = text.getCharPointer();
    int depth = 0;

    auto skipPast = [&p] (const char* terminator)
    {
        const auto found = p.indexOf (juce::CharPointer_ASCII (terminator));
        if (found < 0)
            p = p.findTerminatingNull();
        else
            p += found + (int) std::strlen (terminator);
    };

    while (! p.isEmpty())
    {
        if (p.getAndAdvance() != '<')
            continue;

        if (p.compareUpTo (juce::CharPointer_ASCII ("!--"), 3) == 0)
        {
            skipPast ("-->");
            continue;
        }
        if (p.compareUpTo (juce::CharPointer_ASCII ("![CDATA["), 8) == 0)
        {
            skipPast ("]]>");
            continue;
        }
        if (*p == '?')
        {
            skipPast ("?>");
            continue;
        }
        if (*p == '!')
        {
            skipPast (">");
            continue;
        }

        const bool closing = *p == '/';
        if (closing)
        {
            depth = juce::jmax (0, depth - 1);
        }
        else
        {
            shape.depth = juce::jmax (shape.depth, ++depth);
            ++shape.names;
        }

        // Rest of the tag: quoted values may hold '>' and '/'; each '=' outside them is an attribute.
        juce::juce_wchar quote = 0, previous = 0;
        while (! p.isEmpty())
        {
            const auto c = p.getAndAdvance();
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
            {
                quote = c;
            }
            else if (c == '=')
            {
                if (! closing)
                    ++shape.names;
            }
            else if (c == '>')
            {
                if (! closing && previous == '/')
                    depth = juce::jmax (0, depth - 1);
                break;
            }
            if (! juce::CharacterFunctions::isWhitespace (c))
                previous = c;
        }
    }

    return shape;
}

std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, const XmlLimits& limits)
{
    if (text.isEmpty() || text.getNumBytesAsUTF8() > limits.maxBytes)
        return {};
    const auto shape = measureXml (text);
    if (shape.declaresDocumentType || shape.depth > limits.maxDepth || shape.names > limits.maxNames)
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

#pragma once
#include <juce_data_structures/juce_data_structures.h>
#include <memory>

// Text and XML taken from untrusted bytes, read within fixed bounds.
namespace SafeText
{
// Text of bytes read from a file. Bytes that do not form well-formed UTF-8 (stray continuation
// bytes, truncated or overlong sequences, surrogates, code points above U+10FFFF, zero bytes)
// become U+FFFD: JUCE's string operations assume well-formed text and would step past the end
// of a string whose lead bytes promise more bytes than follow.
juce::String textFromUtf8 (const void* data, size_t size);

// Whether the bytes are well-formed UTF-8 without zero bytes.
bool isWellFormedUtf8 (const void* data, size_t size);

// Replaces, in place, every byte that starts no well-formed sequence (as textFromUtf8 sees
// them) by the replacement, an ASCII character other than zero; the size stays.
void replaceMalformedUtf8 (void* data, size_t size, char replacement);

// Reads bytes up to a zero byte or the end of the stream as text (textFromUtf8) into result.
// The zero byte counts towards maxBytes. Returns false, leaving result unchanged, when
// maxBytes bytes pass without either.
bool readBoundedString (juce::InputStream& stream, size_t maxBytes, juce::String& result);

// What parseXml accepts. JUCE's parser recurses once per element level and expands the
// entities of a document type declaration without limit; every element and attribute name
// goes into a global sorted name pool whose insertion cost grows with the number of names
// it holds (some hundred thousand distinct names take minutes).
struct XmlLimits
{
    size_t maxBytes = 16 * 1024 * 1024; // UTF-8 bytes of the text
    int maxDepth = 64;                  // element nesting
    int maxDistinctNames = 10000;       // different element and attribute names
};

// Parses XML text within the limits; null for text that is empty, over a limit or not plain,
// well-formed XML: a prolog of whitespace, comments and processing instructions (no document
// type or entity declaration, checked anywhere in the text, any case), then one root element
// with ASCII names and quoted attribute values whose content is text, elements, comments and
// CDATA sections. JUCE's parser is lenient with anything else in ways that loop forever (a
// processing instruction followed by text inside an element) or nest deeper than a lenient
// check can see; JUCE's own writer never produces it. Text whose bytes are not well-formed
// UTF-8 (built elsewhere from unchecked bytes) is first repaired as textFromUtf8 does.
std::unique_ptr<juce::XmlElement> parseXml (const juce::String& text, const XmlLimits& limits = {});

// The value tree of such a text (juce::ValueTree::fromXml); invalid when parseXml gives null.
juce::ValueTree treeFromXml (const juce::String& text, const XmlLimits& limits = {});
} // namespace SafeText

#pragma once
// File names as the file system holds them: bytes, not always UTF-8. A path read from a
// folder becomes a juce::String that keeps every byte: valid UTF-8 reads as itself and each
// byte of an invalid sequence as one character U+DC80..U+DCFF (no valid name holds these),
// so the bytes come back exactly when the file is opened.
#include <juce_core/juce_core.h>
#include <memory>
#include <optional>
#include <string>

namespace NativePaths
{
// The path of the given bytes; equal to juce::String::fromUTF8 for valid UTF-8.
juce::String pathFromBytes (const std::string& bytes);

// The bytes of a path made by pathFromBytes (of any other path: its UTF-8).
std::string bytesOf (const juce::String& path);

// A name to show: each byte that is not UTF-8 shown as U+FFFD.
juce::String displayName (const juce::String& name);

// Whether the bytes are the UTF-8 text of a path made by pathFromBytes: well-formed UTF-8
// without zero bytes, in which the characters U+DC80..U+DCFF may stand.
bool isPathUtf8 (const char* data, size_t size);

// A path as text that is well-formed UTF-8 (for stored names), keeping every byte: each byte
// outside a valid UTF-8 sequence, and each '%', written as '%' and two upper-case hex digits.
juce::String escapedText (const juce::String& path);
// The path such text stands for; nothing for text that is not well-formed UTF-8, holds a '%'
// without two hex digits after it, or stands for a zero byte.
std::optional<juce::String> pathFromEscapedText (const juce::String& text);

// A stream over the file, opened by its bytes, when it is a regular file (not a device, pipe
// or folder); null otherwise. Its length is the opened file's, fixed when it was opened, and
// it never reads past it, whatever happens to the name later (deleted, replaced, grown).
// Reading it never blocks on anything but the disk.
std::unique_ptr<juce::InputStream> openRegularFile (const juce::File& file);

// Whether the path names a regular file (or a link to one).
bool isRegularFile (const juce::File& file);

// The whole regular file, when it holds at most maxBytes; false otherwise (data emptied).
bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);
} // namespace NativePaths

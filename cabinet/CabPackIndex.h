#pragma once
#include "base/SafeText.h"
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// One member of a cabinet pack.
struct CabFileEntry
{
    juce::String name;    // as the pack's index gives it
    juce::ValueTree info; // the member's header tree ("Cab3D"); invalid when the header is not XML
    juce::Image icon;     // the member's thumbnail when asked for; else invalid
};

// Reads the member index of a ".kvcabpacknew" file: the members in index order, each with
// its header tree; sets packName. A file that is not a pack gives an empty list and leaves
// packName unchanged. Counts and offsets are bounded by the bytes the file has. With
// withIcons each member's thumbnail (after its header) is decoded too.
juce::Array<CabFileEntry> readCabPackIndex (const juce::File& packFile, juce::String& packName, bool withIcons = false);
juce::Array<CabFileEntry> readCabPackIndex (juce::InputStream& stream, juce::String& packName, bool withIcons = false);

namespace CabPackIndex
{
constexpr size_t maxNameBytes = 64 * 1024;
constexpr size_t maxHeaderBytes = 8 * 1024 * 1024;
constexpr int maxHeaderDepth = 64;

// Reads the zero-terminated header text at the stream's position (at most maxBytes) and
// parses it into a tree. Invalid when the text is not XML, is longer than maxBytes, nests
// deeper than maxHeaderDepth, has more distinct names than SafeText allows or carries a
// document type declaration.
juce::ValueTree readHeader (juce::InputStream& stream, size_t maxBytes = maxHeaderBytes);

constexpr juce::int64 maxThumbnailBytes = 4 * 1024 * 1024;

// Reads an int64 length and that many bytes of thumbnail at the stream's position and decodes
// them; invalid when the length is negative, above maxThumbnailBytes or past the end of the
// stream, or the bytes are no picture within the decoding limits.
juce::Image readThumbnail (juce::InputStream& stream);

// The header tree of a text, with the same checks as readHeader.
juce::ValueTree parseHeaderText (const juce::String& text);

// The pack's strings are read with the shared bounded reader.
using SafeText::readBoundedString;
} // namespace CabPackIndex

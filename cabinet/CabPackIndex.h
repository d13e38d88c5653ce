#pragma once
#include "core/base/SafeText.h"
#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

// One member of a cabinet pack.
struct CabFileEntry
{
    juce::String name;     // as the pack's index gives it
    juce::ValueTree info;  // the member's header tree ("Cab3D"); invalid when the header is not XML
    juce::Image icon;      // left invalid by the index reader
};

// Reads the member index of a ".kvcabpacknew" file: the members in index order, each with
// its header tree; sets packName. A file that is not a pack gives an empty list and leaves
// packName unchanged. Counts and offsets are bounded by the bytes the file has.
juce::Array<CabFileEntry> readCabPackIndex (const juce::File& packFile, juce::String& packName);
juce::Array<CabFileEntry> readCabPackIndex (juce::InputStream& stream, juce::String& packName);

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

// The header tree of a text, with the same checks as readHeader.
juce::ValueTree parseHeaderText (const juce::String& text);

// The pack's strings are read with the shared bounded reader.
using SafeText::readBoundedString;
} // namespace CabPackIndex

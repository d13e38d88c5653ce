/*
 * Shared helpers for the menu tests. They build PNG images and, through ByteWriter, write the
 * graphics archive and the cabinet and pack files the menu reads; they also collect a menu's
 * visible row names and reload a menu, pumping messages until it reports loaded. A PrintTo
 * overload lets gtest print StringArrays as their items joined with '|'.
 */
#pragma once
#include "editor/GearMenu.h"
#include "tests/core_tools/ByteWriter.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>

namespace menukit
{
inline juce::MemoryBlock pngOf (int width, int height, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    // The image is cleared to the colour over its full bounds, so every pixel has that colour.
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return png.getMemoryBlock();
}

// A graphics archive holding a few named pictures.
inline void writeArchive (const juce::File& file, const std::vector<std::pair<juce::String, juce::MemoryBlock>>& images)
{
    ByteWriter w;
    for (const auto& [name, data] : images)
        w.string (name).int64 ((juce::int64) data.getSize()).bytes (data);
    const auto block = w.block();
    file.replaceWithData (block.getData(), block.getSize());
}

inline juce::String cabHeader (const juce::String& name, const juce::String& speakers,
                               const juce::String& original = {})
{
    return "<Cab3D name=\"" + name + "\" confx12=\"" + speakers + "\" originalFilename=\"" + original + "\"/>";
}

// A ".kvcabnew" file: header text, thumbnail length and bytes (length as given, may lie).
inline void writeCabinet (const juce::File& file, const juce::String& header, const juce::MemoryBlock& thumbnail,
                          juce::int64 declaredLength = -1)
{
    ByteWriter w;
    // With the default of -1 the thumbnail's real size is written. A non-negative value is written
    // as given, even when it differs from the bytes that follow.
    w.string (header).int64 (declaredLength >= 0 ? declaredLength : (juce::int64) thumbnail.getSize()).bytes (thumbnail);
    file.getParentDirectory().createDirectory();
    const auto block = w.block();
    file.replaceWithData (block.getData(), block.getSize());
}

// A ".kvcabpacknew" file whose members each have a header and a thumbnail.
inline void writePack (const juce::File& file, const juce::String& info, const juce::StringArray& headers,
                       const juce::MemoryBlock& thumbnail)
{
    ByteWriter head;
    head.string ("KVCABNEW").string (info).int64 (headers.size());
    size_t indexSize = 0;
    for (int i = 0; i < headers.size(); ++i)
        indexSize += juce::String ("m" + juce::String (i)).getNumBytesAsUTF8() + 1 + 16;
    ByteWriter body;
    // base is where the body starts, so a member's offset is base plus the size of the body
    // written before it.
    const auto base = (juce::int64) (head.size() + indexSize);
    for (int i = 0; i < headers.size(); ++i)
    {
        head.string ("m" + juce::String (i)).int64 (base + (juce::int64) body.size()).int64 (1);
        body.string (headers[i]).int64 ((juce::int64) thumbnail.getSize()).bytes (thumbnail);
    }
    file.getParentDirectory().createDirectory();
    // The body is appended after the header and index, which puts each member at the offset
    // recorded for it.
    const auto block = head.bytes (body.block()).block();
    file.replaceWithData (block.getData(), block.getSize());
}

inline juce::StringArray visibleNames (const AmpMenu& menu)
{
    juce::StringArray names;
    for (auto* row : menu.items)
        if (row->isVisible())
            names.add (row->displayName);
    return names;
}

inline bool reloadAndWait (AmpMenu& menu, const juce::String& key, const juce::String& current = {})
{
    // The flag is cleared before the request, so pumpUntil waits for this load and not for one
    // that finished earlier.
    menu.menuLoaded = false;
    menu.reloadMenu (key, current);
    return testkit::pumpUntil ([&] { return menu.menuLoaded; });
}
} // namespace menukit

namespace juce
{
// Declared in namespace juce so gtest finds it by argument-dependent lookup when printing a failed
// StringArray comparison.
inline void PrintTo (const StringArray& a, std::ostream* os)
{
    *os << "[" << a.joinIntoString ("|") << "]";
}
} // namespace juce

#pragma once
#include <juce_graphics/juce_graphics.h>
#include "toolkit/ImageDecoding.h"

// The graphics archive held in memory: named, still-encoded pictures in file order.
// The archive is a plain sequence of records up to the end of the file:
//   name (UTF-8, ended by one zero byte), size (signed 64-bit little-endian), size bytes of data.
class GraphicsStore
{
public:
    GraphicsStore();

    // Appends every record of the file. A file that cannot be opened adds nothing.
    // Hostile files are read safely: a record never takes more than the bytes that remain,
    // a negative size takes the rest of the file, a truncated record keeps what is there,
    // and a name longer than maxNameBytes ends the load (the records before it stay).
    void load (const juce::File& file);

    // The decoded picture of the first record whose name equals the part of name after its
    // last "/" (case-sensitive), or a null image. Decoded pictures are shared through
    // juce::ImageCache, so each is decoded once while anything holds it.
    juce::Image getImage (const juce::String& name) const;

    // The image-cache key of record index.
    juce::int64 cacheKeyFor (int index) const;

    juce::StringArray imageNames;
    juce::Array<juce::MemoryBlock> imageData;

    static constexpr int maxNameBytes = 4096;

private:
    juce::int64 cacheBase; // each store has its own cache keys, so copies are not allowed

    JUCE_DECLARE_NON_COPYABLE (GraphicsStore)
};

// The picture of the embedded resource named by name, or a null image. With a non-empty base
// path a name holding "@" is first cut to the text after its last "/".
juce::Image resolveWidgetImage (const juce::String& name, const juce::String& basePath);

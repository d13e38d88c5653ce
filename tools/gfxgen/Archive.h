#pragma once
#include "tools/gfxgen/ImageCatalog.h"
#include <vector>

// The graphics archive: records of a zero-terminated UTF-8 name, a signed 64-bit little-endian
// size and that many bytes of PNG data, one after another to the end of the file.
namespace gfxgen
{
struct ArchiveRecord
{
    juce::String name;
    juce::MemoryBlock data;
};

// Draws and encodes every image, in the order of the specs.
std::vector<ArchiveRecord> renderArchive (const std::vector<ImageSpec>& specs);

void writeArchive (juce::OutputStream& out, const std::vector<ArchiveRecord>& records);

// Splits archive bytes into records. A record whose size runs past the end of the data, or a
// negative size, takes the bytes that remain; an unterminated name ends the data.
std::vector<ArchiveRecord> readArchive (const juce::MemoryBlock& bytes);
} // namespace gfxgen

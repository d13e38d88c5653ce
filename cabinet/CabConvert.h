#pragma once
// Conversion of old-format cabinets (".kvcab" files and ".kvcabpack" ZIP packs) into the
// current formats (".kvcabnew", ".kvcabpacknew") beside them. A new file is written whole
// through a temporary file or not at all; an old file that was not converted stays put.
#include "cabinet/AudioDecode.h"
#include "cabinet/CabFiles.h"
#include <juce_core/juce_core.h>

namespace CabConvert
{
// Bounds of what a pack may hold; a pack past them is refused whole.
constexpr juce::int64 maxPackBytes = 4 * CabFiles::maxFileBytes;                // all members read, added up
constexpr juce::int64 maxPackFrames = 8 * (juce::int64) AudioDecode::maxFrames; // all responses decoded, added up
constexpr juce::int64 maxPackOutputBytes = 2 * CabFiles::maxFileBytes;          // the pack written

// The new file beside an old one: its own file name with the extension replaced.
juce::File targetFor (const juce::File& oldFile, const juce::String& newExtension);

// The name a pack member keeps in the new pack: its own file name, without the archive's
// folders, as pack paths name it, ending in ".kvcab" (appended when it does not).
juce::String memberRecordName (const juce::String& entryName);

// Replaces the bytes of an old container (a pack member named memberName) with those of the
// new single-cabinet image; false (bytes untouched, why in problem) when the container gives
// no impulse response. The header's "name" is the member name without ".kvcab", its
// "originalFilename" memberRecordName.
bool convertCabImage (juce::MemoryBlock& bytes, const juce::String& memberName, juce::String& problem);

// One ".kvcab" file into its ".kvcabnew" sibling; false, and nothing written, when it fails.
bool convertCabFile (const juce::File& file, juce::String& problem);

// One ".kvcabpack" archive into its ".kvcabpacknew" sibling; false, and nothing written, when
// the archive is not a readable ZIP, holds no cabinet, has a member that is not a readable
// cabinet, names a member with an absolute path or a "." or ".." part, names two members
// alike, or is larger than the bounds: its size, the members' bytes, the responses' samples
// (maxPackFrames) or the pack to be written (maxPackOutputBytes). Members are recorded under
// memberRecordName; of two members in different folders with one file name, the later one
// gets a numbered name ("Room (2).kvcab").
bool convertCabPack (const juce::File& pack, juce::String& problem);

// Copies a cabinet pack into the folder under its own name, replacing a pack of that name only
// when the whole copy was written; the result says why it failed, in FileFaults' words (a file
// that is empty, too large, or no ZIP archive with entries is refused).
juce::Result installCabPack (const juce::File& pack, const juce::File& folder);

// Moves a converted old file into folder under its own name; a file of that name already
// there is kept and the moved one gets a numbered name. Across file systems the file is
// copied whole under a hidden name first. The new place, or {} on failure.
juce::File moveToFolder (const juce::File& file, const juce::File& folder);

// Converts each file of the list (".kvcab" files) and moves each converted one into
// oldFolder; the list is emptied; files that failed are added to failed.
void convertCabFiles (juce::Array<juce::File>& files, const juce::File& oldFolder, juce::Array<juce::File>& failed);
} // namespace CabConvert

#pragma once
#include <juce_data_structures/juce_data_structures.h>

// The list file: root "Folders", one "IR" child per folder (both lists use that name) with
// "name" (written, never read) and "path"; written whole with CR LF line ends, read with
// either.
namespace UserFolderList
{
// Larger list files are not read (the list stays as it was).
constexpr juce::int64 maxFileBytes = 1024 * 1024;

juce::File listFileFor (const juce::String& fileName);
// The file's tree when it is a readable "Folders" document; an invalid tree otherwise.
juce::ValueTree readTree (const juce::File& listFile);
// The "IR" children's paths in order, other children skipped; a path that is not absolute
// (or missing) gives an entry with an empty path.
juce::Array<juce::File> foldersOf (const juce::ValueTree& tree);
juce::Array<juce::File> read (const juce::File& listFile);
// Replaces the file through a hidden temporary file; false when it could not be written. A
// file there that holds something other than a readable list (or blanks) is not replaced: it
// is first moved to a sibling "<name> (unread).xml" ("<name> (unread)(2).xml" and on when taken), given in keptAside.
bool write (const juce::File& listFile, const juce::Array<juce::File>& folders, juce::File* keptAside = nullptr);

// Paths keep their bytes: reading takes each byte that is no part of well-formed UTF-8 as one
// character U+10FF00 + byte (so do the bytes of a character in that range), and writing gives
// those characters back as the bytes.
juce::String textKeepingBytes (const void* data, size_t size);
juce::MemoryBlock bytesKeepingText (const juce::String& xml);
} // namespace UserFolderList

#pragma once
// Why a file was refused, in the words a user is shown: one set for every reader (captures,
// presets, impulse responses, cabinets, packs, MIDI and scene lists), so that one fault reads
// alike whatever the file. Each reason is a clause that the messages quote as they are
// ("(it is a folder)") or start as a sentence ("It is a folder.").
#include <juce_core/juce_core.h>

namespace FileFaults
{
// Nothing is at the path (or a link there points at nothing).
inline const char* const notThere = "it is not there";
inline const char* const folder = "it is a folder";
// A device, pipe or socket.
inline const char* const notAFile = "it is not a file";
inline const char* const empty = "the file is empty";
// What the bytes say does not hold together: cut off, sizes past the end, values no writer makes.
inline const char* const cutShort = "the file is cut short or damaged";

// "it could not be read: Permission denied": the system's words for the error number.
juce::String couldNotRead (int errorNumber);
// "it is not a capture file"
juce::String notA (const juce::String& kind);
// "the file is too large for a capture"
juce::String tooLarge (const juce::String& kind);

// Why the path does not open for reading as a regular file (one of the clauses above, by what
// is there now); empty when it opens.
juce::String whyNotOpened (const juce::File& file);

// The whole regular file, when it holds at most maxBytes: empty when read, else why not
// (data emptied; `kind` names the file in tooLarge). An empty file reads: whether that is a
// fault is the reader's to say (isEmptyFile).
juce::String readWhole (const juce::File& file, juce::int64 maxBytes, const juce::String& kind,
                        juce::MemoryBlock& data);
} // namespace FileFaults

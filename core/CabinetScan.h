#pragma once
#include <juce_data_structures/juce_data_structures.h>
#include <atomic>

struct CabListEntry;

// Lists the cabinets in the given folders (each created when missing): every "*.kvcabnew"
// and then every "*.kvcabpacknew" of the first folder, then of the next, searching
// sub-folders. Stops early, returning what it has, when `running` turns false.
juce::Array<CabListEntry> scanCabinetFolders (const juce::Array<juce::File>& folders, const std::atomic<bool>& running);

// The name of a ".kvcabnew" file's cabinet: the "name" of the "Cab3D" tree in its header;
// the empty text when the file is not such a cabinet.
bool readCabinetHeaderName (const juce::File& file, juce::String& name);

// Parses a zero-terminated XML header into a "Cab3D" tree (invalid tree otherwise).
juce::ValueTree parseCabinetHeader (juce::InputStream& in);

#pragma once
#include <juce_data_structures/juce_data_structures.h>

// Reads a value tree in JUCE's binary stream form after checking that every count and size
// in it fits the bytes that are really there; JUCE's own reader trusts them (a hostile count
// can make it allocate gigabytes or loop for minutes). Returns an invalid tree on bad data.
// Names and text values that are not well-formed UTF-8 are repaired first, every byte that
// starts no well-formed sequence becoming '?': JUCE keeps such text as it is and then writes
// streams that no longer parse.
juce::ValueTree readValueTreeChecked (const void* data, size_t size);

// Checks the stream form without building anything; true when it is well formed.
bool isWellFormedValueTreeData (const void* data, size_t size);

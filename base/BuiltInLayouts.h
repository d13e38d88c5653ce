#pragma once
#include <juce_core/juce_core.h>

// The built-in layout documents of the gear panels and the constant name lists of the
// collection models and microphones. All of it is constant data compiled into the program;
// it is read without locks from any thread.
namespace BuiltInLayouts
{
// The layout of the empty gear, which no registry row names.
constexpr const char* emptyGearLayout = "rack/None.xml";

// The layout document at this path under resources/layouts: what a gear registry row's layout
// names, or emptyGearLayout.
// Matched exactly, with case; the empty text when no document has that path. Returns a copy.
// Channel amps get their unprefixed template, which their channel switcher rewrites.
juce::String find (const juce::String& key);

// The same document without copying: the constant text (zero-terminated) and its size in bytes,
// or null and size 0.
const char* findText (const char* key, int& size);

// The path of every document, in path order.
juce::StringArray getKeys();
} // namespace BuiltInLayouts

// Display names of the 51 collection amps and the 10 collection pedals, in registry order.
extern const juce::StringArray collectionAmpNames;
extern const juce::StringArray collectionPedalNames;

// The 11 microphone names, indexed by microphone number, and the names that older states use
// for the same microphones, in the same order.
extern const juce::StringArray micNames;
extern const juce::StringArray legacyMicNames;

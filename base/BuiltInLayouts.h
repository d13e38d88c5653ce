#pragma once
#include <juce_core/juce_core.h>

// The built-in layout documents of the gear panels and the constant name lists of the
// collection models and microphones. All of it is constant data compiled into the program;
// it is read without locks from any thread.
namespace BuiltInLayouts
{
// The layout document of this key: a gear registry row's layout key (GearRegistry::layoutKeyOf)
// or "None" for the empty gear.
// Matched exactly, with case; the empty text when no document has that key. Returns a copy.
// Channel amps get their unprefixed template, which their channel switcher rewrites.
juce::String find (const juce::String& key);

// The same document without copying: the constant text (zero-terminated) and its size in bytes,
// or null and size 0.
const char* findText (const char* key, int& size);

// Every key that has a document, in table order.
juce::StringArray getKeys();
} // namespace BuiltInLayouts

// Display names of the 51 collection amps and the 10 collection pedals, in registry order.
extern const juce::StringArray collectionAmpNames;
extern const juce::StringArray collectionPedalNames;

// The 11 microphone names, indexed by microphone number, and the names that older states use
// for the same microphones, in the same order.
extern const juce::StringArray micNames;
extern const juce::StringArray legacyMicNames;

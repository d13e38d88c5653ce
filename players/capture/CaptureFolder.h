#pragma once
// Where captures live, and the names a state stores for them.
#include <juce_core/juce_core.h>

namespace ProfilingPlayerGUI
{
// The capture folder (user application data + "/Korvane/Snapshots/") and the capture player's
// impulse-response folder ("/Korvane/Drellwick/").
juce::File captureFolder();
juce::File captureIRFolder();

// Whether the text is one plain file or folder name: not empty, ".", ".." or longer than a
// name may be, no separator or control character, and no leading "~" (JUCE's home folder).
bool isPlainFileName (const juce::String& name);

// The capture file a saved relative name stands for: "\" taken as "/", every component a
// plain file name, the whole well-formed UTF-8 (bytes that are not UTF-8 held as NativePaths
// keeps them); nothing for any other name.
constexpr size_t maxSavedNameBytes = 4096;
juce::File resolveSavedCapture (const juce::String& relativeName);
// What a state stores of a capture path: the part after "/Korvane/Snapshots/" (any case), or "".
juce::String savedCaptureName (const juce::String& fullPath);
} // namespace ProfilingPlayerGUI

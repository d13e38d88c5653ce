#pragma once
#include <juce_core/juce_core.h>

// The system's data folders. Each is created when missing and returned as text;
// callers append file and folder names to it.
//   user data:   $XDG_CONFIG_HOME (or ~/.config) + "/Rigmora/"            (ends with a separator)
//   shared data: $XDG_DATA_HOME (or ~/.local/share) + "/Korvane/RigmoraData" (no trailing separator)
juce::String getUserDataFolder();
juce::String getSharedDataFolder();
juce::String getUserPresetFolder();

namespace DataFolders
{
// The roots below which the folders above live (honouring the XDG variables).
juce::File userConfigRoot();
juce::File userDataRoot();

// Reduces a display name to one safe path component: no separators, no "." or "..",
// no control characters; empty names become "Unnamed".
juce::String safePathComponent (const juce::String& name);

// Writes the bytes to a temporary sibling, then replaces the target, so a failed write
// leaves the previous file intact. Returns false when the target could not be replaced.
bool replaceFileSafely (const juce::File& target, const void* data, size_t size);
bool replaceFileSafely (const juce::File& target, const juce::String& text);
} // namespace DataFolders

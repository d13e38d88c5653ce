#pragma once
#include <juce_core/juce_core.h>
#include <functional>

namespace juce
{
class PropertiesFile;
}

// The system's data folders. Each is created when missing (unless the user's folders are left
// alone, below) and returned as text; callers append file and folder names to it.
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

// Process-wide, for offline tools: from this call on nothing below those roots is created,
// written or removed (the folders above, the saves and clean-ups below, and every part that
// asks mayChange); what is there is still read.
void leaveUserFoldersAlone();
// False for a file or folder below the roots once leaveUserFoldersAlone was called.
bool mayChange (const juce::File& file);
// Creates the folder when missing and mayChange allows it.
void createFolder (const juce::File& folder);

// Reduces a display name to one safe path component: no separators, no "." or "..",
// no control characters; empty names become "Unnamed".
juce::String safePathComponent (const juce::String& name);

// Suffix of the temporary files that saves write first.
constexpr const char* temporarySuffix = ".tmp";

// A fresh name for a save's temporary file: a hidden sibling of the target,
// "." + target name + "." + process id + "." + eight hex digits + temporarySuffix, which no
// scan of the system lists (hidden, and no scanned extension).
juce::File hiddenTemporaryFileFor (const juce::File& target);

// True for a name of that form; gives the process id it holds.
bool isTemporaryFileName (const juce::String& name, int& processId);

// Deletes the temporary files that saves of processes no longer running left in the folder
// (and its subfolders when recursive, without following links); returns how many.
int removeStaleTemporaryFiles (const juce::File& folder, bool recursive);

// Deletes what juce::TemporaryFile saves of the target (JUCE's own files, such as the host's
// settings) left when their process died: target name + "_temp" + hex digits + extension, when
// older than minimumAge (no save of a running process takes that long). Returns how many.
int removeStaleJuceTemporaryFiles (const juce::File& target, juce::RelativeTime minimumAge);

// Renames the source over the target in one step (same file system); false, changing nothing,
// when that fails, for example because the target is a folder.
bool moveOver (const juce::File& source, const juce::File& target);

// Writes the bytes to a hidden temporary sibling (every write checked, the size checked, synced
// to disk), then renames it over the target, so a failed or interrupted write leaves the
// previous file intact and no visible stray file. A target that already holds exactly these
// bytes is not written at all. The new file keeps the permission bits of the one it replaces. A
// target that is a symbolic link stays one: the file the link ends at is replaced, its temporary
// sibling made in that file's folder; a link that ends at nothing or loops fails. On failure the
// result says why (for the user).
juce::Result replaceFileSafely (const juce::File& target, const void* data, size_t size);
juce::Result replaceFileSafely (const juce::File& target, const juce::String& text);
// The same with the content made by a function (false from it: nothing is replaced).
juce::Result replaceFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

// For saves that no one waits on (at quit): a failure is written to stderr with its reason, and
// that the previous file is kept when there is one.
void reportFailedSave (const juce::File& target, const juce::Result& result);

// The last save of a JUCE properties file (the host's settings), when it has unsaved changes:
// the document PropertiesFile writes in its XML format, saved with replaceFileSafely; a failure
// is reported as above. Either way the file is not tried again when it is destroyed.
juce::Result savePropertiesAtQuit (juce::PropertiesFile& properties);
} // namespace DataFolders

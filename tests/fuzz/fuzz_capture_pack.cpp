// Capture pack installs into a scratch capture folder that holds an installed pack and a file of
// the user. Whatever the bytes: nothing is written outside the capture folder, no hidden entry
// is left behind, and a refused install gives a reason and changes nothing.
#include "players/capture/CapturePack.h"
#include <cstdint>
#include <map>
#include <unistd.h>

namespace
{
juce::File scratchRoot()
{
    // In memory where the system has it: each install syncs the file system once.
    const juce::File shm ("/dev/shm");
    static const auto root =
        (shm.isDirectory() && shm.hasWriteAccess() ? shm : juce::File::getSpecialLocation (juce::File::tempDirectory))
            .getChildFile ("fuzz-capture-pack-" + juce::String ((int) ::getpid()));
    return root;
}

// Relative path -> size (-1 for folders) of everything below the folder.
std::map<juce::String, juce::int64> listing (const juce::File& folder)
{
    std::map<juce::String, juce::int64> entries;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        entries[f.getRelativePathFrom (folder)] = f.isDirectory() ? -1 : f.getSize();
    return entries;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto root = scratchRoot();
    root.deleteRecursively();
    const auto folder = root.getChildFile ("Snapshots");
    folder.getChildFile ("Blues").createDirectory();
    folder.getChildFile ("Blues/Blues0.KVSnapshot").replaceWithText ("old0");
    folder.getChildFile ("Blues/Blues1.KVSnapshot").replaceWithText ("old1");
    folder.getChildFile ("Blues/notes.txt").replaceWithText ("mine");
    folder.getChildFile ("0.KVSnapshot").replaceWithText ("loose");
    const auto before = listing (root);

    juce::MemoryInputStream in (data, size, false);
    const auto result = ProfilingPlayerGUI::installSnapshotPack (in, folder);
    const auto after = listing (root);
    if (! result.installed && (result.error.isEmpty() || after != before))
        __builtin_trap();
    for (const auto& [path, entrySize] : after)
        if (! path.startsWith ("Snapshots") || path.startsWith ("Snapshots/.pack-"))
            __builtin_trap();
    // The user's file in the pack folder stays, whatever was installed over it.
    if (folder.getChildFile ("Blues/notes.txt").loadFileAsString() != "mine")
        __builtin_trap();
    root.deleteRecursively();
    return 0;
}

#pragma once
#include <juce_core/juce_core.h>
#include <functional>

// The one walk of the system's recursive folder scans (cabinets, presets, old cabinets,
// captures). Every real folder is read once: a link to a folder is followed only when its
// canonical folder has not been read yet and is not one that holds the root. Depth and the
// number of folders and names are bounded. Only regular files are reported (a link to a
// regular file counts), so a scan never opens a FIFO, socket or device. Entries of a folder
// come in name order, each sub-folder read where it falls.
namespace FolderWalk
{
struct Limits
{
    int maxDepth = 24;       // folder levels below the root
    int maxFolders = 20000;  // folders read in one walk
    int maxEntries = 500000; // names looked at in one walk
};

struct Options
{
    bool skipHidden = false; // names starting with "." (files and folders)
    Limits limits;
};

// Reports every regular file below root (its path as reached from root, every byte kept as
// NativePaths describes: open it with NativePaths::openRegularFile) to found. Checked
// before every name: keepGoing (when given), the calling thread's threadShouldExit and its
// thread-pool job's shouldExit; any of them stops the walk. False when stopped; true when
// the walk ended, also when a limit cut it short.
bool forEachFile (const juce::File& root, const Options& options, const std::function<void (const juce::File&)>& found,
                  const std::function<bool()>& keepGoing = {});

// The regular files below root whose name the predicate accepts, in walk order.
juce::Array<juce::File> listFiles (const juce::File& root, const Options& options,
                                   const std::function<bool (const juce::File&)>& wanted,
                                   const std::function<bool()>& keepGoing = {});

// The real path of a file or folder (links resolved), as NativePaths gives paths; empty when it
// cannot be resolved (gone, a link to nothing, a loop).
juce::String realPath (const juce::File& file);

// True when the calling thread or its thread-pool job has been asked to stop.
bool currentWorkShouldExit();
} // namespace FolderWalk

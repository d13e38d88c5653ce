#pragma once
// Capture packs (".SnapshotPack"): a zero-ended pack name, a signed 64-bit member count, then per
// member a signed 64-bit size and the bytes of one capture file. Installing writes member i as
// <folder>/<name>/<name><i>.KVSnapshot; an empty member deletes that file.
#include <juce_core/juce_core.h>

namespace ProfilingPlayerGUI
{
struct PackInstallResult
{
    bool installed = false;   // false: nothing in the capture folder was changed
    juce::String packName;
    juce::String error;       // why the pack was refused or the install undone
    int written = 0, deleted = 0;
};

// Installs a pack read from the stream into the capture folder. The members are staged in a
// hidden folder of the capture folder and moved into place together; when any step fails,
// everything already moved is put back, so a failed install leaves the folders as they were.
// Names that would leave the capture folder (separators, ".", "..") are refused; counts and
// sizes never reach further than the data.
PackInstallResult installSnapshotPack (juce::InputStream& in, const juce::File& captureFolder);

// A dragged path names a pack when, upper-cased, it contains ".SNAPSHOTPACK".
bool isSnapshotPackPath (const juce::String& path);
} // namespace ProfilingPlayerGUI

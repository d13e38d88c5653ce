#pragma once
// Capture packs (".SnapshotPack"): a zero-ended pack name, a signed 64-bit member count, then per
// member a signed 64-bit size and the bytes of one capture file. Installing writes member i as
// <folder>/<name>/<name><i>.KVSnapshot; an empty member deletes that file.
#include "base/PatientThreadPool.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace ProfilingPlayerGUI
{
struct PackInstallResult
{
    bool installed = false; // false: nothing in the capture folder was changed
    juce::String packName;
    // Why the pack was refused or the install undone; with `installed`, what it could not clear
    // away (the old pack folder, removed by the next install or start-up).
    juce::String error;
    int written = 0, deleted = 0;
};

struct PackInstallOptions
{
    // Called on the installing thread after each staged member and each step of the swap.
    std::function<void (juce::int64 done, juce::int64 total)> progress;
    // Polled between members: true stops the install, which then changes nothing.
    std::function<bool()> shouldStop;
};

// Installs a pack read from the stream into the capture folder, all or nothing: the whole new
// pack folder (new members, and whatever else the old folder held) is built in a hidden staging
// folder of the capture folder, then takes the old folder's place by renames (old folder aside,
// staging in, old removed). A pack with an empty name writes into the capture folder itself:
// its staged members are moved in one by one once all are staged. Refused, changing nothing:
// names that are not well-formed UTF-8 or not one plain folder name (separators, ".", "..", a
// leading "." or "~"), and packs cut short (a name, count, size or member that reaches past the
// data; counts beyond what the data can hold). Safe to call from any thread; installs and
// recoveries of one process run one at a time.
PackInstallResult installSnapshotPack (juce::InputStream& in, const juce::File& captureFolder,
                                       const PackInstallOptions& options = {});

// Start-up: completes or undoes what installs interrupted by a crash left in the capture folder
// (a fully staged pack is put in place, a partly staged one removed, an old folder set aside is
// put back or removed; read-only leftovers are made writable to be removed). What installs of
// other running processes use is left alone: every hidden entry names the process that made it
// and when that process started. Returns how many leftovers were cleared.
int recoverPackInstalls (const juce::File& captureFolder);

// A dragged path names a pack when, upper-cased, it contains ".SNAPSHOTPACK".
bool isSnapshotPackPath (const juce::String& path);

// Installs packs one after another on a background thread. Progress and completion reach the
// message thread through posted calls, never after the job is deleted. Message thread only.
class PackInstallJob
{
public:
    PackInstallJob();
    // Stops a running install (which then changes nothing) and waits for its thread.
    ~PackInstallJob();

    // The stream maker runs on the background thread; a null stream (a file that does not
    // open) installs nothing and completes with no result. Progress gets 0..1.
    void start (std::function<std::unique_ptr<juce::InputStream>()> open, const juce::File& captureFolder,
                std::function<void (double)> onProgress, std::function<void (std::optional<PackInstallResult>)> onDone);

    // True from start until the completion of every started install has been delivered.
    bool isBusy() const { return pendingInstalls > 0; }

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    int pendingInstalls = 0;
    std::unique_ptr<PatientThreadPool> pool;
};
} // namespace ProfilingPlayerGUI

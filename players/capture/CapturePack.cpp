#include "players/capture/CapturePack.h"
#include "players/capture/CaptureFolder.h"
#include "core/base/SafeText.h"
#include <juce_events/juce_events.h>

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace ProfilingPlayerGUI
{
namespace
{
namespace fs = std::filesystem;

constexpr size_t maxNameBytes = 200; // keeps "<name><index>.KVSnapshot" and ".pack-ready.<name>" within a name's limit
constexpr juce::int64 sizeFieldBytes = 8;
constexpr int copyChunkBytes = 64 * 1024;
const std::string memberExtension = ".KVSnapshot";
// Hidden entries of the capture folder: a pack being staged (".pack-install.<pid>.<hex>"), a
// fully staged pack waiting to go in place (".pack-ready.<name>"), an old pack folder set
// aside (".pack-old.<name>"), and in a ready folder of the unnamed pack, deletion markers.
const std::string stagingPrefix = ".pack-install";
const std::string readyPrefix = ".pack-ready.";
const std::string asidePrefix = ".pack-old.";
const std::string goneSuffix = ".gone";

std::mutex& installLock()
{
    static std::mutex lock;
    return lock;
}

bool readSize (juce::InputStream& in, juce::int64& value)
{
    char bytes[sizeFieldBytes] = {};
    if (in.read (bytes, (int) sizeFieldBytes) < (int) sizeFieldBytes)
        return false;
    value = (juce::int64) juce::ByteOrder::littleEndianInt64 (bytes);
    return true;
}

bool startsWith (const std::string& text, const std::string& prefix)
{
    return text.compare (0, prefix.size(), prefix) == 0;
}

bool endsWith (const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare (text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The index of a member file name (<pack name><decimal index>.KVSnapshot, no leading zeros), or -1.
juce::int64 memberIndex (const std::string& fileName, const std::string& packName)
{
    if (fileName.size() <= packName.size() + memberExtension.size() || ! startsWith (fileName, packName)
        || ! endsWith (fileName, memberExtension))
        return -1;
    const auto digits = fileName.substr (packName.size(), fileName.size() - packName.size() - memberExtension.size());
    if (digits.size() > 18 || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    juce::int64 index = 0;
    for (const auto c : digits)
    {
        if (c < '0' || c > '9')
            return -1;
        index = index * 10 + (c - '0');
    }
    return index;
}

std::string memberName (const std::string& packName, juce::int64 index)
{
    return packName + std::to_string (index) + memberExtension;
}

bool present (const fs::path& path)
{
    std::error_code ec;
    return fs::exists (fs::symlink_status (path, ec));
}

bool isRealFolder (const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory (fs::symlink_status (path, ec));
}

void removeAll (const fs::path& path)
{
    std::error_code ec;
    fs::remove_all (path, ec);
}

// rename(2): one step; a folder never replaces an existing entry here (callers check first).
bool renameTo (const fs::path& from, const fs::path& to)
{
    return ::rename (from.c_str(), to.c_str()) == 0;
}

std::vector<fs::path> entriesOf (const fs::path& folder, bool* complete = nullptr)
{
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it (folder, ec), end; ! ec && it != end; it.increment (ec))
        entries.push_back (it->path());
    if (complete != nullptr)
        *complete = ! ec;
    return entries;
}

// The process that stages into a folder of that name; 0 when the name holds none.
int stagingOwner (const std::string& name)
{
    if (name.size() <= stagingPrefix.size() + 1 || name[stagingPrefix.size()] != '.')
        return 0;
    long pid = 0;
    for (size_t i = stagingPrefix.size() + 1; i < name.size() && name[i] != '.'; ++i)
    {
        if (name[i] < '0' || name[i] > '9' || pid > 99999999)
            return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return (int) pid;
}

bool otherProcessRunning (int pid)
{
    return pid > 0 && pid != (int) ::getpid() && (::kill ((pid_t) pid, 0) == 0 || errno != ESRCH);
}

// Keeps an entry of the old pack folder in the new one: files as hard links (no copying, the
// old folder stays whole), copies where links cannot be made, links as links.
bool carryOver (const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    const auto common = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    fs::copy (from, to, common | fs::copy_options::create_hard_links, ec);
    if (! ec)
        return true;
    removeAll (to);
    ec.clear();
    fs::copy (from, to, common, ec);
    return ! ec;
}

// The unnamed pack's ready folder: members are moved into the capture folder one by one and
// markers delete; run again after a crash, it finishes the rest.
void moveLooseMembersIn (const fs::path& ready, const fs::path& folder)
{
    for (const auto& entry : entriesOf (ready))
    {
        const auto name = entry.filename().string();
        std::error_code ec;
        if (endsWith (name, goneSuffix))
        {
            const auto target = folder / name.substr (0, name.size() - goneSuffix.size());
            if (! isRealFolder (target))
                fs::remove (target, ec);
        }
        else if (! renameTo (entry, folder / name))
        {
            continue; // its place is taken by a folder: the member goes with the ready folder
        }
        fs::remove (entry, ec);
    }
    removeAll (ready);
}

// A fully staged pack folder takes the pack folder's place: the old one is set aside first and
// removed last. Undone (old folder back) when the staged one cannot go in.
bool swapIn (const fs::path& ready, const fs::path& packFolder, const fs::path& aside,
             const std::function<void (int)>& step)
{
    if (present (packFolder))
    {
        if (present (aside))
            removeAll (aside);
        if (! renameTo (packFolder, aside))
            return false;
    }
    step (1);
    if (! renameTo (ready, packFolder))
    {
        if (present (aside))
            renameTo (aside, packFolder);
        return false;
    }
    step (2);
    removeAll (aside);
    return true;
}

int recoverLocked (const fs::path& folder)
{
    std::vector<std::string> staging, ready, aside;
    for (const auto& entry : entriesOf (folder))
    {
        const auto name = entry.filename().string();
        if (startsWith (name, stagingPrefix))
            staging.push_back (name);
        else if (startsWith (name, readyPrefix))
            ready.push_back (name);
        else if (startsWith (name, asidePrefix))
            aside.push_back (name);
    }
    int handled = 0;
    for (const auto& name : staging)
    {
        // Partly staged: removed, unless another running process is still staging it.
        if (otherProcessRunning (stagingOwner (name)))
            continue;
        removeAll (folder / name);
        ++handled;
    }
    for (const auto& name : ready)
    {
        // Fully staged: put in place.
        const auto packName = name.substr (readyPrefix.size());
        if (packName.empty())
            moveLooseMembersIn (folder / name, folder);
        else if (! swapIn (folder / name, folder / packName, folder / (asidePrefix + packName), [] (int) {}))
            removeAll (folder / name);
        ++handled;
    }
    for (const auto& name : aside)
    {
        // Set aside: removed once its successor is in place, else put back.
        const auto packFolder = folder / name.substr (asidePrefix.size());
        if (! present (folder / name))
            continue;
        if (present (packFolder) || name.size() == asidePrefix.size() || ! renameTo (folder / name, packFolder))
            removeAll (folder / name);
        ++handled;
    }
    return handled;
}

PackInstallResult refused (const juce::String& packName, const juce::String& why)
{
    PackInstallResult result;
    result.packName = packName;
    result.error = why;
    return result;
}
} // namespace

bool isSnapshotPackPath (const juce::String& path)
{
    return path.toUpperCase().contains (".SNAPSHOTPACK");
}

int recoverPackInstalls (const juce::File& captureFolder)
{
    const std::lock_guard<std::mutex> lock (installLock());
    if (! captureFolder.isDirectory())
        return 0;
    return recoverLocked (fs::path (captureFolder.getFullPathName().toStdString()));
}

PackInstallResult installSnapshotPack (juce::InputStream& in, const juce::File& captureFolder,
                                       const PackInstallOptions& options)
{
    std::string nameBytes;
    bool nameEnded = false;
    for (char c = 0; in.read (&c, 1) == 1;)
    {
        if (c == 0)
        {
            nameEnded = true;
            break;
        }
        if (nameBytes.size() >= maxNameBytes)
            return refused ({}, "the pack name is too long");
        nameBytes.push_back (c);
    }
    if (! SafeText::isWellFormedUtf8 (nameBytes.data(), nameBytes.size()))
        return refused ({}, "the pack name is not well-formed UTF-8");
    const auto name = juce::String::fromUTF8 (nameBytes.data(), (int) nameBytes.size());
    if (! nameEnded)
        return refused (name, "the pack is cut short in its name");
    if (name.isNotEmpty() && (! isPlainFileName (name) || name.startsWithChar ('.')))
        return refused (name, "the pack name \"" + name + "\" is not a plain folder name");

    juce::int64 count = 0;
    if (! readSize (in, count))
        return refused (name, "the pack is cut short in its member count");
    // Every member takes at least its size field.
    if (const auto remaining = in.getNumBytesRemaining(); remaining >= 0 && count > remaining / sizeFieldBytes)
        return refused (name, "the pack is cut short: it counts more members than its data holds");
    count = juce::jmax ((juce::int64) 0, count);

    const std::lock_guard<std::mutex> lock (installLock());
    if (! captureFolder.createDirectory())
        return refused (name, "the capture folder cannot be made");
    const fs::path folder (captureFolder.getFullPathName().toStdString());
    recoverLocked (folder);

    const auto packFolder = nameBytes.empty() ? folder : folder / nameBytes;
    if (! nameBytes.empty() && present (packFolder) && ! isRealFolder (packFolder))
        return refused (name, "the pack folder is a link or a file");

    fs::path staging;
    for (int attempt = 0; staging.empty(); ++attempt)
    {
        if (attempt == 100)
            return refused (name, "no room to stage the pack");
        const auto candidate = folder
                               / (stagingPrefix + "." + std::to_string (::getpid()) + "."
                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                                        .paddedLeft ('0', 8)
                                        .toStdString());
        std::error_code ec;
        if (fs::create_directory (candidate, ec))
            staging = candidate;
    }
    PackInstallResult result;
    result.packName = name;
    auto abandon = [&] (const juce::String& why)
    {
        removeAll (staging);
        return refused (name, why);
    };
    const auto total = count + 3;
    auto report = [&] (juce::int64 done)
    {
        if (options.progress)
            options.progress (done, total);
    };
    auto stopped = [&] { return options.shouldStop && options.shouldStop(); };

    // 1. Every member, complete, into the staging folder.
    juce::HeapBlock<char> chunk (copyChunkBytes);
    for (juce::int64 index = 0; index < count; ++index)
    {
        if (stopped())
            return abandon ("the install was stopped");
        const auto where = " in member " + juce::String (index);
        juce::int64 size = 0;
        if (! readSize (in, size))
            return abandon ("the pack is cut short" + where);
        const auto remaining = in.getNumBytesRemaining();
        if (size > 0 && remaining >= 0 && size > remaining)
            return abandon ("the pack is cut short" + where);
        if (size == 0 || (size < 0 && remaining == 0))
        {
            report (index + 1);
            continue; // an empty member: no file of this index
        }
        const auto target = staging / memberName (nameBytes, index);
        juce::int64 copied = 0;
        {
            // Plain writes: the staged pack reaches the disk with one sync before it is marked
            // ready, not one per member.
            const int fd = ::open (target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0)
                return abandon ("a member cannot be staged");
            bool failed = false;
            // A negative size takes whatever is left.
            while (! failed && (size < 0 || copied < size))
            {
                if (stopped())
                {
                    ::close (fd);
                    return abandon ("the install was stopped");
                }
                const auto want =
                    size < 0 ? (juce::int64) copyChunkBytes : juce::jmin ((juce::int64) copyChunkBytes, size - copied);
                const auto got = in.read (chunk.get(), (int) want);
                if (got <= 0)
                    break;
                for (int written = 0; written < got && ! failed;)
                {
                    const auto n = ::write (fd, chunk.get() + written, (size_t) (got - written));
                    if (n > 0)
                        written += (int) n;
                    else if (n < 0 && errno != EINTR)
                        failed = true;
                }
                copied += got;
            }
            if (::close (fd) != 0 || failed)
                return abandon ("a member cannot be staged");
        }
        if (size > 0 && copied < size)
            return abandon ("the pack is cut short" + where);
        if (copied == 0)
        {
            std::error_code ec;
            fs::remove (target, ec);
        }
        else
        {
            ++result.written;
        }
        report (index + 1);
    }

    // 2. What the old folder holds besides the replaced members comes along; old members that
    //    the pack empties are left behind (or, for the unnamed pack, marked for deletion).
    if (isRealFolder (packFolder))
    {
        bool listed = false;
        const auto entries = entriesOf (packFolder, &listed);
        if (! listed)
            return abandon ("the pack folder cannot be read");
        for (const auto& entry : entries)
        {
            const auto entryName = entry.filename().string();
            const auto index = memberIndex (entryName, nameBytes);
            const bool replaced = index >= 0 && index < count;
            if (replaced && isRealFolder (entry))
                return abandon ("a member file's place is taken by a folder");
            if (replaced)
            {
                if (! present (staging / entryName))
                {
                    ++result.deleted;
                    if (nameBytes.empty())
                    {
                        const auto marker = staging / (entryName + goneSuffix);
                        const int fd = ::open (marker.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                        if (fd < 0 || ::close (fd) != 0)
                            return abandon ("a member's deletion cannot be staged");
                    }
                }
            }
            else if (! nameBytes.empty() && ! carryOver (entry, staging / entryName))
            {
                return abandon ("a file of the old pack folder cannot be kept");
            }
        }
    }

    // 3. Staged completely: on disk, marked ready, then put in place.
    if (const int fd = ::open (staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0)
    {
        ::syncfs (fd);
        ::close (fd);
    }
    const auto ready = folder / (readyPrefix + nameBytes);
    if (present (ready))
        removeAll (ready);
    if (! renameTo (staging, ready))
        return abandon ("the staged pack cannot be put in place");
    report (count + 1);
    if (nameBytes.empty())
    {
        moveLooseMembersIn (ready, folder);
        report (total);
    }
    else if (! swapIn (ready, packFolder, folder / (asidePrefix + nameBytes),
                       [&] (int step) { report (count + 1 + step); }))
    {
        removeAll (ready);
        return refused (name, "the pack folder cannot be replaced");
    }
    result.installed = true;
    return result;
}

//==============================================================================
struct PackInstallJob::Shared
{
    std::atomic<bool> stop { false };
    std::atomic<bool> alive { true };
};

PackInstallJob::PackInstallJob() : shared (std::make_shared<Shared>()), pool (std::make_unique<PatientThreadPool> (1))
{
}

PackInstallJob::~PackInstallJob()
{
    shared->stop = true;
    shared->alive = false;
    // The install checks the flag between chunks of 64 KB: it ends promptly.
    pool->removeAllJobs (false, -1);
}

void PackInstallJob::start (std::function<std::unique_ptr<juce::InputStream>()> open, const juce::File& captureFolder,
                            std::function<void (double)> onProgress,
                            std::function<void (std::optional<PackInstallResult>)> onDone)
{
    ++pendingInstalls;
    auto s = shared;
    pool->addJob (
        [this, s, open = std::move (open), captureFolder, onProgress = std::move (onProgress),
         onDone = std::move (onDone)]
        {
            std::optional<PackInstallResult> result;
            if (auto in = open())
            {
                int shownPercent = -1;
                PackInstallOptions options;
                options.shouldStop = [s] { return s->stop.load(); };
                options.progress = [s, &shownPercent, onProgress] (juce::int64 done, juce::int64 total)
                {
                    const auto percent = total > 0 ? (int) (done * 100 / total) : 100;
                    if (percent == shownPercent || ! onProgress)
                        return;
                    shownPercent = percent;
                    juce::MessageManager::callAsync (
                        [s, onProgress, percent]
                        {
                            if (s->alive)
                                onProgress (percent / 100.0);
                        });
                };
                result = installSnapshotPack (*in, captureFolder, options);
            }
            juce::MessageManager::callAsync (
                [this, s, result, onDone]
                {
                    if (! s->alive)
                        return;
                    --pendingInstalls;
                    if (onDone)
                        onDone (result);
                });
        });
}
} // namespace ProfilingPlayerGUI

#include "players/capture/CapturePack.h"
#include "players/capture/CaptureFolder.h"
#include "base/SafeText.h"
#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

namespace ProfilingPlayerGUI
{
namespace
{
namespace fs = std::filesystem;

// Keeps "<name><index>.KVSnapshot" and ".pack-ready-<tag>.<name>" within a name's limit.
constexpr size_t maxNameBytes = 200;
constexpr juce::int64 sizeFieldBytes = 8;
constexpr int copyChunkBytes = 64 * 1024;
constexpr int stagingAttempts = 100;
const std::string memberExtension = ".KVSnapshot";
// Hidden entries of the capture folder carry the tag of the install that made them,
// "<process id>-<process start>-<hex>" (the start time, in clock ticks since boot, tells a reused
// process id apart): a pack being staged (".pack-install-<tag>"), a fully staged pack waiting to
// go in place (".pack-ready-<tag>.<name>"), an old pack folder set aside
// (".pack-old-<tag>.<name>"), and in a ready folder of the unnamed pack, deletion markers. Older
// versions left ".pack-install", ".pack-install.<pid>.<hex>", ".pack-ready.<name>" and
// ".pack-old.<name>".
const std::string stagingWord = ".pack-install";
const std::string readyWord = ".pack-ready";
const std::string asideWord = ".pack-old";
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

// Whether the text is 1 to maxLength decimal digits (or lower-case hexadecimal ones).
bool isNumber (const std::string& text, size_t maxLength, bool hex = false)
{
    if (text.empty() || text.size() > maxLength)
        return false;
    for (const auto c : text)
        if (! ((c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Names a pack may have: none (the capture folder itself), or one plain folder name in UTF-8
// that does not start with ".".
bool isPackName (const std::string& bytes)
{
    if (bytes.empty())
        return true;
    if (! SafeText::isWellFormedUtf8 (bytes.data(), bytes.size()))
        return false;
    const auto name = juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    return isPlainFileName (name) && ! name.startsWithChar ('.');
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

using Identity = std::pair<dev_t, ino_t>;

// What a rename keeps: the entry's device and inode.
std::optional<Identity> identityOf (const fs::path& path)
{
    struct stat status = {};
    if (::lstat (path.c_str(), &status) != 0)
        return {};
    return Identity { status.st_dev, status.st_ino };
}

// rename(2): one step; a folder never replaces an existing entry here (callers check first).
bool renameTo (const fs::path& from, const fs::path& to, std::string& why)
{
    if (::rename (from.c_str(), to.c_str()) == 0)
        return true;
    why = std::generic_category().message (errno);
    return false;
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

// Gives the owner every right on a folder and on every folder below it. Links are not followed.
void openUp (const fs::path& path)
{
    std::error_code ec;
    if (! fs::is_directory (fs::symlink_status (path, ec)))
        return;
    fs::permissions (path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (const auto& entry : entriesOf (path))
        openUp (entry);
}

// Removes an entry and everything below it; read-only folders among them (which keep their
// entries) are opened up first. `why` tells what stopped the removal.
bool clearAway (const fs::path& path, std::string& why)
{
    std::error_code ec;
    fs::remove_all (path, ec);
    if (ec)
    {
        openUp (path);
        ec.clear();
        fs::remove_all (path, ec);
    }
    if (ec)
        why = ec.message();
    return ! ec;
}

void clearAway (const fs::path& path)
{
    std::string ignored;
    clearAway (path, ignored);
}

//==============================================================================
// Owners of hidden entries.
struct Owner
{
    long pid = 0;                 // 0: not recorded
    unsigned long long start = 0; // 0: not recorded
};

// When a process started, in clock ticks since boot; 0 when that cannot be read.
unsigned long long startOf (long pid)
{
    const auto path = "/proc/" + std::to_string (pid) + "/stat";
    const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char line[1024];
    const auto got = ::read (fd, line, sizeof (line) - 1);
    ::close (fd);
    if (got <= 0)
        return 0;
    line[got] = 0;
    // "pid (name) state ...": the start time is the 20th field after the name, which may hold
    // anything.
    const char* field = std::strrchr (line, ')');
    for (int i = 0; field != nullptr && i < 20; ++i)
        field = std::strchr (field + 1, ' ');
    return field != nullptr ? std::strtoull (field + 1, nullptr, 10) : 0;
}

// A tag of a new install of this process.
std::string newTag()
{
    const auto pid = (long) ::getpid();
    return std::to_string (pid) + "-" + std::to_string (startOf (pid)) + "-"
           + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()).paddedLeft ('0', 8).toStdString();
}

std::optional<Owner> ownerOfTag (const std::string& tag)
{
    const auto first = tag.find ('-');
    const auto second = first == std::string::npos ? first : tag.find ('-', first + 1);
    if (second == std::string::npos)
        return {};
    const auto pid = tag.substr (0, first), start = tag.substr (first + 1, second - first - 1);
    if (! isNumber (pid, 9) || ! isNumber (start, 19) || ! isNumber (tag.substr (second + 1), 16, true))
        return {};
    return Owner { std::stol (pid), std::stoull (start) };
}

// Whether the install that owns an entry may still be running. The installs of this process run
// one at a time under installLock(): while it recovers, none of its own runs.
bool ownerRunning (const Owner& owner)
{
    if (owner.pid <= 0 || owner.pid == (long) ::getpid())
        return false;
    if (::kill ((pid_t) owner.pid, 0) != 0 && errno == ESRCH)
        return false;
    const auto start = owner.start != 0 ? startOf (owner.pid) : 0;
    return start == 0 || start == owner.start;
}

enum class Kind { staging, ready, aside };

// A hidden entry of an install.
struct Leftover
{
    Kind kind;
    std::string name;
    std::string tagPart; // between the kind's word and the pack name: "-<tag>." or "."
    std::string packName;
    Owner owner;
};

std::optional<Leftover> leftoverOf (const std::string& name)
{
    for (const auto& [kind, word] : { std::pair { Kind::staging, &stagingWord }, std::pair { Kind::ready, &readyWord },
                                      std::pair { Kind::aside, &asideWord } })
    {
        if (! startsWith (name, *word))
            continue;
        Leftover entry { kind, name, {}, {}, {} };
        const auto rest = name.substr (word->size());
        if (startsWith (rest, "-"))
        {
            const auto dot = rest.find ('.');
            const auto owner = ownerOfTag (rest.substr (1, dot == std::string::npos ? dot : dot - 1));
            if (! owner || (kind == Kind::staging) != (dot == std::string::npos))
                return {};
            entry.owner = *owner;
            if (kind != Kind::staging)
            {
                entry.tagPart = rest.substr (0, dot + 1);
                entry.packName = rest.substr (dot + 1);
            }
        }
        else if (kind == Kind::staging)
        {
            // ".pack-install.<pid>.<hex>"
            const auto pid = startsWith (rest, ".") ? rest.substr (1, rest.find ('.', 1) - 1) : std::string();
            entry.owner.pid = isNumber (pid, 9) ? std::stol (pid) : 0;
        }
        else if (startsWith (rest, "."))
        {
            entry.tagPart = ".";
            entry.packName = rest.substr (1);
        }
        else
        {
            return {};
        }
        if (! isPackName (entry.packName))
            return {};
        return entry;
    }
    return {};
}

//==============================================================================
// The unnamed pack's ready folder: members are moved into the capture folder one by one and
// markers delete; run again after a crash, it finishes the rest.
void moveLooseMembersIn (const fs::path& ready, const fs::path& folder)
{
    for (const auto& entry : entriesOf (ready))
    {
        const auto name = entry.filename().string();
        std::error_code ec;
        std::string ignored;
        if (endsWith (name, goneSuffix))
        {
            const auto target = folder / name.substr (0, name.size() - goneSuffix.size());
            if (! isRealFolder (target))
                fs::remove (target, ec);
        }
        else if (! renameTo (entry, folder / name, ignored))
        {
            continue; // its place is taken by a folder: the member goes with the ready folder
        }
        fs::remove (entry, ec);
    }
    clearAway (ready);
}

// An old pack folder set aside: removed once a pack folder stands in its place, else put back.
bool settleAside (const fs::path& aside, const fs::path& packFolder, std::string& why)
{
    if (! present (aside))
        return true;
    if (present (packFolder))
        return clearAway (aside, why);
    return renameTo (aside, packFolder, why);
}

// The fully staged folder `ready` (`staged`) takes the pack folder's place: the old folder is
// set aside first (the caller settles it afterwards), and put back when the staged one cannot go
// in. True when the staged folder ends up in place, whoever moved it there; else `why` tells why.
bool swapIn (const fs::path& ready, const Identity& staged, const fs::path& packFolder, const fs::path& aside,
             const std::function<void (int)>& step, std::string& why)
{
    const auto inPlace = [&] { return identityOf (packFolder) == staged; };
    if (present (packFolder) && ! inPlace() && ! (clearAway (aside, why) && renameTo (packFolder, aside, why)))
        return inPlace();
    step (1);
    if (! renameTo (ready, packFolder, why) && ! inPlace())
    {
        std::string ignored;
        settleAside (aside, packFolder, ignored);
        if (! inPlace())
            return false;
    }
    step (2);
    return true;
}

// Completes or undoes one entry that an install which is no longer running left: a partly
// staged pack is removed, a fully staged one put in place, an old folder set aside removed once
// its successor is in place, else put back. True when the entry is gone.
bool recoverEntry (const fs::path& folder, const Leftover& entry)
{
    const auto path = folder / entry.name;
    if (! present (path))
        return false; // settled with the ready folder it was set aside for
    const auto packFolder = folder / entry.packName;
    std::string why;
    if (entry.kind == Kind::staging || (entry.kind == Kind::aside && entry.packName.empty()))
    {
        clearAway (path, why);
    }
    else if (entry.kind == Kind::aside)
    {
        settleAside (path, packFolder, why);
    }
    else if (entry.packName.empty())
    {
        moveLooseMembersIn (path, folder);
    }
    else
    {
        const auto aside = folder / (asideWord + entry.tagPart + entry.packName);
        const auto staged = identityOf (path);
        if (! staged
            || ! swapIn (
                path, *staged, packFolder, aside, [] (int) {}, why))
            clearAway (path, why);
        settleAside (aside, packFolder, why);
    }
    return ! present (path);
}

int recoverLocked (const fs::path& folder)
{
    std::vector<Leftover> found;
    for (const auto& entry : entriesOf (folder))
        if (auto leftover = leftoverOf (entry.filename().string()); leftover && ! ownerRunning (leftover->owner))
            found.push_back (std::move (*leftover));
    int handled = 0;
    for (const auto kind : { Kind::staging, Kind::ready, Kind::aside })
        for (const auto& leftover : found)
            if (leftover.kind == kind && recoverEntry (folder, leftover))
                ++handled;
    return handled;
}

PackInstallResult refused (const juce::String& packName, const juce::String& why)
{
    PackInstallResult result;
    result.packName = packName;
    result.error = why;
    return result;
}

//==============================================================================
// Keeps an entry of the old pack folder in the new one: files as hard links (no copying, the
// old folder stays whole), copies where links cannot be made, links as links.
bool carryOver (const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    const auto common = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    fs::copy (from, to, common | fs::copy_options::create_hard_links, ec);
    if (! ec)
        return true;
    clearAway (to);
    ec.clear();
    fs::copy (from, to, common, ec);
    return ! ec;
}

bool writeAll (int fd, const char* data, int size)
{
    for (int written = 0; written < size;)
    {
        const auto n = ::write (fd, data + written, (size_t) (size - written));
        if (n > 0)
            written += (int) n;
        else if (n == 0 || errno != EINTR)
            return false;
    }
    return true;
}

// One install, phase by phase: the pack's name and count are read, every member is staged,
// what the old pack folder keeps is carried over, and the staged folder is put in place. Each
// phase returns why it failed, or nothing.
class PackInstall
{
public:
    PackInstall (juce::InputStream& source, const PackInstallOptions& installOptions)
        : in (source),
          options (installOptions)
    {
    }

    PackInstallResult run (const juce::File& captureFolder)
    {
        if (auto why = readHeader())
            return refused (name, *why);
        const std::lock_guard<std::mutex> lock (installLock());
        if (! captureFolder.createDirectory())
            return refused (name, "the capture folder cannot be made");
        folder = fs::path (captureFolder.getFullPathName().toStdString());
        recoverLocked (folder);
        packFolder = nameBytes.empty() ? folder : folder / nameBytes;
        if (! nameBytes.empty() && present (packFolder) && ! isRealFolder (packFolder))
            return refused (name, "the pack folder is a link or a file");
        if (auto why = makeStaging())
            return refused (name, *why);
        auto why = stageMembers();
        if (! why)
            why = carryOldEntries();
        if (! why)
            why = markReady();
        if (why)
        {
            clearAway (staging);
            return refused (name, *why);
        }
        return putInPlace();
    }

private:
    enum class Copy { done, stopped, failed };

    juce::InputStream& in;
    const PackInstallOptions& options;
    std::string nameBytes;
    juce::String name;
    juce::int64 count = 0;
    fs::path folder, packFolder, staging, ready;
    std::string tag;
    Identity staged;
    PackInstallResult result;

    juce::int64 total() const { return count + 3; }
    void report (juce::int64 done) const
    {
        if (options.progress)
            options.progress (done, total());
    }
    bool stopped() const { return options.shouldStop && options.shouldStop(); }

    // The name, then the member count.
    std::optional<juce::String> readHeader()
    {
        bool nameEnded = false;
        for (char c = 0; in.read (&c, 1) == 1;)
        {
            if (c == 0)
            {
                nameEnded = true;
                break;
            }
            if (nameBytes.size() >= maxNameBytes)
                return "the pack name is too long";
            nameBytes.push_back (c);
        }
        if (! SafeText::isWellFormedUtf8 (nameBytes.data(), nameBytes.size()))
            return "the pack name is not well-formed UTF-8";
        name = juce::String::fromUTF8 (nameBytes.data(), (int) nameBytes.size());
        result.packName = name;
        if (! nameEnded)
            return "the pack is cut short in its name";
        if (! isPackName (nameBytes))
            return "the pack name \"" + name + "\" is not a plain folder name";
        if (! readSize (in, count))
            return "the pack is cut short in its member count";
        // Every member takes at least its size field.
        if (const auto remaining = in.getNumBytesRemaining(); remaining >= 0 && count > remaining / sizeFieldBytes)
            return "the pack is cut short: it counts more members than its data holds";
        count = juce::jmax ((juce::int64) 0, count);
        return {};
    }

    std::optional<juce::String> makeStaging()
    {
        for (int attempt = 0; attempt < stagingAttempts; ++attempt)
        {
            tag = newTag();
            const auto candidate = folder / (stagingWord + "-" + tag);
            if (::mkdir (candidate.c_str(), 0777) == 0)
            {
                staging = candidate;
                return {};
            }
            if (errno != EEXIST)
                return "the pack cannot be staged in the capture folder: " + std::generic_category().message (errno);
        }
        return "no room to stage the pack";
    }

    // 1. Every member, complete, into the staging folder.
    std::optional<juce::String> stageMembers()
    {
        juce::HeapBlock<char> chunk (copyChunkBytes);
        for (juce::int64 index = 0; index < count; ++index)
        {
            if (stopped())
                return "the install was stopped";
            if (auto why = stageMember (index, chunk.get()))
                return why;
            report (index + 1);
        }
        return {};
    }

    std::optional<juce::String> stageMember (juce::int64 index, char* chunk)
    {
        const auto cutShort = "the pack is cut short in member " + juce::String (index);
        juce::int64 size = 0;
        if (! readSize (in, size))
            return cutShort;
        const auto remaining = in.getNumBytesRemaining();
        if (size > 0 && remaining >= 0 && size > remaining)
            return cutShort;
        if (size == 0 || (size < 0 && remaining == 0))
            return {}; // an empty member: no file of this index
        const auto target = staging / memberName (nameBytes, index);
        // Plain writes: the staged pack reaches the disk with one sync before it is marked
        // ready, not one per member.
        const int fd = ::open (target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0)
            return "a member cannot be staged";
        juce::int64 copied = 0;
        const auto copy = copyMember (fd, size, copied, chunk);
        if (::close (fd) != 0 && copy == Copy::done)
            return "a member cannot be staged";
        if (copy != Copy::done)
            return copy == Copy::stopped ? "the install was stopped" : "a member cannot be staged";
        if (size > 0 && copied < size)
            return cutShort;
        if (copied == 0)
        {
            std::error_code ec;
            fs::remove (target, ec);
        }
        else
        {
            ++result.written;
        }
        return {};
    }

    // A negative size takes whatever is left.
    Copy copyMember (int fd, juce::int64 size, juce::int64& copied, char* chunk)
    {
        while (size < 0 || copied < size)
        {
            if (stopped())
                return Copy::stopped;
            const auto want =
                size < 0 ? (juce::int64) copyChunkBytes : juce::jmin ((juce::int64) copyChunkBytes, size - copied);
            const auto got = in.read (chunk, (int) want);
            if (got <= 0)
                break;
            if (! writeAll (fd, chunk, got))
                return Copy::failed;
            copied += got;
        }
        return Copy::done;
    }

    // 2. What the old folder holds besides the replaced members comes along; old members that
    //    the pack empties are left behind (or, for the unnamed pack, marked for deletion).
    std::optional<juce::String> carryOldEntries()
    {
        if (! isRealFolder (packFolder))
            return {};
        bool listed = false;
        const auto entries = entriesOf (packFolder, &listed);
        if (! listed)
            return "the pack folder cannot be read";
        for (const auto& entry : entries)
        {
            const auto entryName = entry.filename().string();
            const auto index = memberIndex (entryName, nameBytes);
            const bool replaced = index >= 0 && index < count;
            if (replaced && isRealFolder (entry))
                return "a member file's place is taken by a folder";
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
                            return "a member's deletion cannot be staged";
                    }
                }
            }
            else if (! nameBytes.empty() && ! carryOver (entry, staging / entryName))
            {
                return "a file of the old pack folder cannot be kept";
            }
        }
        return {};
    }

    // 3. Staged completely: on disk, then marked ready.
    std::optional<juce::String> markReady()
    {
        // A write-back error (a full disk) shows up here: the old pack then stays.
        if (const int fd = ::open (staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0)
        {
            const bool synced = ::syncfs (fd) == 0;
            ::close (fd);
            if (! synced)
                return juce::String ("the staged pack cannot be written to disk");
        }
        const auto identity = identityOf (staging);
        ready = folder / (readyWord + "-" + tag + "." + nameBytes);
        std::string why;
        if (! identity || ! renameTo (staging, ready, why))
            return "the staged pack cannot be put in place: " + why;
        staged = *identity;
        report (count + 1);
        return {};
    }

    // 4. In place: the unnamed pack's members one by one, a named pack's folder by renames.
    PackInstallResult putInPlace()
    {
        if (nameBytes.empty())
        {
            moveLooseMembersIn (ready, folder);
            report (total());
            result.installed = true;
            return result;
        }
        const auto aside = folder / (asideWord + "-" + tag + "." + nameBytes);
        std::string why;
        if (! swapIn (
                ready, staged, packFolder, aside, [this] (int step) { report (count + 1 + step); }, why))
        {
            clearAway (ready);
            return refused (name, "the pack folder cannot be replaced: " + why);
        }
        result.installed = true;
        if (! settleAside (aside, packFolder, why))
            result.error = "the old pack folder cannot be removed: " + why;
        return result;
    }
};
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
    return PackInstall (in, options).run (captureFolder);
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

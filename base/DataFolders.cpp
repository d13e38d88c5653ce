#include "base/DataFolders.h"
#include "base/NativePaths.h"
#include <juce_data_structures/juce_data_structures.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::File xdgRoot (const char* variable, const juce::File& fallback)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
    if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
        return juce::File (value);
    return fallback;
}

std::atomic<bool> userFoldersLeftAlone { false };

juce::String ensureFolder (const juce::File& folder)
{
    DataFolders::createFolder (folder);
    return folder.getFullPathName();
}
} // namespace

namespace DataFolders
{
namespace
{
// A temporary file's name: "." + stem + "." + process id (10 digits at most) + "." + 8 + ".tmp"
// stays within NAME_MAX (255 bytes).
constexpr size_t maxTemporaryNameStemBytes = 220;
} // namespace

juce::File userConfigRoot()
{
    return xdgRoot ("XDG_CONFIG_HOME", juce::File ("~/.config"));
}

juce::File userDataRoot()
{
    return xdgRoot ("XDG_DATA_HOME", juce::File ("~/.local/share"));
}

void leaveUserFoldersAlone()
{
    userFoldersLeftAlone = true;
}

bool mayChange (const juce::File& file)
{
    if (! userFoldersLeftAlone.load())
        return true;
    for (const auto& root : { userConfigRoot(), userDataRoot() })
        if (file == root || file.isAChildOf (root))
            return false;
    return true;
}

void createFolder (const juce::File& folder)
{
    if (! folder.isDirectory() && mayChange (folder))
        folder.createDirectory();
}

juce::String safePathComponent (const juce::String& name)
{
    juce::String result;
    for (auto c : name)
    {
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<'
            || c == '>' || c == '|')
            result << '_';
        else
            result << c;
    }
    result = result.trim();
    while (result.startsWithChar ('.'))
        result = result.substring (1);
    if (result.isEmpty())
        result = "Unnamed";
    return result.substring (0, 200);
}

juce::File hiddenTemporaryFileFor (const juce::File& target)
{
    // The target's name is shortened where the whole name would pass the file system's limit.
    auto name = target.getFileName();
    while (name.getNumBytesAsUTF8() > maxTemporaryNameStemBytes)
        name = name.dropLastCharacters (1);
    const auto prefix = "." + name + "." + juce::String ((juce::int64)::getpid()) + ".";
    auto& random = juce::Random::getSystemRandom();
    for (;;)
    {
        const auto candidate = target.getSiblingFile (
            prefix + juce::String::toHexString (random.nextInt()).paddedLeft ('0', 8) + temporarySuffix);
        if (! candidate.exists())
            return candidate;
    }
}

bool isTemporaryFileName (const juce::String& name, int& processId)
{
    // "." + target name + "." + process id + "." + eight hex digits + suffix
    if (! name.startsWithChar ('.') || ! name.endsWith (temporarySuffix))
        return false;
    const auto stem = name.dropLastCharacters ((int) std::strlen (temporarySuffix));
    const auto hex = stem.fromLastOccurrenceOf (".", false, false);
    const auto rest = stem.upToLastOccurrenceOf (".", false, false);
    const auto pid = rest.fromLastOccurrenceOf (".", false, false);
    const auto targetName = rest.upToLastOccurrenceOf (".", false, false);
    if (hex.length() != 8 || ! hex.containsOnly ("0123456789abcdef") || pid.isEmpty() || pid.length() > 9
        || ! pid.containsOnly ("0123456789") || targetName.length() < 2)
        return false;
    processId = pid.getIntValue();
    return processId > 0;
}

int removeStaleTemporaryFiles (const juce::File& folder, bool recursive)
{
    int removed = 0;
    if (! folder.isDirectory() || ! mayChange (folder))
        return removed;
    for (auto& entry : juce::RangedDirectoryIterator (folder, recursive, juce::String ("*") + temporarySuffix,
                                                      juce::File::findFiles, juce::File::FollowSymlinks::no))
    {
        int processId = 0;
        const auto file = entry.getFile();
        if (! isTemporaryFileName (file.getFileName(), processId))
            continue;
        // A save of a running process (another instance, or this one) is left alone.
        if (processId == (int) ::getpid() || ::kill ((pid_t) processId, 0) == 0 || errno != ESRCH)
            continue;
        if (file.deleteFile())
            ++removed;
    }
    return removed;
}

int removeStaleJuceTemporaryFiles (const juce::File& target, juce::RelativeTime minimumAge)
{
    const auto prefix = target.getFileNameWithoutExtension() + "_temp";
    const auto extension = target.getFileExtension();
    int removed = 0;
    if (! mayChange (target))
        return removed;
    for (auto& entry : juce::RangedDirectoryIterator (target.getParentDirectory(), false, prefix + "*" + extension,
                                                      juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        const auto hex = name.substring (prefix.length(), name.length() - extension.length());
        if (hex.isEmpty() || hex.length() > 8 || ! hex.containsOnly ("0123456789abcdef"))
            continue;
        if (juce::Time::getCurrentTime() - entry.getModificationTime() < minimumAge)
            continue;
        if (entry.getFile().deleteFile())
            ++removed;
    }
    return removed;
}

bool moveOver (const juce::File& source, const juce::File& target)
{
    // rename(2) alone: atomic, and it never replaces a folder (JUCE's move falls back to
    // deleting the target and copying).
    return ::rename (NativePaths::bytesOf (source.getFullPathName()).c_str(),
                     NativePaths::bytesOf (target.getFullPathName()).c_str())
           == 0;
}

namespace
{
// As the kernel's own limit on the links of one path.
constexpr int maxLinkHops = 40;

juce::Result failure (const char* what, int error)
{
    return juce::Result::fail (juce::String (what) + ": " + juce::String (std::strerror (error)));
}

std::string pathBytes (const juce::File& file)
{
    return NativePaths::bytesOf (file.getFullPathName());
}

// The file a write to the target lands in: the target, or the file its symbolic links end at
// (each link read relative to its own folder). A link that ends at nothing or loops fails.
juce::Result followLinks (const juce::File& target, juce::File& end)
{
    end = target;
    for (int hop = 0; hop <= maxLinkHops; ++hop)
    {
        struct stat info
        {};
        if (::lstat (pathBytes (end).c_str(), &info) != 0)
        {
            if (hop == 0)
                return juce::Result::ok(); // a new file (or one that fails with its own reason later)
            return errno == ENOENT ? juce::Result::fail ("the link points at \"" + end.getFullPathName()
                                                         + "\", which does not exist")
                                   : failure ("could not follow the link", errno);
        }
        if (! S_ISLNK (info.st_mode))
            return juce::Result::ok();
        char bytes[PATH_MAX];
        const auto length = ::readlink (pathBytes (end).c_str(), bytes, sizeof (bytes));
        if (length < 0 || (size_t) length >= sizeof (bytes))
            return failure ("could not read the link", length < 0 ? errno : ENAMETOOLONG);
        const auto linked = NativePaths::pathFromBytes (std::string (bytes, (size_t) length));
        end =
            juce::File::isAbsolutePath (linked) ? juce::File (linked) : end.getParentDirectory().getChildFile (linked);
    }
    return failure ("could not follow the link", ELOOP);
}

// True when the file is a regular file holding exactly these bytes.
bool holdsExactly (const juce::File& file, const void* data, size_t size)
{
    struct stat info
    {};
    if (::stat (pathBytes (file).c_str(), &info) != 0 || ! S_ISREG (info.st_mode)
        || (juce::uint64) info.st_size != (juce::uint64) size)
        return false;
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;
    constexpr size_t chunkBytes = 64 * 1024;
    juce::HeapBlock<char> chunk (chunkBytes);
    const auto* expected = static_cast<const char*> (data);
    for (size_t done = 0; done < size;)
    {
        const auto want = std::min (chunkBytes, size - done);
        if (in.read (chunk, (int) want) != (int) want || std::memcmp (chunk, expected + done, want) != 0)
            return false;
        done += want;
    }
    return true;
}

juce::Result writeWhole (int fd, const void* data, size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    for (size_t written = 0; written < size;)
    {
        const auto n = ::write (fd, bytes + written, size - written);
        if (n > 0)
            written += (size_t) n;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return failure ("could not write", n == 0 ? ENOSPC : errno);
    }
    return juce::Result::ok();
}

// Writes the bytes to a new file, on disk when this returns ok. Its permission bits are the kept
// ones when given (whole, past the umask), else the usual ones for a new file.
juce::Result writeNewFile (const juce::File& file, const void* data, size_t size, std::optional<mode_t> keptMode)
{
    const int fd = ::open (pathBytes (file).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return failure ("could not create the file", errno);
    auto result = juce::Result::ok();
    if (keptMode.has_value() && ::fchmod (fd, *keptMode) != 0)
        result = failure ("could not keep the permissions", errno);
    if (result.wasOk())
        result = writeWhole (fd, data, size);
    if (result.wasOk() && ::fsync (fd) != 0)
        result = failure ("could not write", errno);
    struct stat info
    {};
    if (result.wasOk() && (::fstat (fd, &info) != 0 || (juce::uint64) info.st_size != (juce::uint64) size))
        result = juce::Result::fail ("could not write: the file came out at another size");
    if (::close (fd) != 0 && result.wasOk())
        result = failure ("could not write", errno);
    return result;
}

void syncFolder (const juce::File& folder)
{
    // The rename reaches the disk too; a folder that cannot be opened for that is left as it is.
    if (const int fd = ::open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

juce::Result replaceFileSafely (const juce::File& given, const void* data, size_t size)
{
    if (! mayChange (given))
        return juce::Result::fail ("the user's folders are left alone");
    // A symbolic link stays: the file it ends at is replaced, in that file's folder.
    juce::File target;
    if (const auto followed = followLinks (given, target); followed.failed())
        return followed;
    if (! mayChange (target))
        return juce::Result::fail ("the user's folders are left alone");
    if (target.isDirectory())
        return juce::Result::fail ("a folder has this name");
    if (holdsExactly (target, data, size))
        return juce::Result::ok();
    const auto folder = target.getParentDirectory();
    if (const auto made = folder.createDirectory(); made.failed())
        return juce::Result::fail ("could not create the folder: " + made.getErrorMessage());
    // The new file keeps the permission bits of the one it replaces.
    std::optional<mode_t> keptMode;
    struct stat old
    {};
    if (::stat (pathBytes (target).c_str(), &old) == 0)
        keptMode = old.st_mode & 07777;
    const auto temp = hiddenTemporaryFileFor (target);
    auto result = writeNewFile (temp, data, size, keptMode);
    if (result.wasOk() && ! moveOver (temp, target))
        result = failure ("could not replace the file", errno);
    if (result.failed())
    {
        temp.deleteFile();
        return result;
    }
    syncFolder (folder);
    return result;
}

juce::Result replaceFileSafely (const juce::File& target, const juce::String& text)
{
    return replaceFileSafely (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::Result replaceFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    juce::MemoryOutputStream out;
    if (! write (out))
        return juce::Result::fail ("the content could not be made");
    return replaceFileSafely (target, out.getData(), out.getDataSize());
}

void reportFailedSave (const juce::File& target, const juce::Result& result)
{
    // Where the user's folders are left alone on purpose, nothing is said. A failed save leaves
    // the file it would have replaced (through a link too) as it was.
    if (result.failed() && mayChange (target))
        std::fprintf (stderr, "Rigmora: %s was not saved (%s)%s.\n", target.getFullPathName().toRawUTF8(),
                      result.getErrorMessage().toRawUTF8(), target.existsAsFile() ? "; the previous file is kept" : "");
}

juce::Result savePropertiesAtQuit (juce::PropertiesFile& properties)
{
    auto result = juce::Result::ok();
    if (properties.needsToBeSaved())
    {
        // As PropertiesFile::saveAsXml makes it: a value that parses as XML is kept as an element.
        juce::XmlElement document ("PROPERTIES");
        {
            const juce::ScopedLock lock (properties.getLock());
            const auto& values = properties.getAllProperties();
            for (int i = 0; i < values.size(); ++i)
            {
                auto* entry = document.createNewChildElement ("VALUE");
                entry->setAttribute ("name", values.getAllKeys()[i]);
                if (auto element = juce::parseXML (values.getAllValues()[i]))
                    entry->addChildElement (element.release());
                else
                    entry->setAttribute ("val", values.getAllValues()[i]);
            }
        }
        result = replaceFileSafely (properties.getFile(), document.toString());
        reportFailedSave (properties.getFile(), result);
    }
    // Told once: JUCE's own save, on the way out, would try again without a word.
    properties.setNeedsToBeSaved (false);
    return result;
}
} // namespace DataFolders

juce::String getUserDataFolder()
{
    auto folder = DataFolders::userConfigRoot().getChildFile ("Rigmora");
    return ensureFolder (folder) + juce::File::getSeparatorString();
}

juce::String getSharedDataFolder()
{
    return ensureFolder (DataFolders::userDataRoot().getChildFile ("Korvane").getChildFile ("RigmoraData"));
}

juce::String getUserPresetFolder()
{
    getUserDataFolder();
    return ensureFolder (DataFolders::userConfigRoot().getChildFile ("Rigmora").getChildFile ("User Presets"))
           + juce::File::getSeparatorString();
}

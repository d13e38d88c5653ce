#include "base/DataFolders.h"
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <signal.h>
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
    if (! folder.isDirectory() && DataFolders::mayChange (folder))
        folder.createDirectory();
    return folder.getFullPathName();
}
} // namespace

namespace DataFolders
{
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
    const auto prefix = "." + target.getFileName() + "." + juce::String ((juce::int64)::getpid()) + ".";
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
    return ::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool replaceFileSafely (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    if (! mayChange (target))
        return false;
    target.getParentDirectory().createDirectory();
    const auto temp = hiddenTemporaryFileFor (target);
    bool written = false;
    {
        juce::FileOutputStream out (temp);
        written = out.openedOk() && write (out);
        if (written)
        {
            out.flush();
            written = ! out.getStatus().failed();
        }
    }
    if (written && moveOver (temp, target))
        return true;
    temp.deleteFile();
    return false;
}

bool replaceFileSafely (const juce::File& target, const void* data, size_t size)
{
    return replaceFileSafely (target, [&] (juce::OutputStream& out) { return size == 0 || out.write (data, size); });
}

bool replaceFileSafely (const juce::File& target, const juce::String& text)
{
    return replaceFileSafely (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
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

/*
 * Finds the per-user config and data roots from the XDG environment variables and builds the
 * program's folders under them, creating any that are missing. It also writes files through a
 * temporary sibling. The folder getters return path text: the user and preset folders end with a
 * separator, and the shared folder does not.
 */
#include "core/base/DataFolders.h"

namespace
{
juce::File xdgRoot (const char* variable, const juce::File& fallback)
{
    const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
    // A relative or empty value is ignored, so XDG_CONFIG_HOME=conf falls back to the default
    // root.
    if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
        return juce::File (value);
    return fallback;
}

juce::String ensureFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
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

juce::String safePathComponent (const juce::String& name)
{
    juce::String result;
    for (auto c : name)
    {
        if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"'
            || c == '<' || c == '>' || c == '|')
            result << '_';
        else
            result << c;
    }
    result = result.trim();
    // Leading dots go after trimming, so " ..x" becomes "x" and ".." becomes empty, then
    // "Unnamed".
    while (result.startsWithChar ('.'))
        result = result.substring (1);
    if (result.isEmpty())
        result = "Unnamed";
    // Cut to the first 200 characters.
    return result.substring (0, 200);
}

bool replaceFileSafely (const juce::File& target, const void* data, size_t size)
{
    target.getParentDirectory().createDirectory();
    juce::TemporaryFile temp (target);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        // Zero bytes skip the write, so an empty payload still replaces the target with the
        // freshly opened, empty temporary file.
        if (size > 0 && ! out.write (data, size))
            return false;
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    return temp.overwriteTargetFileWithTemporary();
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
    // Also makes the Rigmora folder; its returned text is not used.
    getUserDataFolder();
    return ensureFolder (DataFolders::userConfigRoot().getChildFile ("Rigmora").getChildFile ("User Presets"))
         + juce::File::getSeparatorString();
}

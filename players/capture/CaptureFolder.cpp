#include "players/capture/CaptureFolder.h"
#include "base/DataFolders.h"
#include "base/NativePaths.h"

#include <cstring>

namespace ProfilingPlayerGUI
{
bool isPlainFileName (const juce::String& name)
{
    if (name.isEmpty() || name == "." || name == ".." || name.startsWithChar ('~')
        || NativePaths::bytesOf (name).size() > 255)
        return false;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p == '/' || *p == '\\' || *p < 0x20 || *p == 0x7f)
            return false;
    return true;
}

juce::File captureFolder()
{
    return DataFolders::userConfigRoot().getChildFile ("Korvane").getChildFile ("Snapshots");
}

juce::File captureIRFolder()
{
    return DataFolders::userConfigRoot().getChildFile ("Korvane").getChildFile ("Drellwick");
}

juce::File resolveSavedCapture (const juce::String& relativeName)
{
    // Checked as text before any path call: JUCE takes a leading "~" as the home folder (a
    // "~name" that is no user makes a path whose parent is itself), and its string operations
    // step past the end of malformed UTF-8.
    const auto* raw = relativeName.toRawUTF8();
    const auto rawSize = std::strlen (raw);
    if (rawSize == 0 || rawSize > maxSavedNameBytes || ! NativePaths::isPathUtf8 (raw, rawSize))
        return {};
    if (rawSize >= 2 && raw[1] == ':') // a drive letter: saved on another system
        return {};
    const auto name = relativeName.replaceCharacter ('\\', '/');
    // Escape characters stand only for bytes that do not form UTF-8, as a folder walk makes them.
    if (NativePaths::pathFromBytes (NativePaths::bytesOf (name)) != name)
        return {};
    juce::StringArray parts;
    parts.addTokens (name, "/", {});
    for (const auto& part : parts)
        if (! isPlainFileName (part))
            return {};
    return juce::File (captureFolder().getFullPathName() + "/" + parts.joinIntoString ("/"));
}

juce::String savedCaptureName (const juce::String& fullPath)
{
    const juce::String marker = "/Korvane/Snapshots/";
    const auto at = fullPath.replaceCharacter ('\\', '/').indexOfIgnoreCase (marker);
    return at < 0 ? juce::String() : fullPath.substring (at + marker.length());
}
} // namespace ProfilingPlayerGUI

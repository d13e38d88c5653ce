// Saved capture names as a state read from a file holds them (raw bytes, JUCE keeps malformed
// UTF-8 as it is): a name resolves to nothing, or to a path below the capture folder whose
// saved name is the name itself; an exact name's escaped text stands for the same bytes again.
#include "players/capture/CaptureFolder.h"
#include "base/NativePaths.h"
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const auto* start = bytes.c_str();
    const juce::String name (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + std::strlen (start)));
    // Stored exact names: what the text stands for comes back from its own escaped text.
    if (const auto path = NativePaths::pathFromEscapedText (name))
    {
        const auto again = NativePaths::pathFromEscapedText (NativePaths::escapedText (*path));
        if (! again || NativePaths::bytesOf (*again) != NativePaths::bytesOf (*path))
            __builtin_trap();
        ProfilingPlayerGUI::resolveSavedCapture (*path);
    }
    const auto file = ProfilingPlayerGUI::resolveSavedCapture (name);
    if (file == juce::File())
        return 0;
    const auto folder = ProfilingPlayerGUI::captureFolder().getFullPathName() + "/";
    const auto path = file.getFullPathName();
    if (! path.startsWith (folder) || path.length() <= folder.length() || path.contains ("/../")
        || path.endsWith ("/..") || path.contains ("/./") || path.contains ("//"))
        __builtin_trap();
    if (ProfilingPlayerGUI::savedCaptureName (path) != name.replaceCharacter ('\\', '/'))
        __builtin_trap();
    return 0;
}

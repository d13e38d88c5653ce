#pragma once
// The factory presets the build generates (tools/presetgen), for test programs built with them.
#include "base/DataFolders.h"
#include <juce_core/juce_core.h>

namespace testkit
{
// The generated "Presets/" folder; a missing file when the program is built without it.
inline juce::File factoryPresetSource()
{
#ifdef RIG_FACTORY_PRESETS_FOLDER
    return juce::File (RIG_FACTORY_PRESETS_FOLDER);
#else
    return {};
#endif
}

// Copies them into the shared data folder's "Presets/", as the set-up does; false without them.
inline bool installFactoryPresets()
{
    const auto source = factoryPresetSource();
    return source.isDirectory() && source.copyDirectoryTo (juce::File (getSharedDataFolder() + "/" + "Presets"));
}
// Takes the installed factory presets out of the shared data folder again (other files stay).
inline void removeFactoryPresets()
{
    const juce::File installed (getSharedDataFolder() + "/" + "Presets");
    for (const auto& entry : factoryPresetSource().findChildFiles (juce::File::findFilesAndDirectories, false))
        installed.getChildFile (entry.getFileName()).deleteRecursively();
}
} // namespace testkit

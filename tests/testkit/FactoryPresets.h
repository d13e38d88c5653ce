#pragma once
// The factory presets and cabinets the build generates (tools/presetgen, tools/cabgen), for test
// programs built with them.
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

// The generated "Cabs/" folder; a missing file when the program is built without it.
inline juce::File factoryCabinetSource()
{
#ifdef RIG_FACTORY_CABS_FOLDER
    return juce::File (RIG_FACTORY_CABS_FOLDER);
#else
    return {};
#endif
}

// Copies a generated folder into the shared data folder's folder of its name, as the set-up
// does; false without it.
inline bool installFactoryFolder (const juce::File& source)
{
    return source.isDirectory()
           && source.copyDirectoryTo (juce::File (getSharedDataFolder()).getChildFile (source.getFileName()));
}
// Takes what a generated folder installed out of the shared data folder again (other files stay).
inline void removeFactoryFolder (const juce::File& source)
{
    const auto installed = juce::File (getSharedDataFolder()).getChildFile (source.getFileName());
    for (const auto& entry : source.findChildFiles (juce::File::findFilesAndDirectories, false))
        installed.getChildFile (entry.getFileName()).deleteRecursively();
}

inline bool installFactoryPresets()
{
    return installFactoryFolder (factoryPresetSource());
}
inline void removeFactoryPresets()
{
    removeFactoryFolder (factoryPresetSource());
}
} // namespace testkit

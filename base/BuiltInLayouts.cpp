/*
 * Both name lookups scan the compiled LayoutTable from first to last and compare each key with
 * strcmp, so the first entry with an equal key wins; find turns that entry's bytes into a String,
 * and getKeys lists the keys in table order.
 */
#include "base/BuiltInLayouts.h"
#include "base/GearRegistry.h"
#include "resources/LayoutTable.h"
#include <cstring>

namespace BuiltInLayouts
{
const char* findText (const char* key, int& size)
{
    // Zeroed first, so a null key or a key with no match leaves the caller with size 0.
    size = 0;
    if (key == nullptr)
        return nullptr;

    for (int i = 0; i < LayoutTable::entryCount; ++i)
    {
        const auto& entry = LayoutTable::entries[i];
        if (std::strcmp (entry.key, key) == 0)
        {
            size = entry.size;
            return entry.text;
        }
    }
    return nullptr;
}

juce::String find (const juce::String& key)
{
    int size = 0;
    // The stored size is passed along, so the text is decoded without being measured again.
    if (const char* text = findText (key.toRawUTF8(), size))
        return juce::String::fromUTF8 (text, size);
    return {};
}

juce::StringArray getKeys()
{
    juce::StringArray keys;
    for (int i = 0; i < LayoutTable::entryCount; ++i)
        keys.add (LayoutTable::entries[i].key);
    return keys;
}
} // namespace BuiltInLayouts

namespace
{
juce::StringArray collectionNames (PanelFormat panel)
{
    juce::StringArray names;
    // Only collection rows of the wanted panel are kept, in the order the registry lists them.
    for (auto* m = GearRegistry::begin(); m != GearRegistry::end(); ++m)
        if (m->kind == GearKind::collection && m->panel == panel)
            names.add (m->displayName);
    return names;
}
} // namespace

// Filled once during static initialisation.
const juce::StringArray collectionAmpNames = collectionNames (PanelFormat::amp);
const juce::StringArray collectionPedalNames = collectionNames (PanelFormat::pedal);

const juce::StringArray micNames { "Dynamic 57V",   "Dynamic 57M", "Condenser U47F", "Ribbon 160",
                                   "Dynamic 906",   "Dynamic 545", "Dynamic 421M",   "Condenser 87",
                                   "Condenser 414", "Dynamic 7B",  "Ribbon 121" };

const juce::StringArray legacyMicNames { "Dynamic 57V", "SC-57",       "Condenser U47F", "Ribbon 160",
                                         "Dynamic 906", "Dynamic 545", "SC-421",         "SC-87",
                                         "SC-414",      "SC-7B",       "SC-121" };

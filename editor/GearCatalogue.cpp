/*
 * Builds the built-in gear catalogue from the gear registry. For each menu list, models are
 * grouped under the headers of a fixed group table, each group is sorted by menu position, and
 * every row gets a search text. The lists and tab arrays are function-local statics built on the
 * first call and shared afterwards. rowText and tabShows are the matching rule the menu filters
 * use: a tab shows a row when its lower-cased name is a substring of the row's text.
 */
#include "editor/GearCatalogue.h"
#include "base/GearRegistry.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// A header of a menu list: its text and its search text. A list's rows before its first
// header stand under the group "".
struct Group
{
    const char* name;
    const char* searchText;
};

// The order of this table is the display order of the headers, and each group's rows follow its
// header.
const Group ampGroups[] = {
    { "Captures", "captures" }, { "Full Amps", "full amps" }, { "Doravo 2", "doravo" },
    { "Doravo 2 Bass", "" },    { "Doravo 2 +", "doravo+" },
};
// An entry with an empty name adds no header row; it collects the models whose group is the empty
// string.
const Group pedalGroups[] = { { "", "" }, { "Doravo 2", "" } };
const Group rackGroups[] = { { "", "" } };

// The search text of a row: the category word followed directly by the tags. A collection
// model's names the collection, then its name words and genres (a pedal's genres first).
juce::String searchTextOf (const GearModel& m)
{
    // For a non-collection model there is no separator: category "amp" with tags "hot,loud" gives
    // "amphot,loud".
    if (m.kind != GearKind::collection)
        return juce::String (m.menu.category) + m.menu.tags;

    // The fixed words come first. Pedals then add genres before tags, and other lists add tags
    // before genres; empty pieces from blank fields are dropped before joining with commas.
    juce::StringArray tags { "doravo2", "doravo", "doravo 2" };
    const bool pedal = m.menu.list == GearMenuList::pedals;
    tags.addArray (juce::StringArray::fromTokens (pedal ? m.menu.genres : m.menu.tags, ",", ""));
    tags.addArray (juce::StringArray::fromTokens (pedal ? m.menu.tags : m.menu.genres, ",", ""));
    tags.removeEmptyStrings();
    return tags.joinIntoString (",");
}

template <size_t N>
juce::Array<GearCatalogueEntry> listOf (GearMenuList list, const Group (&groups)[N])
{
    juce::Array<GearCatalogueEntry> entries;
    for (const auto& group : groups)
    {
        // A named group emits a header row with gear id "info" and the group's search text.
        if (*group.name != 0)
            entries.add ({ group.name, "info", group.searchText, {}, {} });

        std::vector<const GearModel*> rows;
        // The whole registry is scanned for each group, so a model whose group names no entry in
        // the table never appears.
        for (auto* m = GearRegistry::begin(); m != GearRegistry::end(); ++m)
            if (m->menu.list == list && std::strcmp (m->menu.group, group.name) == 0)
                rows.push_back (m);
        // stable_sort keeps registry order among models with equal positions.
        std::stable_sort (rows.begin(), rows.end(),
                          [] (const GearModel* a, const GearModel* b) { return a->menu.position < b->menu.position; });
        for (const auto* m : rows)
            entries.add ({ m->menuName(), m->menuGearId(), searchTextOf (*m), m->menu.icon, {} });
    }
    return entries;
}
} // namespace

namespace GearCatalogue
{
const juce::Array<GearCatalogueEntry>& amps()
{
    static const auto list = listOf (GearMenuList::amps, ampGroups);
    return list;
}
const juce::Array<GearCatalogueEntry>& pedals()
{
    static const auto list = listOf (GearMenuList::pedals, pedalGroups);
    return list;
}

const juce::Array<GearCatalogueEntry>& rack()
{
    static const auto list = listOf (GearMenuList::rack, rackGroups);
    return list;
}

const juce::StringArray& ampTabs()
{
    static const juce::StringArray tabs { "Captures", "Full Amps", "Doravo 2", "Doravo2 +", "High-Gain",
                                          "Crunch",   "Clean",     "Custom",   "Bass" };
    return tabs;
}

const juce::StringArray& pedalTabs()
{
    static const juce::StringArray tabs { "Doravo 2",     "BRUMHAL Pedal Pack",
                                          "Drive Pack A", "Drive Pack B",
                                          "Mirrel Pack",  "Overdrive",
                                          "Boost",        "Distortion",
                                          "Fuzz",         "Compressor",
                                          "EQ",           "Reverb",
                                          "Dynamics",     "Echo",
                                          "Chorus",       "Modulation",
                                          "Delay" };
    return tabs;
}

const juce::StringArray& cabTabs()
{
    static const juce::StringArray tabs { "Default Cabs", "4x12", "2x12", "Bass" };
    return tabs;
}

juce::String rowText (const GearCatalogueEntry& entry)
{
    return entry.searchText + entry.displayName.toLowerCase();
}

bool tabShows (const juce::String& tabName, const juce::String& text)
{
    return text.contains (tabName.toLowerCase());
}
} // namespace GearCatalogue

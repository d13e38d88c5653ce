#pragma once
#include <juce_graphics/juce_graphics.h>

// One row of the gear catalogue: display name, gear id ("info" marks a header row), search
// text, icon name ("#ICN": the entry carries its own icon) and icon.
struct GearCatalogueEntry
{
    juce::String displayName, gearId, searchText, iconName;
    juce::Image icon;

    bool isHeader() const { return gearId == "info"; }
};

// The built-in catalogue: the lists of the amp, pedal and rack slots in display order and the
// tab names of the menus. Constant data, made once per process.
namespace GearCatalogue
{
const juce::Array<GearCatalogueEntry>& amps();
const juce::Array<GearCatalogueEntry>& pedals();
const juce::Array<GearCatalogueEntry>& rack();
const juce::StringArray& ampTabs();
const juce::StringArray& pedalTabs();
const juce::StringArray& cabTabs();

// The text the tab and search filters read: the search text, then the display name lower-cased.
juce::String rowText (const GearCatalogueEntry& entry);

// A tab shows a row when its name, lower-cased, occurs in the row text.
bool tabShows (const juce::String& tabName, const juce::String& rowText);
} // namespace GearCatalogue

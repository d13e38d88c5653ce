/*
 * Checks the static gear catalogue against tables written in this test. It covers the row counts,
 * the tabs that show each row, header positions, search texts, icon names, and whether each
 * non-header row creates real gear. Rows are numbered as one running list: amps are 1–81, pedals
 * 82–117 and rack 118–125, and failure messages use these numbers. Each table entry spells a row's
 * expected tabs as letters. The test turns those letters into tab names and compares them with the
 * tabs for which GearCatalogue::tabShows accepts the row's text.
 */
#include <gtest/gtest.h>
#include "tests/menu/MenuKit.h"
#include "editor/GearCatalogue.h"
#include "core/GearFactory.h"
#include "tests/testkit/TestKit.h"

namespace
{
// Tab memberships per row, one letter per tab.
const std::map<char, const char*> ampTabLetters {
    { 'C', "Captures" }, { 'F', "Full Amps" }, { 'D', "Doravo 2" }, { 'P', "Doravo2 +" }, { 'H', "High-Gain" },
    { 'K', "Crunch" },   { 'L', "Clean" },     { 'U', "Custom" },   { 'B', "Bass" },
};
// The pedal and rack tables use this map. Several letters mean other tabs here than in the amp
// map: 'B' is Bass there but a drive pack here, and 'C', 'D', 'H', 'L' and 'U' also differ.
const std::map<char, const char*> pedalTabLetters {
    { 'D', "Doravo 2" },     { 'b', "BRUMHAL Pedal Pack" },
    { 'A', "Drive Pack A" }, { 'B', "Drive Pack B" },
    { 'M', "Mirrel Pack" },  { 'O', "Overdrive" },
    { 'S', "Boost" },        { 'X', "Distortion" },
    { 'Z', "Fuzz" },         { 'C', "Compressor" },
    { 'E', "EQ" },           { 'R', "Reverb" },
    { 'Y', "Dynamics" },     { 'H', "Echo" },
    { 'U', "Chorus" },       { 'W', "Modulation" },
    { 'L', "Delay" },
};

// Rows 1-81.
const char* const ampMemberships[] = {
    "C",   "C",   "C",   "F",   "FH",  "FH",  "FH",  "FH",   "FH",  "FH",  "FH",  "FHU", "FH",   "FKU",
    "FH",  "FH",  "FK",  "FHK", "FKL", "FKL", "FKL", "FH",   "D",   "DL",  "DLK", "DK",  "DH",   "DH",
    "DK",  "DH",  "DH",  "DH",  "DLK", "DLK", "DLK", "DLK",  "DH",  "DLK", "DLK", "DLK", "DLKH", "DLK",
    "DLK", "DLK", "DLK", "DLK", "DLK", "DLK", "DLK", "DLKH", "DLK", "DH",  "DK",  "DK",  "DK",   "DH",
    "DK",  "DK",  "DH",  "DH",  "DH",  "DH",  "DH",  "DH",   "DUH", "DH",  "DK",  "DH",  "DH",   "DB",
    "DB",  "DB",  "DB",  "DB",  "DB",  "D",   "PK",  "PK",   "PH",  "PK",  "PK",
};
// Rows 82-117, then 118-125.
const char* const pedalMemberships[] = {
    "OX", "bOSX", "bOX", "bOX", "L",  "L",  "OS", "OS", "OS", "CY", "W",  "UW", "W",  "SE", "AO", "AOS", "AZ", "MC",
    "MZ", "M",    "M",   "ML",  "BS", "BS", "BS", "D",  "DO", "DX", "DX", "DO", "DO", "DX", "DO", "DO",  "DX", "DO",
};
// Rack rows are checked against the pedal tabs and pedal letters, as the call for row 118 shows.
const char* const rackMemberships[] = { "E", "E", "CY", "CY", "RH", "UW", "HWL", "HWL" };

// map::at throws for a letter missing from the map, so a mistyped letter in a table stops the test
// instead of being skipped.
juce::StringArray tabsOf (const juce::String& letters, const std::map<char, const char*>& names)
{
    juce::StringArray tabs;
    for (auto c : letters)
        tabs.add (names.at ((char) c));
    return tabs;
}

// Asks tabShows about every tab for the same row text and keeps the tabs that accept it, in tab
// order.
juce::StringArray shownUnder (const GearCatalogueEntry& e, const juce::StringArray& tabs)
{
    juce::StringArray shown;
    for (const auto& t : tabs)
        if (GearCatalogue::tabShows (t, GearCatalogue::rowText (e)))
            shown.add (t);
    return shown;
}

// expected is indexed by list position, so each table needs at least list.size() entries. The
// ASSERT_EQ counts in the test guarantee this.
void expectMemberships (const juce::Array<GearCatalogueEntry>& list, const char* const* expected, int firstRow,
                        const juce::StringArray& tabs, const std::map<char, const char*>& letters)
{
    for (int i = 0; i < list.size(); ++i)
    {
        auto want = tabsOf (expected[i], letters);
        auto got = shownUnder (list[i], tabs);
        // Both sides are sorted, so the order of letters in a table entry does not matter: "FH"
        // and "HF" give the same result.
        want.sort (false);
        got.sort (false);
        EXPECT_EQ (got, want) << "row " << (firstRow + i) << " " << list[i].displayName;
    }
}
} // namespace

TEST (GearCatalogue, RowsAndTabMembershipsAsListed)
{
    const auto& amps = GearCatalogue::amps();
    const auto& pedals = GearCatalogue::pedals();
    const auto& rack = GearCatalogue::rack();
    // These are ASSERTs because the membership checks that follow would read past the ends of the
    // tables if the lists grew.
    ASSERT_EQ (amps.size(), 81);
    ASSERT_EQ (pedals.size(), 36);
    ASSERT_EQ (rack.size(), 8);
    EXPECT_EQ (GearCatalogue::ampTabs().size(), 9);
    EXPECT_EQ (GearCatalogue::pedalTabs().size(), 17);
    EXPECT_EQ (GearCatalogue::cabTabs(), juce::StringArray ({ "Default Cabs", "4x12", "2x12", "Bass" }));

    expectMemberships (amps, ampMemberships, 1, GearCatalogue::ampTabs(), ampTabLetters);
    expectMemberships (pedals, pedalMemberships, 82, GearCatalogue::pedalTabs(), pedalTabLetters);
    expectMemberships (rack, rackMemberships, 118, GearCatalogue::pedalTabs(), pedalTabLetters);

    // Header rows by position.
    juce::Array<int> headers;
    // Header positions use the running numbers: amp index i becomes i + 1, and pedal index i
    // becomes i + 82. Rack rows are not searched for headers.
    for (int i = 0; i < amps.size(); ++i)
        if (amps[i].isHeader())
            headers.add (i + 1);
    for (int i = 0; i < pedals.size(); ++i)
        if (pedals[i].isHeader())
            headers.add (i + 82);
    // As an example, 107 is pedals[25], so 107 − 82 = 25.
    EXPECT_EQ (headers, (juce::Array<int> { 1, 4, 23, 70, 76, 107 }));
    EXPECT_EQ (amps[75].displayName, "Doravo 2 +");
    EXPECT_EQ (amps[75].searchText, "doravo+");
    // amps[69] is row 70, one of the headers, and it has an empty search text.
    EXPECT_EQ (amps[69].searchText, "");

    // Search texts: category word directly followed by the tags; collection rows have none.
    EXPECT_EQ (amps[1].searchText, "capturessnapshots,mirabold,dsp");
    EXPECT_EQ (amps[23].searchText, "doravo2,doravo,doravo 2,marrowby,marrowby,clean");
    EXPECT_EQ (amps[43].searchText, "doravo2,doravo,doravo 2,saffel clean,saffelclean,clean,crunch");
    EXPECT_EQ (pedals[26].searchText, "doravo2,doravo,doravo 2,overdrive,fentrim");
    EXPECT_EQ (amps[70].searchText, "doravo2,doravo,doravo 2,norvast,norvastbass");

    // Icon names, including the one with a blank.
    EXPECT_EQ (amps[27].iconName, "Doravo2/icon Coskin");
    EXPECT_EQ (amps[24].iconName, "Doravo2/iconPellsworth");
    EXPECT_EQ (pedals[15].iconName, "Pedals/quorrel");
    EXPECT_EQ (pedals[23].iconName, "Pedals/pedalpackb/plaskett");
    // Every row in all three lists has an icon name exactly when it is not a header.
    for (const auto* list : { &amps, &pedals, &rack })
        for (const auto& e : *list)
            EXPECT_EQ (e.isHeader(), e.iconName.isEmpty()) << e.displayName;
}

TEST (GearCatalogue, EveryGearIdNamesRealGear)
{
    for (const auto* list : { &GearCatalogue::amps(), &GearCatalogue::pedals(), &GearCatalogue::rack() })
        for (const auto& e : *list)
        {
            if (e.isHeader())
                continue;
            // Headers have no gear id, so they are skipped above. Every other id must create gear
            // that is not a BlankFXProcessor, and the failing id is printed.
            auto gear = createGear (e.gearId);
            ASSERT_NE (gear, nullptr);
            EXPECT_EQ (dynamic_cast<BlankFXProcessor*> (gear.get()), nullptr) << e.gearId;
        }
}

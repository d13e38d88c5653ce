// What the public functions tell of every model id (name, state type, slots, gear menu rows with
// their tabs and search text, layout, parameter set) and the gear menu lists in order must equal
// the checked-in snapshot data/registry.txt. RIG_WRITE_REGISTRY_SNAPSHOT=1 rewrites it.
#include <gtest/gtest.h>
#include "cabinet/CabinetGear.h"
#include "core/GearFactory.h"
#include "base/BuiltInParameters.h"
#include "base/GearRegistry.h"
#include "editor/GearCatalogue.h"
#include "tests/testkit/ModelDocuments.h"
#include <cstdlib>
#include <map>

namespace
{
juce::String fnv1a (const juce::String& text)
{
    // Runs 64-bit FNV-1a over the text's UTF-8 bytes, so a whole layout or parameter text shrinks
    // to one short fingerprint on a snapshot line.
    juce::uint64 hash = 14695981039346656037ull;
    for (auto* p = text.toRawUTF8(); *p != 0; ++p)
    {
        hash ^= (juce::uint8) *p;
        hash *= 1099511628211ull;
    }
    // A hash that prints with fewer than 16 hex digits gets leading zeros, so every fingerprint
    // has the same width.
    return juce::String::toHexString ((juce::int64) hash).paddedLeft ('0', 16);
}

juce::String stateTypeOf (GearProcessor& gear)
{
    auto* manager = gear.getParameterManager();
    // Gear without a parameter manager reports "-", and that also becomes the key its menu rows
    // are grouped under in snapshot.
    return manager != nullptr ? manager->valueTreeState.state.getType().toString() : juce::String ("-");
}

// Every parameter: id, label, kind, range, step and default.
juce::String parameterText (GearProcessor& gear)
{
    auto* manager = gear.getParameterManager();
    if (manager == nullptr)
        return {};
    juce::String text;
    for (const auto& id : manager->parameterIds)
    {
        auto* p = manager->valueTreeState.getParameter (id);
        if (p == nullptr)
        {
            // A listed id with no parameter in the state is written as "<id> missing;" so it still
            // shows in the snapshot instead of vanishing.
            text << id << " missing;";
            continue;
        }
        const auto& range = p->getNormalisableRange();
        // Each kind is tried by dynamic_cast, and a parameter of none of the three classes is
        // written as "other".
        const char* kind = dynamic_cast<juce::AudioParameterInt*> (p) != nullptr     ? "int"
                           : dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr ? "float"
                           : dynamic_cast<juce::AudioParameterBool*> (p) != nullptr  ? "bool"
                                                                                     : "other";
        // The name is capped at 100 characters, and the default is written in the parameter's own
        // range through convertFrom0to1. Each entry ends with ';', so the result is the entries
        // joined in parameterIds order.
        text << id << " " << p->getName (100) << " " << kind << " " << range.start << " " << range.end << " "
             << range.interval << " " << range.skew << " " << p->convertFrom0to1 (p->getDefaultValue()) << ";";
    }
    return text;
}

// Pairs a menu name with its row list and with the tab list that decides which tabs show each row.
// Both are references to what the catalogue functions return, so a Menu copies nothing.
struct Menu
{
    const char* name;
    const juce::Array<GearCatalogueEntry>& rows;
    const juce::StringArray& tabs;
};

// The gear menu lists; pedal and rack rows are filtered by the pedal tabs.
std::vector<Menu> menus()
{
    // This order fixes the order of the menu lines at the end of the snapshot and of the menus=
    // entries on each model line.
    return { { "amps", GearCatalogue::amps(), GearCatalogue::ampTabs() },
             { "pedals", GearCatalogue::pedals(), GearCatalogue::pedalTabs() },
             { "rack", GearCatalogue::rack(), GearCatalogue::pedalTabs() } };
}

juce::String tabsShowing (const GearCatalogueEntry& row, const juce::StringArray& tabs)
{
    juce::StringArray shown;
    // Tabs are listed in the menu's own tab order and joined with commas. A row that no tab shows
    // gives an empty string, so its line reads "tabs=" with nothing after it.
    for (const auto& tab : tabs)
        if (GearCatalogue::tabShows (tab, GearCatalogue::rowText (row)))
            shown.add (tab);
    return shown.joinIntoString (",");
}

juce::StringArray modelIds()
{
    // Built-in ids come first, then the collection amp and pedal names with spaces turned into
    // underscores, so "Big Amp" becomes "Big_Amp".
    auto ids = getBuiltInModelIds();
    for (const auto* names : { &collectionAmpNames, &collectionPedalNames })
        for (const auto& name : *names)
            ids.add (name.replaceCharacter (' ', '_'));
    return ids;
}

// The gear of each id, built once per snapshot and gone with it (before JUCE shuts down).
std::map<juce::String, std::unique_ptr<GearProcessor>> built;

GearProcessor& gearOf (const juce::String& id)
{
    // operator[] inserts an empty pointer for an id not seen yet, so the first request builds the
    // gear and later requests from either pass reuse it.
    auto& gear = built[id];
    if (gear == nullptr)
        gear = createGear (id);
    return *gear;
}

// One line per model id, then one per gear menu row in menu order.
juce::StringArray snapshot()
{
    // Menu rows by the state type of the gear their id builds.
    std::map<juce::String, juce::StringArray> rowsOfModel;
    juce::StringArray menuLines;
    for (const auto& menu : menus())
        for (int i = 0; i < menu.rows.size(); ++i)
        {
            const auto& row = menu.rows.getReference (i);
            menuLines.add (juce::String ("menu ") + menu.name + " " + juce::String (i) + " | " + row.displayName + " | "
                           + row.gearId + " | icon=" + row.iconName + " | tabs=" + tabsShowing (row, menu.tabs));
            // Header rows still get a menu line but are tied to no model.
            if (row.isHeader())
                continue;
            // Rows are grouped by the state type of the gear their id builds, not by the id. Two
            // ids whose gear shares a state type therefore list the same menu rows.
            rowsOfModel[stateTypeOf (gearOf (row.gearId))].add (juce::String (menu.name) + ":\"" + row.displayName
                                                                + "\" text=\"" + GearCatalogue::rowText (row)
                                                                + "\" tabs=" + tabsShowing (row, menu.tabs));
        }

    juce::StringArray lines;
    for (const auto& id : modelIds())
    {
        auto* gear = &gearOf (id);
        const auto type = stateTypeOf (*gear);
        const auto& rows = rowsOfModel[type];

        // Slots: the amp slot lists the amps menu; the pedal and rack slots list pedals and rack
        // alike; the cab slots hold the cabinet gear.
        juce::StringArray slots;
        // Each amps row adds "amp" once. Any other row adds "pedal,fx", so a "pedals:" row and a
        // "rack:" row give pedal,fx,pedal,fx, which the next step cuts to pedal,fx.
        for (const auto& row : rows)
        {
            if (row.startsWith ("amps:"))
                slots.addIfNotAlreadyThere ("amp");
            else
                slots.addArray ({ "pedal", "fx" });
        }
        slots.removeDuplicates (false);
        // An id that can also build cabinet gear gets "cab" after its other slots.
        if (createCabinetGear (id) != nullptr)
            slots.add ("cab");

        const auto name = gear->getName();
        // The id is tried first, so "name" appears only when the id finds no layout but the gear's
        // name does.
        const char* layoutFound = layoutOfModel (id).isNotEmpty()     ? "id"
                                  : layoutOfModel (name).isNotEmpty() ? "name"
                                                                      : "-";
        const auto* model = GearRegistry::resolve (id);
        const auto parameters = parameterText (*gear);
        // The parameter count is 0 for gear without a manager, and then the hash is of the empty
        // text.
        lines.add (id + " | name=" + name + " | type=" + type + " | slots=" + slots.joinIntoString (",")
                   + " | menus=" + (rows.isEmpty() ? juce::String ("-") : rows.joinIntoString (" "))
                   + " | layout=" + layoutFound + " " + fnv1a (gear->getLayoutXml()) + " | document="
                   + (model != nullptr && BuiltInParameters::find (model->parameters) != nullptr ? "yes" : "no")
                   + " | parameters="
                   + juce::String (
                       gear->getParameterManager() != nullptr ? gear->getParameterManager()->parameterIds.size() : 0)
                   + " " + fnv1a (parameters));
    }
    // Menu lines follow all model lines, so a menu change shows up apart from the model lines.
    lines.addArray (menuLines);
    // Emptying the map destroys every gear built for this snapshot before the test goes on.
    built.clear();
    return lines;
}

juce::File snapshotFile()
{
    return juce::File (RIG_MENU_TEST_DATA).getChildFile ("registry.txt");
}
} // namespace

TEST (RegistrySnapshot, ModelsAndMenusAreAsRecorded)
{
    const auto now = snapshot();
    // Only the variable's presence is checked, so any value, even 0, rewrites the file. The test
    // then returns without comparing anything.
    if (std::getenv ("RIG_WRITE_REGISTRY_SNAPSHOT") != nullptr)
    {
        const juce::String header =
            "# What the public functions tell of every model id (tests/menu/RegistrySnapshotTest.cpp):\n"
            "# id | name | state type | slots | gear menu rows (menu:\"name\", search text, tabs) | built-in layout\n"
            "# found by id or name, hash of the gear's layout | parameter document | parameter count, hash of the\n"
            "# parameter set; then the gear menu rows in order. To rewrite this file, run\n"
            "#   RIG_WRITE_REGISTRY_SNAPSHOT=1 build/test/tests/test_menu --gtest_filter='RegistrySnapshot.*'\n";
        ASSERT_TRUE (snapshotFile().replaceWithText (header + now.joinIntoString ("\n") + "\n"));
        std::cout << "[ written  ] " << now.size() << " lines to " << snapshotFile().getFullPathName() << std::endl;
        return;
    }

    juce::StringArray recorded;
    recorded.addLines (snapshotFile().loadFileAsString());
    recorded.removeEmptyStrings();
    // Blank lines and '#' lines such as the written header are dropped. The loop runs backwards so
    // that removing a line does not skip the one after it.
    for (int i = recorded.size(); --i >= 0;)
        if (recorded[i].startsWith ("#"))
            recorded.remove (i);
    // A missing file loads as no text, so the test fails here with the file's path instead of
    // passing with nothing to compare.
    ASSERT_FALSE (recorded.isEmpty()) << snapshotFile().getFullPathName();

    // The two passes name each line that exists on only one side, which is easier to read than a
    // dump of both arrays.
    juce::StringArray differences;
    for (const auto& line : recorded)
        if (! now.contains (line))
            differences.add ("recorded only: " + line);
    for (const auto& line : now)
        if (! recorded.contains (line))
            differences.add ("now only:      " + line);
    EXPECT_TRUE (differences.isEmpty()) << differences.joinIntoString ("\n");
    // When both sides hold the same lines, this still fails if their order differs or a line
    // repeats a different number of times.
    EXPECT_EQ (now, recorded) << "same lines, other order";
}

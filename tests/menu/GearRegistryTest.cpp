/*
 * Tests the gear registry, a table of rows that each give a model id, class name, display name,
 * layout and parameter documents, panel format and menu entry. The first test walks the rows from
 * begin() to end(). It cross-checks each row against the factory, the built-in layouts and
 * parameters, and the catalogue lists. The other tests check lookups by class, the factory's id
 * spellings, and which slots of the rig each piece of gear fits. The helpers map a live processor
 * to its demangled class name, a menu list to its catalogue, and a panel format to its slot-row
 * value.
 */
#include <gtest/gtest.h>
#include "core/GearFactory.h"
#include "core/PluginProcessor.h"
#include "base/BuiltInLayouts.h"
#include "base/BuiltInParameters.h"
#include "base/GearRegistry.h"
#include "editor/GearCatalogue.h"
#include "resources/ParameterTable.h"
#include "tests/testkit/TestKit.h"

#include <cxxabi.h>
#include <cstdlib>
#include <set>
#include <typeinfo>

namespace
{
// The ABI demangler allocates its result with malloc, so the text is copied into a juce::String
// before std::free. If demangling fails, the mangled name is used as it stands.
juce::String classNameOf (const GearProcessor& gear)
{
    int status = 0;
    char* name = abi::__cxa_demangle (typeid (gear).name(), nullptr, nullptr, &status);
    const juce::String result (status == 0 && name != nullptr ? name : typeid (gear).name());
    std::free (name);
    return result;
}

// GearMenuList::none gives null, and the test then skips the catalogue check for that row.
const juce::Array<GearCatalogueEntry>* catalogueOf (GearMenuList list)
{
    switch (list)
    {
        case GearMenuList::amps: return &GearCatalogue::amps();
        case GearMenuList::pedals: return &GearCatalogue::pedals();
        case GearMenuList::rack: return &GearCatalogue::rack();
        case GearMenuList::none: break;
    }
    return nullptr;
}

// The return after the switch covers an enum value that matches no case, which gives 0, the same
// value slotRowOf returns below for an unknown slot name.
unsigned slotRowOf (PanelFormat panel)
{
    switch (panel)
    {
        case PanelFormat::pedal: return SlotRows::pedal;
        case PanelFormat::rack: return SlotRows::rack;
        case PanelFormat::amp: return SlotRows::amp;
        case PanelFormat::cab: return SlotRows::cab;
    }
    return 0;
}
} // namespace

// Every row builds the gear of its class, named as the row says, with the row's layout,
// parameter document and menu entry.
TEST (GearRegistry, EveryRowResolves)
{
    // insert reports false for an id seen before, so a duplicate model id fails here.
    std::set<juce::String> ids;
    for (auto* row = GearRegistry::begin(); row != GearRegistry::end(); ++row)
    {
        const juce::String id (row->modelId);
        SCOPED_TRACE (id.toStdString());
        EXPECT_TRUE (ids.insert (id).second) << "id twice";
        EXPECT_EQ (GearRegistry::find (id), row);
        // Looking up the row's menu id must lead back to this same row, not to another with the
        // same spelling.
        EXPECT_EQ (GearRegistry::resolve (row->menuGearId()), row);
        EXPECT_TRUE (row->fits (slotRowOf (row->panel)));

        auto gear = createGear (id);
        ASSERT_NE (gear, nullptr);
        EXPECT_EQ (classNameOf (*gear), juce::String (row->className));
        EXPECT_EQ (gear->getName(), juce::String (row->displayName));
        if (auto* parameters = gear->getParameterManager())
            EXPECT_EQ (parameters->getName(), id.replaceCharacter (' ', '_'));

        // An empty C string in layout or parameters means the row names no document, and that
        // check is skipped.
        if (*row->layout != 0)
        {
            EXPECT_TRUE (BuiltInLayouts::find (row->layout).isNotEmpty());
            EXPECT_EQ (GearRegistry::layoutOf (id), juce::String (row->layout));
            // The gear shows the row's document (a channel amp rewrites its template).
            if (row->kind == GearKind::effect)
                EXPECT_EQ (gear->getLayoutXml(), BuiltInLayouts::find (row->layout));
        }
        if (*row->parameters != 0)
            EXPECT_NE (BuiltInParameters::find (row->parameters), nullptr);

        if (const auto* list = catalogueOf (row->menu.list))
        {
            // Each row in a menu list must match exactly one catalogue entry. Every
            // comma-separated genre must also appear somewhere in that entry's search text.
            int found = 0;
            for (const auto& entry : *list)
                if (entry.gearId == row->menuGearId())
                {
                    ++found;
                    EXPECT_EQ (entry.displayName, juce::String (row->menuName()));
                    EXPECT_EQ (entry.iconName, juce::String (row->menu.icon));
                    for (const auto& genre : juce::StringArray::fromTokens (row->menu.genres, ",", ""))
                        EXPECT_TRUE (entry.searchText.contains (genre)) << genre;
                }
            EXPECT_EQ (found, 1);
        }
    }
}

// Either name finds the other: a model id its class, a class every model it plays.
// The rows are the one list of which document a model uses: every built-in document is named by a
// row, but for the empty gear's layout, which the empty gear asks for by name.
TEST (GearRegistry, EveryBuiltInDocumentIsNamedByARow)
{
    // Every layout key must be named by some row, except the empty gear's layout, which, per the
    // next check, no row names.
    for (const auto& path : BuiltInLayouts::getKeys())
        EXPECT_TRUE (GearRegistry::findByLayout (path) != nullptr || path == BuiltInLayouts::emptyGearLayout)
            << path << " is named by no registry row";
    EXPECT_EQ (GearRegistry::findByLayout (BuiltInLayouts::emptyGearLayout), nullptr);

    // Each parameter table key is matched by a linear scan over all rows.
    for (int i = 0; i < ParameterTable::entryCount; ++i)
    {
        const juce::String path (ParameterTable::entries[i].key);
        bool named = false;
        for (auto* row = GearRegistry::begin(); row != GearRegistry::end(); ++row)
            named = named || path == row->parameters;
        EXPECT_TRUE (named) << path << " is named by no registry row";
    }
    // All collection rows share one parameter document.
    for (const auto* row : GearRegistry::ofKind (GearKind::collection))
        EXPECT_STREQ (row->parameters, GearRegistry::collectionParameters) << row->modelId;
}

TEST (GearRegistry, ClassNamesAndModelIdsFindEachOther)
{
    // The counts 61 and 7 pin the registry's contents, so adding or removing a row of these
    // classes changes this test.
    EXPECT_EQ (GearRegistry::classNameOf ("Rudoda"), "FasmirProcessor");
    const auto fasmir = GearRegistry::findByClass ("FasmirProcessor");
    ASSERT_EQ (fasmir.size(), 1);
    EXPECT_STREQ (fasmir[0]->modelId, "Rudoda");

    EXPECT_EQ (GearRegistry::findByClass ("PalomberProcessor").size(), 61);
    EXPECT_EQ (GearRegistry::findByClass ("DrivePedal").size(), 7);
    EXPECT_TRUE (GearRegistry::findByClass ("NoSuchProcessor").isEmpty());
    EXPECT_TRUE (GearRegistry::classNameOf ("NoSuchModel").isEmpty());

    for (auto* row = GearRegistry::begin(); row != GearRegistry::end(); ++row)
    {
        EXPECT_EQ (GearRegistry::classNameOf (row->modelId), juce::String (row->className));
        EXPECT_TRUE (GearRegistry::findByClass (row->className).contains (row)) << row->modelId;
    }
}

// The factory's spellings of an id: exact, a collection name with "_", blanks removed; the
// rest gives the empty gear.
TEST (GearRegistry, FactoryIdsResolveAsBefore)
{
    struct Case
    {
        const char* factoryId;
        // A null modelId means the factory id must resolve to no row.
        const char* modelId; // null: no row
    };
    // The cases pin the factory spellings: an underscore stands for a blank, and blanks may be
    // dropped ("Quenlow Haldrun" finds "QuenlowHaldrun"), but a name written without its blank
    // does not find a row that has one ("SaffelClean").
    const Case cases[] = {
        { "Quenlow Haldrun", "QuenlowHaldrun" },
        { "Tremolo Vossel", "TremoloVossel" },
        { "Saffel_Clean", "Saffel Clean" },
        { "Saffel Clean", "Saffel Clean" },
        { "SaffelClean", nullptr },
        { "IR Loader", nullptr },
        { "ossiter", nullptr },
        { "", nullptr },
        { "None", nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.factoryId);
        const auto* row = GearRegistry::resolve (c.factoryId);
        if (c.modelId == nullptr)
            EXPECT_EQ (row, nullptr);
        else
        {
            ASSERT_NE (row, nullptr);
            EXPECT_STREQ (row->modelId, c.modelId);
        }
    }

    const auto ids = getBuiltInModelIds();
    // There are 61 fewer built-in model ids than registry rows, and the list starts with IRLoader.
    EXPECT_EQ (ids.size(), GearRegistry::size() - 61);
    EXPECT_EQ (ids[0], "IRLoader");
}

// Every slot of the rig has its row, and gear goes only in the slots of its rows (an id the
// registry does not know is the empty gear, which goes anywhere).
TEST (GearRegistry, EachSlotOfTheRigTakesTheGearOfItsRow)
{
    // Every slot name of the processor maps to a row by its prefix: pedal, fx, cab, or otherwise
    // amp.
    for (const auto& slotName : Vessimov2AudioProcessor::slotNames())
    {
        const auto row = GearRegistry::slotRowOf (slotName);
        EXPECT_EQ (row, slotName.startsWith ("pedal") ? SlotRows::pedal
                        : slotName.startsWith ("fx")  ? SlotRows::rack
                        : slotName.startsWith ("cab") ? SlotRows::cab
                                                      : SlotRows::amp)
            << slotName;
    }
    // Names that only share a prefix, or differ in case, give 0, so the lookup needs a real slot
    // name.
    for (auto* other : { "", "pedal", "pedal10", "fx-1", "amp0", "Amp" })
        EXPECT_EQ (GearRegistry::slotRowOf (other), 0u) << other;

    struct Case
    {
        const char* gearId;
        const char* slotName;
        bool fits;
    };
    // An unknown gear id fits any real slot, but no gear fits an unknown slot name.
    const Case cases[] = {
        { "Grallow", "amp", true },
        { "Grallow", "pedal0", false },
        { "Grallow", "fx4", false },
        { "Grallow", "cab1", false },
        { "TollickDistortion", "pedal2", true },
        { "TollickDistortion", "fx0", true },
        { "TollickDistortion", "amp", false },
        { "IRLoader", "cab0", true },
        { "IRLoader", "pedal0", false },
        { "Saffel_Clean", "amp", true },
        { "NoSuchGear", "cab0", true },
        { "Grallow", "nowhere", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (GearRegistry::fitsSlot (c.gearId, c.slotName), c.fits) << c.gearId << " in " << c.slotName;
}

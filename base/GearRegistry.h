#pragma once
// The gear registry: one row per built-in model, the single source of its id, display name,
// class, the slot rows it may occupy, its catalogue entry, layout, parameter document and panel.
// The factories (core/GearFactory.cpp and the gear libraries' class makers), the gear menu's
// catalogue and the name and layout lookups all read these rows. Constant data; read without
// locks from any thread, also during static initialisation.
#include <juce_core/juce_core.h>

// What builds a model: the gear library (and so the factory function) its class belongs to.
enum class GearKind {
    amp,        // gear/amps, createAmpGear
    effect,     // gear/effects, createEffectGear
    collection, // gear/collection, createCollectionGear (one class for every collection model)
    capture,    // players/, createPlayerGear (the capture player and the capture amps)
    player,     // players/, createPlayerGear (the neural player)
    loader      // cabinet/, createCabinetGear (impulse-response and cabinet loaders)
};

// The slot rows a model may occupy (bit set). The pedal and rack slots offer pedals and rack
// gear alike.
namespace SlotRows
{
enum : unsigned { pedal = 1u << 0, amp = 1u << 1, rack = 1u << 2, cab = 1u << 3 };
}

// The panel a model's layout draws.
enum class PanelFormat {
    pedal, // "PedalPanel" 291 x 475 with a "power" footswitch
    rack,  // "FXPanel" 248.5 x 649, switched by its slot
    amp,   // "AmpPanel" 922 x 518
    cab    // the cabinet view's loader panel
};

// The gear menu list a model is offered in.
enum class GearMenuList { none, amps, pedals, rack };

// The model's row of the gear menu's catalogue. The menu shows the groups of a list in the order
// GearCatalogue gives them, the rows of a group by ascending position (equal positions keep
// registry order).
struct GearMenuEntry
{
    GearMenuList list;
    const char* group;    // the header the row stands under ("": before the list's first header)
    int position;         // order within the group
    const char* name;     // the menu's text (null: the display name)
    const char* gearId;   // the id the menu hands to the factory (null: the model id)
    const char* icon;     // graphics name of the row's icon
    const char* category; // the category word of the search text
    const char* tags;     // the tags of the search text, joined with ","
    const char* genres;   // genre words, joined with "," (part of the collection models' search text)
};

struct GearModel
{
    const char* modelId;     // factory id, parameter-set name and type of the saved state
    const char* displayName; // what the gear's getName returns
    const char* className;   // the class that plays the model (its file may carry the model's name)
    GearKind kind;
    unsigned slots; // SlotRows bits
    PanelFormat panel;
    bool oversampled;       // follows the slot's oversampling choice (effects)
    bool tempoSynced;       // follows the host tempo (effects)
    const char* layout;     // built-in layout document, path under resources/layouts ("": the gear makes its own)
    const char* parameters; // built-in parameter document, path under resources/parameters ("": its own)
    GearMenuEntry menu;
    const char* panelTitle; // the name the panel artwork shows (null: the display name)

    bool fits (unsigned slotRow) const noexcept { return (slots & slotRow) != 0; }
    const char* menuName() const noexcept { return menu.name != nullptr ? menu.name : displayName; }
    const char* menuGearId() const noexcept { return menu.gearId != nullptr ? menu.gearId : modelId; }
    const char* title() const noexcept { return panelTitle != nullptr ? panelTitle : displayName; }
};

namespace GearRegistry
{
// The parameter document that every collection model's row names.
constexpr const char* collectionParameters = "Collection.xml";

// Every row, in registry order.
const GearModel* begin() noexcept;
const GearModel* end() noexcept;
int size() noexcept;

// The row of this model id, matched exactly, or null.
const GearModel* find (const juce::String& modelId) noexcept;

// The row a factory id names: the exact id, a collection model's display name written with "_"
// for each blank, or the id of an amp, effect or capture with its blanks removed ("Quenlow
// Haldrun"); null for any other id.
const GearModel* resolve (const juce::String& factoryId) noexcept;

// The rows played by a class, and the class of a model id or class-named file ("Rudoda" ->
// "FasmirProcessor"); empty for an unknown id.
juce::Array<const GearModel*> findByClass (const juce::String& className);
juce::String classNameOf (const juce::String& modelId);

// The rows of one kind, in registry order.
juce::Array<const GearModel*> ofKind (GearKind kind);

// The model ids of one kind, in registry order.
juce::StringArray idsOfKind (GearKind kind);

// The row that names this layout document (its path under resources/layouts), or null.
const GearModel* findByLayout (const juce::String& layoutPath) noexcept;

// The path of the built-in layout document of a model id ("" when the row names none or the id
// is unknown).
juce::String layoutOf (const juce::String& modelId);

// The slot row of a slot as the processor state names it: "pedal0".."pedal4", "amp", "fx0".."fx4",
// "cab0", "cab1"; 0 for any other name.
unsigned slotRowOf (const juce::String& slotName) noexcept;

// Whether the gear a factory id names may go in the named slot: a registry model only in a slot
// of its rows; an id the registry does not know gives the empty gear, which goes anywhere.
bool fitsSlot (const juce::String& factoryId, const juce::String& slotName) noexcept;
} // namespace GearRegistry

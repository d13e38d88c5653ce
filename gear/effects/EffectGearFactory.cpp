/*
 * Builds effect gear from a model id. The registry row names a class, a fixed table matches that
 * name to a maker, and the maker builds the gear from the row. Most makers build straight from the
 * row; the drive pedal maker also needs a voicing looked up by the row's model id.
 */
#include "gear/effects/EffectGearFactory.h"
#include "gear/effects/Brumhal.h"
#include "gear/effects/Compressors.h"
#include "gear/effects/Delays.h"
#include "gear/effects/Dorrit.h"
#include "gear/effects/DrivePedal.h"
#include "gear/effects/Equalisers.h"
#include "gear/effects/GateAndOctave.h"
#include "gear/effects/KVVerb.h"
#include "gear/effects/Modulation.h"
#include "gear/effects/Quorrel.h"
#include "gear/effects/Tollick.h"
#include "gear/effects/Wahs.h"

#include <cstring>

namespace
{
template <typename Gear>
std::unique_ptr<GearProcessor> make (const GearModel& model)
{
    // The gear keeps a reference to the row, so the row must outlive the gear.
    return std::make_unique<Gear> (model);
}

// The drive pedals: one class, a voicing per model.
std::unique_ptr<GearProcessor> makeDrivePedal (const GearModel& model)
{
    // A row that names the drive pedal class but whose id has no voicing yields no gear.
    if (const auto* voicing = DriveVoicing::find (model.modelId))
        return std::make_unique<DrivePedal> (model, *voicing);
    return nullptr;
}

// The effect classes by name; the registry's rows say which class plays which model, and the
// gear gets its row.
struct EffectClass
{
    // Compared with the row's className by strcmp, so the match is exact and case-sensitive.
    const char* className;
    std::unique_ptr<GearProcessor> (*make) (const GearModel&);
};

// The formatter would read the template argument list as comparisons ("make < name>").
// clang-format off
#define RIG_EFFECT_CLASS(name) { #name, make<name> }
// clang-format on
const EffectClass classes[] = {
    { "DrivePedal", makeDrivePedal },
    RIG_EFFECT_CLASS (PlevinProcessor),
    RIG_EFFECT_CLASS (TremoloProcessor),
    RIG_EFFECT_CLASS (ChorusProcessor),
    RIG_EFFECT_CLASS (WahProcessor),
    RIG_EFFECT_CLASS (PedalEQProcessor),
    RIG_EFFECT_CLASS (HarnetPedalProcessor),
    RIG_EFFECT_CLASS (LumbardProcessor),
    RIG_EFFECT_CLASS (SpindrelProcessorTS),
    RIG_EFFECT_CLASS (SpindrelProcessor),
    RIG_EFFECT_CLASS (HoxleyProcessor),
    RIG_EFFECT_CLASS (BerrimacProcessor),
    RIG_EFFECT_CLASS (TheGateProcessor),
    RIG_EFFECT_CLASS (DunmarrowProcessor),
    RIG_EFFECT_CLASS (VelkProcessor),
    RIG_EFFECT_CLASS (TollickProcessor),
    RIG_EFFECT_CLASS (BrumhalDistortionProcessor),
    RIG_EFFECT_CLASS (BrumhalOverdriveProcessor),
    RIG_EFFECT_CLASS (BrumhalBoostProcessor),
    RIG_EFFECT_CLASS (GEQProcessor),
    RIG_EFFECT_CLASS (RackChorusProcessor),
    RIG_EFFECT_CLASS (RackCompressorProcessor),
    RIG_EFFECT_CLASS (RedRackCompressorProcessor),
    RIG_EFFECT_CLASS (KVVerbProcessor),
    RIG_EFFECT_CLASS (EvrandProcessor),
    RIG_EFFECT_CLASS (RackDelayProcessor),
    RIG_EFFECT_CLASS (RackDelayProcessorTS),
};
#undef RIG_EFFECT_CLASS
} // namespace

std::unique_ptr<GearProcessor> createEffectGear (const juce::String& modelId)
{
    // Only rows of effect kind are found; an id that belongs to another kind of gear gives null
    // here.
    const auto* row = EffectModels::find (modelId);
    if (row == nullptr)
        return nullptr;
    // The search runs in table order, and the first entry whose name matches builds the gear.
    for (const auto& c : classes)
        if (std::strcmp (row->className, c.className) == 0)
            return c.make (*row);
    // A row whose class name matches no entry in the table also gives null.
    return nullptr;
}

juce::StringArray getEffectGearModelIds()
{
    return GearRegistry::idsOfKind (GearKind::effect);
}

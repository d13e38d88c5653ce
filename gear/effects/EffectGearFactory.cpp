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

namespace
{
template <typename Gear>
std::unique_ptr<GearProcessor> make (const juce::String&)
{
    return std::make_unique<Gear>();
}

std::unique_ptr<GearProcessor> makeDrivePedal (const juce::String& modelId)
{
    if (const auto* voicing = DriveVoicing::find (modelId))
        return std::make_unique<DrivePedal> (*voicing);
    return nullptr;
}

struct Entry
{
    const char* modelId;
    std::unique_ptr<GearProcessor> (*make) (const juce::String&);
};

// In the order of the effect model table.
const Entry entries[] = {
    { "Ossiter", makeDrivePedal },
    { "OssiterX", makeDrivePedal },
    { "Yallower", makeDrivePedal },
    { "Plevin", make<PlevinProcessor> },
    { "TremoloVossel", make<TremoloProcessor> },
    { "ChorusMurrin", make<ChorusProcessor> },
    { "Wah", make<WahProcessor> },
    { "Brossel", make<PedalEQProcessor> },
    { "Dorrit", make<HarnetPedalProcessor> },
    { "Quorrel", make<LumbardProcessor> },
    { "Gaddle", makeDrivePedal },
    { "SpindrelTS", make<SpindrelProcessorTS> },
    { "Spindrel", make<SpindrelProcessor> },
    { "Hoxley", make<HoxleyProcessor> },
    { "Berrimac", make<BerrimacProcessor> },
    { "TheGate", make<TheGateProcessor> },
    { "Dunmarrow", make<DunmarrowProcessor> },
    { "Tumbrel", make<VelkProcessor> },
    { "ScorrinDrive", makeDrivePedal },
    { "Plaskett", makeDrivePedal },
    { "Gimbral1", makeDrivePedal },
    { "TollickDistortion", make<TollickProcessor> },
    { "BRUMHALDistortion", make<BrumhalDistortionProcessor> },
    { "BRUMHALOverdrive", make<BrumhalOverdriveProcessor> },
    { "BRUMHALBoost", make<BrumhalBoostProcessor> },
    { "Z-IV", make<GEQProcessor> },
    { "Chorus", make<RackChorusProcessor> },
    { "Compressor", make<RackCompressorProcessor> },
    { "CompressorRed", make<RedRackCompressorProcessor> },
    { "KVVerb", make<KVVerbProcessor> },
    { "Evrand", make<EvrandProcessor> },
    { "Delay", make<RackDelayProcessor> },
    { "DelayTS", make<RackDelayProcessorTS> },
};
} // namespace

std::unique_ptr<GearProcessor> createEffectGear (const juce::String& modelId)
{
    for (const auto& e : entries)
        if (modelId == e.modelId)
            return e.make (modelId);
    return nullptr;
}

juce::StringArray getEffectGearModelIds()
{
    juce::StringArray ids;
    for (const auto& e : entries)
        ids.add (e.modelId);
    return ids;
}

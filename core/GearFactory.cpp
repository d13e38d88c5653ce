#include "core/GearFactory.h"
#include "core/StandInGear.h"
#include "gear/amps/AmpGearFactory.h"
#include "gear/collection/PalomberProcessor.h"
#include "players/PlayerGearFactory.h"
#include "cabinet/CabinetGear.h"
#include "gear/effects/EffectGearFactory.h"
#include "core/base/BuiltInLayouts.h"

namespace
{
GearMaker& extraMaker()
{
    static GearMaker maker;
    return maker;
}

// A model id with the name its gear shows. Models whose class does not exist yet are played
// by the stand-in gear, named by the same id.
struct Model
{
    const char* id;
    const char* displayName;
};

// Ids tested first, unchanged (an id with a blank inside never matches them).
const Model namedModels[] = {
    { "IRLoader", "IR Loader" },
    { "CabLoader", "Cab Loader" },
    { "NAMPlayer", "NAM Player" },
};

// Ids tested with every blank removed, in this order.
const Model fixedModels[] = {
    { "_Torbek", "Torbek+" },
    { "Ossiter", "Ossiter" },
    { "OssiterX", "Ossiter X" },
    { "Yallower", "Yallower" },
    { "Plevin", "Plevin" },
    { "TremoloVossel", "Tremolo Vossel" },
    { "ChorusMurrin", "Chorus Murrin" },
    { "Wah", "Wah" },
    { "Brossel", "Brossel" },
    { "Dorrit", "Dorrit" },
    { "Quorrel", "Quorrel" },
    { "Gaddle", "Gaddle" },
    { "SpindrelTS", "Spindrel (TS)" },
    { "Spindrel", "Spindrel" },
    { "Hoxley", "Hoxley" },
    { "Berrimac", "Berrimac" },
    { "TheGate", "The Gate" },
    { "Dunmarrow", "Dunmarrow" },
    { "Tumbrel", "Tumbrel" },
    { "ScorrinDrive", "Scorrin Drive" },
    { "Plaskett", "Plaskett" },
    { "Gimbral1", "GIMBRAL-1" },
    { "TollickDistortion", "Tollick Distortion" },
    { "BRUMHALDistortion", "BRUMHAL Distortion" },
    { "BRUMHALOverdrive", "BRUMHAL Overdrive" },
    { "BRUMHALBoost", "BRUMHAL Boost" },
    { "Z-IV", "Z-IV" },
    { "Chorus", "Chorus" },
    { "Compressor", "VAD Comp" },
    { "CompressorRed", "ZIR Comp" },
    { "KVVerb", "KV-Verb" },
    { "Evrand", "Evrand" },
    { "Delay", "Delay" },
    { "DelayTS", "Delay (TS)" },
    { "Carvash", "Carvash" },
    { "Rudoda", "Rudoda" },
    { "Grallow", "Grallow" },
    { "Thrennic", "Thrennic" },
    { "Seltharn", "Seltharn" },
    { "Ammerlin", "Ammerlin" },
    { "Oskerin", "Oskerin" },
    { "Kettrix", "Kettrix" },
    { "QuenlowHaldrun", "Quenlow Haldrun" },
    { "Dravok", "Dravok" },
    { "Tarquess", "Tarquess" },
    { "Pindlewick", "Pindlewick" },
    { "Sybrand", "Sybrand" },
    { "Yolvek", "Yolvek" },
    { "Brindor", "Brindor" },
    { "Mirabold", "Mirabold" },
    { "Vaylith", "Vaylith" },
    { "Zentor", "Zentor" },
};

// The capture amps (players/DoravoExtra.cpp holds their data). The model name is also the
// display name.
const char* const captureAmps[] = { "Wembrin", "Cadrow", "Imbrel", "Prosk", "Faldric" };

std::unique_ptr<GearProcessor> standIn (const juce::String& stateType, const juce::String& displayName)
{
    return std::make_unique<StandInGear> (stateType, displayName);
}

// The gear of a model: its own class where one exists, else the stand-in.
std::unique_ptr<GearProcessor> build (const char* modelId, const char* displayName)
{
    if (auto amp = createAmpGear (modelId))
        return amp;
    if (auto player = createPlayerGear (modelId))
        return player;
    if (auto cab = createCabinetGear (modelId))
        return cab;
    if (auto effect = createEffectGear (modelId))
        return effect;
    return standIn (modelId, displayName);
}
} // namespace

void setExtraGearMaker (GearMaker maker)
{
    extraMaker() = std::move (maker);
}

std::unique_ptr<GearProcessor> createGear (const juce::String& modelId)
{
    if (auto& maker = extraMaker())
        if (auto gear = maker (modelId))
            return gear;

    for (auto& m : namedModels)
        if (modelId == m.id)
            return build (m.id, m.displayName);

    // Collection models: a display name, written with "_" for each blank or with the blanks.
    if (auto gear = createCollectionGear (modelId))
        return gear;

    const auto id = modelId.removeCharacters (" ");
    if (id.isEmpty() || id == "none" || id == "blank" || id == "None")
        return std::make_unique<BlankFXProcessor>();

    for (auto& m : fixedModels)
        if (id == m.id)
            return build (m.id, m.displayName);

    for (auto* c : captureAmps)
        if (id == c)
            return build (c, c);

    return std::make_unique<BlankFXProcessor>();
}

juce::StringArray getBuiltInModelIds()
{
    juce::StringArray ids;
    for (auto& m : namedModels)
        ids.add (m.id);
    for (auto& m : fixedModels)
        ids.add (m.id);
    for (auto* c : captureAmps)
        ids.add (c);
    return ids;
}

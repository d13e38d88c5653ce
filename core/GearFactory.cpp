/*
 * Turns model ids into gear objects. createGear first asks an optional extra maker, then looks the
 * id up in the registry and builds it with the library for its kind. If neither gives gear, it
 * falls back to BlankFXProcessor, so its result is never null. The extra maker is a function-local
 * static, so setExtraGearMaker and every lookup share one instance.
 */
#include "core/GearFactory.h"
#include "base/GearRegistry.h"
#include "gear/amps/AmpGearFactory.h"
#include "gear/collection/PalomberProcessor.h"
#include "players/PlayerGearFactory.h"
#include "cabinet/CabinetGear.h"
#include "gear/effects/EffectGearFactory.h"

namespace
{
GearMaker& extraMaker()
{
    static GearMaker maker;
    return maker;
}

// The gear of a registry row, from the library its kind names.
std::unique_ptr<GearProcessor> build (const GearModel& model)
{
    switch (model.kind)
    {
        case GearKind::amp: return createAmpGear (model.modelId);
        case GearKind::effect: return createEffectGear (model.modelId);
        case GearKind::collection: return createCollectionGear (model.modelId);
        // Capture and player models are both built by the player library.
        case GearKind::capture:
        case GearKind::player: return createPlayerGear (model.modelId);
        case GearKind::loader: return createCabinetGear (model.modelId);
    }
    // A kind outside the switch gives null here, and createGear then returns the blank gear
    // instead.
    return nullptr;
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

    if (const auto* model = GearRegistry::resolve (modelId))
        if (auto gear = build (*model))
            return gear;

    // "none", "blank", "None", the empty id and every unknown id.
    return std::make_unique<BlankFXProcessor>();
}

bool namesGear (const juce::String& modelId)
{
    if (GearRegistry::resolve (modelId) != nullptr)
        return true;
    auto& maker = extraMaker();
    // Asking the maker builds a gear object only to test it; that object is discarded.
    return maker && maker (modelId) != nullptr;
}

juce::StringArray getBuiltInModelIds()
{
    juce::StringArray ids;
    // Collection models are skipped; every other registry row is added in order.
    for (auto* m = GearRegistry::begin(); m != GearRegistry::end(); ++m)
        if (m->kind != GearKind::collection)
            ids.add (m->modelId);
    return ids;
}

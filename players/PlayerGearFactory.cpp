#include "players/PlayerGearFactory.h"
#include "players/DoravoExtra.h"
#include "players/Mirabold.h"
#include "players/NAMPlayer.h"

std::unique_ptr<GearProcessor> createPlayerGear (const juce::String& modelId)
{
    if (modelId == "NAMPlayer")
        return std::make_unique<NAMPlayerProcessor>();
    if (modelId == "Mirabold")
        return std::make_unique<SnapshotProcessor>();
    return createDoravoExtraGear (modelId);
}

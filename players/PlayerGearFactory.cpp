#include "players/PlayerGearFactory.h"
#include "players/DoravoExtra.h"
#include "players/Mirabold.h"
#include "players/NAMPlayerView.h"

std::unique_ptr<GearProcessor> createPlayerGear (const juce::String& modelId)
{
    if (modelId == "NAMPlayer")
    {
        if (! NAMPlayerProcessor::viewMaker())
            NAMPlayerProcessor::viewMaker() = [] (NAMPlayer::NAMPlayerInternalProcessor& player) -> juce::Component*
            { return new NAMPlayer::NAMPlayerComponent (player); };
        return std::make_unique<NAMPlayerProcessor>();
    }
    if (modelId == "Mirabold")
        return std::make_unique<SnapshotProcessor>();
    return createDoravoExtraGear (modelId);
}

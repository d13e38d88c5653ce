#include "players/PlayerGearFactory.h"
#include "players/NAMPlayer.h"

std::unique_ptr<GearProcessor> createPlayerGear (const juce::String& modelId)
{
    if (modelId == "NAMPlayer")
        return std::make_unique<NAMPlayerProcessor>();
    return nullptr;
}

/*
 * Maps a cab-slot model id to a new gear processor; any other id yields an empty pointer.
 */
#include "cabinet/CabinetGear.h"
#include "cabinet/CabLoader.h"
#include "cabinet/IRLoader.h"

std::unique_ptr<GearProcessor> createCabinetGear (const juce::String& modelId)
{
    if (modelId == "IRLoader")
        return std::make_unique<IRLoaderProcessor>();
    if (modelId == "CabLoader")
        return std::make_unique<CabLoaderProcessor>();
    return {};
}

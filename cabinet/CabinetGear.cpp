#include "cabinet/CabinetGear.h"
#include "cabinet/IRLoader.h"

std::unique_ptr<GearProcessor> createCabinetGear (const juce::String& modelId)
{
    if (modelId == "IRLoader")
        return std::make_unique<IRLoaderProcessor>();
    return {};
}

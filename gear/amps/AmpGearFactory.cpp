#include "gear/amps/AmpGearFactory.h"
#include "gear/amps/Carvash.h"
#include "gear/amps/Torbek.h"

namespace
{
struct AmpEntry
{
    const AmpGearFrame::Model& model;
    std::unique_ptr<GearProcessor> (*make)();
};

template <typename Gear>
std::unique_ptr<GearProcessor> makeGear()
{
    return std::make_unique<Gear>();
}

const AmpEntry amps[] = {
    { _TorbekProcessor::model, makeGear<_TorbekProcessor> },
    { CarvashProcessor::model, makeGear<CarvashProcessor> },
};
} // namespace

std::unique_ptr<GearProcessor> createAmpGear (const juce::String& modelId)
{
    for (const auto& entry : amps)
        if (modelId == entry.model.modelId)
            return entry.make();
    return nullptr;
}

juce::StringArray getAmpGearModelIds()
{
    juce::StringArray ids;
    for (const auto& entry : amps)
        ids.add (entry.model.modelId);
    return ids;
}

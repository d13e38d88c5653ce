/*
 * Turns a gear registry model id into the processor that plays it, choosing the class by the
 * registry row's className.
 */
#include "players/PlayerGearFactory.h"
#include "base/GearRegistry.h"
#include "players/DoravoExtra.h"
#include "players/Mirabold.h"
#include "players/NAMPlayerView.h"

std::unique_ptr<GearProcessor> createPlayerGear (const juce::String& modelId)
{
    const auto* row = GearRegistry::find (modelId);
    // Unknown ids and rows of other kinds give null.
    if (row == nullptr || (row->kind != GearKind::player && row->kind != GearKind::capture))
        return nullptr;

    // The registry's rows say which class plays which model.
    const juce::String className (row->className);
    if (className == "NAMPlayerProcessor")
    {
        // The view maker is set only when it is still empty, so a maker set elsewhere is kept.
        if (! NAMPlayerProcessor::viewMaker())
            NAMPlayerProcessor::viewMaker() = [] (NAMPlayer::NAMPlayerInternalProcessor& player) -> juce::Component*
            { return new NAMPlayer::NAMPlayerComponent (player); };
        return std::make_unique<NAMPlayerProcessor>();
    }
    if (className == "SnapshotProcessor")
        return std::make_unique<SnapshotProcessor>();
    // Any other class name goes to the extra gear factory, which receives the whole row.
    return createDoravoExtraGear (*row);
}

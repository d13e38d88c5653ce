/*
 * Looks up a registry row by id and returns it only when it describes an effect.
 */
#include "gear/effects/EffectModels.h"

namespace EffectModels
{
const EffectModel* find (const juce::String& modelId) noexcept
{
    const auto* row = GearRegistry::find (modelId);
    return row != nullptr && row->kind == GearKind::effect ? row : nullptr;
}
} // namespace EffectModels

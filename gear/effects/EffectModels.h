#pragma once
// The facts every effect gear is known by are its gear registry row: model id (also the
// factory's id, the parameter set's name and the type of its saved state), display name, panel
// format and the operations beyond the common ones. The parameter documents live in
// resources/parameters (keyed by model id), the panel layouts in resources/layouts (keyed the
// same way).
#include "base/GearRegistry.h"

using EffectModel = GearModel;

namespace EffectModels
{
// The effect row of this id (matched exactly), or null.
const EffectModel* find (const juce::String& modelId) noexcept;
} // namespace EffectModels

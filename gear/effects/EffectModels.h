#pragma once
// The facts every effect gear is known by: model id (also the factory's id, the parameter set's
// name and the type of its saved state), display name, panel format and the operations beyond
// the common ones. The parameter documents live in resources/parameters (keyed by model id),
// the panel layouts in resources/layouts (keyed the same way).
#include <juce_core/juce_core.h>

enum class PanelFormat
{
    pedal, // "PedalPanel" 291 x 475 with a "power" footswitch
    rack   // "FXPanel" 248.5 x 649, switched by its slot
};

struct EffectModel
{
    const char* modelId;
    const char* displayName;
    PanelFormat format;
    bool oversampled;  // follows the slot's oversampling choice
    bool tempoSynced;  // follows the host tempo
};

namespace EffectModels
{
// All thirty-three effect gears, in catalogue order.
extern const EffectModel all[];
extern const int count;

// The model of this id (matched exactly), or null.
const EffectModel* find (const juce::String& modelId) noexcept;
} // namespace EffectModels

#include "gear/effects/EffectModels.h"

namespace EffectModels
{
namespace
{
constexpr auto pedal = PanelFormat::pedal;
constexpr auto rack = PanelFormat::rack;
} // namespace

const EffectModel all[] = {
    { "Ossiter", "Ossiter", pedal, true, false },
    { "OssiterX", "Ossiter X", pedal, true, false },
    { "Yallower", "Yallower", pedal, true, false },
    { "Plevin", "Plevin", pedal, false, false },
    { "TremoloVossel", "Tremolo Vossel", pedal, false, false },
    { "ChorusMurrin", "Chorus Murrin", pedal, false, false },
    { "Wah", "Wah", pedal, false, false },
    { "Brossel", "Brossel", pedal, false, false },
    { "Dorrit", "Dorrit", pedal, true, false },
    { "Quorrel", "Quorrel", pedal, true, false },
    { "Gaddle", "Gaddle", pedal, true, false },
    { "SpindrelTS", "Spindrel (TS)", pedal, false, true },
    { "Spindrel", "Spindrel", pedal, false, false },
    { "Hoxley", "Hoxley", pedal, false, false },
    { "Berrimac", "Berrimac", pedal, false, false },
    { "TheGate", "The Gate", pedal, false, false },
    { "Dunmarrow", "Dunmarrow", pedal, false, false },
    { "Tumbrel", "Tumbrel", pedal, false, false },
    { "ScorrinDrive", "Scorrin Drive", pedal, true, false },
    { "Plaskett", "Plaskett", pedal, true, false },
    { "Gimbral1", "GIMBRAL-1", pedal, true, false },
    { "TollickDistortion", "Tollick Distortion", pedal, true, false },
    { "BRUMHALDistortion", "BRUMHAL Distortion", pedal, true, false },
    { "BRUMHALOverdrive", "BRUMHAL Overdrive", pedal, true, false },
    { "BRUMHALBoost", "BRUMHAL Boost", pedal, true, false },
    { "Z-IV", "Z-IV", rack, false, false },
    { "Chorus", "Chorus", rack, false, false },
    { "Compressor", "VAD Comp", rack, false, false },
    { "CompressorRed", "ZIR Comp", rack, false, false },
    { "KVVerb", "KV-Verb", rack, false, false },
    { "Evrand", "Evrand", rack, false, false },
    { "Delay", "Delay", rack, false, false },
    { "DelayTS", "Delay (TS)", rack, false, true },
};

const int count = (int) (sizeof (all) / sizeof (all[0]));

const EffectModel* find (const juce::String& modelId) noexcept
{
    for (const auto& m : all)
        if (modelId == m.modelId)
            return &m;
    return nullptr;
}
} // namespace EffectModels

#pragma once
// Voicing data for channels of the generic channel engine that give every block setting
// by index: gains, knob ranges, master knee and boost, the optional gain stage and the
// block settings of every tube, per tube stage, tone stack, power amp and input cap.
#include "gear/amps/ChannelAmpGear.h"

#include <vector>

namespace ChannelEngine
{
// A tube setting of one stage (both tubes).
struct StageSetting
{
    int stage;
    ModellingDSP::KorvaneDSP::Tube::Setting setting;
    float value;
};

struct GenericVoicing
{
    const char* table; // character table
    int firstLength;   // taps of the first response used
    int stages;        // tube stages built and run
    float inputGain, outputGain;
    RangeData gain, master, presence, depth, bass, mid, treble;
    float masterKnee, masterBoostDb, toneMasterLink;
    std::vector<BlockSetting<ModellingDSP::KorvaneDSP::Tube>> tube;
    std::vector<BlockSetting<ModellingDSP::KorvaneDSP::ToneStack>> tone;
    std::vector<BlockSetting<ModellingDSP::KorvaneDSP::PowerAmp>> power;
    std::vector<BlockSetting<ModellingDSP::KorvaneDSP::InputCap>> inputCap;
    std::vector<StageSetting> stageTube {}; // after `tube`, overriding it per stage
    int gainStageIndex = -1;                // the stage the gain knob also drives (-1: none)
    float gainKnee = 0.5f;
    RangeData gainStage { 1.0f, 1.000002f, 1.0f };
};

// Writes the voicing into a channel built with voicing.table, firstLength and stages.
void applyGenericVoicing (ModellingDSP::GenericAmpChannel& channel, const GenericVoicing& voicing);

// The range's value at knob position p (clamped to 0..1).
inline float mapClamped (const juce::NormalisableRange<float>& range, float p) noexcept
{
    return range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, std::isnan (p) ? 0.0f : p));
}
} // namespace ChannelEngine

// A channel of the generic engine built from a voicing.
class VoicedChannel : public ModellingDSP::GenericAmpChannel
{
public:
    explicit VoicedChannel (const ChannelEngine::GenericVoicing& voicing);
};

/*
 * Writes a GenericVoicing into a generic channel: gains, every knob range, master knee, boost and
 * tone link, the optional gain stage, and each list of block settings. VoicedChannel builds its
 * base from the voicing's table, firstLength and stages, then applies it. No parameterChanged call
 * is made here.
 */
#include "gear/amps/GenericVoicing.h"
#include "resources/tables/CharacterTables.h"

namespace ChannelEngine
{
void applyGenericVoicing (ModellingDSP::GenericAmpChannel& channel, const GenericVoicing& v)
{
    channel.inputGain = v.inputGain;
    channel.outputGain = v.outputGain;
    channel.postToneGain = 1.0f;
    channel.gainRange = v.gain.make();
    channel.masterRange = v.master.make();
    channel.presenceRange = v.presence.make();
    channel.depthRange = v.depth.make();
    channel.bassRange = v.bass.make();
    channel.midRange = v.mid.make();
    channel.trebleRange = v.treble.make();
    channel.masterThreshold = v.masterKnee;
    channel.masterBoostDb = v.masterBoostDb;
    channel.toneStackMasterFactor = v.toneMasterLink;
    channel.toneStackOn = 1;
    channel.powerAmpOn = 1;

    // A gainStageIndex of -1 turns the stage off and stores index 0. A value of 2 turns it on at
    // stage 2.
    channel.gainStageOn = v.gainStageIndex >= 0 ? 1 : 0;
    channel.gainStageIndex = juce::jmax (0, v.gainStageIndex);
    channel.gainStageThreshold = v.gainKnee;
    channel.gainStageRange = v.gainStage.make();

    for (const auto& s : v.tube)
        channel.setTubeParameter (s.setting, s.value);
    // Per-stage settings follow the all-stage tube list, so they win. A stage at or beyond the
    // built count is skipped.
    for (const auto& s : v.stageTube)
        if (s.stage < channel.getNumTubeStages())
            channel.setTubeStageParameter (s.stage, s.setting, s.value);
    for (const auto& s : v.tone)
        channel.toneStacks.setParameter (s.setting, s.value);
    for (const auto& s : v.power)
        channel.powerAmps.setParameter (s.setting, s.value);
    // Input-cap settings are written last and only as the voicing lists them.
    for (const auto& s : v.inputCap)
        channel.inputCaps.setParameter (s.setting, s.value);
}
} // namespace ChannelEngine

VoicedChannel::VoicedChannel (const ChannelEngine::GenericVoicing& v)
    : GenericAmpChannel (CharacterTables::get (v.table), v.firstLength, v.stages)
{
    ChannelEngine::applyGenericVoicing (*this, v);
}

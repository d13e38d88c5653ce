/*
 * Holds what the channel amps share. startAtParameterValues walks the parameter manager's ids and
 * passes each remaining value to the subclass's handleParameter. runPowerSection is the per-block
 * tail of a channel engine. applyVoicing writes a fixed-shape Voicing into a generic channel.
 * runPowerSection only reads the channel's atomic masterMapped and masterValue with relaxed loads,
 * so it uses whatever values were stored last.
 */
#include "gear/amps/ChannelAmpGear.h"
#include <algorithm>

using ModellingDSP::KorvaneDSP::PowerAmp;

void ChannelAmpGear::startAtParameterValues (std::initializer_list<const char*> channelSelectors)
{
    // Without a parameter manager there is nothing to read, so the call does nothing.
    auto* manager = getParameterManager();
    if (manager == nullptr)
        return;

    for (const auto& id : manager->parameterIds)
    {
        // Skipped: the exact id "power" and every id that begins with "Automation".
        if (id == "power" || id.startsWith ("Automation"))
            continue;
        // An id equal to any of the given selector strings is also skipped; an empty list skips
        // none.
        if (std::any_of (channelSelectors.begin(), channelSelectors.end(), [&id] (const char* s) { return id == s; }))
            continue;
        // getRawParameterValue yields null for an id the state does not hold, and such ids are
        // passed over.
        if (auto* value = manager->valueTreeState.getRawParameterValue (id))
            handleParameter (id, value->load());
    }
}

namespace ChannelEngine
{
void runPowerSection (ModellingDSP::GenericAmpChannel& channel,
                      const juce::dsp::ProcessContextReplacing<float>& context)
{
    const float mapped = channel.masterMapped.load (std::memory_order_relaxed);
    // The mapped master sets the power amps' input gain, and makeupFor gives the output gain that
    // goes with it. Both are set again every block, just before processing.
    channel.powerAmps.setParameter (PowerAmp::Setting::inputGain, mapped);
    channel.powerAmps.setParameter (PowerAmp::Setting::outputGain, channel.makeupFor (mapped));
    channel.powerAmps.process (context);

    const float boost = channel.masterBoostFor (channel.masterValue.load (std::memory_order_relaxed));
    // A boost of exactly 1 leaves the block untouched.
    if (boost != 1.0f)
        context.getOutputBlock().multiplyBy (boost);
}

void applyVoicing (ModellingDSP::GenericAmpChannel& channel, const Voicing& v)
{
    using TubeSetting = ModellingDSP::KorvaneDSP::Tube::Setting;
    using PowerSetting = PowerAmp::Setting;
    // Entry i names the setting that receives v.tube[i], so v.tube[0] goes to inputGain1 and
    // v.tube[9] to upperLimit. powerSettings maps v.power the same way.
    static constexpr TubeSetting tubeSettings[] = {
        TubeSetting::inputGain1,      TubeSetting::drive,          TubeSetting::knee,
        TubeSetting::biasAmount,      TubeSetting::shelfFrequency, TubeSetting::toneLowPassFrequency,
        TubeSetting::filterPlacement, TubeSetting::dcBlockerTime,  TubeSetting::biasFilterFrequency,
        TubeSetting::upperLimit
    };
    static constexpr PowerSetting powerSettings[] = { PowerSetting::presenceDepthMode, PowerSetting::rectifiedFeed,
                                                      PowerSetting::presenceFrequency, PowerSetting::presenceQ,
                                                      PowerSetting::depthFrequency,    PowerSetting::depthQ };

    channel.inputGain = v.inputGain;
    channel.outputGain = v.outputGain;
    channel.postToneGain = 1.0f;
    channel.gainRange = v.gain.make();
    channel.tubes.numStages = v.stages;

    // The loop counts 10, 9 and 6 equal the sizes of Voicing::tube, tone and power.
    for (int i = 0; i < 10; ++i)
        channel.setTubeParameter (tubeSettings[i], v.tube[i]);
    channel.toneStackOn = 1;
    // Tone-stack settings are addressed by raw index 0 to 8, not by name.
    for (int i = 0; i < 9; ++i)
        channel.toneStacks.setParameter (i, v.tone[i]);
    channel.powerAmpOn = 1;
    for (int i = 0; i < 6; ++i)
        channel.powerAmps.setParameter (powerSettings[i], v.power[i]);

    // Bass always gets a fixed linear 0..1 range, whatever the voicing holds.
    channel.bassRange = RangeData { 0.0f, 1.0f, 1.0f }.make();
    channel.trebleRange = v.treble.make();
    channel.midRange = v.mid.make();
    channel.presenceRange = v.presence.make();
    channel.depthRange = v.depth.make();
    channel.masterRange = v.master.make();
    channel.masterThreshold = 0.5f;
    channel.masterBoostDb = v.masterBoostDb;
    channel.toneStackMasterFactor = 0.2f;
    channel.gainStageOn = 0;

    // This runs only after every range and block setting above is written. It feeds 5 to each
    // listed knob and initialMaster to master.
    for (auto* id : { "gain", "bass", "mid", "treble", "presence" })
        channel.parameterChanged (id, 5.0f);
    channel.parameterChanged ("master", v.initialMaster);
}
} // namespace ChannelEngine

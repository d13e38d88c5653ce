/*
 * Builds a two-stage tube channel. The constructor fixes the gain law and bright-cap settings and
 * hooks the gain stages into an oversampling amp core, while masterFor turns a capped master knob
 * into three power-amp values.
 */
#include "gear/amps/StageKitChannel.h"

using ModellingDSP::KorvaneDSP::PowerAmpSingle;

StageKitChannel::StageKitChannel (float maxGainDb, bool capOn, float capFrequency, float biasShift)
{
    stageSettings.kneePosition = 0.5f;
    stageSettings.kneeGainDb = 17.0f;
    stageSettings.maxGainDb = maxGainDb;
    stageSettings.inputFilterOn = capOn;
    stageSettings.inputFilterCutoff = capFrequency;
    for (auto& stage : gainStages.stages)
        stage.biasAmount = biasShift;

    // These calls run after every setting above is written, so the stages start at mid gain with
    // this channel's law, bias and cap filter.
    gainStages.setGain (0.5f);
    gainStages.applyGain();
    gainStages.applyInputFilterSettings();

    ampCore.factors = { 1, 2, 4, 8 };
    ampCore.prepareCallback = [this] (const juce::dsp::ProcessSpec& spec)
    { gainStages.prepare ((float) spec.sampleRate); };
    ampCore.processCallback = [this] (const juce::dsp::ProcessContextReplacing<float>& c) { gainStages.process (c); };
}

StageKitChannel::Master StageKitChannel::masterFor (float knob, float limit) noexcept
{
    // Example: knob 8 and limit 10 give m 0.8 and o 0.3, so drive 0.13 and level 0.52. Any m up to
    // 0.5 keeps drive 0.1 and level 1. A limit below 10 caps the excess, and the inner min caps o
    // at 0.5.
    const float m = std::min (knob, limit) / 10.0f;
    const float o = m < 0.5f ? 0.0f : std::min (m, 1.0f) - 0.5f;
    return { m, 0.1f + 2.0f * 0.05f * o, 1.0f - 1.6f * o };
}

void StageKitChannel::applyMaster (float knob, float limit)
{
    const auto master = masterFor (knob, limit);
    powerAmp.setParameter (PowerAmpSingle::Setting::driveKnob, master.position);
    powerAmp.setParameter (PowerAmpSingle::Setting::positiveDrive, master.positiveDrive);
    powerAmp.setParameter (PowerAmpSingle::Setting::positiveScale, master.positiveLevel);
}

void StageKitChannel::setCapFilter (bool on)
{
    stageSettings.inputFilterOn = on;
    gainStages.applyInputFilterSettings();
}

void StageKitChannel::prepareCore (const juce::dsp::ProcessSpec& spec)
{
    gainStages.prepare ((float) spec.sampleRate);
    ampCore.prepare (spec);
}

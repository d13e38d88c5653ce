#pragma once
// What the Vaylith and Zentor channels share: a tone-stack pair, a single power-amp pair,
// the pair of tube gain stages with their settings, run at the selectable oversampling
// factor by an amp core, and the master law of their power amps.
#include "dsp/AmpChannelGeneric.h"
#include "dsp/AmpStageKit.h"
#include "dsp/FilterChain.h"

class StageKitChannel : public ModellingDSP::AmpChannelGenericProcessor
{
public:
    void setOversampling (int factorIndex) override { ampCore.setOversampling (factorIndex); }

    // The power-amp settings of a master knob (0..10) whose travel ends at `limit`.
    struct Master
    {
        float position;      // power amp 9
        float positiveDrive; // power amp 1
        float positiveLevel; // power amp 10
    };
    static Master masterFor (float knob, float limit) noexcept;

    const ModellingDSP::KorvaneDSP::AmpCore& getAmpCore() const noexcept { return ampCore; }
    const ModellingDSP::KorvaneDSP::StereoGainStage& getGainStages() const noexcept { return gainStages; }
    const ModellingDSP::KorvaneDSP::AmpStageSettings& getStageSettings() const noexcept { return stageSettings; }

protected:
    // Gain law with its knee at 0.5: 17 dB there, maxGainDb at the top; the bright-cap
    // filter at capFrequency, on or off; the stages' negative feedback amount biasShift.
    StageKitChannel (float maxGainDb, bool capOn, float capFrequency, float biasShift);

    // Applies the master law to the power-amp pair.
    void applyMaster (float knob, float limit);
    // Switches the stages' bright-cap filter (any thread).
    void setCapFilter (bool on);
    // The gain stages and the core at the host rate (the core re-establishes its factor).
    void prepareCore (const juce::dsp::ProcessSpec& spec);

    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::ToneStack> toneStack;
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::PowerAmpSingle> powerAmp;
    ModellingDSP::KorvaneDSP::AmpStageSettings stageSettings;
    ModellingDSP::KorvaneDSP::StereoGainStage gainStages { stageSettings };
    ModellingDSP::KorvaneDSP::AmpCore ampCore;
};

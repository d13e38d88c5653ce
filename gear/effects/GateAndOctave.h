#pragma once
// The gate and the octave fuzz: one block pair each, the knob values sent unscaled.
#include "gear/effects/BlockPairGear.h"
#include "dsp/Dynamics.h"
#include "dsp/Octave.h"

class TheGateProcessor : public BlockPairGear<ModellingDSP::KorvaneDSP::SampleGate>
{
public:
    explicit TheGateProcessor (const EffectModel& model);
    ~TheGateProcessor() override;
};

class DunmarrowProcessor : public BlockPairGear<ModellingDSP::KorvaneDSP::DunmarrowSingle>
{
public:
    explicit DunmarrowProcessor (const EffectModel& model);
    ~DunmarrowProcessor() override;

protected:
    // "output" (no panel widget) scales the mix: 10 is unity.
    void handleExtra (const juce::String& parameterId, float value) override;
    void processExtra (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareExtra (const juce::dsp::ProcessSpec& spec) override;

private:
    SmoothedGain outputGain { 1.0f };
};

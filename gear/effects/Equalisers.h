#pragma once
// The equalisers: the Brossel pedal and the Z-IV rack graphic EQs (ten peak bands from 31 Hz to
// 16 kHz) and the Evrand parametric EQ (three peaks and two shelves).
#include "gear/effects/BlockPairGear.h"
#include "dsp/Equalising.h"

class GraphicEQGear : public BlockPairGear<ModellingDSP::KorvaneDSP::ProportionalQ>
{
public:
    static constexpr int numBands = 10;
    static const float bandFrequencies[numBands];

    ~GraphicEQGear() override;

    const SmoothedGain& getOutputGain() const noexcept { return outputGain; }

protected:
    // The pedal's routes for a row drawn on a pedal panel, else the rack's.
    explicit GraphicEQGear (const EffectModel& model);

    void handleExtra (const juce::String& parameterId, float value) override;
    void processExtra (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareExtra (const juce::dsp::ProcessSpec& spec) override;

private:
    const bool pedal;
    SmoothedGain outputGain { 1.0f };
};

class PedalEQProcessor : public GraphicEQGear
{
public:
    explicit PedalEQProcessor (const EffectModel& model) : GraphicEQGear (model) {}
};

class GEQProcessor : public GraphicEQGear
{
public:
    explicit GEQProcessor (const EffectModel& model) : GraphicEQGear (model) {}
};

class EvrandProcessor : public BlockPairGear<ModellingDSP::KorvaneDSP::Filter>
{
public:
    explicit EvrandProcessor (const EffectModel& model);
    ~EvrandProcessor() override;
};

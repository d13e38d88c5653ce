#pragma once
// The tremolo and the two choruses: one pair of modulation blocks each, no gain stage.
#include "gear/effects/BlockPairGear.h"
#include "dsp/Modulation.h"

class TremoloProcessor : public BlockPairGear<ModellingDSP::KorvaneDSP::Tremolo>
{
public:
    explicit TremoloProcessor (const EffectModel& model);
    ~TremoloProcessor() override;
};

class ChorusGear : public BlockPairGear<ModellingDSP::KorvaneDSP::Chorus>
{
public:
    ~ChorusGear() override;

    // "rate" 0..10 to hertz: 0 to 18 Hz with 3.83 Hz at mid travel.
    static float rateFor (float value) noexcept;

protected:
    // The rack chorus's routes and settings for a row drawn on a rack panel, else the pedal's.
    explicit ChorusGear (const EffectModel& model);
    void handleExtra (const juce::String& parameterId, float value) override;
};

class ChorusProcessor : public ChorusGear
{
public:
    explicit ChorusProcessor (const EffectModel& model) : ChorusGear (model) {}
};

class RackChorusProcessor : public ChorusGear
{
public:
    explicit RackChorusProcessor (const EffectModel& model) : ChorusGear (model) {}
};

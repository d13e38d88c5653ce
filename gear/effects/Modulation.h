#pragma once
// The tremolo and the two choruses: one pair of modulation blocks each, no gain stage.
#include "gear/effects/BlockPairGear.h"
#include "dsp/Modulation.h"

class TremoloProcessor : public BlockPairGear<ModellingDSP::KorvaneDSP::Tremolo>
{
public:
    TremoloProcessor();
    ~TremoloProcessor() override;
};

class ChorusGear : public BlockPairGear<ModellingDSP::KorvaneDSP::Chorus>
{
public:
    ~ChorusGear() override;

    // "rate" 0..10 to hertz: 0 to 18 Hz with 3.83 Hz at mid travel.
    static float rateFor (float value) noexcept;

protected:
    ChorusGear (const char* modelId, bool rack);
    void handleExtra (const juce::String& parameterId, float value) override;
};

class ChorusProcessor : public ChorusGear
{
public:
    ChorusProcessor() : ChorusGear ("ChorusMurrin", false) {}
};

class RackChorusProcessor : public ChorusGear
{
public:
    RackChorusProcessor() : ChorusGear ("Chorus", true) {}
};

#pragma once
// The four compressors: the Plevin and Hoxley pedals and the VAD and ZIR rack compressors, one
// pair of compressor blocks each (the channels detect their own level, unlinked), with the
// Plevin's make-up and output gains and the rack output level.
#include "gear/effects/BlockPairGear.h"
#include "dsp/Dynamics.h"

class CompressorGear : public BlockPairGear<ModellingDSP::KorvaneDSP::AnalogCompressor>
{
public:
    enum class Kind { plevin, hoxley, vad, zir };

    CompressorGear (const EffectModel& model, Kind kind);
    ~CompressorGear() override;

    const SmoothedGain& getOutputGain() const noexcept { return outputGain; }
    const SmoothedGain& getMakeUpGain() const noexcept { return makeUpGain; }

    // 10^(dB / 20), and 0 at -100 dB and below.
    static float decibelsToGain (float decibels) noexcept;

protected:
    void handleExtra (const juce::String& parameterId, float value) override;
    void processExtra (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareExtra (const juce::dsp::ProcessSpec& spec) override;

private:
    const Kind kind;
    SmoothedGain makeUpGain { 1.0f }, outputGain { 1.0f };
};

class PlevinProcessor : public CompressorGear
{
public:
    explicit PlevinProcessor (const EffectModel& model) : CompressorGear (model, Kind::plevin) {}
};

class HoxleyProcessor : public CompressorGear
{
public:
    explicit HoxleyProcessor (const EffectModel& model) : CompressorGear (model, Kind::hoxley) {}
};

class RackCompressorProcessor : public CompressorGear
{
public:
    explicit RackCompressorProcessor (const EffectModel& model) : CompressorGear (model, Kind::vad) {}
};

class RedRackCompressorProcessor : public CompressorGear
{
public:
    explicit RedRackCompressorProcessor (const EffectModel& model) : CompressorGear (model, Kind::zir) {}
};

#pragma once
// The rack plate reverb: one ReverbEngine driven by the panel's knobs. "level", "pol1", "pol2",
// "pol3", "dn", "df" and "bf" are kept and automatable but leave the sound alone.
#include "gear/effects/EffectGear.h"
#include "dsp/ReverbEngine.h"

class KVVerbProcessor : public EffectGear
{
public:
    explicit KVVerbProcessor (const EffectModel& model);
    ~KVVerbProcessor() override;

    // "blend" 0..100 to the engine's wet share: 0..1 skewed so that 50 gives 0.1.
    static float blendFor (float value) noexcept;
    // "size" 0..100 to the engine's size value, 0.1..0.98.
    static float sizeFor (float value) noexcept;

    ModellingDSP::KorvaneDSP::ReverbEngine& getEngine() noexcept { return engine; }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareEffect (const juce::dsp::ProcessSpec& spec) override;

private:
    ModellingDSP::KorvaneDSP::ReverbEngine engine;
};

#pragma once
// The Tollick distortion: a fixed low-pass, the clipping pair driven over a wide gain range and
// a pair of amp tone stacks whose bass, mid and treble come straight from the knobs.
#include "gear/effects/ClipperPedal.h"
#include "dsp/ToneStack.h"

class TollickProcessor : public ClipperPedal
{
public:
    explicit TollickProcessor (const EffectModel& model);
    ~TollickProcessor() override;

    static float driveFor (float value) noexcept;

    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::ToneStack>& getToneStacks() noexcept
    {
        return toneStacks;
    }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareEffect (const juce::dsp::ProcessSpec& spec) override;

private:
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::ToneStack> toneStacks;
    ModellingDSP::KorvaneDSP::FilterChain lowPassFilters;
};

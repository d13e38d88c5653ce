#pragma once
// The Dorrit overdrive: a ramped drive gain of 10.92 to 1111.5 ahead of the filters and the
// clipping pair, with a high shelf that the drive knob tilts against it; the "hplp" switch at 0
// adds a low shelf boost and a fixed trim.
#include "gear/effects/ClipperPedal.h"

class HarnetPedalProcessor : public ClipperPedal
{
public:
    explicit HarnetPedalProcessor (const EffectModel& model);
    ~HarnetPedalProcessor() override;

    static float driveGainFor (float value) noexcept;

    const SmoothedGain& getDriveGain() const noexcept { return driveGain; }
    bool isHplpActive() const noexcept { return hplpActive.load (std::memory_order_relaxed); }
    const ModellingDSP::KorvaneDSP::ToneSection& getDriveToneSection() const noexcept { return driveToneSection; }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareEffect (const juce::dsp::ProcessSpec& spec) override;

private:
    SmoothedGain driveGain { 142.0f };
    ModellingDSP::KorvaneDSP::ToneSection toneSection, driveToneSection;
    ModellingDSP::KorvaneDSP::FilterChain preFilters, postFilters, hplpFilters;
    std::atomic<bool> hplpActive { false };
};

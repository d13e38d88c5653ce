#pragma once
// The Quorrel drive: three filter sets ahead of the clipper faded in by amount ("attack" over
// its lower and upper halves, "drive" above 4), a nine-filter voicing after it and a tone section.
#include "gear/effects/ClipperPedal.h"

class LumbardProcessor : public ClipperPedal
{
public:
    explicit LumbardProcessor (const EffectModel& model);
    ~LumbardProcessor() override;

    static float driveFor (float value) noexcept;

    float getAttackLowAmount() const noexcept { return attackLowFilters.amount.load(); }
    float getAttackHighAmount() const noexcept { return attackHighFilters.amount.load(); }
    float getDriveFilterAmount() const noexcept { return driveFilters.amount.load(); }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processEffect (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareEffect (const juce::dsp::ProcessSpec& spec) override;

private:
    static void setAmount (ModellingDSP::KorvaneDSP::FilterChain& chain, float amount) noexcept;

    ModellingDSP::KorvaneDSP::ToneSection toneSection;
    ModellingDSP::KorvaneDSP::FilterChain preFilters, postFilters, attackLowFilters, attackHighFilters, driveFilters;
};

#pragma once
// What the clipping pedals share: the oversampled clipping pair that follows the slot's
// oversampling choice, the level gain, and the helpers that send settings to both clipping
// blocks.
#include "gear/effects/EffectGear.h"
#include "dsp/FilterChain.h"
#include "dsp/OversamplingBank.h"

class ClipperPedal : public EffectGear
{
public:
    using ClippingBlock = ModellingDSP::KorvaneDSP::YallowerDistortion;
    using Clipper = ModellingDSP::KorvaneDSP::StereoProcessorOversampled<ClippingBlock>;
    using ClipperSetting = ModellingDSP::KorvaneDSP::BlockSetting<ClippingBlock>;

    // The clipping pair (null on gear without one).
    Clipper* getClipper() noexcept { return clipper.get(); }
    SmoothedGain& getLevelGain() noexcept { return levelGain; }

protected:
    ClipperPedal (const EffectModel& model, bool hasClipper);

    // Sends the setting to both clipping blocks (any thread; applied at their next sample).
    void setClipper (ClippingBlock::Setting setting, float value) noexcept;
    void setClipper (std::initializer_list<ClipperSetting> settings) noexcept;

    void setEffectOversampling (int choice) override;

    // Prepares the clipping pair at the host rate times its factor.
    void prepareClipper (const juce::dsp::ProcessSpec& spec);
    void processClipper (const juce::dsp::ProcessContextReplacing<float>& context);

    std::unique_ptr<Clipper> clipper;
    SmoothedGain levelGain { 1.0f };
};

// A filter table of (type, frequency Hz, Q, gain dB, on) groups.
using FilterTable = juce::Array<float>;

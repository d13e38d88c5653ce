#pragma once
// The Dravok: three channels of one class, selected by the radio toggles "RD", "FT" and "CL".
// A channel's mode (0, 1, 2) picks its character table and varies its path: running tube
// stages, tube drive and hardness, the rectifier, the input-gain law, the "kill" voicing,
// the post-bias stage and the final gains.
#include "gear/amps/AmpGearFrame.h"
#include "gear/amps/AmpEngineKit.h"
#include "dsp/Equalising.h"
#include "dsp/FilterChain.h"
#include "dsp/Shaping.h"

class DravokChannel : public ModellingDSP::GenericAmpChannel
{
public:
    struct Mode;

    explicit DravokChannel (int mode);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    // What the gain knob (v: knob / 10) sets.
    struct GainSettings
    {
        float gainLevel;  // input gain of modes 0 and 1
        float cleanLevel; // base of the mode-2 input gain
        float tubeDriveA; // second-stage drive of modes 0 and 1
        float tubeDriveB; // second-stage drive of mode 2
    };
    static GainSettings gainSettingsFor (float v) noexcept;

    // The input gain target of a mode for those settings.
    static float inputTargetFor (int mode, const GainSettings& settings) noexcept;

    int getMode() const noexcept { return mode; }
    bool isKillOn() const noexcept { return killOn.load (std::memory_order_relaxed); }
    float getInputTarget() const noexcept { return inputGainRamp.getTarget(); }
    float getTubeDriveA() const noexcept { return tubeDriveA.load (std::memory_order_relaxed); }
    float getTubeDriveB() const noexcept { return tubeDriveB.load (std::memory_order_relaxed); }

    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::PostBias> postBiases;
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::Scratcher> scratchers;
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::LowHigh> lowBand, highBand;

private:
    const int mode;
    const Mode& voicing;
    std::atomic<bool> killOn { false };
    std::atomic<float> tubeDriveA { 1.5f }, tubeDriveB { 1.0f };
    ModellingDSP::KorvaneDSP::FilterChain killChainLow, killChainHigh;
    ampkit::RampedGain inputGainRamp;
};

class DravokProcessor : public AmpGearFrame
{
public:
    explicit DravokProcessor (const GearModel& model);
    ~DravokProcessor() override;

    SettingsPanelGroup getSettingsItems() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    DravokChannel& getChannel (int index) noexcept
    {
        return index == 1 ? ftChannel : index == 2 ? clChannel : rdChannel;
    }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processAmp (juce::dsp::ProcessContextReplacing<float>& context) override;

private:
    DravokChannel rdChannel { 0 }, ftChannel { 1 }, clChannel { 2 };
    AmpChannelSwitcher channelSwitcher;
};

#pragma once
// The Torbek+: a two-channel amp (red lead channel, green crunch/clean channel) without a
// channel switcher; exactly one channel runs per block, both hear every parameter change.
#include "gear/amps/AmpGearFrame.h"
#include "dsp/FilterChain.h"
#include "dsp/OversamplingBank.h"
#include "dsp/PowerAmp.h"
#include "dsp/PrePostConvolution.h"
#include "dsp/Shaping.h"

// What the two Torbek channels share: pre stage, oversampled eight-stage tube cascade,
// shaped chain, three tone sections and the power amp with its two dB-mapped gains.
class MalvekChannel
{
public:
    struct Voicing;

    void prepare (const juce::dsp::ProcessSpec& spec);
    // Handles the ids both channels know; false for any other id.
    bool handleCommonParameter (const juce::String& id, float value);

    static float driveGainFor (float post) noexcept; // post knob 0..10 -> linear
    static float levelGainFor (float post) noexcept;

    float getPreAmount() const noexcept { return pre.load (std::memory_order_relaxed); }
    float getShapedAmount() const noexcept { return shapedChain.amount.load (std::memory_order_relaxed); }
    float getPreChainAmount() const noexcept { return preChain.amount.load (std::memory_order_relaxed); }
    float getHigh() const noexcept { return high.load (std::memory_order_relaxed); }
    float getDriveGain() const noexcept { return driveGain.load (std::memory_order_relaxed); }
    float getLevelGain() const noexcept { return levelGain.load (std::memory_order_relaxed); }
    int getActiveStages() const noexcept { return cascade.numStages; }

    ModellingDSP::KorvaneDSP::OversamplingBank bank;

protected:
    explicit MalvekChannel (const Voicing& voicing);
    ~MalvekChannel() = default;

    // The parts of one block's chain in which the channels and voicings differ.
    struct BlockPlan
    {
        float secondStageGain = 1.0f; // input gain 2 of the second tube stage
        float inputScale = 1.0f;
        PrePostConvolution* convolution = nullptr;
        int activeStages = -1;   // -1: as they are
        float tubeDrive = -1.0f; // -1: as it is
        bool dryFromPre = true;  // tube dry gains from the pre amount, else 0
        float preSlope = 0.0f, preLevel = 1.0f, preExtra = 1.0f;
        float cascadeCompensationDb = 0.0f; // dB per unit of excess after the cascade
        ModellingDSP::KorvaneDSP::FilterChain* afterTone = nullptr;
        ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::PostBias>* afterPower = nullptr;
        ModellingDSP::KorvaneDSP::FilterChain* load = nullptr;
        float postExtra = 1.0f, outputScale = 1.0f;
    };
    void runBlock (const juce::dsp::ProcessContextReplacing<float>& context, const BlockPlan& plan);

    // e: how far the pre amount lies above its middle (0..1).
    float excess() const noexcept;
    void setPreAmount (float p);
    void setDryGains(); // dry gain of every tube from the pre amount
    void setAllTubes (ModellingDSP::KorvaneDSP::Tube::Setting setting, float value);
    void applyPreGains (juce::dsp::AudioBlock<float>& block, float slope, float level);
    void runCascade (const juce::dsp::ProcessContextReplacing<float>& context);
    void runTone (const juce::dsp::ProcessContextReplacing<float>& context);
    void runPowerAmp (const juce::dsp::ProcessContextReplacing<float>& context);
    void updateMidHigh();

    const Voicing& voicing;

    std::atomic<float> pre { 0.58f };
    std::atomic<float> mid { 0.5f };
    std::atomic<float> high { 0.5f };
    std::atomic<float> driveGain { 1.0f };
    std::atomic<float> levelGain { 1.0f };

    ModellingDSP::KorvaneDSP::ToneSection lowTone, midTone, highTone;
    ModellingDSP::KorvaneDSP::FilterChain shapedChain;
    ModellingDSP::KorvaneDSP::FilterChain preChain;
    ModellingDSP::KorvaneDSP::TubeCascade cascade { 8 };
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::PowerAmp> powerAmp;
    juce::NormalisableRange<float> resonanceRange { 0.0f, 3.0f, 0.0f, 1.3136925f };
    juce::NormalisableRange<float> presenceRange { 0.0f, 1.0f, 0.0f, 0.37794647f };
};

class RedChannelMalvek : public MalvekChannel
{
public:
    RedChannelMalvek();

    void process (juce::dsp::ProcessContextReplacing<float> context);
    void prepare (const juce::dsp::ProcessSpec& spec);
    void parameterChanged (const juce::String& id, float value);

    // The pre amount of a "preRed" knob value (0..10).
    static float preAmountFor (float knob) noexcept;

    float getLoadAmount() const noexcept { return normalLoad.amount.load (std::memory_order_relaxed); }

private:
    std::atomic<bool> betaLoad { false }, overload { false };
    ModellingDSP::KorvaneDSP::FilterChain normalLoad, betaLoadChain;
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::PostBias> overloadStage;
    PrePostConvolution convolution;
};

class GreenChannelMalvek : public MalvekChannel
{
public:
    GreenChannelMalvek();

    void process (juce::dsp::ProcessContextReplacing<float> context);
    void prepare (const juce::dsp::ProcessSpec& spec);
    void parameterChanged (const juce::String& id, float value);

    static float preAmountFor (float knob) noexcept;

    bool isCrunch() const noexcept { return crunch.load (std::memory_order_relaxed); }

private:
    std::atomic<bool> crunch { true }, bright { false };
    ModellingDSP::KorvaneDSP::FilterChain brightChain;
    ModellingDSP::KorvaneDSP::FilterChain loadChain; // built, prepared and set, but not run
    PrePostConvolution crunchConvolution, cleanConvolution;
};

class TorbekPlusProcessor : public AmpGearFrame
{
public:
    explicit TorbekPlusProcessor (const GearModel& model);
    ~TorbekPlusProcessor() override;

    SettingsPanelGroup getSettingsItems() override;

    bool isRedSelected() const noexcept { return redSelected.load (std::memory_order_relaxed); }
    RedChannelMalvek& getRed() noexcept { return red; }
    GreenChannelMalvek& getGreen() noexcept { return green; }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processAmp (juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareAmp (const juce::dsp::ProcessSpec& spec) override;
    void setAmpOversampling (int choice) override;

private:
    std::atomic<bool> redSelected { true };
    RedChannelMalvek red;
    GreenChannelMalvek green;
    juce::RangedAudioParameter* redIndicator = nullptr;
    juce::RangedAudioParameter* greenIndicator = nullptr;
};

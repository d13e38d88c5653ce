#pragma once
// The Quenlow Haldrun, the amp of every new rig: one channel of six knobs with no channel
// switching. The channel is its own oversampling bank: input gain, fixed pre-gain, first
// convolution, then at the oversampled rate five tube stages, the tone stack, the master
// gain, the power amp, its loudness compensation and a presence shelf, then the second
// convolution and the bank's fade.
#include "gear/amps/ChannelAmpGear.h"
#include "dsp/FilterChain.h"

class QuenlowChannel : public ModellingDSP::KorvaneDSP::OversamplingBank
{
public:
    static constexpr int builtStages = 8;
    static constexpr int runningStages = 5;

    QuenlowChannel();

    // Any thread: the knob mapping; ids the channel does not know are ignored.
    void parameterChanged (const juce::String& parameterId, float value);
    // Audio thread, at the host rate.
    void process (const juce::dsp::ProcessContextReplacing<float>& context);
    // The bank's prepare callback: every block at the oversampled rate.
    void prepareBlocks();

    // The master knob (0..10) as gains: into the power amp and after it.
    struct MasterGains
    {
        float gain, compensation;
    };
    MasterGains masterGainsFor (float knob) const noexcept;

    float getInputGain() const noexcept { return inputGain.load (std::memory_order_relaxed); }
    float getMasterGain() const noexcept { return masterGain.load (std::memory_order_relaxed); }
    float getMasterCompensation() const noexcept { return masterCompensation.load (std::memory_order_relaxed); }
    float getPresenceAmount() const noexcept { return presenceChain.amount.load (std::memory_order_relaxed); }

    juce::NormalisableRange<float> gainRange;
    std::atomic<float> inputGain { 1.0f };
    ModellingDSP::KorvaneDSP::FilterChain presenceChain;
    std::array<float, PrePostConvolution::tableLength> characterTable {};
    juce::NormalisableRange<float> masterRange;
    std::atomic<float> masterGain { 1.0f };
    std::atomic<float> masterCompensation { 1.0f };
    ModellingDSP::KorvaneDSP::TubeCascade tubeStages { builtStages };
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::PowerAmp> powerAmpPair;
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::ToneStack> toneStackPair;
    PrePostConvolution convolution;
};

class QuenlowProcessor : public ChannelAmpGear
{
public:
    explicit QuenlowProcessor (const GearModel& model);
    ~QuenlowProcessor() override;

    QuenlowChannel& getChannel() noexcept { return channel; }
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processAmp (juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareAmp (const juce::dsp::ProcessSpec& spec) override;
    void setAmpOversampling (int choice) override;

private:
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    QuenlowChannel channel;
};

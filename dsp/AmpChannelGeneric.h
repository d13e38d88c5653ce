#pragma once
// Amplifier and pedal channels: the channel interface that gears and the channel switcher
// drive, and the data-driven generic channel engine that most channel models fill with
// their data.
#include "dsp/InputCap.h"
#include "dsp/OversamplingBank.h"
#include "dsp/PowerAmp.h"
#include "dsp/PrePostConvolution.h"
#include "dsp/ToneStack.h"
#include "dsp/Tube.h"

#include <atomic>

namespace ModellingDSP
{
// One amplifier or pedal channel. process, prepare and setOversampling run on the audio
// thread (prepare also during the gear's preparation); parameterChanged may run on any
// thread and must only hand values over (atomics, block mailboxes).
class AmpChannelGenericProcessor
{
public:
    virtual ~AmpChannelGenericProcessor() = default;
    virtual void process (const juce::dsp::ProcessContextReplacing<float>& context) { juce::ignoreUnused (context); }
    virtual void parameterChanged (const juce::String& parameterId, float value)
    {
        juce::ignoreUnused (parameterId, value);
    }
    virtual void prepare (const juce::dsp::ProcessSpec& spec) { juce::ignoreUnused (spec); }
    virtual void setOversampling (int factorIndex) { juce::ignoreUnused (factorIndex); }
    virtual juce::String getName() { return "empty"; }
    virtual juce::String getSecondName() { return {}; }
};

// The data-driven channel: input gain, input coupling, pre convolution, oversampled tube
// cascade, tone stack, post-tone gain, power amp with master drive and boost, post
// convolution and output gain. A model's constructor writes its block settings, ranges
// and gains, then calls applyInitialKnobs().
class GenericAmpChannel : public AmpChannelGenericProcessor
{
public:
    using TubeCascadeOversampled =
        KorvaneDSP::StereoProcessorCascadeOversampled<KorvaneDSP::StereoProcessor<KorvaneDSP::Tube>>;

    // table: 2049 values (first response, second response, trailing value);
    // firstLength: taps of the first response used (512 or 1024); numStages: tube stages.
    GenericAmpChannel (const float* table, int firstLength, int numStages);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void setOversampling (int factorIndex) override;

    // The signal path with the convolutions and the tube cascade each run (and prepared) or left
    // out (the reduced forms of the engine); process and prepare take it whole.
    void processChain (const juce::dsp::ProcessContextReplacing<float>& context, bool withConvolution, bool withTubes);
    void prepareChain (const juce::dsp::ProcessSpec& spec, bool withConvolution, bool withTubes);

    // Block settings for the constructors of the models.
    void setTubeParameter (KorvaneDSP::Tube::Setting setting, float value);                 // every Tube of every stage
    void setTubeStageParameter (int stage, KorvaneDSP::Tube::Setting setting, float value); // both Tubes of one stage

    // The six knobs at mid travel ("gain", "bass", "mid", "treble", "presence", "master"),
    // through this channel's own parameterChanged.
    void applyInitialKnobs();

    float getMasterValue() const noexcept { return masterValue.load (std::memory_order_relaxed); }
    float getMasterMapped() const noexcept { return masterMapped.load (std::memory_order_relaxed); }
    int getNumTubeStages() const noexcept { return tubes.numStages; }

    std::array<float, PrePostConvolution::tableLength> characterTable {};

    // Knob-driven (any thread writes, the audio thread reads).
    std::atomic<float> masterValue { 0.5f };
    std::atomic<float> masterMapped { 0.0065f };

    // Model data, written by the constructors only.
    float masterThreshold = 0.5f;
    float masterBoostDb = 7.8f;
    float toneStackMasterFactor = 0.0f;
    float gainStageThreshold = 0.5f;
    int gainStageIndex = 1;
    int gainStageOn = 0;
    int toneStackOn = 1;
    int powerAmpOn = 1;
    float inputGain = 1.0f;
    float postToneGain = 1.0f;
    float outputGain = 1.0f;

    TubeCascadeOversampled tubes;
    KorvaneDSP::StereoProcessor<KorvaneDSP::PowerAmp> powerAmps;
    KorvaneDSP::StereoProcessor<KorvaneDSP::ToneStack> toneStacks;
    KorvaneDSP::StereoProcessor<KorvaneDSP::InputCap> inputCaps;
    PrePostConvolution convolution;

    juce::NormalisableRange<float> gainRange { 0.0f, 1.0f, 0.0f, 1.0f };
    juce::NormalisableRange<float> gainStageRange { 1.0f, 1.000002f, 0.001f, 1.0f };
    juce::NormalisableRange<float> masterRange { 0.0f, 0.045f, 0.001f, 1.0f };
    juce::NormalisableRange<float> presenceRange { 0.0f, 1.0f, 0.001f, 1.0f };
    juce::NormalisableRange<float> depthRange { 0.0f, 1.0f, 0.001f, 1.0f };
    juce::NormalisableRange<float> bassRange { 0.0f, 1.0f, 0.001f, 1.0f };
    juce::NormalisableRange<float> midRange { 0.0f, 1.0f, 0.001f, 1.0f };
    juce::NormalisableRange<float> trebleRange { 0.0f, 1.0f, 0.001f, 1.0f };

    // The power amps' makeup for a mapped master value (cancels the master's drive).
    float makeupFor (float mapped) const noexcept;
    // The gain after the power amp for a master position (1 at or below the threshold).
    float masterBoostFor (float master) const noexcept;

private:
    static std::array<float, PrePostConvolution::tableLength> copyTable (const float* table);
};

// 10^(dB/20), or 0 at -100 dB and below, in double precision.
inline double decibelsToGain (double db) noexcept
{
    return db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0;
}
} // namespace ModellingDSP

#pragma once
#include <juce_dsp/juce_dsp.h>
#include "dsp/SingleSampleProcess.h"
#include "dsp/Filter.h"
#include "dsp/NonFinite.h"
#include "dsp/SampleLimit.h"
#include "base/ParameterManager.h"
#include <atomic>

namespace ModellingDSP::KorvaneDSP
{
// Noise gate with one knob: the threshold. Off at -149 dB and below.
class OneKnobGate : public SettingsBlock<OneKnobGate>
{
public:
    enum class Setting { threshold = 0 };

    OneKnobGate();
    void prepare (float sampleRate) override;
    float processSample (float x) override;
    using SettingsBlock<OneKnobGate>::setParameter;
    void setParameter (int index, float value) override;

    float getThresholdDb() const { return thresholdDb.load(); }

private:
    float knob = 1.0f;
    std::atomic<float> threshold { std::pow (10.0f, -150.0f / 20.0f) };
    float gain = 0.0f;
    std::atomic<float> thresholdDb { -150.0f };
    Filter smoother { FilterType::lowPass, 20000.0f, 0.7f, 0.0f };
};
} // namespace ModellingDSP::KorvaneDSP

// The gates and the input and output volumes of the processor.
class InputStage
{
public:
    InputStage();
    void prepare (const juce::dsp::ProcessSpec& spec);
    // No sample into or out of the rig lies beyond this (+24 dB over full scale), as in the
    // amps' own input clamp.
    static constexpr float sampleLimit = ModellingDSP::KorvaneDSP::sampleLimit;

    // First step of every block: non-finite input samples (NaN, infinities) become 0 and
    // finite ones beyond +-sampleLimit are clamped, so that nothing downstream (gates, tuner,
    // gear) ever sees them.
    static void cleanInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    // Gates, then the input volume.
    void process (const juce::dsp::ProcessContextReplacing<float>& context);

    // Targets set by the parameter listener, on any thread; applied by the audio thread, on a
    // ramp while playing. Targets set after a prepare and before its first block (a state
    // loaded then) are taken at once.
    void setInputGainDecibels (float dB) { inputTargetDb.store (dB); }
    void setOutputGainDecibels (float dB) { outputTargetDb.store (dB); }
    void setGateThreshold (float dB);

    // The output volume, applied by the audio road; the result clamped to +-sampleLimit and
    // cleared of non-finite samples.
    void processOutput (const juce::dsp::ProcessContextReplacing<float>& context);

    juce::dsp::Gain<float> inputGain, outputGain;
    juce::OwnedArray<ModellingDSP::KorvaneDSP::OneKnobGate> gates;

private:
    std::atomic<float> inputTargetDb { 0.0f }, outputTargetDb { 0.0f };
    float appliedInputDb = 0.0f, appliedOutputDb = 0.0f;
    // Audio thread (set by prepare): a block has played since the last prepare.
    bool playing = false;
    static void applyTarget (juce::dsp::Gain<float>& gain, float& applied, float target, bool ramp);
};

// Measures the player's input level over sixteen half-second windows and sets "inVolume"
// so that the measured level would sit at -28 dB RMS.
class Calibrator
{
public:
    static constexpr int windowCount = 16;

    explicit Calibrator (KorvaneBase::ParameterManager& parameters);

    // Message thread, audio stopped.
    void prepare (double sampleRate);
    // Audio thread, while armed and not finished.
    void process (float x);

    // Calibrator window: "Calibrate" starts, "Reset" clears without arming. While the audio
    // thread measures, both only ask it to start over at its next sample, so that no
    // measurement is torn.
    void start();
    void reset();

    KorvaneBase::ParameterManager& parameters;
    std::atomic<bool> armed { false };
    std::atomic<bool> finished { false };
    float results[windowCount] {};
    int position = 0;
    std::atomic<int> accepted { 0 };
    std::atomic<float> average { -100.0f };
    std::atomic<float> adjustment { 0.0f };
    juce::AudioBuffer<float> window;

private:
    void clearResults();
    void restart (bool arm);

    std::atomic<bool> restartRequested { false };
};

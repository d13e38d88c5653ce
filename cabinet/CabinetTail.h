#pragma once
// The stages after the convolution of both cabinet gears: impact shaper, level, high-pass and
// low-pass (the same on every channel), then pan and polarity; with the "power" switch.
#include "cabinet/Impact.h"
#include <juce_dsp/juce_dsp.h>
#include <atomic>

class CabinetTail
{
public:
    CabinetTail();

    // The parameter elements of the tail, in their order in both gears' documents.
    static const char* const parameterElements;

    // Any thread: stores the setting of one of the tail's parameter ids ("level", "lowpass",
    // "highpass", "pan", "impact", "impactalgo", "power", "phase"); false for other ids.
    bool setParameter (const juce::String& id, float value);

    // Message thread.
    void prepare (const juce::dsp::ProcessSpec& spec);

    bool isOn() const noexcept { return power.load(); }

    // Audio thread, once per block before the two process calls: takes over the settings.
    void applySettings() noexcept;
    // Impact (first shaper on channel 0, last on channel 1), level, high-pass, low-pass: each
    // channel alike, so a mono signal may run on one channel only.
    void processPerChannel (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;
    // Pan and polarity over the whole block.
    void processOutput (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

private:
    std::atomic<bool> power { true }, invertPhase { false };
    std::atomic<float> levelDb { 0.0f }, lowPassHz { 22000.0f }, highPassHz { 20.0f }, pan { 0.0f };
    float appliedLevelDb = 0.0f, appliedLowPass = 22000.0f, appliedHighPass = 20.0f, appliedPan = 0.0f;
    float nyquistGuard = 0.45f * 44100.0f;

    juce::dsp::StateVariableTPTFilter<float> lowPass, highPass;
    juce::dsp::Panner<float> panner;
    juce::OwnedArray<ModellingDSP::Impact> impacts;
    juce::dsp::Gain<float> level;
};

#pragma once
// The Tarquess: a clean and a drive channel of one class. The mode (0 clean, 1 drive) picks
// the character table and whether its responses are normalised, the number of tube stages,
// the input-gain law and a final attenuation.
#include "gear/amps/AmpGearFrame.h"
#include "gear/amps/AmpEngineKit.h"
#include "dsp/FilterChain.h"

class TarquessChannel : public ModellingDSP::GenericAmpChannel
{
public:
    struct Mode;

    explicit TarquessChannel (int mode);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    // Input gain of a mode for gain position g (knob / 10).
    static float inputGainFor (int mode, float g) noexcept;
    // Drive of the second tube stage for gain position g.
    static float secondStageDriveFor (float g) noexcept;

    int getMode() const noexcept { return mode; }
    bool isBrightOn() const noexcept { return brightOn.load (std::memory_order_relaxed); }
    float getInputTarget() const noexcept { return inputGainRamp.getTarget(); }
    float getGainPosition() const noexcept { return gainPosition.load (std::memory_order_relaxed); }

private:
    const int mode;
    const Mode& voicing;
    std::atomic<float> gainPosition { 0.5f };
    std::atomic<bool> brightOn { false };
    ampkit::RampedGain inputGainRamp;
    ModellingDSP::KorvaneDSP::FilterChain brightChain;
};

class TarquessProcessor : public AmpGearFrame
{
public:
    explicit TarquessProcessor (const GearModel& model);
    ~TarquessProcessor() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    TarquessChannel& getChannel (int index) noexcept { return index == 0 ? cleanChannel : driveChannel; }

private:
    TarquessChannel driveChannel { 1 }, cleanChannel { 0 };
    AmpChannelSwitcher channelSwitcher;
};

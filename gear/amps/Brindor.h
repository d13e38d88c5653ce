#pragma once
// The Brindor: a lead/crunch channel with a voicing section (attack, clarity, shape, ride,
// mids, highs, bias and four switches) and a clean channel read by the four "green" knobs,
// both on the generic channel engine and sharing one unprefixed parameter set. The radio
// buttons "crunch" and "clean" pick the channel; the panel is one static layout.
#include "gear/amps/GenericVoicing.h"
#include "gear/amps/AmpEngineKit.h"
#include "dsp/FilterChain.h"

class Brindor : public VoicedChannel
{
public:
    Brindor();

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    juce::String getName() override { return "Brindor"; }

    // The compensation gains (dB) of "shape" and "ride" at a knob value (0..10).
    static float shapeGainDb (float knob) noexcept;
    static float rideGainDb (float knob) noexcept;

    int getActiveStages() const noexcept { return activeStages.load (std::memory_order_relaxed); }
    float getShapeTarget() const noexcept { return shapeGain.getTarget(); }
    float getRideTarget() const noexcept { return rideGain.getTarget(); }
    bool isBright() const noexcept { return brightOn.load (std::memory_order_relaxed); }

private:
    std::atomic<bool> brightOn { false }, shiftOn { false };
    ModellingDSP::KorvaneDSP::ToneSection attackSection, claritySection;
    ModellingDSP::KorvaneDSP::FilterChain brightBand;
    std::atomic<int> activeStages { 8 };
    ampkit::RampedGain shapeGain, rideGain;
    juce::NormalisableRange<float> rideRange { 0.11f, 5.0f, 0.001f, 0.4367128f };
};

class BrindorClean : public VoicedChannel
{
public:
    BrindorClean();

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    juce::String getName() override { return "BrindorClean"; }
};

class BrindorProcessor : public ChannelAmpGear
{
public:
    explicit BrindorProcessor (const GearModel& model);
    ~BrindorProcessor() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    Brindor& getLeadChannel() noexcept { return lead; }
    BrindorClean& getCleanChannel() noexcept { return clean; }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;

private:
    std::atomic<int> channelIndex { 0 };
    Brindor lead;
    BrindorClean clean;
    std::atomic<int> channelChangeFlag { 0 }; // a channel change needs no panel rebuild
    AmpChannelSwitcher channelSwitcher;
};

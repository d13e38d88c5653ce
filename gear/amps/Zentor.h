#pragma once
// The Zentor: a rhythm and a lead channel built from the amp-stage kit with the tone stack
// ahead of the gain stages, a five-band graphic equaliser (faders shared, one switch per
// channel) and fixed input and output filters; presence, depth and master are shared.
#include "gear/amps/ChannelAmpGear.h"
#include "gear/amps/StageKitChannel.h"

#include <array>

class ZentorChannel : public StageKitChannel
{
public:
    enum class Kind { rhythm, lead };
    static constexpr int numBands = 5;
    // Band frequencies in chain order: low, low mid, mid, high mid, high.
    static constexpr float bandFrequencies[numBands] = { 100.0f, 173.0f, 671.7f, 3500.0f, 7500.0f };

    explicit ZentorChannel (Kind kind);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    // The gain-2 knob (0..10) as the gain stages' position.
    float gainPositionFor (float knob) const noexcept;
    // The gain-1 knob (0..10) as the tone stack's mid weight.
    float midWeightFor (float knob) const noexcept;
    bool isEqualiserOn() const noexcept { return eqOn.load (std::memory_order_relaxed); }

    juce::OwnedArray<ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::Filter>> bands; // chain order

private:
    const Kind kind;
    juce::NormalisableRange<float> gain1Range, gain2Range;
    ModellingDSP::KorvaneDSP::FilterChain inputFilter, outputFilter;
    // No response follows the power stage: this keeps its DC from the output.
    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::DCBlocker> outputBlockers;
    std::atomic<bool> eqOn;
    // Ids: eq switch, bass, mid, treble, gain 1, gain 2, bass shift, treble shift, bright.
    std::array<juce::String, 9> ids;
};

class ZentorRhythm : public ZentorChannel
{
public:
    ZentorRhythm() : ZentorChannel (Kind::rhythm) {}
};
class ZentorLead : public ZentorChannel
{
public:
    ZentorLead() : ZentorChannel (Kind::lead) {}
};

class ZentorProcessor : public ChannelAmpGear
{
public:
    explicit ZentorProcessor (const GearModel& model);
    ~ZentorProcessor() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    ZentorChannel& getChannel (int index) noexcept { return index == 0 ? static_cast<ZentorChannel&> (rhythm) : lead; }

protected:
    void processAmp (juce::dsp::ProcessContextReplacing<float>& context) override;

private:
    ZentorRhythm rhythm;
    ZentorLead lead;
    AmpChannelSwitcher channelSwitcher;
};

#pragma once
// The Sybrand: three channels (lead, crunch, clean) with ten knobs each, held as parameters
// prefixed "_LD_", "_CR_" and "_CL_"; the full-form switcher routes them and shows the
// requested channel's set on the one panel. The channels run the generic engine with a
// low and a high shaping pair after the first convolution.
#include "gear/amps/GenericVoicing.h"
#include "dsp/Equalising.h"

class SybrandChannel : public VoicedChannel
{
public:
    struct Shape
    {
        bool taperedMaster;   // the lead's master: its lower half spreads over 0..5
        float focusGainDepth; // postToneGain falls by this much per unit of focus above 0.5
    };

    SybrandChannel (const ChannelEngine::GenericVoicing& voicing, Shape shape);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    // The master knob (0..10) as the master position (0..1).
    float masterPositionFor (float knob) const noexcept;
    float getPostToneGain() const noexcept { return focusGain.load (std::memory_order_relaxed); }

    ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::LowHigh> lowBand, highBand;

private:
    const Shape shape;
    std::atomic<float> focusGain { 1.0f };
    juce::NormalisableRange<float> leadMasterRange { 0.0f, 5.0f, 0.0001f, 0.17718382f };
    juce::NormalisableRange<float> focusRange { 0.2f, 0.85f, 0.0f, 0.56355792f };
};

class SybrandLead : public SybrandChannel
{
public:
    SybrandLead();
};
class SybrandCrunch : public SybrandChannel
{
public:
    SybrandCrunch();
};
class SybrandClean : public SybrandChannel
{
public:
    SybrandClean();
};

class SybrandProcessor : public ChannelAmpGear
{
public:
    explicit SybrandProcessor (const GearModel& model);
    ~SybrandProcessor() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    SybrandChannel& getChannel (int index) noexcept;

private:
    SybrandLead lead;
    SybrandCrunch crunch;
    SybrandClean clean;
    AmpChannelSwitcher channelSwitcher;
};

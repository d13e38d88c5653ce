#pragma once
// The Kettrix: a three-channel head (lead, crunch, clean; prefixes "_LD_", "_CR_", "_CL_")
// chosen by the radio toggles "ld", "cr" and "cl". Its channels run the generic engine's
// blocks with a five-band voicing chain after the tone stack, scaled by "balance".
#include "gear/amps/ChannelAmpGear.h"
#include "dsp/FilterChain.h"

class KettrixChannel : public ModellingDSP::GenericAmpChannel
{
public:
    struct Voicing;
    explicit KettrixChannel (const Voicing& voicing);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    // The master knob (0..1) as the channel uses it: bent through the channel's curve.
    float masterValueFor (float knob) const noexcept;
    float getBalance() const noexcept { return voicingChain.amount.load (std::memory_order_relaxed); }

    ModellingDSP::KorvaneDSP::FilterChain voicingChain;

private:
    const bool curvedMaster;
    juce::NormalisableRange<float> masterCurve;
};

class KettrixLead : public KettrixChannel
{
public:
    KettrixLead();
};
class KettrixCrunch : public KettrixChannel
{
public:
    KettrixCrunch();
};
class KettrixClean : public KettrixChannel
{
public:
    KettrixClean();
};

class KettrixProcessor : public ChannelAmpGear
{
public:
    explicit KettrixProcessor (const GearModel& model);
    ~KettrixProcessor() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    KettrixChannel& getChannel (int index) noexcept;

protected:
    void handleParameter (const juce::String& parameterId, float value) override;

private:
    KettrixLead lead;
    KettrixCrunch crunch;
    KettrixClean clean;
    AmpChannelSwitcher channelSwitcher;
};

#pragma once
// The Vaylith: a VNTG channel ("_LD_" knobs) and an MDRN channel ("_CR_" knobs) built from
// the amp-stage kit, both always on the panel; "channel" picks the one heard. Shared
// switches: "aggr" and "react" (filter sets) and "cap" (the cap convolution in place of the
// input convolution).
#include "gear/amps/ChannelAmpGear.h"
#include "gear/amps/StageKitChannel.h"

#include <array>

class VaylithChannel : public StageKitChannel
{
public:
    enum class Kind { vntg, mdrn };
    struct Voicing;

    explicit VaylithChannel (Kind kind);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;

    // The VNTG treble knob's treble filter frequency (Hz) at a knob value (0..10).
    static float vintageTrebleFrequency (float knob) noexcept;
    float getTrebleFrequency() const noexcept { return trebleFrequency.load (std::memory_order_relaxed); }
    bool isCapOn() const noexcept { return capOn.load (std::memory_order_relaxed); }

private:
    void processVintage (const juce::dsp::ProcessContextReplacing<float>& context);
    void processModern (const juce::dsp::ProcessContextReplacing<float>& context);

    const Kind kind;
    const Voicing& voicing;
    std::atomic<bool> capOn { false }, aggrOn { false }, reactOn { false };
    std::atomic<float> trebleFrequency;
    PrePostConvolution mainConvolution, capConvolution;
    juce::NormalisableRange<float> bassRange, midRange, trebleRange;
    ModellingDSP::KorvaneDSP::FilterChain aggrFilters, reactFilters;
    // The knob ids this channel answers: gain, bass, mid, treble, master, resonance, presence.
    std::array<juce::String, 7> ids;
};

class VaylithVNTG : public VaylithChannel
{
public:
    VaylithVNTG() : VaylithChannel (Kind::vntg) {}
};
class VaylithMDRN : public VaylithChannel
{
public:
    VaylithMDRN() : VaylithChannel (Kind::mdrn) {}
};

class VaylithProcessor : public ChannelAmpGear
{
public:
    explicit VaylithProcessor (const GearModel& model);
    ~VaylithProcessor() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    VaylithChannel& getChannel (int index) noexcept
    {
        return index == 0 ? static_cast<VaylithChannel&> (vintage) : modern;
    }

protected:
    void processAmp (juce::dsp::ProcessContextReplacing<float>& context) override;

private:
    VaylithVNTG vintage;
    VaylithMDRN modern;
    AmpChannelSwitcher channelSwitcher;
};

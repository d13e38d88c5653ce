#pragma once
// The Ammerlin: a three-channel head (lead, crunch, clean; prefixes "_LD_", "_CR_", "_CL_")
// with focus, tight and pre/post tone-stack controls per channel, a fixed low shelf and an
// optional EL34 voicing chain in front of its full-form channel switcher.
#include "gear/amps/ChannelAmpGear.h"
#include "dsp/FilterChain.h"

// One Ammerlin channel: the generic engine's blocks and knob mapping with a signal path of
// its own (tone stack before or after the tubes, tight and focus chains).
class AmmerlinChannel : public ModellingDSP::GenericAmpChannel
{
public:
    explicit AmmerlinChannel (const ChannelEngine::Voicing& voicing);

    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void parameterChanged (const juce::String& parameterId, float value) override;
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    juce::String getName() override { return name; }

    bool isTightOn() const noexcept { return tightOn.load (std::memory_order_relaxed); }
    bool isPrePostOn() const noexcept { return prepostOn.load (std::memory_order_relaxed); }
    float getFocusAmount() const noexcept { return focusChain.amount.load (std::memory_order_relaxed); }

    ModellingDSP::KorvaneDSP::FilterChain focusChain;
    ModellingDSP::KorvaneDSP::FilterChain tightChain;

private:
    const juce::String name;
    std::atomic<bool> prepostOn { false };
    std::atomic<bool> tightOn { false };
};

class AmmerlinLead : public AmmerlinChannel
{
public:
    AmmerlinLead();
};
class AmmerlinCrunch : public AmmerlinChannel
{
public:
    AmmerlinCrunch();
};
class AmmerlinClean : public AmmerlinChannel
{
public:
    AmmerlinClean();
};

class AmmerlinProcessor : public ChannelAmpGear
{
public:
    explicit AmmerlinProcessor (const GearModel& model);
    ~AmmerlinProcessor() override;

    SettingsPanelGroup getSettingsItems() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    AmmerlinChannel& getChannel (int index) noexcept;
    bool isEl34On() const noexcept { return el34On.load (std::memory_order_relaxed); }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;
    void processAmp (juce::dsp::ProcessContextReplacing<float>& context) override;
    void prepareAmp (const juce::dsp::ProcessSpec& spec) override;

private:
    ModellingDSP::KorvaneDSP::FilterChain fixedChain;
    ModellingDSP::KorvaneDSP::FilterChain el34Chain;
    std::atomic<bool> el34On { false };
    AmmerlinLead lead;
    AmmerlinCrunch crunch;
    AmmerlinClean clean;
    AmpChannelSwitcher channelSwitcher;
};

#pragma once
// The Pindlewick: a clean channel with its own gain and master and two lead channels (lead,
// boosted lead) sharing "gain" and "master", all on the generic channel engine and sharing
// the three tone knobs. "chan" picks clean or lead, "boost" the boosted lead; the switcher
// fades around every request, a re-request of the playing channel included.
#include "gear/amps/GenericVoicing.h"

class PindlewickChannel : public VoicedChannel
{
public:
    // leadTaper: the gain knob's upper half covers only 2.8 of its 5 steps.
    PindlewickChannel (const ChannelEngine::GenericVoicing& voicing, const char* gainId, const char* masterId,
                       bool leadTaper);

    void parameterChanged (const juce::String& parameterId, float value) override;

    // The gain knob (0..10) as the proportion g handed to the gain range.
    float gainProportion (float knob) const noexcept;

private:
    const juce::String gainId, masterId;
    const bool leadTaper;
};

class SollowinClean : public PindlewickChannel
{
public:
    SollowinClean();
};
class SollowinLead : public PindlewickChannel
{
public:
    SollowinLead();
};
class SollowinLeadBoost : public PindlewickChannel
{
public:
    SollowinLeadBoost();
};

class PindlewickProcessor : public ChannelAmpGear
{
public:
    explicit PindlewickProcessor (const GearModel& model);
    ~PindlewickProcessor() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    PindlewickChannel& getChannel (int index) noexcept;

protected:
    void handleParameter (const juce::String& parameterId, float value) override;

private:
    SollowinClean clean;
    SollowinLead lead;
    SollowinLeadBoost leadBoost;
    std::atomic<int> chan { 0 };
    std::atomic<bool> boost { false };
    AmpChannelSwitcher channelSwitcher;
};

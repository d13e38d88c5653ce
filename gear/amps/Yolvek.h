#pragma once
// The Yolvek: a lead and a crunch channel on the generic channel engine, each with its own
// knob set (ids prefixed "_LD_" and "_CR_"); the radio buttons "a" and "b" pick the channel
// and the panel shows the requested channel's knobs.
#include "gear/amps/GenericVoicing.h"

class YolvekChannel : public VoicedChannel
{
public:
    explicit YolvekChannel (const ChannelEngine::GenericVoicing& voicing);

    void parameterChanged (const juce::String& parameterId, float value) override;

    // The master knob (0..10) as the master position (0..1).
    static float masterPositionFor (float knob) noexcept;
    // The second stage's input gain for an "agrr" position, or a negative value for none.
    static float aggressionGain (int position) noexcept;
};

class YolvekLead : public YolvekChannel
{
public:
    YolvekLead();
};
class YolvekCrunch : public YolvekChannel
{
public:
    YolvekCrunch();
};

class YolvekProcessor : public ChannelAmpGear
{
public:
    explicit YolvekProcessor (const GearModel& model);
    ~YolvekProcessor() override;

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    YolvekChannel& getChannel (int index) noexcept { return index == 0 ? static_cast<YolvekChannel&> (lead) : crunch; }

protected:
    void handleParameter (const juce::String& parameterId, float value) override;

private:
    YolvekLead lead;
    YolvekCrunch crunch;
    AmpChannelSwitcher channelSwitcher;
};

#pragma once
// The Grallow, Thrennic and Seltharn: two-channel heads of one shape. A clean Rythm channel
// (knob ids prefixed "clean") and a Lead channel (unprefixed), both the generic channel
// engine with voicing data of their own, in a full-form channel switcher selected by
// "channel". The three heads share one parameter document and one implementation.
#include "gear/amps/ChannelAmpGear.h"

// One channel of the three heads: the generic engine voiced from a table row.
class GrallowChannel : public ModellingDSP::GenericAmpChannel
{
public:
    explicit GrallowChannel (const ChannelEngine::Voicing& voicing);

    juce::String getName() override { return name; }

private:
    const juce::String name;
};

class GrallowRythm : public GrallowChannel
{
public:
    GrallowRythm();
};
class GrallowLead : public GrallowChannel
{
public:
    GrallowLead();
};
class ThrennicRythm : public GrallowChannel
{
public:
    ThrennicRythm();
};
class ThrennicLead : public GrallowChannel
{
public:
    ThrennicLead();
};
class SeltharnRythm : public GrallowChannel
{
public:
    SeltharnRythm();
};
class SeltharnLead : public GrallowChannel
{
public:
    SeltharnLead();
};

// The shared implementation; Rythm is channel 0 (prefix "clean"), Lead channel 1.
template <typename Rythm, typename Lead>
class TwoChannelHead : public ChannelAmpGear
{
public:
    ~TwoChannelHead() override { detachParameters(); }

    AmpChannelSwitcher& getSwitcher() noexcept { return channelSwitcher; }
    Rythm& getRythm() noexcept { return rythm; }
    Lead& getLead() noexcept { return lead; }

protected:
    explicit TwoChannelHead (const GearModel& model)
        : ChannelAmpGear (model),
          channelSwitcher (&panelRebuildRequest, { &rythm, &lead }, 1, builtInLayout(), { "clean", "" },
                           { "gain", "bass", "mid", "treble", "depth", "presence", "master" })
    {
        useSwitcher (channelSwitcher, true);
        attachParameters();
        startAtParameterValues ({ "channel" });
    }

private:
    Lead lead;
    Rythm rythm;
    AmpChannelSwitcher channelSwitcher;
};

class GrallowProcessor : public TwoChannelHead<GrallowRythm, GrallowLead>
{
public:
    explicit GrallowProcessor (const GearModel& model) : TwoChannelHead (model) {}
};

class ThrennicProcessor : public TwoChannelHead<ThrennicRythm, ThrennicLead>
{
public:
    explicit ThrennicProcessor (const GearModel& model) : TwoChannelHead (model) {}
};

class SeltharnProcessor : public TwoChannelHead<SeltharnRythm, SeltharnLead>
{
public:
    explicit SeltharnProcessor (const GearModel& model) : TwoChannelHead (model) {}
};

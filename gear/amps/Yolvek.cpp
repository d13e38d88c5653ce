/*
 * Defines two channel voicings for the generic channel engine, a channel class that adds a master
 * taper and two voicing switches on top of the generic knob handling, and a processor that hosts
 * both channels behind a switcher. Both voicings share one tone-stack list and one power-amp list
 * and differ in impulse table, tube settings, input-cap settings and range data.
 * YolvekChannel::parameterChanged reshapes master, handles "wide" and "agrr" itself, forwards the
 * six plain knobs to GenericAmpChannel and drops any other id. The processor turns the "a" and "b"
 * radio buttons into channel selections and forwards every id to the switcher.
 */
#include "gear/amps/Yolvek.h"
#include "dsp/DspMath.h"

using ChannelEngine::GenericVoicing;
using ChannelEngine::RangeData;
using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::InputCap;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
// Range data {0, 1, 1}, placed in two range slots of each voicing.
constexpr RangeData yolvekUnit { 0.0f, 1.0f, 1.0f };

// Shared by both voicings, so a change here moves lead and crunch together.
const std::vector<BlockSetting<ToneStack>> yolvekToneStack { { ToneStack::Setting::lowMidWeight, 0.65f },
                                                             { ToneStack::Setting::trebleWeight, 0.65f },
                                                             { ToneStack::Setting::midWeight, 0.4f },
                                                             { ToneStack::Setting::frequencyA, 1243.63f },
                                                             { ToneStack::Setting::frequencyB, 10.179f },
                                                             { ToneStack::Setting::frequencyCD, 423.208f },
                                                             { ToneStack::Setting::frequencyE, 273.921f },
                                                             { ToneStack::Setting::qACDE, 0.5f },
                                                             { ToneStack::Setting::qB, 0.17f } };
// Power-amp settings, also shared by both voicings.
const std::vector<BlockSetting<PowerAmp>> powerAmp {
    { PowerAmp::Setting::rectifiedFeed, 0.0f }, { PowerAmp::Setting::presenceDepthMode, 2.0f },
    { PowerAmp::Setting::presenceQ, 0.33f },    { PowerAmp::Setting::presenceFrequency, 8250.0f },
    { PowerAmp::Setting::depthQ, 0.7f },        { PowerAmp::Setting::depthFrequency, 175.0f }
};

const GenericVoicing yolvekLeadVoicing { "YolvekLeadTable",
                                         1024,
                                         8,
                                         0.5f,
                                         0.007371f,
                                         { 0.0f, 73.0f, 0.2774031f },
                                         { 0.0f, 0.028f, 2.060042f },
                                         { -8.0f, 11.0f, 0.8013286f },
                                         { -11.0f, 3.8f, 2.335937f },
                                         yolvekUnit,
                                         { 0.17f, 1.0f, 0.751515f },
                                         yolvekUnit,
                                         0.6f,
                                         2.0f,
                                         0.05f,
                                         { { Tube::Setting::biasAmount, 0.16f },
                                           { Tube::Setting::knee, 1.11f },
                                           { Tube::Setting::upperLimit, 6.0f },
                                           { Tube::Setting::drive, 0.75f },
                                           { Tube::Setting::biasFilterFrequency, 3.0f },
                                           { Tube::Setting::dryGain, 0.0f },
                                           { Tube::Setting::dryHighPassCutoff, 0.0f },
                                           { Tube::Setting::dcBlockerTime, 3.0f },
                                           { Tube::Setting::inputGain1, 1.5f },
                                           { Tube::Setting::inputGain2, 1.0f },
                                           { Tube::Setting::filterPlacement, 2.0f },
                                           { Tube::Setting::shelfFrequency, 20.0f },
                                           { Tube::Setting::toneLowPassFrequency, 19914.9f } },
                                         yolvekToneStack,
                                         powerAmp,
                                         { { InputCap::Setting::capFrequency, 350.04f },
                                           { InputCap::Setting::capQ, 0.01f },
                                           { InputCap::Setting::enabled, 1.0f },
                                           { InputCap::Setting::mode, 3.0f },
                                           { InputCap::Setting::lowerBound, 35.0f },
                                           { InputCap::Setting::upperBound, 6.0f },
                                           { InputCap::Setting::amount, 1.0f } },
                                         { { 1, Tube::Setting::inputGain2, 5.14f } } };

// Crunch voicing; its tube list stops at inputGain2, and its input cap uses capQ 0.1 and
// lowerBound 4 where lead uses 0.01 and 35.
const GenericVoicing yolvekCrunchVoicing { "YolvekCrunchTable",
                                           1024,
                                           3,
                                           0.5f,
                                           0.04914f,
                                           { 0.0f, 10.0f, 0.5757166f },
                                           { 0.0f, 0.028f, 2.060042f },
                                           { -8.0f, 11.0f, 0.8013286f },
                                           { -11.0f, 3.8f, 2.335937f },
                                           yolvekUnit,
                                           { 0.17f, 1.0f, 0.751515f },
                                           yolvekUnit,
                                           0.6f,
                                           2.0f,
                                           0.05f,
                                           { { Tube::Setting::biasAmount, 0.16f },
                                             { Tube::Setting::knee, 1.11f },
                                             { Tube::Setting::upperLimit, 3.0f },
                                             { Tube::Setting::drive, 0.2f },
                                             { Tube::Setting::biasFilterFrequency, 3.0f },
                                             { Tube::Setting::dryGain, 0.0f },
                                             { Tube::Setting::dryHighPassCutoff, 0.0f },
                                             { Tube::Setting::dcBlockerTime, 3.0f },
                                             { Tube::Setting::inputGain1, 1.0f },
                                             { Tube::Setting::inputGain2, 1.0f } },
                                           yolvekToneStack,
                                           powerAmp,
                                           { { InputCap::Setting::capFrequency, 350.04f },
                                             { InputCap::Setting::capQ, 0.1f },
                                             { InputCap::Setting::enabled, 1.0f },
                                             { InputCap::Setting::mode, 3.0f },
                                             { InputCap::Setting::lowerBound, 4.0f },
                                             { InputCap::Setting::upperBound, 6.0f },
                                             { InputCap::Setting::amount, 1.0f } },
                                           { { 1, Tube::Setting::inputGain2, 1.14f } } };

// JUCE range 0..1 in 0.0001 steps with skew 0.1879018, read only by masterPositionFor.
const juce::NormalisableRange<float> masterTaper { 0.0f, 1.0f, 0.0001f, 0.1879018f };

// Channel-side ids carry no prefix; the same bare names appear in the knob list given to the
// switcher beside the "_LD_" and "_CR_" prefixes, and aggressionId is spelled "agrr" in both
// places.
const juce::String yolvekGainId ("gain"), yolvekBassId ("bass"), yolvekMidId ("mid"), yolvekTrebleId ("treble"),
    yolvekDepthId ("depth"), yolvekPresenceId ("presence"), yolvekMasterId ("master"), wideId ("wide"),
    aggressionId ("agrr");
} // namespace

// Calls made here run YolvekChannel::parameterChanged, because a virtual call inside a constructor
// dispatches to the class under construction; every knob but master starts at 5.
YolvekChannel::YolvekChannel (const GenericVoicing& voicing) : VoicedChannel (voicing)
{
    for (const auto* id :
         { &yolvekGainId, &yolvekBassId, &yolvekMidId, &yolvekTrebleId, &yolvekDepthId, &yolvekPresenceId })
        parameterChanged (*id, 5.0f);
    // Master starts at 2.5 and goes through the taper exactly as any later master change does.
    parameterChanged (yolvekMasterId, 2.5f);
}

// Divides the knob by 10 and maps the 0..1 result through masterTaper with
// ChannelEngine::mapClamped.
float YolvekChannel::masterPositionFor (float knob) noexcept
{
    return ChannelEngine::mapClamped (masterTaper, knob / 10.0f);
}

// Positions 0, 1 and 2 give 1.5, 3.5 and 8.68; any other position returns -1, which
// parameterChanged reads as no change.
float YolvekChannel::aggressionGain (int position) noexcept
{
    switch (position)
    {
        case 0: return 1.5f;
        case 1: return 3.5f;
        case 2: return 8.68f;
        default: return -1.0f;
    }
}

void YolvekChannel::parameterChanged (const juce::String& parameterId, float value)
{
    if (parameterId == yolvekMasterId)
    {
        // Multiplies the tapered 0..1 position back by 10 so the generic master handler again
        // receives a 0..10 value; calling the base directly keeps the taper from being applied
        // twice.
        GenericAmpChannel::parameterChanged (yolvekMasterId, masterPositionFor (value) * 10.0f);
    }
    else if (parameterId == wideId)
    {
        // Any positive value sets the tube upper limit to 8, otherwise 6; because crunch's voicing
        // uses 3, the first move of this switch on crunch leaves that voicing value behind.
        setTubeParameter (Tube::Setting::upperLimit, value > 0.0f ? 8.0f : 6.0f);
    }
    else if (parameterId == aggressionId)
    {
        // The value goes through truncToInt before the lookup, so e.g. 1.0 selects 3.5; an
        // out-of-range position yields -1 and skips the update.
        const float gain = aggressionGain (ModellingDSP::KorvaneDSP::truncToInt (value));
        // Stage index 1 is the second tube stage, so the call is made only when at least two
        // stages exist.
        if (gain > 0.0f && getNumTubeStages() >= 2)
            setTubeStageParameter (1, Tube::Setting::inputGain1, gain);
    }
    else if (parameterId == yolvekGainId || parameterId == yolvekBassId || parameterId == yolvekMidId
             || parameterId == yolvekTrebleId || parameterId == yolvekDepthId || parameterId == yolvekPresenceId)
    {
        // Only the six plain knobs reach the generic handler; any other id falls through every
        // branch and is ignored.
        GenericAmpChannel::parameterChanged (parameterId, value);
    }
}

// Lead is channel 0 and crunch channel 1 in the processor's switcher, matching the "_LD_" and
// "_CR_" prefix order.
YolvekLead::YolvekLead() : YolvekChannel (yolvekLeadVoicing)
{
}
YolvekCrunch::YolvekCrunch() : YolvekChannel (yolvekCrunchVoicing)
{
}

//==============================================================================
YolvekProcessor::YolvekProcessor (const GearModel& model)
    : ChannelAmpGear (model),
      channelSwitcher (&panelRebuildRequest, { &lead, &crunch }, 0, builtInLayout(), { "_LD_", "_CR_" },
                       { "gain", "bass", "mid", "treble", "depth", "presence", "master", "wide", "agrr" })
{
    // The switcher is registered before attachParameters runs.
    useSwitcher (channelSwitcher, true);
    attachParameters();
    // The knobs' values reach the channels, so the master plays its knob from the start
    // (the channel constructors leave it at 2.5 under a default of 5). The switches keep
    // the channels' own voicing until first moved.
    startAtParameterValues ({ "a", "b", "_LD_wide", "_CR_wide", "_LD_agrr", "_CR_agrr" });
}

YolvekProcessor::~YolvekProcessor()
{
    // Runs before the members, including both channels and the switcher, are destroyed.
    detachParameters();
}

// Radio buttons act only on the press, value 1: "a" selects channel 0 and "b" channel 1 through
// the switcher's channel parameter, and a release at 0 switches nothing.
void YolvekProcessor::handleParameter (const juce::String& parameterId, float value)
{
    if (value == 1.0f)
    {
        if (parameterId == "a")
            channelSwitcher.parameterChanged (channelSwitcher.channelParameterId, 0.0f);
        else if (parameterId == "b")
            channelSwitcher.parameterChanged (channelSwitcher.channelParameterId, 1.0f);
    }
    // Every id, including "a" and "b", is then passed on to the switcher as well, after any
    // channel change.
    channelSwitcher.parameterChanged (parameterId, value);
}

/*
 * Builds the Pindlewick's three channels (clean, lead and boosted lead) as VoicedChannels from
 * GenericVoicing rows. All three share one tone stack table; the boosted lead adds a frequencyCD
 * entry to a copy of it. PindlewickChannel maps its own gain and master ids onto the engine's
 * "gain" and "master", optionally tapering the upper half of gain, and ignores unlisted ids.
 * PindlewickProcessor holds the channels in an AmpChannelSwitcher and combines the "chan" selector
 * and the "boost" toggle into one channel index.
 */
#include "gear/amps/Pindlewick.h"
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
// Knob ranges as {minimum, maximum, skew} triples. Clean and lead share the mid and treble ranges;
// the boosted lead uses its own wider mid range.
constexpr RangeData pindlewickUnit { 0.0f, 1.0f, 1.0f };
constexpr RangeData midRange { 0.181f, 0.4545f, 3.1190555f };
constexpr RangeData trebleRange { -0.1f, 0.69846874f, 0.22857714f };
constexpr RangeData quietMaster { 0.0f, 0.81f, 0.21536386f };

// Shared tone stack settings; this table has no frequencyCD entry, and leadBoostToneStack appends
// one.
const std::vector<BlockSetting<ToneStack>> toneStack { { ToneStack::Setting::lowMidWeight, 0.31f },
                                                       { ToneStack::Setting::trebleWeight, 0.69f },
                                                       { ToneStack::Setting::midWeight, 0.42f },
                                                       { ToneStack::Setting::frequencyA, 806.31f },
                                                       { ToneStack::Setting::frequencyB, 3.665f },
                                                       { ToneStack::Setting::frequencyE, 171.3824f },
                                                       { ToneStack::Setting::qACDE, 0.5f },
                                                       { ToneStack::Setting::qB, 0.12f },
                                                       { ToneStack::Setting::trebleReference, -0.06151562f } };

// Clean voicing. Its fields are positional, in GenericVoicing's member order: table name, table
// length, stage count, gains, then ranges and the block setting lists. It is the only row that
// fills the trailing fields after the per-stage tube list.
const GenericVoicing pindlewickCleanVoicing { "PindlewickCleanTable",
                                              1024,
                                              4,
                                              1.0f,
                                              0.283f,
                                              { 0.0f, 2400.0f, 0.44188458f },
                                              quietMaster,
                                              pindlewickUnit,
                                              pindlewickUnit,
                                              pindlewickUnit,
                                              midRange,
                                              trebleRange,
                                              0.3f,
                                              16.0f,
                                              0.0f,
                                              { { Tube::Setting::inputGain1, 1.0f },
                                                { Tube::Setting::drive, 1.5f },
                                                { Tube::Setting::dcBlockerTime, 5.0f },
                                                { Tube::Setting::knee, 0.00001f },
                                                { Tube::Setting::biasAmount, 0.6f },
                                                { Tube::Setting::biasFilterFrequency, 5.0f } },
                                              toneStack,
                                              { { PowerAmp::Setting::presenceDepthMode, 0.0f },
                                                { PowerAmp::Setting::bandOn, 1.0f },
                                                { PowerAmp::Setting::bandKind, 0.0f },
                                                { PowerAmp::Setting::bandAmount, -3.0f },
                                                { PowerAmp::Setting::bandCutoff, 6620.0f } },
                                              { { InputCap::Setting::capFrequency, 7950.0f },
                                                { InputCap::Setting::enabled, 1.0f },
                                                { InputCap::Setting::lowerBound, 500.0f } },
                                              { { 2, Tube::Setting::biasAmount, 0.364f } },
                                              3,
                                              0.5f,
                                              { 0.8f, 1.8f, 0.43067655f } };

// Lead voicing: 3 stages and a gain range up to 5048, with per-stage tube overrides on stages 1
// and 2.
const GenericVoicing pindlewickLeadVoicing { "PindlewickLeadTable",
                                             1024,
                                             3,
                                             0.05f,
                                             0.00416f,
                                             { 0.0f, 5048.0f, 0.39318326f },
                                             { 0.0f, 2.81f, 0.15533061f },
                                             pindlewickUnit,
                                             pindlewickUnit,
                                             pindlewickUnit,
                                             midRange,
                                             trebleRange,
                                             0.3f,
                                             38.0f,
                                             0.0f,
                                             { { Tube::Setting::inputGain1, 1.0f },
                                               { Tube::Setting::drive, 0.4f },
                                               { Tube::Setting::dcBlockerTime, 3.0f },
                                               { Tube::Setting::knee, 1.5f },
                                               { Tube::Setting::biasAmount, 0.1f },
                                               { Tube::Setting::biasFilterFrequency, 4.0f },
                                               { Tube::Setting::upperLimit, 3.0f } },
                                             toneStack,
                                             { { PowerAmp::Setting::presenceDepthMode, 0.0f },
                                               { PowerAmp::Setting::bandOn, 1.0f },
                                               { PowerAmp::Setting::bandKind, 0.0f },
                                               { PowerAmp::Setting::bandAmount, -7.0f },
                                               { PowerAmp::Setting::bandCutoff, 7020.0f } },
                                             { { InputCap::Setting::enabled, 1.0f },
                                               { InputCap::Setting::lowerBound, 865.95782f },
                                               { InputCap::Setting::upperBound, 12048.0f },
                                               { InputCap::Setting::capQ, 0.5f },
                                               { InputCap::Setting::mode, 1.0f },
                                               { InputCap::Setting::capFrequency, 1037.04f },
                                               { InputCap::Setting::amount, 3.0f } },
                                             { { 1, Tube::Setting::knee, 0.4f },
                                               { 1, Tube::Setting::biasAmount, 0.25f },
                                               { 1, Tube::Setting::inputGain2, 1.5f },
                                               { 2, Tube::Setting::biasAmount, 0.5f } } };

// A copy of the shared table with frequencyCD appended; the copy leaves toneStack unchanged for
// the other two voicings.
const std::vector<BlockSetting<ToneStack>> leadBoostToneStack = []
{
    auto settings = toneStack;
    settings.push_back ({ ToneStack::Setting::frequencyCD, 289.373f });
    return settings;
}();

// Boosted-lead voicing: a 768-long table, 4 stages and input gain 3, with per-stage overrides on
// stage 1 only.
const GenericVoicing leadBoostVoicing {
    "PindlewickLeadBoostTable",
    768,
    4,
    3.0f,
    0.0065f,
    { 0.0f, 2848.0f, 0.38289562f },
    quietMaster,
    pindlewickUnit,
    pindlewickUnit,
    pindlewickUnit,
    { 0.181f, 0.606f, 1.0454434f },
    trebleRange,
    0.3f,
    32.0f,
    0.0f,
    { { Tube::Setting::inputGain1, 1.0f },
      { Tube::Setting::drive, 0.7f },
      { Tube::Setting::dcBlockerTime, 3.0f },
      { Tube::Setting::knee, 1.5f },
      { Tube::Setting::biasAmount, 0.25f },
      { Tube::Setting::biasFilterFrequency, 5.0f },
      { Tube::Setting::upperLimit, 18.0f } },
    leadBoostToneStack,
    { { PowerAmp::Setting::presenceDepthMode, 0.0f },
      { PowerAmp::Setting::bandOn, 1.0f },
      { PowerAmp::Setting::bandKind, 0.0f },
      { PowerAmp::Setting::bandAmount, -7.0f },
      { PowerAmp::Setting::bandCutoff, 5020.0f } },
    { { InputCap::Setting::enabled, 1.0f },
      { InputCap::Setting::lowerBound, 465.95782f },
      { InputCap::Setting::upperBound, 2048.0f },
      { InputCap::Setting::capQ, 0.5f },
      { InputCap::Setting::mode, 2.0f },
      { InputCap::Setting::capFrequency, 1437.04f },
      { InputCap::Setting::amount, 1.5f } },
    { { 1, Tube::Setting::knee, 0.4f }, { 1, Tube::Setting::biasAmount, 0.1f }, { 1, Tube::Setting::inputGain2, 1.5f } }
};

// Ids that parameterChanged compares against and the engine ids it forwards to.
const juce::String engineGain ("gain"), engineMaster ("master"), pindlewickBass ("bass"), pindlewickMid ("mid"),
    pindlewickTreble ("treble");
} // namespace

PindlewickChannel::PindlewickChannel (const GenericVoicing& voicing, const char* gain, const char* master, bool taper)
    : VoicedChannel (voicing),
      gainId (gain),
      masterId (master),
      leadTaper (taper)
{
    // Starts the channel's gain, bass, mid, treble and master at 5. In the constructor this
    // virtual call resolves to PindlewickChannel::parameterChanged, so the channel's id mapping
    // and the lead taper apply.
    for (const auto* id : { &gainId, &pindlewickBass, &pindlewickMid, &pindlewickTreble, &masterId })
        parameterChanged (*id, 5.0f);
}

float PindlewickChannel::gainProportion (float knob) const noexcept
{
    // The clean channel and the lower half of travel are linear: knob 4 → 0.4.
    if (! leadTaper || knob <= 5.0f)
        return knob / 10.0f;
    // The upper half is compressed into 5..7.8. For example, knob 7.5 → (5 + 2.5 × 0.56) / 10 =
    // 0.64, and knob 10 → 0.78.
    return (5.0f + (knob - 5.0f) * 2.8f / 5.0f) / 10.0f;
}

void PindlewickChannel::parameterChanged (const juce::String& parameterId, float value)
{
    // The tapered proportion is scaled back to the 0..10 knob scale the engine expects.
    if (parameterId == gainId)
        GenericAmpChannel::parameterChanged (engineGain, gainProportion (value) * 10.0f);
    else if (parameterId == masterId)
        GenericAmpChannel::parameterChanged (engineMaster, value);
    else if (parameterId == pindlewickBass || parameterId == pindlewickMid || parameterId == pindlewickTreble)
        GenericAmpChannel::parameterChanged (parameterId, value);
}

// Clean answers to "gainClean" and "masterClean", so the lead's "gain" and "master" do not reach
// it.
SollowinClean::SollowinClean() : PindlewickChannel (pindlewickCleanVoicing, "gainClean", "masterClean", false)
{
}
// Both lead channels share the "gain" and "master" ids with the taper on, so one knob drives both.
SollowinLead::SollowinLead() : PindlewickChannel (pindlewickLeadVoicing, "gain", "master", true)
{
}
SollowinLeadBoost::SollowinLeadBoost() : PindlewickChannel (leadBoostVoicing, "gain", "master", true)
{
}

//==============================================================================
PindlewickProcessor::PindlewickProcessor (const GearModel& model)
    : ChannelAmpGear (model),
      channelSwitcher (&panelRebuildRequest, { &clean, &lead, &leadBoost }, 0, builtInLayout(), {}, {})
{
    // No prefixes or knob ids are given; each channel tells its knobs apart by the ids passed to
    // its constructor.
    useSwitcher (channelSwitcher, false);
    attachParameters();
    // The starting channel is derived from the "chan" and "boost" values, through handleParameter.
    startAtParameterValues ({ "chan", "boost" });
}

PindlewickProcessor::~PindlewickProcessor()
{
    detachParameters();
}

PindlewickChannel& PindlewickProcessor::getChannel (int index) noexcept
{
    // Index 0 is clean, 1 is lead, and anything else is the boosted lead.
    return index == 0   ? static_cast<PindlewickChannel&> (clean)
           : index == 1 ? static_cast<PindlewickChannel&> (lead)
                        : static_cast<PindlewickChannel&> (leadBoost);
}

void PindlewickProcessor::handleParameter (const juce::String& parameterId, float value)
{
    const bool isBoost = parameterId == "boost", isChan = parameterId == "chan";
    if (isBoost)
        boost.store (value == 1.0f, std::memory_order_relaxed);
    if (isChan)
        chan.store (ModellingDSP::KorvaneDSP::truncToInt (value), std::memory_order_relaxed);
    if (isBoost || isChan)
    {
        const int c = chan.load (std::memory_order_relaxed);
        // The boost picks the boosted lead only when chan is 1. For example, chan 1 with boost on
        // gives 2, chan 1 with boost off gives 1, and chan 0 stays clean whatever the boost.
        const int requested = c == 1 && boost.load (std::memory_order_relaxed) ? 2 : c;
        channelSwitcher.parameterChanged (channelSwitcher.channelParameterId, (float) requested);
    }
    // Every parameter, chan and boost included, is also forwarded to the switcher.
    channelSwitcher.parameterChanged (parameterId, value);
}

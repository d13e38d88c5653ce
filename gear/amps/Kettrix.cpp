/*
 * Builds the Kettrix's three channels from one KettrixChannel class. Each channel is constructed
 * from a Voicing row that picks its character table, stage count, gains, knob ranges and tube and
 * input-cap values, layered over settings shared by all three. parameterChanged handles middle,
 * resonance, balance and master itself and passes gain, bass, treble and presence to the generic
 * engine. process runs the engine's blocks in a fixed order, with the voicing chain inserted after
 * the tone stack. KettrixProcessor holds the channels in an AmpChannelSwitcher and turns the
 * ld/cr/cl toggles into channel selections.
 */
#include "gear/amps/Kettrix.h"
#include "resources/tables/CharacterTables.h"

using ChannelEngine::RangeData;
using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::InputCap;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
using ModellingDSP::KorvaneDSP::FilterType;
using ModellingDSP::KorvaneDSP::filterTypeSetting;
using ModellingDSP::KorvaneDSP::peakType;

// Five peaking bands (type, frequency Hz, Q, gain dB, on); "balance" scales their gains.
const juce::Array<float> voicingGroups = filterGroups ({
    { peakType, 80.0f, 1.1f, 3.1f },
    { peakType, 140.0f, 1.1f, -2.2f },
    { peakType, 518.0f, 1.1f, 2.3f },
    { peakType, 4000.0f, 2.1f, 2.3f },
    { peakType, 14000.0f, 0.8f, -6.3f },
});

// Settings common to the three channels.
const BlockSetting<Tube> tubeSettings[] = {
    { Tube::Setting::inputGain1, 1.5f },    { Tube::Setting::inputGain2, 1.0f },
    { Tube::Setting::dcBlockerTime, 3.0f }, { Tube::Setting::dryHighPassCutoff, 0.0f },
    { Tube::Setting::dryGain, 0.0f },       { Tube::Setting::knee, 1.11f },
    { Tube::Setting::biasAmount, 0.16f },   { Tube::Setting::biasFilterFrequency, 3.0f }
};
// Tone stack weights, corner frequencies and Qs sent unchanged to every channel's tone stack by
// ChannelEngine::send in the constructor.
const BlockSetting<ToneStack> toneStackSettings[] = { { ToneStack::Setting::lowMidWeight, 0.72f },
                                                      { ToneStack::Setting::trebleWeight, 0.57f },
                                                      { ToneStack::Setting::midWeight, 0.4f },
                                                      { ToneStack::Setting::frequencyA, 1522.34f },
                                                      { ToneStack::Setting::frequencyB, 8.0f },
                                                      { ToneStack::Setting::frequencyCD, 269.592f },
                                                      { ToneStack::Setting::frequencyE, 219.222f },
                                                      { ToneStack::Setting::qACDE, 0.5f },
                                                      { ToneStack::Setting::qB, 0.6f } };
// Power amp presence and depth filter placement; the "resonance" knob later sets only the depth
// amount inside this fixed shape.
const BlockSetting<PowerAmp> powerAmpSettings[] = {
    { PowerAmp::Setting::presenceDepthMode, 2.0f },    { PowerAmp::Setting::rectifiedFeed, 0.0f },
    { PowerAmp::Setting::presenceFrequency, 8750.0f }, { PowerAmp::Setting::presenceQ, 0.35f },
    { PowerAmp::Setting::depthFrequency, 204.0f },     { PowerAmp::Setting::depthQ, 0.35f }
};
// Input-cap settings shared by the channels; each voicing still adds its own lowerBound and capQ
// afterwards.
const BlockSetting<InputCap> kettrixInputCapSettings[] = { { InputCap::Setting::enabled, 1.0f },
                                                           { InputCap::Setting::upperBound, 6.0f },
                                                           { InputCap::Setting::mode, 3.0f },
                                                           { InputCap::Setting::capFrequency, 150.04f },
                                                           { InputCap::Setting::amount, 1.0f } };

// Knob ranges as {minimum, maximum, skew} triples, turned into the channel's ranges by make() in
// the constructor.
constexpr RangeData kettrixPresence { -8.0f, 15.0f, 0.65635663f };
constexpr RangeData kettrixResonance { -11.0f, 6.0f, 1.5922776f };
constexpr RangeData kettrixMiddle { 0.2f, 0.85f, 0.8964773f };
constexpr RangeData kettrixUnitRange { 0.0f, 1.0f, 1.0f };
// Master position above which the tone stack's dryAmount starts to rise; at or below it the dry
// amount stays 0.
constexpr float boostThreshold = 0.6f;
constexpr float toneStackLink = 0.05f;
} // namespace

// One row of per-channel voicing. The brace initialisers below fill the fields in declaration
// order, so adding or reordering a field shifts every row.
struct KettrixChannel::Voicing
{
    // Name looked up in CharacterTables when the channel is built.
    const char* table;
    int firstLength;
    int stages;
    float inputGain, postToneGain, outputGain, boostDb;
    RangeData gain, master;
    // The clean row uses 0 here, so masterValueFor passes its knob through unchanged.
    float masterCurveSkew; // 0: the master knob is used linearly
    float tubeDrive, tubeUpperLimit;
    float capMaximumGain, capQ;
};

namespace
{
// Lead: 8 tube stages, input gain 9 and a gain range up to 73.
const KettrixChannel::Voicing kettrixLeadVoicing {
    "KettrixLeadTable",           1024,        8,     9.0f, 1.0f,  0.006006f, 2.0f, { 0.0f, 73.0f, 0.27740315f },
    { 0.0f, 0.028f, 2.0600424f }, 0.18790182f, 0.75f, 8.0f, 15.0f, 0.6f
};

// Crunch: the same shape as lead, but with 5 stages, input gain 0.24 and a gain range up to 23.
const KettrixChannel::Voicing kettrixCrunchVoicing {
    "KettrixCrunchTable",         1024,        5,     0.24f, 1.0f,  0.0078f, 2.0f, { 0.0f, 23.0f, 0.5158363f },
    { 0.0f, 0.028f, 2.0600424f }, 0.18790182f, 0.75f, 8.0f,  19.0f, 0.36f
};

// Clean: a 512-long table, 3 stages, post-tone gain 3, and a linear master because the skew is 0.
const KettrixChannel::Voicing kettrixCleanVoicing {
    "KettrixCleanTable",          512,  3,     1.0f, 3.0f,   0.0069f, 8.0f, { 0.0f, 253.0f, 0.42224672f },
    { 0.0f, 0.18f, 0.31546488f }, 0.0f, 0.25f, 2.0f, 120.0f, 0.36f
};
} // namespace

// The stage count goes both to the base engine and, below, to tubes.numStages, so the two agree
// from the start.
KettrixChannel::KettrixChannel (const Voicing& v)
    : GenericAmpChannel (CharacterTables::get (v.table), v.firstLength, v.stages),
      voicingChain (voicingGroups),
      curvedMaster (v.masterCurveSkew > 0.0f),
      masterCurve (0.0f, 1.0f, 0.0f, curvedMaster ? v.masterCurveSkew : 1.0f)
{
    masterThreshold = boostThreshold;
    toneStackMasterFactor = toneStackLink;
    masterBoostDb = v.boostDb;
    toneStackOn = 1;
    powerAmpOn = 1;
    inputGain = v.inputGain;
    postToneGain = v.postToneGain;
    outputGain = v.outputGain;

    gainRange = v.gain.make();
    masterRange = v.master.make();
    presenceRange = kettrixPresence.make();
    depthRange = kettrixResonance.make();
    bassRange = kettrixUnitRange.make();
    midRange = kettrixMiddle.make();
    trebleRange = kettrixUnitRange.make();
    tubes.numStages = v.stages;

    // Common tube settings come first; the per-stage override below sets inputGain2, which the
    // loop also writes, so it must stay after the loop.
    for (const auto& s : tubeSettings)
        setTubeParameter (s.setting, s.value);
    setTubeStageParameter (1, Tube::Setting::inputGain2, 5.14f);
    setTubeParameter (Tube::Setting::drive, v.tubeDrive);
    setTubeParameter (Tube::Setting::upperLimit, v.tubeUpperLimit);
    ChannelEngine::send (toneStacks, toneStackSettings);
    ChannelEngine::send (powerAmps, powerAmpSettings);
    ChannelEngine::send (inputCaps, kettrixInputCapSettings);
    // Per-voicing values follow the shared input-cap table so they are not overwritten by it.
    inputCaps.setParameter (InputCap::Setting::lowerBound, v.capMaximumGain);
    inputCaps.setParameter (InputCap::Setting::capQ, v.capQ);

    // Puts every knob at mid travel (5 of 10) through this class's own dispatch, so middle and
    // resonance are mapped here and the others by the engine.
    for (auto* id : { "gain", "bass", "middle", "treble", "resonance", "presence" })
        parameterChanged (id, 5.0f);
    parameterChanged ("master", 2.6f);
    // Balance 0 sets the voicing chain amount to 0, which starts the five bands at zero scale.
    parameterChanged ("balance", 0.0f);
}

float KettrixChannel::masterValueFor (float knob) const noexcept
{
    // With skew 0 (clean), a knob of 0.26 stays 0.26; a positive skew bends the knob through
    // masterCurve instead.
    return curvedMaster ? masterCurve.convertFrom0to1 (knob) : knob;
}

void KettrixChannel::parameterChanged (const juce::String& parameterId, float value)
{
    // Knobs arrive on a 0..10 scale; v is the 0..1 position used by the ranges here. The engine
    // branch below still receives the raw value.
    const float v = value / 10.0f;

    if (parameterId == "middle")
    {
        toneStacks.setParameter (ToneStack::Setting::midUnlimited, midRange.convertFrom0to1 (v));
    }
    else if (parameterId == "resonance")
    {
        powerAmps.setParameter (PowerAmp::Setting::depth, depthRange.convertFrom0to1 (v));
    }
    else if (parameterId == "balance")
    {
        voicingChain.amount = v;
        voicingChain.applyAmount();
    }
    else if (parameterId == "master")
    {
        // Example with clean at knob 8: m = 0.8, clamped between 0.6 and 1, gives (0.8 − 0.6) /
        // 0.4 = 0.5, so dryAmount = 0.05 × 0.5 = 0.025. A master at or below 0.6 gives 0.
        const float m = masterValueFor (v);
        // The curved master value and its mapped form are kept in atomics, so other threads can
        // read them without locking.
        masterValue.store (m, std::memory_order_relaxed);
        masterMapped.store (masterRange.convertFrom0to1 (m), std::memory_order_relaxed);
        powerAmps.setParameter (PowerAmp::Setting::master, m);
        if (toneStackMasterFactor > 0.0f)
            toneStacks.setParameter (ToneStack::Setting::dryAmount,
                                     toneStackMasterFactor * (juce::jlimit (masterThreshold, 1.0f, m) - masterThreshold)
                                         / (1.0f - masterThreshold));
    }
    else if (parameterId == "gain" || parameterId == "bass" || parameterId == "treble" || parameterId == "presence")
    {
        // Any id not listed in these branches is ignored by this channel.
        GenericAmpChannel::parameterChanged (parameterId, value);
    }
}

void KettrixChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The voicing chain is prepared alongside the engine blocks, since process runs both.
    voicingChain.prepare (spec);
    GenericAmpChannel::prepare (spec);
}

void KettrixChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    // Signal order: input gain, input cap, convolution pre-stage, tubes, tone stack, voicing
    // chain, post-tone gain, power section, convolution post-stage, output gain.
    block.multiplyBy (inputGain);
    inputCaps.process (context);
    convolution.processPre (context, 1.0f);
    tubes.process (context);

    if (toneStackOn == 1)
        toneStacks.process (context);
    // The voicing chain runs even when the tone stack is switched off.
    voicingChain.process (context);
    block.multiplyBy (postToneGain);

    if (powerAmpOn == 1)
        ChannelEngine::runPowerSection (*this, context);

    convolution.processPost (context, 1.0f);
    block.multiplyBy (outputGain);
}

KettrixLead::KettrixLead() : KettrixChannel (kettrixLeadVoicing)
{
}
KettrixCrunch::KettrixCrunch() : KettrixChannel (kettrixCrunchVoicing)
{
}
KettrixClean::KettrixClean() : KettrixChannel (kettrixCleanVoicing)
{
}

//==============================================================================
KettrixProcessor::KettrixProcessor (const GearModel& model)
    : ChannelAmpGear (model),
      channelSwitcher (&panelRebuildRequest, { &lead, &crunch, &clean }, 0, builtInLayout(), { "_LD_", "_CR_", "_CL_" },
                       { "gain", "bass", "middle", "treble", "resonance", "presence", "master", "balance" })
{
    // Parameters are attached only after the switcher is in use; startAtParameterValues then
    // selects the channel from the ld/cr/cl toggles.
    useSwitcher (channelSwitcher, true);
    attachParameters();
    startAtParameterValues ({ "ld", "cr", "cl" });
}

KettrixProcessor::~KettrixProcessor()
{
    detachParameters();
}

KettrixChannel& KettrixProcessor::getChannel (int index) noexcept
{
    // Index 1 is crunch and 2 is clean; any other value, including 0 and out-of-range numbers,
    // gives lead.
    switch (index)
    {
        case 1: return crunch;
        case 2: return clean;
        default: return lead;
    }
}

void KettrixProcessor::handleParameter (const juce::String& parameterId, float value)
{
    // Only a toggle turning on (exactly 1.0) selects a channel. For example, "cr" at 1.0 requests
    // channel 1, and turning a toggle off changes nothing.
    if (value == 1.0f)
    {
        const int requested = parameterId == "ld" ? 0 : parameterId == "cr" ? 1 : parameterId == "cl" ? 2 : -1;
        if (requested >= 0)
            channelSwitcher.parameterChanged (channelSwitcher.channelParameterId, (float) requested);
    }
    // Every parameter, the toggles included, is still forwarded to the switcher after any channel
    // request.
    channelSwitcher.parameterChanged (parameterId, value);
}

/*
 * Defines the three Sybrand voicings with their shared setting tables, and a channel that adds low
 * and high shaping bands and a focus control to the generic engine. parameterChanged forwards five
 * knobs unchanged, renames resonance to depth, reshapes master, and keeps low, high and focus
 * local. process runs a fixed chain each block and reads focusGain, which the listener side
 * writes. The processor puts lead, crunch and clean into one switcher before attaching the
 * parameters.
 */
#include "gear/amps/Sybrand.h"

using ChannelEngine::GenericVoicing;
using ChannelEngine::RangeData;
using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::InputCap;
using ModellingDSP::KorvaneDSP::LowHigh;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
constexpr RangeData sybrandUnit { 0.0f, 1.0f, 1.0f };
// Lead and crunch both use these drive ranges; the clean voicing passes its own ranges inline in
// the same places.
constexpr RangeData driveGain { 0.0f, 73.0f, 0.27740315f };
constexpr RangeData driveMaster { 0.0f, 0.028f, 2.0600424f };
constexpr RangeData driveMid { 0.17f, 1.0f, 0.75151503f };
constexpr RangeData drivePresence { -8.0f, 11.0f, 0.8013286f };
constexpr RangeData driveDepth { -11.0f, 3.8f, 2.3359373f };

// One tone-stack setting list, shared by all three voicings.
const std::vector<BlockSetting<ToneStack>> sybrandToneStack { { ToneStack::Setting::lowMidWeight, 0.36f },
                                                              { ToneStack::Setting::trebleWeight, 0.68f },
                                                              { ToneStack::Setting::midWeight, 0.39f },
                                                              { ToneStack::Setting::frequencyA, 1381.55f },
                                                              { ToneStack::Setting::frequencyB, 13.768f },
                                                              { ToneStack::Setting::frequencyCD, 553.053f },
                                                              { ToneStack::Setting::frequencyE, 220.338f },
                                                              { ToneStack::Setting::qACDE, 0.5f },
                                                              { ToneStack::Setting::qB, 0.29f } };

// Builds ten fixed tube settings, taking drive and upper limit from the caller. toneFilter appends
// three more (shelf, low-pass and their placement), and only the lead voicing asks for them.
std::vector<BlockSetting<Tube>> tubes (float shaperDrive, float clip, bool toneFilter)
{
    std::vector<BlockSetting<Tube>> s { { Tube::Setting::inputGain1, 1.5f },
                                        { Tube::Setting::inputGain2, 1.0f },
                                        { Tube::Setting::drive, shaperDrive },
                                        { Tube::Setting::dcBlockerTime, 3.0f },
                                        { Tube::Setting::dryHighPassCutoff, 0.0f },
                                        { Tube::Setting::dryGain, 0.0f },
                                        { Tube::Setting::knee, 1.11f },
                                        { Tube::Setting::biasAmount, 0.16f },
                                        { Tube::Setting::biasFilterFrequency, 3.0f },
                                        { Tube::Setting::upperLimit, clip } };
    if (toneFilter)
        s.insert (s.end(), { { Tube::Setting::shelfFrequency, 30.0f },
                             { Tube::Setting::toneLowPassFrequency, 17312.9f },
                             { Tube::Setting::filterPlacement, 2.0f } });
    return s;
}

// The caller supplies the presence and depth frequencies and Qs, while the mode and rectified feed
// are the same for every voicing. Lead and crunch pass identical values here; clean passes its
// own.
std::vector<BlockSetting<PowerAmp>> power (float presenceFreq, float presenceQ, float depthFreq, float depthQ)
{
    return { { PowerAmp::Setting::presenceDepthMode, 2.0f },         { PowerAmp::Setting::rectifiedFeed, 0.0f },
             { PowerAmp::Setting::presenceFrequency, presenceFreq }, { PowerAmp::Setting::presenceQ, presenceQ },
             { PowerAmp::Setting::depthFrequency, depthFreq },       { PowerAmp::Setting::depthQ, depthQ } };
}

// The cap is always enabled, with upper bound 6, mode 3 and full amount; each voicing supplies the
// lower bound, Q and frequency.
std::vector<BlockSetting<InputCap>> sybrandInputCap (float lowerBound, float q, float frequency)
{
    return { { InputCap::Setting::enabled, 1.0f },
             { InputCap::Setting::upperBound, 6.0f },
             { InputCap::Setting::mode, 3.0f },
             { InputCap::Setting::amount, 1.0f },
             { InputCap::Setting::lowerBound, lowerBound },
             { InputCap::Setting::capQ, q },
             { InputCap::Setting::capFrequency, frequency } };
}

// The lead differs from the crunch in its table name, its third to fifth and thirteenth values,
// and the tube tone filter. All three voicings end with the same single override entry.
const GenericVoicing sybrandLeadVoicing { "SybrandLeadTable",
                                          1024,
                                          8,
                                          0.8f,
                                          0.0060455212f,
                                          driveGain,
                                          driveMaster,
                                          drivePresence,
                                          driveDepth,
                                          sybrandUnit,
                                          driveMid,
                                          sybrandUnit,
                                          0.6f,
                                          2.0f,
                                          0.05f,
                                          tubes (0.75f, 8.0f, true),
                                          sybrandToneStack,
                                          power (8250.0f, 0.33f, 175.0f, 0.7f),
                                          sybrandInputCap (35.0f, 0.1f, 350.04f),
                                          { { 1, Tube::Setting::inputGain2, 5.14f } } };

const GenericVoicing sybrandCrunchVoicing { "SybrandCrunchTable",
                                            1024,
                                            5,
                                            1.4f,
                                            0.011126024f,
                                            driveGain,
                                            driveMaster,
                                            drivePresence,
                                            driveDepth,
                                            sybrandUnit,
                                            driveMid,
                                            sybrandUnit,
                                            0.25f,
                                            2.0f,
                                            0.05f,
                                            tubes (0.75f, 8.0f, false),
                                            sybrandToneStack,
                                            power (8250.0f, 0.33f, 175.0f, 0.7f),
                                            sybrandInputCap (35.0f, 0.1f, 350.04f),
                                            { { 1, Tube::Setting::inputGain2, 5.14f } } };

// The clean voicing halves the second value, replaces each shared drive range with its own, and
// gives the tubes lower drive and limit with no tone filter.
const GenericVoicing sybrandCleanVoicing { "SybrandCleanTable",
                                           512,
                                           3,
                                           0.01535f,
                                           0.05595585f,
                                           { 0.0f, 153.0f, 0.60876203f },
                                           { 0.0f, 0.18f, 0.31546488f },
                                           { -8.0f, 15.0f, 0.65635663f },
                                           { -11.0f, 6.0f, 1.5922776f },
                                           sybrandUnit,
                                           { 0.2f, 0.85f, 0.89647728f },
                                           sybrandUnit,
                                           0.6f,
                                           8.0f,
                                           0.05f,
                                           tubes (0.25f, 2.0f, false),
                                           sybrandToneStack,
                                           power (8750.0f, 0.35f, 204.0f, 0.35f),
                                           sybrandInputCap (90.0f, 0.36f, 150.04f),
                                           { { 1, Tube::Setting::inputGain2, 5.14f } } };

// depth is not one of the ten knobs; resonance is forwarded under this id.
const juce::String sybrandGainId ("gain"), sybrandBassId ("bass"), sybrandMidId ("mid"), sybrandTrebleId ("treble"),
    resonanceId ("resonance"), sybrandPresenceId ("presence"), sybrandMasterId ("master"), lowId ("low"),
    highId ("high"), focusId ("focus"), sybrandDepthId ("depth");
} // namespace

SybrandChannel::SybrandChannel (const GenericVoicing& voicing, Shape s) : VoicedChannel (voicing), shape (s)
{
    lowBand.setParameter (LowHigh::Setting::mainFrequency, 200.0f);
    lowBand.setParameter (LowHigh::Setting::secondFrequency, 1000.0f);
    highBand.setParameter (LowHigh::Setting::mainFrequency, 5200.0f);
    highBand.setParameter (LowHigh::Setting::secondFrequency, 800.0f);

    // Defaults go through parameterChanged, so resonance and master get their usual remapping.
    // Low, high and focus get no default here, so focusGain stays 1 until focus moves.
    for (const auto* id :
         { &sybrandGainId, &sybrandBassId, &sybrandMidId, &sybrandTrebleId, &resonanceId, &sybrandPresenceId })
        parameterChanged (*id, 5.0f);
    parameterChanged (sybrandMasterId, 2.5f);
}

float SybrandChannel::masterPositionFor (float knob) const noexcept
{
    // Only a tapered master below 5 leaves the straight knob / 10 law; for example, knob 7 gives
    // 0.7 on any channel.
    if (! shape.taperedMaster || knob >= 5.0f)
        return knob / 10.0f;
    // The lower half of the knob is rescaled to 0..1 and drawn through leadMasterRange, which
    // spans 0..5, so the position stays within 0..0.5.
    return ChannelEngine::mapClamped (leadMasterRange, knob / 5.0f) / 10.0f;
}

void SybrandChannel::parameterChanged (const juce::String& parameterId, float value)
{
    // v is used only by low, high and focus; the forwarded ids receive the raw 0..10 value.
    const float v = value / 10.0f;
    // An id that matches none of the branches changes nothing.
    if (parameterId == sybrandBassId || parameterId == sybrandMidId || parameterId == sybrandTrebleId
        || parameterId == sybrandGainId || parameterId == sybrandPresenceId)
    {
        GenericAmpChannel::parameterChanged (parameterId, value);
    }
    else if (parameterId == resonanceId)
    {
        // Resonance drives the base engine's depth parameter.
        GenericAmpChannel::parameterChanged (sybrandDepthId, value);
    }
    else if (parameterId == sybrandMasterId)
    {
        // The base expects a knob value, so the position is scaled back by 10; for crunch and
        // clean the knob passes through unchanged.
        GenericAmpChannel::parameterChanged (sybrandMasterId, masterPositionFor (value) * 10.0f);
    }
    else if (parameterId == lowId)
    {
        lowBand.setParameter (LowHigh::Setting::lowGain, v);
    }
    else if (parameterId == highId)
    {
        highBand.setParameter (LowHigh::Setting::highGain, v);
    }
    else if (parameterId == focusId)
    {
        // Focus also sets the tone stacks' mid weight, mapped into 0.2..0.85 by focusRange.
        toneStacks.setParameter (ToneStack::Setting::midWeight, ChannelEngine::mapClamped (focusRange, v));
        // f clamps focus to 0.5..1, so focus up to 5 leaves the gain at 1. On the lead (depth
        // 0.5), focus 10 gives 1 - 0.5 × 0.5 = 0.75. Clean reaches 0.5, and crunch always stays at
        // 1.
        const float f = v < 0.5f ? 0.5f : std::min (v, 1.0f);
        focusGain.store (1.0f - shape.focusGainDepth * (f - 0.5f), std::memory_order_relaxed);
    }
}

void SybrandChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The bands are prepared at the host rate before the base prepares its own blocks.
    lowBand.prepare ((float) spec.sampleRate);
    highBand.prepare ((float) spec.sampleRate);
    GenericAmpChannel::prepare (spec);
}

void SybrandChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    // The sign of inputGain is dropped; only its magnitude scales the input.
    block.multiplyBy (std::abs (inputGain));
    inputCaps.process (context);
    convolution.processPre (context, 1.0f);
    // Both shaping bands sit between the first convolution and the tubes, so their gains change
    // the level that reaches the tubes.
    lowBand.process (context);
    highBand.process (context);
    tubes.process (context);
    toneStacks.process (context);
    // focusGain is read once per block, after the tone stacks and before the power section, so a
    // focus change takes effect on the next block.
    block.multiplyBy (focusGain.load (std::memory_order_relaxed));
    ChannelEngine::runPowerSection (*this, context);
    convolution.processPost (context, 1.0f);
    block.multiplyBy (outputGain);
}

// Lead has a tapered master and half focus-gain depth, crunch a linear master with no focus gain
// change, and clean a linear master with full depth.
SybrandLead::SybrandLead() : SybrandChannel (sybrandLeadVoicing, { true, 0.5f })
{
}
SybrandCrunch::SybrandCrunch() : SybrandChannel (sybrandCrunchVoicing, { false, 0.0f })
{
}
SybrandClean::SybrandClean() : SybrandChannel (sybrandCleanVoicing, { false, 1.0f })
{
}

//==============================================================================
SybrandProcessor::SybrandProcessor (const GearModel& model)
    : ChannelAmpGear (model),
      channelSwitcher (&panelRebuildRequest, { &lead, &crunch, &clean }, 0, builtInLayout(), { "_LD_", "_CR_", "_CL_" },
                       { "gain", "bass", "mid", "treble", "resonance", "presence", "master", "low", "high", "focus" })
{
    // The switcher is installed before the parameters attach, and the start then follows the
    // channel parameter's value.
    useSwitcher (channelSwitcher, true);
    attachParameters();
    startAtParameterValues ({ "channel" });
}

SybrandProcessor::~SybrandProcessor()
{
    // Detaches the parameters the constructor attached.
    detachParameters();
}

SybrandChannel& SybrandProcessor::getChannel (int index) noexcept
{
    // Index 0 gives lead and 1 gives crunch; any other index, negatives included, gives clean.
    return index == 0   ? static_cast<SybrandChannel&> (lead)
           : index == 1 ? static_cast<SybrandChannel&> (crunch)
                        : static_cast<SybrandChannel&> (clean);
}

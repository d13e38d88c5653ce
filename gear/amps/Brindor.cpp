/*
 * Implements the Brindor amp as two channels and a processor that switches between them. The lead
 * channel takes its tubes, tone stack and power amp from `brindorLeadVoicing`. It adds attack and
 * clarity tone sections before the tubes, plus shape and ride compensation gains and a bright band
 * after them. `parameterChanged` turns each knob into block settings, or into atomics that
 * `process` reads at the start of each block. The clean channel uses only input caps, convolution
 * and the tone stack, driven by the four "green" knobs. The processor turns the "crunch" and
 * "clean" radio buttons into a channel index and forwards every parameter to the switcher.
 * `prepare` must run before `process` for the lead channel's own sections.
 */
#include "gear/amps/Brindor.h"
#include "dsp/DspMath.h"

using ChannelEngine::GenericVoicing;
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

// Used for two knob slots of the lead voicing.
constexpr RangeData unit { 0.0f, 1.0f, 1.0f };
// Shared by both voicings, so a change here moves the master knob of both channels.
constexpr RangeData masterRange { 0.0f, 0.07f, 0.2724906f };
// Shared by both voicings, like `masterRange`.
constexpr RangeData presenceRange { -8.0f, 15.0f, 0.6563566f };

// Input-cap settings shared by both voicings. `enabled` starts at 0, and only the lead channel's
// "_boost" switch sets it to 1.
const std::vector<BlockSetting<InputCap>> inputCap {
    { InputCap::Setting::capFrequency, 100.04f }, { InputCap::Setting::capQ, 0.6f },
    { InputCap::Setting::enabled, 0.0f },         { InputCap::Setting::mode, 3.0f },
    { InputCap::Setting::lowerBound, 35.0f },     { InputCap::Setting::upperBound, 6.0f },
    { InputCap::Setting::amount, 1.0f }
};

// The lead voicing builds 8 tube stages, which is the maximum the "lead" switch selects. Its tube
// `upperLimit` (2.98), tone `frequencyA` (2034.95) and `frequencyE` (172.762) are the centre
// values that `parameterChanged` offsets for shape, highs and mids. Those literals must change
// together with these. The trailing entry pairs index 1 with `inputGain2` at 5.14, apart from the
// shared 1.0 value.
const GenericVoicing brindorLeadVoicing { "BrindorTable",
                                          1024,
                                          8,
                                          1.5f,
                                          0.0073899f,
                                          { 0.0f, 93.0f, 0.2528959f },
                                          masterRange,
                                          presenceRange,
                                          { -11.0f, 6.0f, 1.592278f },
                                          unit,
                                          { 0.24f, 1.1f, 0.579433f },
                                          unit,
                                          0.5f,
                                          3.0f,
                                          0.09f,
                                          { { Tube::Setting::biasAmount, 0.16f },
                                            { Tube::Setting::knee, 1.11f },
                                            { Tube::Setting::upperLimit, 2.98f },
                                            { Tube::Setting::drive, 0.75f },
                                            { Tube::Setting::biasFilterFrequency, 3.0f },
                                            { Tube::Setting::dcBlockerTime, 3.0f },
                                            { Tube::Setting::inputGain1, 1.5f },
                                            { Tube::Setting::inputGain2, 1.0f } },
                                          { { ToneStack::Setting::lowMidWeight, 0.53f },
                                            { ToneStack::Setting::trebleWeight, 0.69f },
                                            { ToneStack::Setting::midWeight, 0.39f },
                                            { ToneStack::Setting::frequencyA, 2034.95f },
                                            { ToneStack::Setting::frequencyB, 8.0f },
                                            { ToneStack::Setting::frequencyCD, 254.823f },
                                            { ToneStack::Setting::frequencyE, 172.762f },
                                            { ToneStack::Setting::qACDE, 0.5f },
                                            { ToneStack::Setting::qB, 0.5f } },
                                          { { PowerAmp::Setting::rectifiedFeed, 0.0f },
                                            { PowerAmp::Setting::presenceDepthMode, 2.0f },
                                            { PowerAmp::Setting::presenceQ, 0.35f },
                                            { PowerAmp::Setting::presenceFrequency, 4750.0f },
                                            { PowerAmp::Setting::depthQ, 0.8f },
                                            { PowerAmp::Setting::depthFrequency, 284.0f } },
                                          inputCap,
                                          { { 1, Tube::Setting::inputGain2, 5.14f } } };

// The clean channel runs no tube stages; its one built stage stays idle.
const GenericVoicing brindorCleanVoicing { "BrindorCleanTable",
                                           1024,
                                           1,
                                           -3.2f,
                                           35.21f,
                                           { 0.0f, 3.5f, 0.5532948f },
                                           masterRange,
                                           presenceRange,
                                           { -11.0f, 10.0f, 1.071943f },
                                           { 0.0f, 1.0f, 0.6309298f },
                                           { 0.0f, 1.0f, 0.5f },
                                           { 0.0f, 1.5f, 0.6309298f },
                                           0.5f,
                                           2.0f,
                                           0.2f,
                                           {},
                                           { { ToneStack::Setting::threeBand, 1.0f },
                                             { ToneStack::Setting::frequencyA, 1249.0f },
                                             { ToneStack::Setting::frequencyE, 313.0f },
                                             { ToneStack::Setting::qACDE, 0.5f } },
                                           {},
                                           inputCap };

// The attack section blends this +12 dB peak at 2085.5 Hz with the -15 dB peak at 4000 Hz on the
// next line, through `setTone`.
const juce::Array<float> attackUpper = filterGroups ({ { peakType, 2085.5f, 0.36f, 12.0f } });
const juce::Array<float> attackLower = filterGroups ({ { peakType, 4000.0f, 0.36f, -15.0f } });
// The clarity pair sits at one frequency, 138.66 Hz, with opposite gains (-14 dB and +8 dB), so
// the clarity knob moves between a cut and a boost there.
const juce::Array<float> clarityUpper = filterGroups ({ { peakType, 138.66f, 0.37f, -14.0f } });
const juce::Array<float> clarityLower = filterGroups ({ { peakType, 138.66f, 0.37f, 8.0f } });
// A single +3 dB peak near 9.5 kHz. The bright switch turns it fully on or off through
// `brightBand.amount`.
const juce::Array<float> brightGroups = filterGroups ({ { peakType, 9479.32f, 0.3f, 3.0f } });

// These ids are handled by `GenericAmpChannel` rather than by the lead's own branches. `depthId`
// is forwarded but is not pushed in the constructor.
const juce::String gainId ("gain"), bassId ("bass"), midId ("mid"), trebleId ("treble"), presenceId ("presence"),
    depthId ("depth"), masterId ("master");
// The clean channel answers only these four ids.
const juce::String greenGain ("greengain"), greenBass ("greenbass"), greenMid ("greenmid"), greenTreble ("greentreble");

// The signed position of a 0..10 knob: -1..1.
float signedPosition (float knob) noexcept
{
    // Maps a 0..10 knob linearly to -1..1. Knob 0 gives -1, knob 5 gives 0, knob 7.5 gives 0.5 and
    // knob 10 gives 1.
    return 2.0f * knob / 10.0f - 1.0f;
}

// Scales the distance from centre by `above` when s is positive and by `below` otherwise. At s = 0
// both give 0. For example, s = -0.5 with below = -1.5 gives -0.75.
float aboveOrBelow (float s, float above, float below) noexcept
{
    return std::abs (s) * (s > 0.0f ? above : below);
}
} // namespace

// Sets up the lead channel from its voicing and builds the tone sections and bright band from the
// filter groups above.
Brindor::Brindor()
    : VoicedChannel (brindorLeadVoicing),
      attackSection (attackUpper, attackLower),
      claritySection (clarityUpper, clarityLower),
      brightBand (brightGroups)
{
    // A fixed trim applied right after the tone stack in `process`.
    postToneGain = 0.5f;
    brightBand.amount = 0.0f;
    // The bright band starts at zero amount. `applyAmount` must follow every change to `amount`
    // for it to take effect.
    brightBand.applyAmount();
    // Pushes the centre value 5 through the shared amp knobs. The lead's own controls (shape,
    // ride, mids, highs, bias and the switches) are not pushed here. They keep the voicing and
    // member defaults until first changed.
    for (const auto* id : { &gainId, &bassId, &midId, &trebleId, &presenceId, &masterId })
        parameterChanged (*id, 5.0f);
}

// Knob 0 gives s = -1 and +2.2 dB. Knob 5 gives 0 dB. Knob 10 gives -1.5 dB.
float Brindor::shapeGainDb (float knob) noexcept
{
    return aboveOrBelow (signedPosition (knob), -1.5f, 2.2f);
}

// Ride dips at both ends. Knob 0 gives -1.2 dB, knob 5 gives 0 dB and knob 10 gives -1.5 dB.
float Brindor::rideGainDb (float knob) noexcept
{
    return aboveOrBelow (signedPosition (knob), -1.5f, -1.2f);
}

// Each id matches at most one branch. Ids not listed, including the clean channel's green ids, are
// ignored.
void Brindor::parameterChanged (const juce::String& parameterId, float value)
{
    // `p` is the knob as 0..1 and `s` is the knob as -1..1. Different branches use different ones.
    const float p = value / 10.0f;
    const float s = signedPosition (value);
    using ModellingDSP::KorvaneDSP::dbToGain;

    // The switch on selects all 8 stages and off selects 3. `process` reads the count at the start
    // of the next block.
    if (parameterId == "lead")
        activeStages.store (value == 1.0f ? 8 : 3, std::memory_order_relaxed);
    else if (parameterId == "_boost")
        inputCaps.setParameter (InputCap::Setting::enabled, value == 1.0f ? 1.0f : 0.0f);
    else if (parameterId == "bright")
    {
        // Sets the filter amount and also the `brightOn` flag. The flag adds a 0.85 trim in
        // `process` while the band is on.
        brightBand.amount = value == 1.0f ? 1.0f : 0.0f;
        brightBand.applyAmount();
        brightOn.store (value == 1.0f, std::memory_order_relaxed);
    }
    else if (parameterId == "shape")
    {
        // Pairs a compensation gain with the tube ceiling. Knob 10 gives -1.5 dB with `upperLimit`
        // 8.98. Knob 0 gives +2.2 dB with `upperLimit` 1.48.
        shapeGain.setTarget (dbToGain (shapeGainDb (value)));
        setTubeParameter (Tube::Setting::upperLimit, 2.98f + aboveOrBelow (s, 6.0f, -1.5f));
    }
    else if (parameterId == "attack")
        attackSection.setTone (p);
    else if (parameterId == "clarity")
        claritySection.setTone (p);
    else if (parameterId == "ride")
    {
        // The knee follows `rideRange` (0.11..5), clamped to p in 0..1. The compensation gain
        // comes from `rideGainDb`.
        rideGain.setTarget (dbToGain (rideGainDb (value)));
        setTubeParameter (Tube::Setting::knee, ChannelEngine::mapClamped (rideRange, p));
    }
    else if (parameterId == "shift")
    {
        // Shift drives two tube settings and, through `shiftOn`, a 0.4 trim after the tubes. All
        // three must be switched together.
        const bool on = value == 1.0f;
        shiftOn.store (on, std::memory_order_relaxed);
        setTubeParameter (Tube::Setting::dryHighPassCutoff, on ? 0.0f : 22000.0f);
        setTubeParameter (Tube::Setting::dryGain, on ? -0.6f : 0.0f);
    }
    else if (parameterId == "mids")
        toneStacks.setParameter (ToneStack::Setting::frequencyE, 172.762f + aboveOrBelow (s, 60.0f, -40.0f));
    else if (parameterId == "highs")
        toneStacks.setParameter (ToneStack::Setting::frequencyA, 2034.95f + aboveOrBelow (s, 760.0f, -240.0f));
    else if (parameterId == "bias")
        powerAmps.setParameter (PowerAmp::Setting::rationalDry, s);
    else if (parameterId == gainId || parameterId == bassId || parameterId == midId || parameterId == trebleId
             || parameterId == depthId || parameterId == presenceId || parameterId == masterId)
        GenericAmpChannel::parameterChanged (parameterId, value);
}

// The generic channel is prepared first, then the lead's own sections, which the base does not
// know about.
void Brindor::prepare (const juce::dsp::ProcessSpec& spec)
{
    GenericAmpChannel::prepare (spec);
    attackSection.prepare (spec);
    claritySection.prepare (spec);
    brightBand.prepare (spec);
    shapeGain.prepare (spec);
    rideGain.prepare (spec);
}

// Order matters here. Attack and clarity shape the signal before it reaches the tubes. Shape, ride
// and bright act on the tube output before the tone stack and power section.
void Brindor::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    // The stage count is taken once per block, so a "lead" change applies at a block boundary.
    tubes.numStages = activeStages.load (std::memory_order_relaxed);
    // Only the size of `inputGain` is used; its sign is dropped.
    block.multiplyBy (std::abs (inputGain));
    inputCaps.process (context);
    convolution.processPre (context, 1.0f);
    attackSection.process (context);
    claritySection.process (context);
    tubes.process (context);
    // A fixed 0.4 trim while shift is on, paired with the tube dry settings from
    // `parameterChanged`.
    if (shiftOn.load (std::memory_order_relaxed))
        block.multiplyBy (0.4f);
    shapeGain.process (context);
    rideGain.process (context);
    brightBand.process (context);
    // Levels the bright band's boost while it is on.
    if (brightOn.load (std::memory_order_relaxed))
        block.multiplyBy (0.85f);
    toneStacks.process (context);
    block.multiplyBy (postToneGain);
    // The power section runs after the post-tone trim and before the second half of the
    // convolution.
    ChannelEngine::runPowerSection (*this, context);
    convolution.processPost (context, 1.0f);
    block.multiplyBy (outputGain);
}

//==============================================================================
BrindorClean::BrindorClean() : VoicedChannel (brindorCleanVoicing)
{
    // The clean channel turns the power amp off, and its `process` never runs the power section.
    powerAmpOn = 0;
    postToneGain = 0.5f;
    // Pushes the centre value 5 through all four green knobs so the tone stack and input gain
    // start set.
    for (const auto* id : { &greenGain, &greenBass, &greenMid, &greenTreble })
        parameterChanged (*id, 5.0f);
}

// Each green knob maps p (0..1) through a clamped range held by the channel. Every other id,
// including the shared master and presence, leaves this channel unchanged.
void BrindorClean::parameterChanged (const juce::String& parameterId, float value)
{
    const float p = value / 10.0f;
    if (parameterId == greenBass)
        toneStacks.setParameter (ToneStack::Setting::bassUnlimited, ChannelEngine::mapClamped (bassRange, p));
    else if (parameterId == greenMid)
        toneStacks.setParameter (ToneStack::Setting::midUnlimited, ChannelEngine::mapClamped (midRange, p));
    else if (parameterId == greenTreble)
        toneStacks.setParameter (ToneStack::Setting::treble, ChannelEngine::mapClamped (trebleRange, p));
    else if (parameterId == greenGain)
        inputCaps.setParameter (InputCap::Setting::gain, ChannelEngine::mapClamped (gainRange, p));
}

// Follows the lead chain without tubes, voicing sections or power section: input gain, caps,
// convolution pre, tone stack, trim, convolution post and output gain.
void BrindorClean::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    block.multiplyBy (std::abs (inputGain));
    inputCaps.process (context);
    convolution.processPre (context, 1.0f);
    toneStacks.process (context);
    block.multiplyBy (postToneGain);
    convolution.processPost (context, 1.0f);
    block.multiplyBy (outputGain);
}

//==============================================================================
BrindorProcessor::BrindorProcessor (const GearModel& model)
    : ChannelAmpGear (model),
      channelSwitcher (&channelChangeFlag, { &lead, &clean }, 0, {}, {}, {})
{
    // The switcher lists lead first and clean second, so channel index 0 is crunch/lead and 1 is
    // clean.
    useSwitcher (channelSwitcher, false);
    // Paired with `detachParameters` in the destructor.
    attachParameters();
}

BrindorProcessor::~BrindorProcessor()
{
    detachParameters();
}

// Example: "clean" at 1 stores index 1 and sends 1 to the switcher's channel parameter. Releasing
// a button (value 0) keeps the stored index but still re-sends it. Every id, including the two
// buttons, then goes on to the switcher.
void BrindorProcessor::handleParameter (const juce::String& parameterId, float value)
{
    const bool isCrunch = parameterId == "crunch", isClean = parameterId == "clean";
    if (value == 1.0f)
    {
        if (isCrunch)
            channelIndex.store (0, std::memory_order_relaxed);
        else if (isClean)
            channelIndex.store (1, std::memory_order_relaxed);
    }
    if (isCrunch || isClean)
        channelSwitcher.parameterChanged (channelSwitcher.channelParameterId,
                                          (float) channelIndex.load (std::memory_order_relaxed));
    channelSwitcher.parameterChanged (parameterId, value);
}

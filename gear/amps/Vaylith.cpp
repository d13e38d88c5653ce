/*
 * Builds two amp channels from one stage-kit base, each configured by one row of a voicing table,
 * and a processor that plays whichever channel a switcher selects. A channel's constructor copies
 * its voicing's tone-stack and power-amp settings, builds its knob ids from the voicing prefix,
 * and pushes mid-travel values through parameterChanged so the knob-driven state starts defined.
 * parameterChanged maps knob values (0..10) onto the tone stack, gain stages and power amp, and
 * flips three atomic switches that the audio path reads. process picks a vintage or modern signal
 * chain by kind; prepare must run first so every filter, convolution and stage has the sample
 * rate.
 */
#include "gear/amps/Vaylith.h"
#include "gear/amps/AmpEngineKit.h"
#include "resources/tables/CharacterTables.h"

using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::highShelfType;
using ModellingDSP::KorvaneDSP::lowShelfType;
using ModellingDSP::KorvaneDSP::peakType;
using ModellingDSP::KorvaneDSP::PowerAmpSingle;
using ModellingDSP::KorvaneDSP::ToneStack;

namespace
{} // namespace

// One channel's fixed character: knob-id prefix, impulse table name, bias offset handed to the
// base, preset block settings, taper centres, and the filter groups switched in by "aggr" and
// "react".
struct VaylithChannel::Voicing
{
    const char* prefix;
    const char* table;
    float biasShift;
    std::vector<BlockSetting<ToneStack>> tone;
    std::vector<BlockSetting<PowerAmpSingle>> power;
    float midCentre, trebleCentre; // centres of the mid and treble tapers (treble: 0.5 is linear)
    juce::Array<float> aggrGroups, reactGroups;
};

namespace
{
// Indexed by (int) Kind, so row 0 ("_LD_") belongs to vntg and row 1 ("_CR_") to mdrn; the row
// order must follow the enum.
const VaylithChannel::Voicing vaylithVoicings[] = {
    { "_LD_",
      "VaylithTableA",
      0.075f,
      { { ToneStack::Setting::lowMidWeight, 0.54f },
        { ToneStack::Setting::trebleWeight, 0.56f },
        { ToneStack::Setting::midWeight, 0.34f },
        { ToneStack::Setting::frequencyA, 1375.22f },
        { ToneStack::Setting::frequencyB, 8.2f },
        { ToneStack::Setting::frequencyCD, 708.778f },
        { ToneStack::Setting::frequencyE, 198.809f },
        { ToneStack::Setting::qACDE, 0.53f },
        { ToneStack::Setting::qB, 0.85f } },
      { { PowerAmpSingle::Setting::mainCutoff, 80.0f },
        { PowerAmpSingle::Setting::range, 9.5f },
        { PowerAmpSingle::Setting::driveKnob, 0.5f } },
      0.4f,
      0.25f,
      filterGroups ({ { peakType, 1120.812f, 0.28f, 16.775946f } }),
      filterGroups ({
          { peakType, 6381.172f, 0.33449927f, 2.9058084f },
          { peakType, 1036.679f, 0.3743162f, -3.9036078f },
      }) },
    { "_CR_",
      "VaylithTableB",
      0.045f,
      { { ToneStack::Setting::lowMidWeight, 0.3f },
        { ToneStack::Setting::trebleWeight, 0.7f },
        { ToneStack::Setting::midWeight, 0.36f },
        { ToneStack::Setting::frequencyA, 1821.65f },
        { ToneStack::Setting::frequencyB, 8.0f },
        { ToneStack::Setting::frequencyCD, 484.363f },
        { ToneStack::Setting::frequencyE, 219.22f },
        { ToneStack::Setting::qACDE, 0.5f },
        { ToneStack::Setting::qB, 0.5f } },
      { { PowerAmpSingle::Setting::mainCutoff, 50.0f },
        { PowerAmpSingle::Setting::range, 12.5f },
        { PowerAmpSingle::Setting::driveKnob, 0.5f },
        { PowerAmpSingle::Setting::lowRange, 6.0f },
        { PowerAmpSingle::Setting::highRange, 6.0f },
        { PowerAmpSingle::Setting::highCutoff, 6000.0f },
        { PowerAmpSingle::Setting::lowCutoff, 300.0f } },
      0.5f,
      0.5f,
      filterGroups ({ { peakType, 1505.81f, 0.28f, 12.775946f } }),
      filterGroups ({
          { peakType, 114.837f, 1.041987f, -5.3581176f },
          { peakType, 17014.457f, 0.68f, 2.97283f },
          { peakType, 487.177f, 1.4277486f, -2.442677f },
          { lowShelfType, 26.428f, 0.5840463f, -2.4168048f },
          { highShelfType, 1557.093f, 0.58790106f, -5.04137f },
      }) },
};

// Knob positions index both ids and knobNames, so the enum and the name list must keep the same
// order.
enum Knob { gain, bass, mid, treble, master, resonance, presence };
const char* const knobNames[] = { "gain", "bass", "mid", "treble", "master", "resonance", "presence" };

// Picks a plain linear range when the centre sits at the midpoint of start..1, otherwise a centred
// range; e.g. start 0 with the CR treble centre 0.5 gives linear, while the LD centre 0.4 gives a
// centred taper.
juce::NormalisableRange<float> taper (float start, float centre)
{
    return centre == 0.5f * (start + 1.0f) ? juce::NormalisableRange<float> (start, 1.0f)
                                           : ampkit::centredRange (start, 1.0f, centre);
}
} // namespace

// The base is given the bias shift straight from the table because the voicing reference is bound
// only after the base is built; the later initialisers may read voicing since it is declared
// before the convolutions and ranges.
VaylithChannel::VaylithChannel (Kind k)
    : StageKitChannel (53.0f, true, 8000.0f, vaylithVoicings[(int) k].biasShift),
      kind (k),
      voicing (vaylithVoicings[(int) k]),
      trebleFrequency (k == Kind::vntg ? 1375.22f : 1821.65f),
      mainConvolution (CharacterTables::get (voicing.table), 1024),
      capConvolution (CharacterTables::get ("VaylithTableC"), 1024),
      bassRange (0.0f, 1.0f),
      midRange (ampkit::centredRange (0.12f, 1.0f, voicing.midCentre)),
      trebleRange (taper (0.0f, voicing.trebleCentre)),
      aggrFilters (voicing.aggrGroups),
      reactFilters (voicing.reactGroups)
{
    // Builds each id as prefix plus knob name, e.g. "_LD_" + "gain" gives "_LD_gain"; ids and
    // knobNames both hold seven entries.
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = juce::String (voicing.prefix) + knobNames[i];

    for (const auto& s : voicing.tone)
        toneStack.setParameter (s.setting, s.value);
    for (const auto& s : voicing.power)
        powerAmp.setParameter (s.setting, s.value);

    // Every knob except master starts at mid-travel 5; on vntg the resonance and presence calls
    // match no branch and change nothing.
    for (auto knob : { gain, bass, mid, treble, resonance, presence })
        parameterChanged (ids[(size_t) knob], 5.0f);
}

// Traces a V over the knob: 5 gives |2300 - 2300| + 1375.22 = 1375.22 Hz, the vntg voicing's
// frequencyA, while 0 and 10 both give 2300 + 1375.22 = 3675.22 Hz.
float VaylithChannel::vintageTrebleFrequency (float knob) noexcept
{
    const float v = knob / 10.0f;
    return (float) ((double) std::abs (4600.0f * v - 2300.0f) + 1375.22);
}

// Switch ids are shared by both channels and only the exact value 1 turns a switch on; knob ids
// carry the channel prefix, and an id that matches nothing is ignored.
void VaylithChannel::parameterChanged (const juce::String& id, float value)
{
    const float v = value / 10.0f;

    if (id == "aggr")
        aggrOn.store (value == 1.0f, std::memory_order_relaxed);
    else if (id == "react")
        reactOn.store (value == 1.0f, std::memory_order_relaxed);
    else if (id == "cap")
        capOn.store (value == 1.0f, std::memory_order_relaxed);
    else if (id == ids[bass])
        toneStack.setParameter (ToneStack::Setting::bassUnlimited, ampkit::mapKnob (bassRange, v));
    else if (id == ids[mid])
        toneStack.setParameter (ToneStack::Setting::midUnlimited, ampkit::mapKnob (midRange, v));
    else if (id == ids[treble])
    {
        // Only vntg moves the treble filter frequency with the knob, setting it before the treble
        // amount; the stored value is what getTrebleFrequency reports.
        if (kind == Kind::vntg)
        {
            trebleFrequency.store (vintageTrebleFrequency (value), std::memory_order_relaxed);
            toneStack.setParameter (ToneStack::Setting::frequencyA, trebleFrequency.load (std::memory_order_relaxed));
        }
        toneStack.setParameter (ToneStack::Setting::treble, ampkit::mapKnob (trebleRange, v));
    }
    else if (id == ids[gain])
        gainStages.setGain (v);
    else if (id == ids[master])
        applyMaster (value, 10.0f);
    else if (kind == Kind::mdrn && id == ids[resonance])
        powerAmp.setParameter (PowerAmpSingle::Setting::lowBand, v);
    else if (kind == Kind::mdrn && id == ids[presence])
        powerAmp.setParameter (PowerAmpSingle::Setting::highBand, v);
}

// prepareCore runs first; the filter chains and convolutions take the full spec, while the tone
// stack and power amp take only the sample rate as float.
void VaylithChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareCore (spec);
    aggrFilters.prepare (spec);
    reactFilters.prepare (spec);
    mainConvolution.prepare (spec);
    capConvolution.prepare (spec);
    toneStack.prepare ((float) spec.sampleRate);
    powerAmp.prepare ((float) spec.sampleRate);
}

void VaylithChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (kind == Kind::vntg)
        processVintage (context);
    else
        processModern (context);
}

void VaylithChannel::processVintage (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    // Input scale 0.8 × 0.05 = 0.04; with cap on the extra ×3 makes it 0.12 and the cap
    // convolution's post stage takes the place of the main pre stage.
    block.multiplyBy (0.8f * 0.05f);
    if (capOn.load (std::memory_order_relaxed))
    {
        block.multiplyBy (3.0f);
        capConvolution.processPost (context, 1.0f);
    }
    else
    {
        mainConvolution.processPre (context, 1.0f);
    }
    if (aggrOn.load (std::memory_order_relaxed))
    {
        // Aggr lowers the level by a further ×0.4 ahead of its filters, before the amp core.
        block.multiplyBy (0.4f);
        aggrFilters.process (context);
    }
    ampCore.process (context);
    toneStack.process (context);
    if (reactOn.load (std::memory_order_relaxed))
        reactFilters.process (context);
    powerAmp.process (context);
    // The main convolution's post stage closes the chain in both cap states, ahead of the final
    // ×0.75.
    mainConvolution.processPost (context, 1.0f);
    block.multiplyBy (0.75f);
}

// Differs from vintage in order and gains: aggr filters run before the convolution, react adds
// ×1.6, and the power amp sees the signal after a ×0.018 cut.
void VaylithChannel::processModern (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    // Input scale 4.6 × 0.5 × 0.01 = 0.023.
    block.multiplyBy (4.6f * 0.5f * 0.01f);
    if (aggrOn.load (std::memory_order_relaxed))
    {
        block.multiplyBy (0.4f);
        aggrFilters.process (context);
    }
    if (capOn.load (std::memory_order_relaxed))
        capConvolution.processPre (context, 1.0f);
    else
        mainConvolution.processPre (context, 1.0f);
    ampCore.process (context);
    toneStack.process (context);
    if (reactOn.load (std::memory_order_relaxed))
    {
        block.multiplyBy (1.6f);
        reactFilters.process (context);
    }
    block.multiplyBy (0.018f);
    powerAmp.process (context);
    mainConvolution.processPost (context, 1.0f);
    // Output makeup 8.2 × 1.45 = 11.89, applied after the main convolution's post stage.
    block.multiplyBy (8.2f * 1.45f);
}

//==============================================================================
VaylithProcessor::VaylithProcessor (const GearModel& model)
    : ChannelAmpGear (model),
      channelSwitcher ({ &vintage, &modern }, 1)
{
    // The channels are declared before channelSwitcher, so both exist when their addresses are
    // handed to it; the switcher is registered before parameters are attached.
    useSwitcher (channelSwitcher, false);
    attachParameters();
}

VaylithProcessor::~VaylithProcessor()
{
    // Runs before the members, including both channels and the switcher, are destroyed.
    detachParameters();
}

void VaylithProcessor::processAmp (juce::dsp::ProcessContextReplacing<float>& context)
{
    channelSwitcher.process (context);
    // Applies a fixed ×0.6 after whichever channel the switcher ran.
    context.getOutputBlock().multiplyBy (0.6f);
}

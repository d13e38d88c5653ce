/*
 * Holds the filter tables and three voicings of a three-channel amp, the channel class that runs
 * its own signal path, and the processor that wraps them. Each channel takes focus, tight and
 * pre/post changes itself, swallows "low" and "high", and passes every other id to the generic
 * channel engine. The processor stores the EL34 flag and forwards every parameter to its switcher.
 * Audio runs through the optional EL34 chain, then the fixed low shelf, then the switcher's
 * selected channel. The processor's constructor must call useSwitcher before attachParameters,
 * because attaching computes the switcher's routes.
 */
#include "gear/amps/Ammerlin.h"
#include "resources/tables/CharacterTables.h"

using ChannelEngine::RangeData;
using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::InputCap;

namespace
{
using ModellingDSP::KorvaneDSP::FilterType;
using ModellingDSP::KorvaneDSP::filterTypeSetting;
using ModellingDSP::KorvaneDSP::highShelfType;
using ModellingDSP::KorvaneDSP::lowShelfType;
using ModellingDSP::KorvaneDSP::peakType;

// Filter chains, one filter a row: type, frequency (Hz), Q, gain (dB).
const juce::Array<float> fixedGroups = filterGroups ({ { lowShelfType, 224.344f, 0.7f, 1.76f } });
// Applied in front of the fixed shelf, and only while the power tube option sets el34On.
const juce::Array<float> el34Groups = filterGroups ({
    { highShelfType, 1810.0f, 0.46f, -2.2f },
    { peakType, 100.185f, 1.25f, -2.9f },
    { peakType, 154.881f, 0.69f, 1.14f },
});
// A single peak whose strength follows the focus knob through the chain's amount.
const juce::Array<float> focusGroups = filterGroups ({ { peakType, 923.5f, 0.68f, 2.52f } });
// Runs just before the tubes, and only while the tight switch is on.
const juce::Array<float> tightGroups = filterGroups ({
    { peakType, 1130.0f, 0.21f, 12.57f },
    { lowShelfType, 95.7f, 0.62f, -9.73f },
});

using ChannelEngine::Voicing;

// Shared by all three voicings in the same slot.
constexpr RangeData unitRange { 0.0f, 1.0f, 1.0f };

// The power amps of all three channels take presence as a high shelf, depth as a low shelf.
const Voicing leadVoicing { "AmmerlinLead",
                            "AmmerlinLeadTable",
                            7,
                            -0.015f,
                            0.015f,
                            2.0f,
                            { 0.0f, 5198.44f, 0.3208292f },
                            { 0.0f, 0.045f, 0.2724906f },
                            { 0.0f, 1.0f, 0.7564708f },
                            { 0.0f, 1.0f, 1.7095115f },
                            { 0.0f, 1.0f, 0.7216811f },
                            unitRange,
                            { 1.5f, 1.12898f, 1.12451f, 0.3f, 80.0f, 18000.0f, 2.0f, 3.5f, 3.0f, 4.0f },
                            { 0.15f, 0.51f, 0.4f, 1549.0f, 28.472f, 312.402f, 197.894f, 0.5f, 0.5f },
                            { 2.0f, 0.0f, 8750.0f, 0.35f, 204.0f, 0.35f },
                            3.0f };

const Voicing crunchVoicing { "AmmerlinCrunch",
                              "AmmerlinCrunchTable",
                              6,
                              -0.006f,
                              0.014f,
                              4.0f,
                              { 0.0f, 11198.44f, 0.3790959f },
                              { 0.0f, 0.045f, 0.2724906f },
                              { 0.0f, 1.0f, 0.8547557f },
                              { 0.0f, 1.0f, 1.7095115f },
                              { 0.0f, 1.0f, 0.7066951f },
                              unitRange,
                              { 1.5f, 1.12898f, 0.03f, 0.336523f, 100.0f, 18000.0f, 2.0f, 10.0f, 5.0f, 4.0f },
                              { 0.46f, 0.38f, 0.4f, 1141.77f, 8.949f, 226.002f, 244.378f, 0.5f, 0.5f },
                              { 2.0f, 0.0f, 8750.0f, 0.35f, 204.0f, 0.35f },
                              3.0f };

// The clean channel is built at master 5 (its knob's start value reaches it from the gear).
const Voicing cleanVoicing { "AmmerlinClean",
                             "AmmerlinCleanTable",
                             2,
                             -0.008f,
                             0.026f,
                             8.0f,
                             { 0.0f, 20886.13f, 0.3537127f },
                             { 0.0f, 0.045f, 0.1536959f },
                             { 0.0f, 1.0f, 0.9195717f },
                             { 0.0f, 1.0f, 1.6844097f },
                             { 0.0f, 1.0f, 0.7066951f },
                             unitRange,
                             { 1.5f, 0.879766f, 1.20635f, 1.52939f, 20.0f, 13893.2f, 0.0f, 3.5f, 5.0f, 4.0f },
                             { 0.46f, 0.38f, 0.4f, 1141.77f, 20.949f, 226.002f, 244.378f, 0.5f, 0.5f },
                             { 2.0f, 0.0f, 8750.0f, 0.35f, 204.0f, 0.35f },
                             5.0f };
} // namespace

// The base engine is built from the character table that the voicing names, with the voicing's
// stage count, so the three channels differ only in their Voicing.
AmmerlinChannel::AmmerlinChannel (const ChannelEngine::Voicing& v)
    : GenericAmpChannel (CharacterTables::get (v.table), 1024, v.stages),
      focusChain (focusGroups),
      tightChain (tightGroups),
      name (v.name)
{
    // An amount of 0 is what a focus value of 5 maps to in parameterChanged, so the chain starts
    // at the knob's centre.
    focusChain.amount = 0.0f;
    focusChain.applyAmount();
    inputCaps.setParameter (InputCap::Setting::enabled, 0.0f); // the filter off: the gain knob's ramped gain alone
    ChannelEngine::applyVoicing (*this, v);
}

// Ids are matched exactly. "low" and "high" are neither stored nor passed on, so the generic
// engine never sees them on this amp.
void AmmerlinChannel::parameterChanged (const juce::String& parameterId, float value)
{
    if (parameterId == "focus")
    {
        // Maps 0..10 onto -1..+1. For example, 0 gives -1, 5 gives 0 and 7.5 gives 0.5.
        focusChain.amount = 2.0f * value / 10.0f - 1.0f;
        focusChain.applyAmount();
    }
    else if (parameterId == "tight")
    {
        // True only for a value of exactly 1.0, so any other value turns tight off.
        tightOn.store (value == 1.0f, std::memory_order_relaxed);
    }
    else if (parameterId == "prepost")
    {
        prepostOn.store (value == 1.0f, std::memory_order_relaxed);
    }
    else if (parameterId != "low" && parameterId != "high")
    {
        GenericAmpChannel::parameterChanged (parameterId, value);
    }
}

// Both local chains are prepared with the same spec as the engine before any block reaches
// process.
void AmmerlinChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    tightChain.prepare (spec);
    focusChain.prepare (spec);
    GenericAmpChannel::prepare (spec);
}

void AmmerlinChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    // Read once per block, so the pre check at 236 and the post check at 246 agree even if another
    // thread flips the switch mid-block. Without this the tone stack could run twice or not at all
    // in that block.
    const bool toneStackFirst = prepostOn.load (std::memory_order_relaxed);

    // Only the magnitude is used, so a negative gain value cannot invert the polarity.
    block.multiplyBy (std::abs (inputGain));
    inputCaps.process (context);
    convolution.processPre (context, 1.0f);

    // In pre mode the tone stack gets a 3.44 boost and runs ahead of tight and the tubes.
    if (toneStackOn == 1 && toneStackFirst)
    {
        block.multiplyBy (3.44f);
        toneStacks.process (context);
    }
    if (tightOn.load (std::memory_order_relaxed))
        tightChain.process (context);

    tubes.process (context);

    // The 0.57 trim applies when the stack is off or has already run. For example, with
    // toneStackOn = 1 and pre/post off, the stack runs here after the tubes and no trim is
    // applied.
    if (toneStackOn != 1 || toneStackFirst)
        block.multiplyBy (0.57f);
    else
        toneStacks.process (context);

    focusChain.process (context);
    block.multiplyBy (postToneGain);

    // The power section runs only when powerAmpOn is exactly 1.
    if (powerAmpOn == 1)
        ChannelEngine::runPowerSection (*this, context);

    convolution.processPost (context, 1.0f);
    block.multiplyBy (outputGain);
}

// Lead, crunch and clean differ only in the voicing they pass.
AmmerlinLead::AmmerlinLead() : AmmerlinChannel (leadVoicing)
{
}
AmmerlinCrunch::AmmerlinCrunch() : AmmerlinChannel (crunchVoicing)
{
}
AmmerlinClean::AmmerlinClean() : AmmerlinChannel (cleanVoicing)
{
}

//==============================================================================
AmmerlinProcessor::AmmerlinProcessor (const GearModel& model)
    : ChannelAmpGear (model),
      fixedChain (fixedGroups),
      el34Chain (el34Groups),
      channelSwitcher (&panelRebuildRequest, { &lead, &crunch, &clean }, 0, builtInLayout(), { "_LD_", "_CR_", "_CL_" },
                       { "gain", "bass", "mid", "treble", "depth", "presence", "master", "tight", "prepost", "focus" })
{
    // True makes getLayoutXml return the switcher's rewritten layout. This must come before
    // attachParameters, which precomputes the switcher's routes only when a switcher is set.
    useSwitcher (channelSwitcher, true);
    attachParameters();
    startAtParameterValues ({ "channel" });
}

AmmerlinProcessor::~AmmerlinProcessor()
{
    // Derived members, including the channels and the switcher, are destroyed before the base's
    // parameters. Detaching first stops a parameter change from reaching a destroyed switcher
    // through handleParameter.
    detachParameters();
}

AmmerlinChannel& AmmerlinProcessor::getChannel (int index) noexcept
{
    // Follows the switcher's order of lead, crunch, clean. Any index other than 1 or 2, including
    // negative or out-of-range values, gives lead.
    switch (index)
    {
        case 1: return crunch;
        case 2: return clean;
        default: return lead;
    }
}

SettingsPanelGroup AmmerlinProcessor::getSettingsItems()
{
    SettingsPanelGroup group;
    group.add (labelRow ("Tube Settings"));
    // Binds to the "el34" parameter, which handleParameter reads.
    group.add (optionRow ("Power Tube", "el34", "6L6", "EL34"));
    return group;
}

void AmmerlinProcessor::handleParameter (const juce::String& parameterId, float value)
{
    // The id is still forwarded below, so the switcher sees "el34" like every other id.
    if (parameterId == "el34")
        el34On.store (value == 1.0f, std::memory_order_relaxed);
    channelSwitcher.parameterChanged (parameterId, value);
}

void AmmerlinProcessor::prepareAmp (const juce::dsp::ProcessSpec& spec)
{
    fixedChain.prepare (spec);
    el34Chain.prepare (spec);
    channelSwitcher.prepare (spec);
}

// Order: optional EL34 voicing, then the fixed low shelf, then the selected channel.
void AmmerlinProcessor::processAmp (juce::dsp::ProcessContextReplacing<float>& context)
{
    if (el34On.load (std::memory_order_relaxed))
        el34Chain.process (context);
    fixedChain.process (context);
    channelSwitcher.process (context);
}

/*
 * Builds a rhythm and a lead channel from the stage-kit base, each with a fixed input low-pass, a
 * five-band peak equaliser that can be switched in and a fixed output filter pair, plus a
 * processor that plays whichever channel a switcher selects. The constructor chooses the id list
 * by kind, loads tone-stack and power-amp presets, then pushes starting knob values through
 * parameterChanged, which overwrites some of those presets. Band gains and the depth, presence and
 * master ids carry no channel suffix, so one value reaches both channels. prepare must run before
 * process, which runs the tone stack ahead of the amp core.
 */
#include "gear/amps/Zentor.h"
#include "gear/amps/AmpEngineKit.h"

using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::Filter;
using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::PowerAmpSingle;
using ModellingDSP::KorvaneDSP::ToneStack;

namespace
{
using ModellingDSP::KorvaneDSP::FilterType;
using ModellingDSP::KorvaneDSP::filterTypeSetting;
using ModellingDSP::KorvaneDSP::highShelfType;
using ModellingDSP::KorvaneDSP::lowPassType;
using ModellingDSP::KorvaneDSP::peakType;

// One equaliser band: the parameter id whose value sets its gain, its Q and the gain it starts
// with.
struct Band
{
    const char* id;
    float q, initialDb;
};
// In chain order, matching ZentorChannel::bandFrequencies.
const Band bandData[ZentorChannel::numBands] = {
    { "lowband", 1.0f, 5.0f },   { "lowmidband", 1.0f, 2.0f }, { "midband", 1.0f, -4.0f },
    { "himidband", 0.5f, 2.0f }, { "hiband", 0.5f, -1.0f },
};

// Indexes ids, rhythmIds and leadIds, so all three must keep this order.
enum Id { eqSwitch, zentorBass, zentorMid, zentorTreble, gain1, gain2, bassShift, trebleShift, bright };
// Rhythm ids; its eq switch is "eq2" where lead uses "eq".
const char* const rhythmIds[] = { "eq2",         "bassrhythm",      "midrhythm",         "treblerhythm", "gain1rhythm",
                                  "gain2rhythm", "shiftbassrhythm", "shifttreblerhythm", "briterhythm" };
const char* const leadIds[] = { "eq",        "basslead",      "midlead",         "treblelead", "gain1lead",
                                "gain2lead", "shiftbasslead", "shifttreblelead", "britelead" };

// A single low-pass at the input of both channels.
const juce::Array<float> inputGroups = filterGroups ({ { lowPassType, 4804.732f, 0.5007414f, 0.0f } });
// A peak and a high shelf, applied last in the chain.
const juce::Array<float> outputGroups = filterGroups ({
    { peakType, 85.82f, 0.6354609f, 4.583155f },
    { highShelfType, 813.374f, 0.5663596f, 4.840004f },
});

const juce::String zentorDepthId ("depth"), zentorPresenceId ("presence"), zentorMasterId ("master");
} // namespace

// Only lead passes true as the base's second argument and starts with the equaliser on; rhythm
// gets a far smaller bias value and a narrower gain1Range (0..4 against 0..10).
ZentorChannel::ZentorChannel (Kind k)
    : StageKitChannel (53.0f, k == Kind::lead, 8000.0f, k == Kind::lead ? 0.0745f : 0.001745f),
      kind (k),
      gain1Range (k == Kind::lead ? ampkit::centredRange (0.0f, 10.0f, 2.2f) : ampkit::centredRange (0.0f, 4.0f, 0.9f)),
      gain2Range (ampkit::centredRange (0.0f, 8.79f, 6.71f)),
      inputFilter (inputGroups),
      outputFilter (outputGroups),
      eqOn (k == Kind::lead)
{
    // Bands are built in bandData order at bandFrequencies, so band b answers to bandData[b].id.
    for (int b = 0; b < numBands; ++b)
        bands.add (new ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::Filter> (
            ModellingDSP::KorvaneDSP::FilterType::peak, bandFrequencies[b], bandData[b].q, bandData[b].initialDb));

    const auto& names = k == Kind::lead ? leadIds : rhythmIds;
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = names[i];

    // The midWeight 0.5 here is replaced right after by the gain1 handler, and frequencyA,
    // frequencyB and qB are the values the shift switches restore when off.
    const BlockSetting<ToneStack> tone[] = { { ToneStack::Setting::lowMidWeight, k == Kind::lead ? 0.65f : 0.35f },
                                             { ToneStack::Setting::trebleWeight, k == Kind::lead ? 0.27f : 0.5f },
                                             { ToneStack::Setting::midWeight, 0.5f },
                                             { ToneStack::Setting::frequencyA, 1877.09f },
                                             { ToneStack::Setting::frequencyB, 55.91f },
                                             { ToneStack::Setting::frequencyCD, 326.342f },
                                             { ToneStack::Setting::frequencyE, 175.327f },
                                             { ToneStack::Setting::qACDE, k == Kind::lead ? 0.12f : 0.5f },
                                             { ToneStack::Setting::qB, 0.12f } };
    for (auto [setting, value] : tone)
        toneStack.setParameter (setting, value);

    const BlockSetting<PowerAmpSingle> power[] = {
        { PowerAmpSingle::Setting::mainCutoff, 22.0f }, { PowerAmpSingle::Setting::range, 60.5f },
        { PowerAmpSingle::Setting::driveKnob, 0.5f },   { PowerAmpSingle::Setting::lowRange, 6.0f },
        { PowerAmpSingle::Setting::highRange, 6.0f },   { PowerAmpSingle::Setting::highCutoff, 6000.0f },
        { PowerAmpSingle::Setting::lowCutoff, 300.0f }
    };
    for (auto [setting, value] : power)
        powerAmp.setParameter (setting, value);

    // Rhythm starts gain1 at 3, lead at 5; gain1 drives the tone stack's mid weight and gain2 the
    // gain stages.
    if (k == Kind::rhythm)
    {
        parameterChanged (ids[gain2], 5.0f);
        parameterChanged (ids[gain1], 3.0f);
    }
    else
    {
        parameterChanged (ids[gain1], 5.0f);
        parameterChanged (ids[gain2], 5.0f);
    }
    // Tone knobs and the shared depth, presence and master all start at 5; band gains keep their
    // bandData values and the switches keep their constructor state.
    for (const juce::String* id :
         std::initializer_list<const juce::String*> { &ids[zentorBass], &ids[zentorMid], &ids[zentorTreble],
                                                      &zentorDepthId, &zentorPresenceId, &zentorMasterId })
        parameterChanged (*id, 5.0f);
}

// Rhythm maps the knob through gain2Range (0..8.79) and divides by 10; lead passes knob/10
// straight through, e.g. 7 gives 0.7.
float ZentorChannel::gainPositionFor (float knob) const noexcept
{
    const float v = knob / 10.0f;
    return kind == Kind::rhythm ? ampkit::mapKnob (gain2Range, v) / 10.0f : v;
}

// Maps through gain1Range, whose span depends on kind, and divides by 10 to form the tone stack's
// mid weight.
float ZentorChannel::midWeightFor (float knob) const noexcept
{
    return ampkit::mapKnob (gain1Range, knob / 10.0f) / 10.0f;
}

void ZentorChannel::parameterChanged (const juce::String& id, float value)
{
    const float v = value / 10.0f;

    // Band ids are checked first and end the call; the value reaches the band's gain unscaled,
    // e.g. 3 sets 3.
    for (int b = 0; b < numBands; ++b)
        if (id == bandData[b].id)
        {
            bands.getUnchecked (b)->setParameter (Filter::Setting::gain, value);
            return;
        }

    // Tone knobs are clamped after dividing by 10, so e.g. 12 gives 1.2 and is held at 1; switches
    // compare exactly with 1, except bright, which passes true to setCapFilter only at 0.
    if (id == ids[eqSwitch])
        eqOn.store (value == 1.0f, std::memory_order_relaxed);
    else if (id == ids[zentorBass])
        toneStack.setParameter (ToneStack::Setting::bassUnlimited, juce::jlimit (0.0f, 1.0f, v));
    else if (id == ids[zentorMid])
        toneStack.setParameter (ToneStack::Setting::midUnlimited, juce::jlimit (0.0f, 1.0f, v));
    else if (id == ids[zentorTreble])
        toneStack.setParameter (ToneStack::Setting::treble, juce::jlimit (0.0f, 1.0f, v));
    else if (id == ids[trebleShift])
        toneStack.setParameter (ToneStack::Setting::frequencyA, value == 1.0f ? 480.0f : 1877.09f);
    else if (id == ids[bassShift])
    {
        // On, the bass shift lowers frequencyB to 33.1 and raises qB to 0.3; off restores the
        // constructor's 55.91 and 0.12.
        toneStack.setParameter (ToneStack::Setting::frequencyB, value == 1.0f ? 33.1f : 55.91f);
        toneStack.setParameter (ToneStack::Setting::qB, value == 1.0f ? 0.3f : 0.12f);
    }
    else if (id == ids[bright])
        setCapFilter (value == 0.0f);
    else if (id == ids[gain1])
        toneStack.setParameter (ToneStack::Setting::midWeight, midWeightFor (value));
    else if (id == ids[gain2])
        gainStages.setGain (gainPositionFor (value));
    else if (id == zentorDepthId)
        powerAmp.setParameter (PowerAmpSingle::Setting::lowBand, v);
    else if (id == zentorPresenceId)
        powerAmp.setParameter (PowerAmpSingle::Setting::highBand, v);
    else if (id == zentorMasterId)
        applyMaster (value, 7.5f);
}

// prepareCore runs first; filters built from groups take the full spec, while the tone stack,
// power amp, blockers and every band take only the sample rate.
void ZentorChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto rate = (float) spec.sampleRate;
    prepareCore (spec);
    outputFilter.prepare (spec);
    toneStack.prepare (rate);
    powerAmp.prepare (rate);
    outputBlockers.prepare (rate);
    inputFilter.prepare (spec);
    for (auto* band : bands)
        band->prepare (rate);
}

void ZentorChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    // Rhythm input is scaled by 0.03 × 0.05 = 0.0015 before anything else; lead enters unscaled.
    if (kind == Kind::rhythm)
        block.multiplyBy (0.03f * 0.05f);
    inputFilter.process (context);
    toneStack.process (context);
    ampCore.process (context);
    // The bands run after the amp core and before the power amp, and only while eqOn is set.
    if (eqOn.load (std::memory_order_relaxed))
        for (auto* band : bands)
            band->process (context);
    powerAmp.process (context);
    outputBlockers.process (context);
    // Output gain is 0.14 × 2.3 = 0.322 for rhythm and 0.14 for lead, applied before the output
    // filter pair.
    block.multiplyBy (kind == Kind::rhythm ? 0.14f * 2.3f : 0.14f);
    outputFilter.process (context);
}

//==============================================================================
ZentorProcessor::ZentorProcessor (const GearModel& model)
    : ChannelAmpGear (model),
      channelSwitcher ({ &rhythm, &lead }, 1)
{
    // Channel 0 is rhythm and channel 1 lead in the switcher, which is registered before
    // parameters are attached.
    useSwitcher (channelSwitcher, false);
    attachParameters();
}

ZentorProcessor::~ZentorProcessor()
{
    // Runs before the members are destroyed.
    detachParameters();
}

void ZentorProcessor::processAmp (juce::dsp::ProcessContextReplacing<float>& context)
{
    channelSwitcher.process (context);
    // Fixed ×0.32 after the selected channel.
    context.getOutputBlock().multiplyBy (0.32f);
}

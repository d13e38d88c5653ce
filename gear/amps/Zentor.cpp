#include "gear/amps/Zentor.h"
#include "gear/amps/AmpEngineKit.h"
#include "core/base/BuiltInParameters.h"

using ModellingDSP::KorvaneDSP::Filter;
using ModellingDSP::KorvaneDSP::PowerAmpSingle;
using ModellingDSP::KorvaneDSP::ToneStack;

namespace
{
using ModellingDSP::KorvaneDSP::FilterType;
using ModellingDSP::KorvaneDSP::filterTypeSetting;
using ModellingDSP::KorvaneDSP::highShelfType;
using ModellingDSP::KorvaneDSP::lowPassType;
using ModellingDSP::KorvaneDSP::peakType;

const char* const zentorParameters = BuiltInParameters::find ("Zentor");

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

enum Id { eqSwitch, zentorBass, zentorMid, zentorTreble, gain1, gain2, bassShift, trebleShift, bright };
const char* const rhythmIds[] = { "eq2",         "bassrhythm",      "midrhythm",         "treblerhythm", "gain1rhythm",
                                  "gain2rhythm", "shiftbassrhythm", "shifttreblerhythm", "briterhythm" };
const char* const leadIds[] = { "eq",        "basslead",      "midlead",         "treblelead", "gain1lead",
                                "gain2lead", "shiftbasslead", "shifttreblelead", "britelead" };

const juce::Array<float> inputGroups { lowPassType, 4804.732f, 0.5007414f, 0.0f, 1.0f };
const juce::Array<float> outputGroups { peakType,      85.82f,   0.6354609f, 4.583155f, 1.0f,
                                        highShelfType, 813.374f, 0.5663596f, 4.840004f, 1.0f };

const juce::String zentorDepthId ("depth"), zentorPresenceId ("presence"), zentorMasterId ("master");
} // namespace

ZentorChannel::ZentorChannel (Kind k)
    : StageKitChannel (53.0f, k == Kind::lead, 8000.0f, k == Kind::lead ? 0.0745f : 0.001745f),
      kind (k),
      gain1Range (k == Kind::lead ? ampkit::centredRange (0.0f, 10.0f, 2.2f) : ampkit::centredRange (0.0f, 4.0f, 0.9f)),
      gain2Range (ampkit::centredRange (0.0f, 8.79f, 6.71f)),
      inputFilter (inputGroups),
      outputFilter (outputGroups),
      eqOn (k == Kind::lead)
{
    for (int b = 0; b < numBands; ++b)
        bands.add (new ModellingDSP::KorvaneDSP::StereoProcessor<ModellingDSP::KorvaneDSP::Filter> (
            ModellingDSP::KorvaneDSP::FilterType::peak, bandFrequencies[b], bandData[b].q, bandData[b].initialDb));

    const auto& names = k == Kind::lead ? leadIds : rhythmIds;
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = names[i];

    const std::pair<int, float> tone[] = { { ToneStack::lowMidWeightIndex, k == Kind::lead ? 0.65f : 0.35f },
                                           { ToneStack::trebleWeightIndex, k == Kind::lead ? 0.27f : 0.5f },
                                           { ToneStack::midWeightIndex, 0.5f },
                                           { ToneStack::frequencyAIndex, 1877.09f },
                                           { ToneStack::frequencyBIndex, 55.91f },
                                           { ToneStack::frequencyCDIndex, 326.342f },
                                           { ToneStack::frequencyEIndex, 175.327f },
                                           { ToneStack::qACDEIndex, k == Kind::lead ? 0.12f : 0.5f },
                                           { ToneStack::qBIndex, 0.12f } };
    for (auto [index, value] : tone)
        toneStack.setParameter (index, value);

    const std::pair<int, float> power[] = {
        { PowerAmpSingle::mainCutoffIndex, 22.0f }, { PowerAmpSingle::rangeIndex, 60.5f },
        { PowerAmpSingle::driveKnobIndex, 0.5f },   { PowerAmpSingle::lowRangeIndex, 6.0f },
        { PowerAmpSingle::highRangeIndex, 6.0f },   { PowerAmpSingle::highCutoffIndex, 6000.0f },
        { PowerAmpSingle::lowCutoffIndex, 300.0f }
    };
    for (auto [index, value] : power)
        powerAmp.setParameter (index, value);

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
    for (const juce::String* id :
         std::initializer_list<const juce::String*> { &ids[zentorBass], &ids[zentorMid], &ids[zentorTreble],
                                                      &zentorDepthId, &zentorPresenceId, &zentorMasterId })
        parameterChanged (*id, 5.0f);
}

float ZentorChannel::gainPositionFor (float knob) const noexcept
{
    const float v = knob / 10.0f;
    return kind == Kind::rhythm ? ampkit::mapKnob (gain2Range, v) / 10.0f : v;
}

float ZentorChannel::midWeightFor (float knob) const noexcept
{
    return ampkit::mapKnob (gain1Range, knob / 10.0f) / 10.0f;
}

void ZentorChannel::parameterChanged (const juce::String& id, float value)
{
    const float v = value / 10.0f;

    for (int b = 0; b < numBands; ++b)
        if (id == bandData[b].id)
        {
            bands.getUnchecked (b)->setParameter (Filter::gainIndex, value);
            return;
        }

    if (id == ids[eqSwitch])
        eqOn.store (value == 1.0f, std::memory_order_relaxed);
    else if (id == ids[zentorBass])
        toneStack.setParameter (ToneStack::bassUnlimitedIndex, juce::jlimit (0.0f, 1.0f, v));
    else if (id == ids[zentorMid])
        toneStack.setParameter (ToneStack::midUnlimitedIndex, juce::jlimit (0.0f, 1.0f, v));
    else if (id == ids[zentorTreble])
        toneStack.setParameter (ToneStack::trebleIndex, juce::jlimit (0.0f, 1.0f, v));
    else if (id == ids[trebleShift])
        toneStack.setParameter (ToneStack::frequencyAIndex, value == 1.0f ? 480.0f : 1877.09f);
    else if (id == ids[bassShift])
    {
        toneStack.setParameter (ToneStack::frequencyBIndex, value == 1.0f ? 33.1f : 55.91f);
        toneStack.setParameter (ToneStack::qBIndex, value == 1.0f ? 0.3f : 0.12f);
    }
    else if (id == ids[bright])
        setCapFilter (value == 0.0f);
    else if (id == ids[gain1])
        toneStack.setParameter (ToneStack::midWeightIndex, midWeightFor (value));
    else if (id == ids[gain2])
        gainStages.setGain (gainPositionFor (value));
    else if (id == zentorDepthId)
        powerAmp.setParameter (PowerAmpSingle::lowBandIndex, v);
    else if (id == zentorPresenceId)
        powerAmp.setParameter (PowerAmpSingle::highBandIndex, v);
    else if (id == zentorMasterId)
        applyMaster (value, 7.5f);
}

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

    if (kind == Kind::rhythm)
        block.multiplyBy (0.03f * 0.05f);
    inputFilter.process (context);
    toneStack.process (context);
    ampCore.process (context);
    if (eqOn.load (std::memory_order_relaxed))
        for (auto* band : bands)
            band->process (context);
    powerAmp.process (context);
    outputBlockers.process (context);
    block.multiplyBy (kind == Kind::rhythm ? 0.14f * 2.3f : 0.14f);
    outputFilter.process (context);
}

//==============================================================================
const AmpGearFrame::Model ZentorProcessor::model { "Zentor", "Zentor", zentorParameters, "Zentor" };

ZentorProcessor::ZentorProcessor() : ChannelAmpGear (model), channelSwitcher ({ &rhythm, &lead }, 1)
{
    useSwitcher (channelSwitcher, false);
    attachParameters();
}

ZentorProcessor::~ZentorProcessor()
{
    detachParameters();
}

void ZentorProcessor::processAmp (juce::dsp::ProcessContextReplacing<float>& context)
{
    channelSwitcher.process (context);
    context.getOutputBlock().multiplyBy (0.32f);
}

#include "gear/amps/Sybrand.h"

using ChannelEngine::GenericVoicing;
using ChannelEngine::RangeData;
using ChannelEngine::Setting;
using ModellingDSP::KorvaneDSP::InputCap;
using ModellingDSP::KorvaneDSP::LowHigh;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
constexpr RangeData sybrandUnit { 0.0f, 1.0f, 1.0f };
constexpr RangeData driveGain { 0.0f, 73.0f, 0.27740315f };
constexpr RangeData driveMaster { 0.0f, 0.028f, 2.0600424f };
constexpr RangeData driveMid { 0.17f, 1.0f, 0.75151503f };
constexpr RangeData drivePresence { -8.0f, 11.0f, 0.8013286f };
constexpr RangeData driveDepth { -11.0f, 3.8f, 2.3359373f };

const std::vector<Setting> sybrandToneStack { { ToneStack::lowMidWeightIndex, 0.36f },
                                              { ToneStack::trebleWeightIndex, 0.68f },
                                              { ToneStack::midWeightIndex, 0.39f },
                                              { ToneStack::frequencyAIndex, 1381.55f },
                                              { ToneStack::frequencyBIndex, 13.768f },
                                              { ToneStack::frequencyCDIndex, 553.053f },
                                              { ToneStack::frequencyEIndex, 220.338f },
                                              { ToneStack::qACDEIndex, 0.5f },
                                              { ToneStack::qBIndex, 0.29f } };

std::vector<Setting> tubes (float shaperDrive, float clip, bool toneFilter)
{
    std::vector<Setting> s {
        { Tube::inputGain1, 1.5f },    { Tube::inputGain2, 1.0f },        { Tube::drive, shaperDrive },
        { Tube::dcBlockerTime, 3.0f }, { Tube::dryHighPassCutoff, 0.0f }, { Tube::dryGain, 0.0f },
        { Tube::knee, 1.11f },         { Tube::biasAmount, 0.16f },       { Tube::biasFilterFrequency, 3.0f },
        { Tube::upperLimit, clip }
    };
    if (toneFilter)
        s.insert (s.end(), { { Tube::shelfFrequency, 30.0f },
                             { Tube::toneLowPassFrequency, 17312.9f },
                             { Tube::filterPlacement, 2.0f } });
    return s;
}

std::vector<Setting> power (float presenceFreq, float presenceQ, float depthFreq, float depthQ)
{
    return { { PowerAmp::presenceDepthModeIndex, 2.0f },         { PowerAmp::rectifiedFeedIndex, 0.0f },
             { PowerAmp::presenceFrequencyIndex, presenceFreq }, { PowerAmp::presenceQIndex, presenceQ },
             { PowerAmp::depthFrequencyIndex, depthFreq },       { PowerAmp::depthQIndex, depthQ } };
}

std::vector<Setting> sybrandInputCap (float lowerBound, float q, float frequency)
{
    return { { InputCap::enabledIndex, 1.0f },
             { InputCap::upperBoundIndex, 6.0f },
             { InputCap::modeIndex, 3.0f },
             { InputCap::amountIndex, 1.0f },
             { InputCap::lowerBoundIndex, lowerBound },
             { InputCap::capQIndex, q },
             { InputCap::capFrequencyIndex, frequency } };
}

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
                                          { { 1, Tube::inputGain2, 5.14f } } };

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
                                            { { 1, Tube::inputGain2, 5.14f } } };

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
                                           { { 1, Tube::inputGain2, 5.14f } } };

const juce::String sybrandGainId ("gain"), sybrandBassId ("bass"), sybrandMidId ("mid"), sybrandTrebleId ("treble"),
    resonanceId ("resonance"), sybrandPresenceId ("presence"), sybrandMasterId ("master"), lowId ("low"),
    highId ("high"), focusId ("focus"), sybrandDepthId ("depth");
} // namespace

SybrandChannel::SybrandChannel (const GenericVoicing& voicing, Shape s) : VoicedChannel (voicing), shape (s)
{
    lowBand.setParameter (LowHigh::mainFrequencyIndex, 200.0f);
    lowBand.setParameter (LowHigh::secondFrequencyIndex, 1000.0f);
    highBand.setParameter (LowHigh::mainFrequencyIndex, 5200.0f);
    highBand.setParameter (LowHigh::secondFrequencyIndex, 800.0f);

    for (const auto* id :
         { &sybrandGainId, &sybrandBassId, &sybrandMidId, &sybrandTrebleId, &resonanceId, &sybrandPresenceId })
        parameterChanged (*id, 5.0f);
    parameterChanged (sybrandMasterId, 2.5f);
}

float SybrandChannel::masterPositionFor (float knob) const noexcept
{
    if (! shape.taperedMaster || knob >= 5.0f)
        return knob / 10.0f;
    return ChannelEngine::mapClamped (leadMasterRange, knob / 5.0f) / 10.0f;
}

void SybrandChannel::parameterChanged (const juce::String& parameterId, float value)
{
    const float v = value / 10.0f;
    if (parameterId == sybrandBassId || parameterId == sybrandMidId || parameterId == sybrandTrebleId
        || parameterId == sybrandGainId || parameterId == sybrandPresenceId)
    {
        GenericAmpChannel::parameterChanged (parameterId, value);
    }
    else if (parameterId == resonanceId)
    {
        GenericAmpChannel::parameterChanged (sybrandDepthId, value);
    }
    else if (parameterId == sybrandMasterId)
    {
        GenericAmpChannel::parameterChanged (sybrandMasterId, masterPositionFor (value) * 10.0f);
    }
    else if (parameterId == lowId)
    {
        lowBand.setParameter (LowHigh::lowGainIndex, v);
    }
    else if (parameterId == highId)
    {
        highBand.setParameter (LowHigh::highGainIndex, v);
    }
    else if (parameterId == focusId)
    {
        toneStacks.setParameter (ToneStack::midWeightIndex, ChannelEngine::mapClamped (focusRange, v));
        const float f = v < 0.5f ? 0.5f : std::min (v, 1.0f);
        focusGain.store (1.0f - shape.focusGainDepth * (f - 0.5f), std::memory_order_relaxed);
    }
}

void SybrandChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    lowBand.prepare ((float) spec.sampleRate);
    highBand.prepare ((float) spec.sampleRate);
    GenericAmpChannel::prepare (spec);
}

void SybrandChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    block.multiplyBy (std::abs (inputGain));
    inputCaps.process (context);
    convolution.processPre (context, 1.0f);
    lowBand.process (context);
    highBand.process (context);
    tubes.process (context);
    toneStacks.process (context);
    block.multiplyBy (focusGain.load (std::memory_order_relaxed));
    ChannelEngine::runPowerSection (*this, context);
    convolution.processPost (context, 1.0f);
    block.multiplyBy (outputGain);
}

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
    useSwitcher (channelSwitcher, true);
    attachParameters();
    startAtParameterValues ({ "channel" });
}

SybrandProcessor::~SybrandProcessor()
{
    detachParameters();
}

SybrandChannel& SybrandProcessor::getChannel (int index) noexcept
{
    return index == 0   ? static_cast<SybrandChannel&> (lead)
           : index == 1 ? static_cast<SybrandChannel&> (crunch)
                        : static_cast<SybrandChannel&> (clean);
}

/*
 * Builds a two-channel amp on a shared base that owns a pre filter chain, an oversampled
 * eight-stage tube cascade, a shaped filter chain, three tone sections and a power amp. Each
 * channel's process fills a BlockPlan with its constants and switch choices and passes it to
 * runBlock, which always runs the same ordered chain. Shared knobs carry per-channel ids taken
 * from a Voicing and are handled in handleCommonParameter; any other id goes to the subclass. The
 * processor sends every parameter to both channels, runs only the selected one per block, mirrors
 * the channel choice onto two indicator parameters and passes the oversampling choice to both
 * banks.
 */
#include "gear/amps/Torbek.h"
#include "dsp/DspMath.h"
#include "resources/tables/CharacterTables.h"

using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::dbToGain;
using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::PostBias;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
using ModellingDSP::KorvaneDSP::FilterType;
using ModellingDSP::KorvaneDSP::filterTypeSetting;
using ModellingDSP::KorvaneDSP::highShelfType;
using ModellingDSP::KorvaneDSP::lowShelfType;
using ModellingDSP::KorvaneDSP::peakType;

// Filter chains, one filter a row: type, frequency (Hz), Q, gain (dB) and `false` for one that starts off.
const juce::Array<float> lowUpper = filterGroups ({ { peakType, 17.905f, 0.20992829f, 9.42316f } });
// lowUpper and lowLower are the two lists handed to lowTone; the mid and high pairs below work the
// same way for midTone and highTone.
const juce::Array<float> lowLower = filterGroups ({
    { lowShelfType, 194.461f, 0.7367447f, -2.8478167f },
    { peakType, 583.118f, 0.5007331f, -0.07705479f },
    { peakType, 4838.895f, 1.3520321f, 0.9567637f, false },
});
const juce::Array<float> midUpper = filterGroups ({
    { lowShelfType, 1107.731f, 1.1416796f, 0.6035959f, false },
    { highShelfType, 4088.422f, 0.36628932f, 0.67422944f },
    { peakType, 290.487f, 0.6659145f, 2.1703768f },
});
const juce::Array<float> midLower = filterGroups ({
    { highShelfType, 12489.895f, 0.7204404f, 2.7450771f },
    { highShelfType, 763.728f, 0.39061216f, -3.8784246f },
    { peakType, 738.15f, 0.7797774f, -4.6361303f },
    { lowShelfType, 27.699f, 0.35639983f, -2.3565924f },
});
const juce::Array<float> highUpper = filterGroups ({
    { highShelfType, 445.049f, 0.45235473f, 3.6761558f },
    { highShelfType, 17000.312f, 0.58225465f, -7.2014127f },
});
// The red and green lists below differ per channel and reach highTone and shapedChain through the
// Voicing pointers.
const juce::Array<float> highLowerRed = filterGroups ({
    { highShelfType, 1407.937f, 0.71215457f, -4.9347177f },
    { lowShelfType, 33.053f, 0.55312073f, -2.000214f },
});
const juce::Array<float> highLowerGreen = filterGroups ({
    { highShelfType, 1291.213f, 0.71215457f, -10.168022f },
    { lowShelfType, 33.053f, 0.55312073f, -2.000214f },
    { peakType, 6587.377f, 0.4229535f, -1.4897261f },
    { peakType, 81.434f, 0.20110793f, 0.23116438f },
});
const juce::Array<float> shapedRed = filterGroups ({
    { lowShelfType, 150.131f, 0.14337462f, -26.56464f },
    { peakType, 128.751f, 0.27274f, 4.812714f },
    { highShelfType, 20005.234f, 0.76801693f, -5.551156f },
});
const juce::Array<float> shapedGreen = filterGroups ({
    { lowShelfType, 20.787f, 0.31817824f, -36.344177f },
    { highShelfType, 15311.18f, 0.51436454f, -7.339469f },
    { peakType, 538.405f, 0.63196945f, -2.2763271f },
});
const juce::Array<float> preGroups = filterGroups ({
    { highShelfType, 439, 0.20030607f, -37.040882f },
    { lowShelfType, 117.321f, 0.5f, -8 },
});
// The red channel's two load chains; the "betaImpedance" switch picks which one runs after the
// power amp.
const juce::Array<float> normalLoadGroups = filterGroups ({
    { lowShelfType, 41.513f, 0.4825578f, 9.834118f },
    { peakType, 121.332f, 1.9093188f, 9.050728f },
    { peakType, 143.646f, 1.2969716f, -3.0500855f },
    { highShelfType, 533.997f, 0.76240396f, 2.1703768f },
    { highShelfType, 11153.096f, 0.51783925f, 7.8820634f },
});
const juce::Array<float> betaLoadGroups = filterGroups ({
    { peakType, 83.068f, 1.4359592f, 10.036387f },
    { peakType, 1325.291f, 0.68302065f, 4.5815496f },
    { peakType, 56.651f, 5.1506696f, -2.1029537f },
    { peakType, 7249.386f, 0.35933995f, 2.5749145f },
});
const juce::Array<float> greenLoadGroups = filterGroups ({
    { peakType, 88.918f, 0.95992666f, 13 },
    { peakType, 353.073f, 0.6477392f, -2.937714f },
    { peakType, 1222.591f, 0.88829464f, 1.7273116f },
    { highShelfType, 19272.021f, 0.93988043f, -11.481164f },
    { peakType, 3450.248f, 1.3517648f, -0.75128424f },
    { peakType, 41.137f, 2.415287f, -1.1622431f },
});
// Green's bright filter, a high shelf at about 2 kHz, run after the tone sections when "bright" is
// on.
const juce::Array<float> torbekBrightGroups = filterGroups ({ { highShelfType, 2002.425f, 0.472401f, 7.5f } });

juce::NormalisableRange<float> centred (float start, float end, float centre)
{
    juce::NormalisableRange<float> range (start, end);
    range.setSkewForCentre (centre);
    return range;
}

const juce::NormalisableRange<float> preRangeA = centred (0.0f, 1.0f, 0.58f);
// Red preAmountFor uses B for the lower half of preRangeA's output and C for the upper half, which
// splits the pre amount at 0.5.
const juce::NormalisableRange<float> preRangeB = centred (0.0f, 0.5f, 0.0821f);
const juce::NormalisableRange<float> preRangeC = centred (0.5f, 1.0f, 0.7991f);
// A skew of about 1.2725 equals log 0.5 / log 0.58, so this plain range also maps half travel to
// 0.58, like preRangeA.
const juce::NormalisableRange<float> preRangeD (0.0f, 1.0f, 0.0f, 1.2724667f);

// The lowest pre amount red preAmountFor can return; knob 0 lands here instead of at 0.
constexpr float preFloor = 0.0013705442f;
} // namespace

// The parts in which the two channels differ.
struct MalvekChannel::Voicing
{
    // Parameter ids for the shared knobs. handleCommonParameter matches against these, so the red
    // channel ignores green ids and the green channel ignores red ids.
    const char* lowId;
    const char* midId;
    const char* highId;
    const char* postId;
    const char* resonanceId;
    const char* presenceId;
    // Points at the namespace arrays, which live as long as the program, so the reference stored
    // in the channel stays valid.
    const juce::Array<float>* highLower;
    const juce::Array<float>* shaped;
};

namespace
{
// Red and green voicings; each channel object keeps a reference to one of them.
const MalvekChannel::Voicing redVoicing { "lowRed",       "midRed",      "highRed",     "postRed",
                                          "resonanceRed", "presenceRed", &highLowerRed, &shapedRed };
const MalvekChannel::Voicing greenVoicing { "lowGreen",       "midGreen",      "highGreen",     "postGreen",
                                            "resonanceGreen", "presenceGreen", &highLowerGreen, &shapedGreen };
} // namespace

//==============================================================================
MalvekChannel::MalvekChannel (const Voicing& v)
    : voicing (v),
      lowTone (lowUpper, lowLower),
      midTone (midUpper, midLower),
      highTone (highUpper, *v.highLower),
      shapedChain (*v.shaped),
      preChain (preGroups)
{
    // Applied to all eight cascade stages through setAllTubes, whatever the active stage count is.
    const BlockSetting<Tube> tubeSettings[] = { { Tube::Setting::drive, 0.7f },
                                                { Tube::Setting::dcBlockerTime, 3.0f },
                                                { Tube::Setting::dryHighPassCutoff, 0.0f },
                                                { Tube::Setting::knee, 1.5f },
                                                { Tube::Setting::biasAmount, 0.4f },
                                                { Tube::Setting::biasFilterFrequency, 3.0f },
                                                { Tube::Setting::biasFilterQ, 1.1f } };
    for (auto [setting, value] : tubeSettings)
        setAllTubes (setting, value);

    const BlockSetting<PowerAmp> powerSettings[] = { { PowerAmp::Setting::rectifiedFeed, 0.0f },
                                                     { PowerAmp::Setting::presenceDepthMode, 1.0f },
                                                     { PowerAmp::Setting::presenceFrequency, 4181.0f },
                                                     { PowerAmp::Setting::presenceQ, 0.75f },
                                                     { PowerAmp::Setting::presence, 0.159776f },
                                                     { PowerAmp::Setting::depthFrequency, 53.0f },
                                                     { PowerAmp::Setting::depthQ, 0.73f },
                                                     { PowerAmp::Setting::depth, 1.77f } };
    for (auto [setting, value] : powerSettings)
        powerAmp.setParameter (setting, value);

    // Each amount change stores the value and then calls applyAmount. The pre chain starts at
    // amount 0 and the shaped chain at 1, the value updateMidHigh gives for mid at or below half.
    preChain.amount.store (0.0f);
    preChain.applyAmount();
    shapedChain.amount.store (1.0f);
    shapedChain.applyAmount();

    // The tube stages are prepared at the oversampled rate read from the bank, because runCascade
    // processes them on the upsampled block.
    bank.prepareCallback = [this]
    {
        const auto rate = (float) bank.getOversampledSpec().sampleRate;
        for (auto* stage : cascade.stages)
            stage->prepare (rate);
    };
}

void MalvekChannel::setAllTubes (Tube::Setting setting, float value)
{
    // Walks every stage in cascade.stages, not only the first numStages, so the inactive stages
    // are already set when a plan later enables them.
    for (auto* stage : cascade.stages)
        stage->setParameter (setting, value);
}

float MalvekChannel::excess() const noexcept
{
    const float p = pre.load (std::memory_order_relaxed);
    // Zero for any pre amount up to 0.5, rising linearly to 1 at p = 1. The default of 0.58 gives
    // 0.16.
    return p > 0.5f ? (p - 0.5f) * 2.0f : 0.0f;
}

void MalvekChannel::setPreAmount (float p)
{
    // pre is stored first because excess, setDryGains and applyPreGains all read it back. The
    // chain amount is excess × 0.78, so p = 1 gives 0.78 and p = 0.75 gives 0.39.
    pre.store (p, std::memory_order_relaxed);
    preChain.amount.store (p > 0.5f ? (p - 0.5f) * 2.0f * 0.78f : 0.0f, std::memory_order_relaxed);
    preChain.applyAmount();
}

void MalvekChannel::setDryGains()
{
    const float p = pre.load (std::memory_order_relaxed);
    // Below p = 0.5 every tube's dry gain is 0.1. From 0.5 it is -0.64 × (p - 0.5), which is 0 at
    // 0.5 and -0.32 at p = 1.
    setAllTubes (Tube::Setting::dryGain, p < 0.5f ? 0.1f : (p - 0.5f) * -0.32f * 2.0f);
}

void MalvekChannel::applyPreGains (juce::dsp::AudioBlock<float>& block, float slope, float level)
{
    // Four factors multiply the block: (slope·e + 132), a boost of 15·e dB, the pre amount capped
    // at 0.5, and level. For red at p = 0.58 (e = 0.16) these are 272.8, 2.4 dB, 0.5 and 1.5.
    // Below p = 0.5, e is 0 and the third factor scales linearly with p.
    const float e = excess();
    block.multiplyBy (slope * e + 132.0f);
    block.multiplyBy (dbToGain (15.0f * e));
    block.multiplyBy (juce::jlimit (0.0f, 0.5f, pre.load (std::memory_order_relaxed)));
    block.multiplyBy (level);
}

void MalvekChannel::runCascade (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The cascade runs on the upsampled block; downsample writes the result back into the caller's
    // context.
    auto up = bank.upsample (context);
    cascade.process (up);
    bank.downsample (context);
}

void MalvekChannel::runTone (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The tone sections always run in the order low, mid, high.
    lowTone.process (context);
    midTone.process (context);
    highTone.process (context);
}

void MalvekChannel::runPowerAmp (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // The gains are pushed into the power amp at the start of each block, so post-knob changes
    // stored from another thread take effect on the next block.
    powerAmp.setParameter (PowerAmp::Setting::inputGain, driveGain.load (std::memory_order_relaxed));
    powerAmp.setParameter (PowerAmp::Setting::outputGain, levelGain.load (std::memory_order_relaxed));
    powerAmp.process (context);
}

float MalvekChannel::driveGainFor (float post) noexcept
{
    // Above 0.3 the result is dBs rising linearly from 0 dB to 60 dB at q = 1; post 6.5 gives 30
    // dB. Below 0.3 it is linear from 0 to 1, so post 0 gives 0 and post 1.5 gives 0.5. Exactly
    // 0.3 gives 1, which meets both branches.
    const float q = post / 10.0f;
    if (q > 0.3f)
        return dbToGain ((q - 0.3f) * 60.0f / 0.7f);
    if (q < 0.3f)
        return q / 0.3f;
    return 1.0f;
}

float MalvekChannel::levelGainFor (float post) noexcept
{
    const float q = post / 10.0f;
    // The negated test also sends NaN to unity gain.
    if (! (q > 0.3f))
        return 1.0f;
    // This works out as 30.1247·sin(2.36704q + 52.6495) - 1.41507 dB. At q = 0.3 that is about 0
    // dB, which matches the unity branch; at q = 1 it is about -31.5 dB, offsetting part of
    // driveGainFor's 60 dB.
    const double db = -(std::sin (2.36704 * (double) q + 52.6495) * -30.1247005 + 1.41507006);
    return (float) ModellingDSP::decibelsToGain (db);
}

void MalvekChannel::updateMidHigh()
{
    const float m = mid.load (std::memory_order_relaxed), h = high.load (std::memory_order_relaxed);
    midTone.setTone (m);
    // k is 1 up to mid 0.5 and falls to 0.2 at mid 1. The high setting is blended toward 0.5 by
    // that amount: mid 1 and high 1 give 0.6.
    const float k = m > 0.5f ? 1.0f - (m - 0.5f) * 1.6f : 1.0f;
    highTone.setTone ((1.0f - k) * 0.5f + h * k);
    // j rises from 0 at mid 0.5 to 1 at mid 1. The shaped amount is 1 for any mid up to 0.5. At
    // mid 1 it equals twice the high setting capped at 1, so high 0.25 gives 0.5 and high 0.01 is
    // clamped to 0.2.
    const float j = m > 0.5f ? (m - 0.5f) * 2.0f : 0.0f;
    shapedChain.amount.store (juce::jlimit (0.2f, 1.0f, 1.0f - j + juce::jlimit (0.0f, 0.5f, h) * 2.0f * j),
                              std::memory_order_relaxed);
    shapedChain.applyAmount();
}

bool MalvekChannel::handleCommonParameter (const juce::String& id, float value)
{
    // Returns true when the id was consumed, so the subclass handler stops; any other id returns
    // false.
    if (id == voicing.lowId)
        lowTone.setTone (value / 10.0f);
    else if (id == voicing.midId)
    {
        // mid and high are stored before updateMidHigh, which reads both, so changing either knob
        // recomputes all three dependent amounts.
        mid.store (value / 10.0f, std::memory_order_relaxed);
        updateMidHigh();
    }
    else if (id == voicing.highId)
    {
        // The high setting never drops below 0.01.
        high.store (std::max (value / 10.0f, 0.01f), std::memory_order_relaxed);
        updateMidHigh();
    }
    else if (id == voicing.postId)
    {
        // One post knob sets both gains; runPowerAmp applies them at the next block.
        driveGain.store (driveGainFor (value), std::memory_order_relaxed);
        levelGain.store (levelGainFor (value), std::memory_order_relaxed);
    }
    else if (id == voicing.resonanceId)
        powerAmp.setParameter (PowerAmp::Setting::depth, resonanceRange.convertFrom0to1 (value / 10.0f));
    else if (id == voicing.presenceId)
        powerAmp.setParameter (PowerAmp::Setting::presence, presenceRange.convertFrom0to1 (value / 10.0f));
    else
        return false;
    return true;
}

void MalvekChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Every block that runBlock can use on this channel is prepared here; the power amp receives
    // only the sample rate.
    bank.prepare (spec);
    lowTone.prepare (spec);
    midTone.prepare (spec);
    highTone.prepare (spec);
    preChain.prepare (spec);
    shapedChain.prepare (spec);
    powerAmp.prepare ((float) spec.sampleRate);
}

void MalvekChannel::runBlock (const juce::dsp::ProcessContextReplacing<float>& context, const BlockPlan& plan)
{
    auto& block = context.getOutputBlock();

    // This checks the stage count before the plan's activeStages is applied below, so it reads the
    // count left by the previous block.
    if (cascade.numStages > 1)
        cascade.stages[1]->setParameter (Tube::Setting::inputGain2, plan.secondStageGain);
    // Level trim before the pre convolution. Red scales by about 0.0228 and green by about 0.195.
    block.multiplyBy (plan.inputScale);
    bank.applyPendingFactor (context);
    plan.convolution->processPre (context, 1.0f);

    // -1 leaves the stage count and drive as they are; the red plan never changes either, and only
    // green switches between 8 and 2 stages.
    if (plan.activeStages >= 0)
        cascade.numStages = plan.activeStages;
    if (plan.tubeDrive >= 0.0f)
        setAllTubes (Tube::Setting::drive, plan.tubeDrive);
    // With dryFromPre false (green clean), the tube dry gains are zeroed instead of following the
    // pre amount.
    if (plan.dryFromPre)
        setDryGains();
    else
        setAllTubes (Tube::Setting::dryGain, 0.0f);

    applyPreGains (block, plan.preSlope, plan.preLevel);
    if (plan.preExtra != 1.0f)
        block.multiplyBy (plan.preExtra);
    preChain.process (context);
    runCascade (context);
    // Scaled by excess, so the compensation is 0 at pre 0.5 or below and its full dB at pre 1. For
    // red that is -6.06 dB.
    if (plan.cascadeCompensationDb != 0.0f)
        block.multiplyBy (dbToGain (plan.cascadeCompensationDb * excess()));
    shapedChain.process (context);
    runTone (context);
    if (plan.afterTone != nullptr)
        plan.afterTone->process (context);
    // A fixed drop of 60 dB before the power amp, whose input gain is the drive gain of up to 60
    // dB.
    block.multiplyBy (0.001f);
    runPowerAmp (context);
    if (plan.afterPower != nullptr)
        plan.afterPower->process (context);
    // Green's plan leaves load null, so no load chain runs on that channel.
    if (plan.load != nullptr)
        plan.load->process (context);
    plan.convolution->processPost (context, 1.0f);
    if (plan.postExtra != 1.0f)
        block.multiplyBy (plan.postExtra);
    block.multiplyBy (plan.outputScale);
    // The bank's fade is the last step, after the output scale.
    bank.applyFade (context);
}

//==============================================================================
RedChannelMalvek::RedChannelMalvek()
    : MalvekChannel (redVoicing),
      normalLoad (normalLoadGroups),
      betaLoadChain (betaLoadGroups),
      convolution (CharacterTables::get ("TorbekRed"), 512)
{
    // Only the overload stage's positive-side scale is changed; it runs only while the "post"
    // switch is on.
    overloadStage.setParameter (PostBias::Setting::positiveScale, 1.325f);
}

float RedChannelMalvek::preAmountFor (float knob) noexcept
{
    // Two-step mapping. Knob 5 gives a = 0.58, which selects range C with 0.16 and yields about
    // 0.629. Knob 10 gives 1. Knob 0 gives 0, which is raised to preFloor.
    const float a = preRangeA.convertFrom0to1 (knob / 10.0f);
    const float b = a > 0.5f ? preRangeC.convertFrom0to1 ((a - 0.5f) * 2.0f) : preRangeB.convertFrom0to1 (a * 2.0f);
    return juce::jlimit (preFloor, 1.0f, b);
}

void RedChannelMalvek::parameterChanged (const juce::String& id, float value)
{
    // Shared ids return early, so the red-only ids below never see them.
    if (handleCommonParameter (id, value))
        return;

    if (id == "preRed")
        setPreAmount (preAmountFor (value));
    else if (id == "impedance")
    {
        // The 0..200 impedance value becomes an amount of 0..2 on both load chains, so the chain
        // not in use is already set when the beta switch flips.
        for (auto* chain : { &normalLoad, &betaLoadChain })
        {
            chain->amount.store (value / 100.0f, std::memory_order_relaxed);
            chain->applyAmount();
        }
    }
    else if (id == "betaImpedance")
        betaLoad.store (value == 1.0f, std::memory_order_relaxed);
    else if (id == "post")
        overload.store (value == 1.0f, std::memory_order_relaxed);
}

void RedChannelMalvek::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Both load chains are prepared even though only one runs per block, so switching between them
    // needs no re-preparation.
    convolution.prepare (spec);
    MalvekChannel::prepare (spec);
    normalLoad.prepare (spec);
    betaLoadChain.prepare (spec);
}

// The plan leaves activeStages, tubeDrive, dryFromPre, preExtra and postExtra at their defaults,
// so red keeps its stage count and drive and always takes dry gains from the pre amount.
void RedChannelMalvek::process (juce::dsp::ProcessContextReplacing<float> context)
{
    BlockPlan plan;
    plan.secondStageGain = 43.9458f;
    plan.inputScale = 0.0227553025f;
    plan.convolution = &convolution;
    plan.preSlope = 880.0f;
    plan.preLevel = 1.5f;
    plan.cascadeCompensationDb = -6.0634f;
    // The atomics are read once here, so one block uses a single load choice and overload choice
    // throughout.
    plan.afterPower = overload.load (std::memory_order_relaxed) ? &overloadStage : nullptr;
    plan.load = betaLoad.load (std::memory_order_relaxed) ? &betaLoadChain : &normalLoad;
    plan.outputScale = 9.1133995f;
    runBlock (context, plan);
}

//==============================================================================
GreenChannelMalvek::GreenChannelMalvek()
    : MalvekChannel (greenVoicing),
      brightChain (torbekBrightGroups),
      loadChain (greenLoadGroups),
      crunchConvolution (CharacterTables::get ("TorbekGreenCrunch"), 512),
      cleanConvolution (CharacterTables::get ("TorbekGreenClean"), 512)
{
}

float GreenChannelMalvek::preAmountFor (float knob) noexcept
{
    // Knob 5 maps to 0.58, the same as red's first step; there is no floor, so knob 0 gives 0.
    return preRangeD.convertFrom0to1 (knob / 10.0f);
}

void GreenChannelMalvek::parameterChanged (const juce::String& id, float value)
{
    if (handleCommonParameter (id, value))
        return;

    if (id == "preGreen")
        setPreAmount (preAmountFor (value));
    else if (id == "impedance")
    {
        // Only the green load chain takes the impedance value; "betaImpedance" and "post" are left
        // unhandled on this channel.
        loadChain.amount.store (value / 100.0f, std::memory_order_relaxed);
        loadChain.applyAmount();
    }
    else if (id == "crunch")
        crunch.store (value == 1.0f, std::memory_order_relaxed);
    else if (id == "bright")
        bright.store (value == 1.0f, std::memory_order_relaxed);
}

void GreenChannelMalvek::prepare (const juce::dsp::ProcessSpec& spec)
{
    crunchConvolution.prepare (spec);
    // Both convolutions are prepared because process can pick either one on any block.
    cleanConvolution.prepare (spec);
    MalvekChannel::prepare (spec);
    brightChain.prepare (spec);
    loadChain.prepare (spec);
}

void GreenChannelMalvek::process (juce::dsp::ProcessContextReplacing<float> context)
{
    // The crunch flag is read once, so every field of the plan comes from the same voicing.
    const bool isCrunchVoicing = crunch.load (std::memory_order_relaxed);

    BlockPlan plan;
    plan.secondStageGain = 5.14f;
    plan.inputScale = 0.19455254f;
    plan.convolution = isCrunchVoicing ? &crunchConvolution : &cleanConvolution;
    // Crunch runs all eight stages at drive 0.7 with dry gains from the pre amount. Clean runs two
    // stages at drive 0.5 with zero dry gain, and adds pre and post trims of about 4.95 and 4.05
    // to make up level.
    plan.activeStages = isCrunchVoicing ? 8 : 2;
    plan.tubeDrive = isCrunchVoicing ? 0.7f : 0.5f;
    plan.dryFromPre = isCrunchVoicing;
    plan.preSlope = isCrunchVoicing ? 840.0f : 140.0f;
    plan.preLevel = 3.255302f;
    plan.preExtra = isCrunchVoicing ? 1.0f : 4.949392f;
    plan.cascadeCompensationDb = isCrunchVoicing ? -4.001844f : 0.0f;
    plan.afterTone = bright.load (std::memory_order_relaxed) ? &brightChain : nullptr;
    plan.postExtra = isCrunchVoicing ? 1.0f : 4.0499997f;
    plan.outputScale = 11.0556f;
    runBlock (context, plan);
}

//==============================================================================
TorbekPlusProcessor::TorbekPlusProcessor (const GearModel& model) : AmpGearFrame (model)
{
    attachParameters();
    // Looked up after attachParameters; handleParameter writes these two whenever "ch" changes.
    redIndicator = findParameter ("preRedPower");
    greenIndicator = findParameter ("preGreenPower");
}

TorbekPlusProcessor::~TorbekPlusProcessor()
{
    detachParameters();
}

void TorbekPlusProcessor::handleParameter (const juce::String& parameterId, float value)
{
    if (parameterId == "ch")
    {
        // Any value other than 1 selects green.
        const bool isRed = value == 1.0f;
        redSelected.store (isRed, std::memory_order_relaxed);
        // The panel's channel lights follow the channel.
        setParameterFromAnyThread (redIndicator, isRed ? 1.0f : 0.0f);
        setParameterFromAnyThread (greenIndicator, isRed ? 0.0f : 1.0f);
    }

    // Both channels receive every id, including "ch", so the unselected channel stays in step with
    // the knobs and switches without a jump.
    red.parameterChanged (parameterId, value);
    green.parameterChanged (parameterId, value);
}

void TorbekPlusProcessor::processAmp (juce::dsp::ProcessContextReplacing<float>& context)
{
    // Only the selected channel processes a block; the other's filters and tubes keep their state
    // from when it last ran.
    if (redSelected.load (std::memory_order_relaxed))
        red.process (context);
    else
        green.process (context);

    auto& block = context.getOutputBlock();
    // The two fixed trims together scale the output by 0.99.
    block.multiplyBy (1.5f);
    block.multiplyBy (0.66f);
}

void TorbekPlusProcessor::prepareAmp (const juce::dsp::ProcessSpec& spec)
{
    red.prepare (spec);
    green.prepare (spec);
}

void TorbekPlusProcessor::setAmpOversampling (int choice)
{
    // Both banks receive the factor, so the idle channel is ready at the same oversampling when
    // selected.
    red.bank.setFactor (choice);
    green.bank.setFactor (choice);
}

SettingsPanelGroup TorbekPlusProcessor::getSettingsItems()
{
    SettingsPanelGroup group;
    group.add (labelRow ("Power Amp Settings"));
    // Through value / 100 in the channels, this slider's 0..200 range becomes load-chain amounts
    // of 0..2.
    group.add (sliderRow ("Impedance", "impedance", 0.0, 200.0, 100.0f, 1.0f, "%"));
    group.add (labelRow ("Extra"));
    group.add (optionRow ("Impedance Type", "betaImpedance", "Normal", "Beta Version"));
    group.add (optionRow ("Load Box", "post", "Normal", "Overload"));
    return group;
}

/*
 * Implements a two-voice amp. The red voice runs alone, while the orange voice also serves as
 * green when the green switch is on. Each FasmirVoice owns its filter chains, four tone controls,
 * tube cascade, scratcher, power amp and overload stage, all configured from a Data record of
 * parameter ids and filter tables. The processor's handleParameter handles the channel switches,
 * gain knobs and impedance itself and offers every other id first to red, then to orange. Each
 * block, processAmp picks one voice, builds an EnginePlan of gains and switches, and runEngine
 * drives the shared signal path from that plan. Knob values cross threads as relaxed atomics.
 */
#include "gear/amps/Rudoda.h"
#include "gear/amps/AmpEngineKit.h"
#include "dsp/DspMath.h"
#include "resources/tables/CharacterTables.h"

using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::dbToGain;
using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::PostBias;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::Scratcher;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
using ModellingDSP::KorvaneDSP::FilterType;
using ModellingDSP::KorvaneDSP::filterTypeSetting;
using ModellingDSP::KorvaneDSP::highShelfType;
using ModellingDSP::KorvaneDSP::lowPassType;
using ModellingDSP::KorvaneDSP::lowShelfType;
using ModellingDSP::KorvaneDSP::peakType;

// "test2" and "clean" carry the nearest values within their ranges as defaults (1 and 1):
// a default outside the range cannot be represented by the parameter.
// Filter chains, one filter a row: type, frequency (Hz), Q, gain (dB).
const juce::Array<float> impedanceGroups = filterGroups ({
    { highShelfType, 6561.664f, 0.4427325f, 9.037886f },
    { peakType, 108.511f, 3.109156f, 4.9925084f },
    { peakType, 837.111f, 0.30481404f, -1.7112585f },
});

// The red vintage curve runs after the power amp, and only while redVintage is on.
const juce::Array<float> redVintageGroups = filterGroups ({
    { lowShelfType, 26.17f, 0.62368363f, 9.410316f },
    { highShelfType, 2114.768f, 0.68596077f, -2.4304366f },
    { peakType, 64.09f, 0.8733267f, -4.404966f },
    { highShelfType, 14581.823f, 0.6851589f, 4.404966f },
});
// Upper and lower groups are paired. Each pair is handed to one tone control as (upper, lower),
// and that control's setTone then takes a 0..1 knob value.
const juce::Array<float> redPresenceUpper = filterGroups ({ { highShelfType, 8343.482f, 0.4419665f, 3.4914384f } });
const juce::Array<float> redPresenceLower = filterGroups ({ { highShelfType, 1348.896f, 0.49004173f, -6.6909246f } });
const juce::Array<float> redMidUpper = filterGroups ({
    { highShelfType, 253.193f, 0.47400472f, 2.6102312f },
    { highShelfType, 1789.416f, 0.17437954f, -2.1222174f },
    { peakType, 502.102f, 0.7f, 0.75770545f },
});
const juce::Array<float> redMidLower = filterGroups ({
    { highShelfType, 327.195f, 0.6477392f, -5.3103595f },
    { highShelfType, 5532.022f, 0.5034059f, 3.9522688f },
    { peakType, 593.7f, 0.86958474f, -1.14619f },
    { peakType, 1986.937f, 0.29492456f, 2.0965326f },
});
const juce::Array<float> redBassUpper = filterGroups ({
    { lowShelfType, 44.512f, 0.4729356f, 8.48887f },
    { peakType, 397.924f, 0.7f, -1.9616866f },
});
const juce::Array<float> redBassLower = filterGroups ({ { lowShelfType, 167.436f, 0.42535904f, -11.391267f } });
const juce::Array<float> redTrebleUpper = filterGroups ({
    { highShelfType, 1951.024f, 0.4820232f, 7.2752566f },
    { peakType, 241.999f, 0.5106226f, -2.4561217f },
});
const juce::Array<float> redTrebleLower = filterGroups ({
    { highShelfType, 1162.452f, 0.5007331f, -7.644478f },
    { lowShelfType, 124.315f, 0.16823202f, -4.395334f },
    { peakType, 354.562f, 0.40691647f, 2.4079623f },
});
// The red gain chain is one wide peak cut. Its amount follows redGainChainScale.
const juce::Array<float> redGainGroups = filterGroups ({ { peakType, 10341.614f, 0.1818635f, -13.369007f } });
// Runs after the cascade and before the tone controls in runEngine.
const juce::Array<float> redPostGroups = filterGroups ({
    { peakType, 583.118f, 0.43738684f, -10.41845f },
    { peakType, 47.724f, 0.28850973f, 5.499786f },
    { lowPassType, 15010.264f, 0.60363734f, 0 },
});
const juce::Array<float> masterGroups = filterGroups ({ { lowShelfType, 77.363f, 1, -32.26477f } });

const juce::Array<float> orangeVintageGroups = filterGroups ({
    { lowShelfType, 26.17f, 0.62368363f, 11.7572775f },
    { highShelfType, 2297.159f, 0.5932133f, -3.7307363f },
    { peakType, 64.09f, 0.8733267f, -5.287885f },
    { highShelfType, 20120.12f, 0.7f, 1.8942637f },
});
// Used as the gain chain of the orange voice, which also serves the green path.
const juce::Array<float> greenGainGroups = filterGroups ({
    { highShelfType, 16231.719f, 0.56701946f, -19.453125f },
    { peakType, 28.689f, 0.22863816f, 4.0068493f },
});
const juce::Array<float> orangeTrebleUpper = filterGroups ({
    { highShelfType, 3630.923f, 0.5106226f, 10.299658f },
    { peakType, 346.329f, 0.68997f, -2.5492294f },
});
const juce::Array<float> orangeTrebleLower = filterGroups ({
    { lowShelfType, 181.027f, 0.5301343f, -4.128853f },
    { highShelfType, 1439.623f, 0.53922194f, -3.8816352f },
});
const juce::Array<float> orangeMidUpper = filterGroups ({
    { peakType, 937.433f, 0.31149614f, 1.2360873f },
    { peakType, 47.724f, 0.51623553f, -1.3613014f },
});
const juce::Array<float> orangeMidLower = filterGroups ({
    { lowShelfType, 2754.534f, 0.2064536f, -4.295805f },
    { lowShelfType, 269.831f, 0.5229176f, 4.5398116f },
    { peakType, 705.208f, 0.9478989f, -2.29238f },
});
const juce::Array<float> orangeBassUpper = filterGroups ({
    { lowShelfType, 38.211f, 0.46678805f, 8.254495f },
    { peakType, 374.477f, 1.0900939f, -1.0659246f },
});
const juce::Array<float> orangeBassLower = filterGroups ({
    { lowShelfType, 125.78f, 0.4462072f, -10.604666f },
    { peakType, 597.207f, 1.0908958f, 1.4640411f },
});
const juce::Array<float> orangePostGroups = filterGroups ({
    { lowShelfType, 14.25f, 0.632504f, -13.683647f },
    { peakType, 655.197f, 0.27701652f, -17.112585f },
    { peakType, 101.143f, 0.7f, 2.8125f },
    { highShelfType, 3088.064f, 0.45983866f, -10.013912f },
    { highShelfType, 15398.579f, 0.65335214f, -9.824487f },
});
const juce::Array<float> orangePresenceUpper = filterGroups ({ { highShelfType, 8343.482f, 0.4419665f, 6.982877f } });
const juce::Array<float> orangePresenceLower =
    filterGroups ({ { highShelfType, 1348.896f, 0.49004173f, -10.036387f } });

// Drive ranges of the gain knobs: red, orange (A) and green (B).
const juce::NormalisableRange<float> redGainRange = ampkit::centredRange (0.0f, 60.0f, 9.3f);
// One knob feeds both ranges: "orangeGain" sets orange drive from A and green drive from B.
const juce::NormalisableRange<float> orangeGainRangeA = ampkit::centredRange (0.0f, 60.0f, 3.78f);
const juce::NormalisableRange<float> orangeGainRangeB = ampkit::centredRange (0.0f, 180.0f, 13.43f);

// runEngine applies this before the cascade, and the second stage's inputGain2 is set to the
// matching 3.42.
constexpr float inverseSecondStageGain = 0.29239765f; // 1 / 3.42
constexpr float secondStageGain = 3.42f;
} // namespace

// Binds one voice to its parameter ids and filter tables. The references point to file-scope
// arrays, so the tables outlive every voice built from them.
struct FasmirVoice::Data
{
    const char* bassId;
    const char* midId;
    const char* trebleId;
    const char* presenceId;
    const char* masterId;
    const char* levelId;
    const char* vintageId;
    const juce::Array<float>& gainGroups;
    const juce::Array<float>& postGroups;
    const juce::Array<float>& vintageGroups;
    const juce::Array<float>& bassUpper;
    const juce::Array<float>& bassLower;
    const juce::Array<float>& midUpper;
    const juce::Array<float>& midLower;
    const juce::Array<float>& trebleUpper;
    const juce::Array<float>& trebleLower;
    const juce::Array<float>& presenceUpper;
    const juce::Array<float>& presenceLower;
    // For red, redGainChainScale(0.5) gives 0.5 because of the lower clamp. For orange,
    // greenGainChainScale(0.5) gives 0.
    float initialGainChainScale; // the scale the gain knob's default gives
    float overloadScale;         // positive-half gain of the overload stage
    // Written to the scratcher at construction. For orange, processOrangeGreen overwrites the
    // amount every block.
    float scratcherAmount, scratcherCorner;
    // Applied only to the fourth cascade stage (index 3).
    float fourthStagePositiveScale;
};

namespace
{
const FasmirVoice::Data redData { "redBass",
                                  "redMid",
                                  "redTreble",
                                  "redPresence",
                                  "redMaster",
                                  "redLevel",
                                  "redVintage",
                                  redGainGroups,
                                  redPostGroups,
                                  redVintageGroups,
                                  redBassUpper,
                                  redBassLower,
                                  redMidUpper,
                                  redMidLower,
                                  redTrebleUpper,
                                  redTrebleLower,
                                  redPresenceUpper,
                                  redPresenceLower,
                                  FasmirProcessor::redGainChainScale (0.5f),
                                  1.22f,
                                  2.28f,
                                  12796.9f,
                                  1.0f };
const FasmirVoice::Data orangeData { "orangeBass",
                                     "orangeMid",
                                     "orangeTreble",
                                     "orangePresence",
                                     "orangeMaster",
                                     "orangeLevel",
                                     "orangeVintage",
                                     greenGainGroups,
                                     orangePostGroups,
                                     orangeVintageGroups,
                                     orangeBassUpper,
                                     orangeBassLower,
                                     orangeMidUpper,
                                     orangeMidLower,
                                     orangeTrebleUpper,
                                     orangeTrebleLower,
                                     orangePresenceUpper,
                                     orangePresenceLower,
                                     FasmirProcessor::greenGainChainScale (0.5),
                                     1.267f,
                                     5.82f,
                                     12140.0f,
                                     0.95f };
} // namespace

//==============================================================================
FasmirVoice::FasmirVoice (const Data& voiceData)
    : gainChain (voiceData.gainGroups),
      postChain (voiceData.postGroups),
      masterChain (masterGroups),
      vintageChain (voiceData.vintageGroups),
      bass (voiceData.bassUpper, voiceData.bassLower),
      mid (voiceData.midUpper, voiceData.midLower),
      treble (voiceData.trebleUpper, voiceData.trebleLower),
      presence (voiceData.presenceUpper, voiceData.presenceLower),
      data (voiceData)
{
    // Set once here; nothing else in this file changes it.
    overload.setParameter (PostBias::Setting::positiveScale, voiceData.overloadScale);

    const BlockSetting<Tube> tubeSettings[] = { { Tube::Setting::drive, 0.7f },
                                                { Tube::Setting::dcBlockerTime, 3.6f },
                                                { Tube::Setting::dryGain, 0.07f },
                                                { Tube::Setting::dryHighPassCutoff, 0.0f },
                                                { Tube::Setting::knee, 1.04f },
                                                { Tube::Setting::biasAmount, 0.28f },
                                                { Tube::Setting::biasFilterFrequency, 5.0f },
                                                { Tube::Setting::inputGain1, 1.5f } };
    // Settings form the outer loop and stages the inner one, so every built stage gets every
    // setting, whichever count runs later.
    for (auto [setting, value] : tubeSettings)
        for (auto* stage : cascade.stages)
            stage->setParameter (setting, value);
    // Guards against a cascade whose fourth slot is null.
    if (auto* fourth = cascade.stages[3])
        fourth->setParameter (Tube::Setting::positiveScale, voiceData.fourthStagePositiveScale);

    scratcher.setParameter (Scratcher::Setting::amount, voiceData.scratcherAmount);
    scratcher.setParameter (Scratcher::Setting::corner, voiceData.scratcherCorner);
    powerAmp.setParameter (PowerAmp::Setting::rectifiedFeed, 0.0f);

    // Gives the gain chain a valid amount before any knob message arrives.
    gainChain.amount.store (voiceData.initialGainChainScale);
    gainChain.applyAmount();
    // masterChainScale(0.3) is 0, so the master shelf starts out with no effect.
    masterChain.amount.store (masterChainScale (0.3f));
    masterChain.applyAmount();
}

// Everything receives the host spec. The cascade gets its oversampling factor separately, through
// setAmpOversampling.
void FasmirVoice::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto rate = (float) spec.sampleRate;
    scratcher.prepare (rate);
    gainChain.prepare (spec);
    cascade.prepare (spec);
    postChain.prepare (spec);
    for (auto* tone : { &bass, &mid, &treble, &presence })
        tone->prepare (spec);
    masterChain.prepare (spec);
    powerAmp.prepare (rate);
    overload.prepare (rate);
    vintageChain.prepare (spec);
}

// Measures how far the master is above 0.3, rescaled to 0..1. For example, m = 0.65 gives 0.5, and
// anything at or below 0.3 gives 0.
float FasmirVoice::masterExcess (float m) noexcept
{
    return (std::max (0.3f, m) - 0.3f) / 0.7f;
}

float FasmirVoice::masterChainScale (float m) noexcept
{
    return masterExcess (m) * 0.56f;
}

// The factor falls as excess rises. It is applied after the impedance chain to offset the
// dbToGain(45·e) boost that runMasterSection adds.
float FasmirVoice::masterOutputFactor (float excess) noexcept
{
    return std::tanh (dbToGain (-15.0f * excess));
}

// rectifiedFeed stays 0 until the master passes 0.5, then rises to 0.5 at master 1. For example, v
// = 0.8 gives 0.3.
void FasmirVoice::setMaster (float v)
{
    masterValue.store (v, std::memory_order_relaxed);
    masterChain.amount.store (masterChainScale (v), std::memory_order_relaxed);
    masterChain.applyAmount();
    powerAmp.setParameter (PowerAmp::Setting::rectifiedFeed, std::max (0.5f, v) - 0.5f);
}

// Returns false for ids this voice does not own, so the processor can pass them on. Tone and
// master controls take the knob divided by 10. Level passes its raw value to dbToGain, and vintage
// counts as on only when the value equals exactly 1.
bool FasmirVoice::handleParameter (const juce::String& id, float value)
{
    const float v = value / 10.0f;
    if (id == data.bassId)
        bass.setTone (v);
    else if (id == data.midId)
        mid.setTone (v);
    else if (id == data.trebleId)
        treble.setTone (v);
    else if (id == data.presenceId)
        presence.setTone (v);
    else if (id == data.masterId)
        setMaster (v);
    else if (id == data.levelId)
        levelGain.store (dbToGain (value), std::memory_order_relaxed);
    else if (id == data.vintageId)
        vintageOn.store (value == 1.0f, std::memory_order_relaxed);
    else
        return false;
    return true;
}

// The tone controls always run in the order bass, mid, treble, presence.
void FasmirVoice::runTone (const juce::dsp::ProcessContextReplacing<float>& context)
{
    bass.process (context);
    mid.process (context);
    treble.process (context);
    presence.process (context);
}

// The master knob works in two regions. Below 0.3 it scales the signal linearly; above 0.3 that
// factor stays at 1 and the dbToGain(45·e) boost plus the master shelf take over. The excess e is
// returned so runEngine can apply masterOutputFactor later.
float FasmirVoice::runMasterSection (const juce::dsp::ProcessContextReplacing<float>& context, float preMasterGain,
                                     bool runOverload)
{
    auto& block = context.getOutputBlock();
    const float m = masterValue.load (std::memory_order_relaxed);
    const float e = masterExcess (m);

    block.multiplyBy (preMasterGain);
    // For example, m = 0.15 halves the block, and any m of 0.3 or more leaves this factor at 1.
    block.multiplyBy (std::min (0.3f, m) / 0.3f);
    block.multiplyBy (dbToGain (45.0f * e));
    masterChain.process (context);
    powerAmp.process (context);
    if (runOverload)
        overload.process (context);
    // Vintage filtering follows the power amp and any overload.
    if (vintageOn.load (std::memory_order_relaxed))
        vintageChain.process (context);
    return e;
}

//==============================================================================
FasmirProcessor::FasmirProcessor (const GearModel& model)
    : AmpGearFrame (model),
      red (redData),
      orange (orangeData),
      impedanceChain (impedanceGroups),
      redOrangeConvolution (CharacterTables::get ("RudodaRedOrange"), 1024),
      orangeConvolution (CharacterTables::get ("RudodaOrange"), 1024),
      greenConvolution (CharacterTables::get ("RudodaGreen"), 1024)
{
    // Paired with detachParameters in the destructor.
    attachParameters();
}

FasmirProcessor::~FasmirProcessor()
{
    detachParameters();
}

// Any knob value at or below 0.75 clamps to 0.5. The value then rises linearly to 1 at v = 1; for
// example, v = 0.9 gives 0.8.
float FasmirProcessor::redGainChainScale (float v) noexcept
{
    return juce::jlimit (0.5f, 1.0f, (v - 0.5f) * 2.0f);
}

// Returns 0 up to v = 0.5 and 1 at v = 1. Only the lower end is clamped.
float FasmirProcessor::greenGainChainScale (double v) noexcept
{
    return (float) ((std::max (0.5, v) - 0.5) * 2.0);
}

float FasmirProcessor::orangeScratcherAmount (float orangeDriveValue) noexcept
{
    const float d = juce::jlimit (orangeGainRangeA.start, orangeGainRangeA.end, orangeDriveValue);
    const float a = std::max (0.3f, orangeGainRangeA.convertTo0to1 (d));
    return (std::min (0.5f, a) - 0.3f) / 0.3f * 5.82f;
}

void FasmirProcessor::handleParameter (const juce::String& id, float value)
{
    const float v = value / 10.0f;

    // Both channel switches count as on only when the value equals exactly 1.
    if (id == "orangeRedChannel")
        redSelected.store (value == 1.0f, std::memory_order_relaxed);
    else if (id == "greenChannel")
        greenSelected.store (value == 1.0f, std::memory_order_relaxed);
    else if (id == "redGain")
    {
        // Drive and gain-chain amount are updated together, so the filter tracks the knob.
        redDrive.store (ampkit::mapKnob (redGainRange, v), std::memory_order_relaxed);
        red.gainChain.amount.store (redGainChainScale (v), std::memory_order_relaxed);
        red.gainChain.applyAmount();
    }
    else if (id == "orangeGain")
    {
        // Computed in double because greenGainChainScale takes a double.
        const double vd = (double) value / 10.0;
        orangeDrive.store (ampkit::mapKnob (orangeGainRangeA, (float) vd), std::memory_order_relaxed);
        greenDrive.store (ampkit::mapKnob (orangeGainRangeB, (float) vd), std::memory_order_relaxed);
        orange.gainChain.amount.store (greenGainChainScale (vd), std::memory_order_relaxed);
        orange.gainChain.applyAmount();
    }
    else if (id == "impedance")
    {
        // The 0..200 % slider maps to s = 0..2. At 100 %, s is 1 and the gain is dbToGain(0); the
        // extremes give dbToGain(±2).
        const float s = value / 100.0f;
        impedanceChain.amount.store (s, std::memory_order_relaxed);
        impedanceChain.applyAmount();
        impedanceGain.store (dbToGain (2.0f * (s - 1.0f)), std::memory_order_relaxed);
    }
    else if (! red.handleParameter (id, value))
        orange.handleParameter (id, value);
    // "funkgain", "test1", "test2", "diode", "spongy", "6l6" and "clean" change nothing.
}

// Order matters here: input gains, pre convolution, an optional gain chain and scratcher, the
// cascade, post chain, tone, the master section, impedance, master output factor, post
// convolution, then the plan, level and impedance gains.
void FasmirProcessor::runEngine (FasmirVoice& voice, const EnginePlan& plan,
                                 juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    // Rewritten on every block so the second stage always matches inverseSecondStageGain.
    if (auto* second = voice.cascade.stages[1])
        second->setParameter (Tube::Setting::inputGain2, secondStageGain);

    block.multiplyBy (inverseSecondStageGain);
    // All four plan gains are applied in sequence, so their product is the total input gain.
    for (float g : plan.inputGains)
        block.multiplyBy (g);
    plan.convolution->processPre (context, 1.0f);

    if (plan.gainChainBeforeCascade)
        voice.gainChain.process (context);
    if (plan.runScratcher)
        voice.scratcher.process (context);
    // Set each block from the plan, because green and orange share one cascade with different
    // stage counts.
    voice.cascade.numStages = plan.activeStages;
    voice.cascade.process (context);
    if (plan.gainChainAfterCascade)
        voice.gainChain.process (context);

    voice.postChain.process (context);
    voice.runTone (context);
    const float e = voice.runMasterSection (context, plan.preMasterGain, plan.runOverload);

    impedanceChain.process (context);
    // Uses the excess that runMasterSection returned for this same block.
    block.multiplyBy (FasmirVoice::masterOutputFactor (e));
    plan.convolution->processPost (context, 1.0f);
    block.multiplyBy (plan.postGain);
    block.multiplyBy (plan.level);
    block.multiplyBy (impedanceGain.load (std::memory_order_relaxed));
}

void FasmirProcessor::processRed (juce::dsp::ProcessContextReplacing<float>& context)
{
    EnginePlan plan;
    // redDrive·0.194 followed by 4.6, with the last two gains neutral.
    plan.inputGains = { redDrive.load (std::memory_order_relaxed) * 0.1f * 1.94f, 4.6f, 1.0f, 1.0f };
    plan.convolution = &redOrangeConvolution;
    plan.gainChainBeforeCascade = true;
    plan.preMasterGain = 0.00256f;
    plan.level = red.getLevelGain();
    runEngine (red, plan, context);
}

// Green reuses the orange voice with a different plan: 3 stages, no scratcher, gain chain after
// the cascade, no overload, post gain 3.0 and its own convolution. Orange runs 8 stages with the
// scratcher and overload, post gain 0.696 and the convolution it shares with red.
void FasmirProcessor::processOrangeGreen (juce::dsp::ProcessContextReplacing<float>& context)
{
    const bool green = greenSelected.load (std::memory_order_relaxed);

    EnginePlan plan;
    if (green)
        plan.inputGains = { 4.6f, greenDrive.load (std::memory_order_relaxed), 30.0f, 0.66f };
    else
        plan.inputGains = { 4.6f, orangeDrive.load (std::memory_order_relaxed) * 0.2f, 1.0f, 1.0f };
    plan.convolution = green ? &greenConvolution : &redOrangeConvolution;
    plan.activeStages = green ? 3 : 8;
    plan.runScratcher = ! green;
    plan.gainChainAfterCascade = green;
    plan.preMasterGain = 0.008f;
    plan.runOverload = ! green;
    plan.postGain = green ? 3.0f : 0.696f;
    plan.level = orange.getLevelGain();

    // The voicing's drive on every tube of the shared cascade, and the scratcher's amount.
    for (auto* stage : orange.cascade.stages)
        stage->setParameter (Tube::Setting::drive, green ? 0.3f : 0.7f);
    orange.scratcher.setParameter (Scratcher::Setting::amount,
                                   green ? 0.0f : orangeScratcherAmount (orangeDrive.load (std::memory_order_relaxed)));

    runEngine (orange, plan, context);
}

void FasmirProcessor::processAmp (juce::dsp::ProcessContextReplacing<float>& context)
{
    // The switch is read once per block, and only one voice runs.
    if (redSelected.load (std::memory_order_relaxed))
        processRed (context);
    else
        processOrangeGreen (context);
    // A fixed output trim applied to whichever voice ran.
    context.getOutputBlock().multiplyBy (7.62f);
}

void FasmirProcessor::prepareAmp (const juce::dsp::ProcessSpec& spec)
{
    // All three convolutions are prepared at the host spec, whichever one the plans select later.
    redOrangeConvolution.prepare (spec);
    orangeConvolution.prepare (spec);
    greenConvolution.prepare (spec);
    red.prepare (spec);
    orange.prepare (spec);
    impedanceChain.prepare (spec);
}

void FasmirProcessor::setAmpOversampling (int choice)
{
    // Only the two cascades receive the oversampling choice.
    red.cascade.setFactor (choice);
    orange.cascade.setFactor (choice);
}

// Each row id matches a parameter handled above. The impedance slider spans 0..200 with a default
// of 100, which is s = 1, where the impedance gain is dbToGain(0).
SettingsPanelGroup FasmirProcessor::getSettingsItems()
{
    SettingsPanelGroup group;
    group.add (labelRow ("Amp Rear Settings"));
    group.add (optionRow ("Orange Channel", "orangeVintage", "Modern", "Vintage"));
    group.add (optionRow ("Red Channel", "redVintage", "Modern", "Vintage"));
    group.add (labelRow ("Power Amp Settings"));
    group.add (sliderRow ("Impedance", "impedance", 0.0, 200.0, 100.0f, 1.0f, "%"));
    group.add (optionRow ("Tube", "6l6", "EL34", "6L6"));
    return group;
}

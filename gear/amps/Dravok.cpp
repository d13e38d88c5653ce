/*
 * Builds the Dravok's three channels on the generic channel engine. Each DravokChannel clamps its
 * mode index and keeps a reference to that row of the modes table, which switches parts of one
 * fixed signal chain on or off. Knob changes reach parameterChanged, which stores the tube drives
 * and the kill flag in atomics and gives the input gain to a ramp; process reads all of them every
 * block. DravokProcessor owns the three channels and an AmpChannelSwitcher. Its handleParameter
 * turns the radio toggle ids into a channel index and passes every other id on to the switcher.
 */
#include "gear/amps/Dravok.h"
#include "gear/amps/ChannelAmpGear.h"
#include "dsp/DspMath.h"
#include "resources/tables/CharacterTables.h"

using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::LowHigh;
using ModellingDSP::KorvaneDSP::PostBias;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::Scratcher;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
using ModellingDSP::KorvaneDSP::FilterType;
using ModellingDSP::KorvaneDSP::filterTypeSetting;
using ModellingDSP::KorvaneDSP::peakType;

// Input gain of modes 0 and 1, reached through the full gain knob.
const juce::NormalisableRange<float> gainLevelRange { 0.01394759f, 25.0f, 0.0f, 0.22672665f };
const juce::NormalisableRange<float> driveRange { 0.4236434f, 2.3523395f, 0.0f, 1.0f };
const juce::NormalisableRange<float> sweepRange { 0.2f, 0.85f, 0.0f, 0.5635579f };
// Runs 0..10; its result is divided by 10 before use.
const juce::NormalisableRange<float> gainCurve { 0.0f, 10.0f, 0.0f, 1.3569156f };
const juce::NormalisableRange<float> powerDriveRange { 0.0f, 0.075f, 0.0f, 0.28341627f };

// Each kill chain is one peak-type filter group. The low chain is used unless the mode sets
// highKill.
const juce::Array<float> killLowGroups = filterGroups ({ { peakType, 550.0f, 0.5f, 6.66f } });
const juce::Array<float> killHighGroups = filterGroups ({ { peakType, 5550.0f, 0.5f, 9.66f } });

// Channel ids of the radio toggles, in channel order.
const char* const channelSelectors[] = { "RD", "FT", "CL" };
} // namespace

struct DravokChannel::Mode
{
    const char* table;
    int firstLength;
    bool rectified; // scratchers before and post-bias stage after the core
    int runningStages;
    float tubeDrive, tubeHardness;
    bool driveFromB;      // second stage driven by tubeDriveB and its trim
    float extraInputGain; // before the first convolution
    bool cleanInput;      // input gain 108 x cleanLevel instead of gainLevel
    bool highKill;        // the kill switch uses the high chain
    float finalGain;      // after the fixed 0.7
};

namespace
{
// Rows are indexed by mode, with fields in the order of Mode. Row 2 uses a 512-tap first response
// and no rectifier. It runs 3 stages, drives the second stage from tubeDriveB, uses the clean
// input law and the high kill chain, and has a final gain of 1.84.
const DravokChannel::Mode modes[] = {
    { "Dravok0", 1024, true, 8, 1.5f, 0.7f, false, 1.0f, false, false, 1.0f },
    { "Dravok1", 1024, true, 8, 1.5f, 0.7f, false, 14.0f, false, false, 0.8f },
    { "Dravok2", 512, false, 3, 1.0f, 0.5f, true, 1.0f, true, true, 1.84f },
};

// Keeps every modes[] index valid: 5 becomes 2 and -1 becomes 0.
int usableMode (int mode) noexcept
{
    return juce::jlimit (0, 2, mode);
}

float depthPresenceDb (float value) noexcept
{
    return 10.66f * value / 10.0f - 5.33f;
}
} // namespace

//==============================================================================
DravokChannel::DravokChannel (int m)
    : GenericAmpChannel (CharacterTables::get (modes[usableMode (m)].table), modes[usableMode (m)].firstLength, 8),
      mode (usableMode (m)),
      voicing (modes[mode]),
      killChainLow (killLowGroups),
      killChainHigh (killHighGroups)
{
    // Replaces the engine's gain and master ranges with the Dravok's own.
    gainRange = gainLevelRange;
    masterRange = powerDriveRange;
    masterThreshold = 0.5f;
    masterBoostDb = 6.8f;
    // Master starts at 1 in both atomics until the "master" call below passes 5 through the base
    // parameterChanged.
    masterValue.store (1.0f);
    masterMapped.store (1.0f);

    lowBand.setParameter (LowHigh::Setting::mainFrequency, 200.0f);
    lowBand.setParameter (LowHigh::Setting::secondFrequency, 1000.0f);
    highBand.setParameter (LowHigh::Setting::mainFrequency, 5200.0f);
    highBand.setParameter (LowHigh::Setting::secondFrequency, 800.0f);
    scratchers.setParameter (Scratcher::Setting::amount, 2.9f);
    scratchers.setParameter (Scratcher::Setting::corner, 12640.0f);

    const BlockSetting<ToneStack> toneSettings[] = {
        { ToneStack::Setting::trebleWeight, 0.68f },   { ToneStack::Setting::midWeight, 0.39f },
        { ToneStack::Setting::frequencyA, 2582.0f },   { ToneStack::Setting::frequencyB, 8.0f },
        { ToneStack::Setting::frequencyCD, 281.256f }, { ToneStack::Setting::frequencyE, 192.559f },
        { ToneStack::Setting::qACDE, 0.4f },           { ToneStack::Setting::qB, 0.6f }
    };
    for (auto [setting, value] : toneSettings)
        toneStacks.setParameter (setting, value);

    // process rewrites inputGain1, drive and stage 1's inputGain2 every block, so those values
    // here only hold until the first block. The other tube settings stay.
    const BlockSetting<Tube> tubeSettings[] = { { Tube::Setting::inputGain1, 1.5f },
                                                { Tube::Setting::drive, 0.7f },
                                                { Tube::Setting::dcBlockerTime, 3.0f },
                                                { Tube::Setting::dryGain, 0.06f },
                                                { Tube::Setting::knee, 1.25f },
                                                { Tube::Setting::biasAmount, 0.13f },
                                                { Tube::Setting::biasFilterFrequency, 5.0f } };
    for (auto [setting, value] : tubeSettings)
        setTubeParameter (setting, value);
    // Index 1 is the second stage only.
    setTubeStageParameter (1, Tube::Setting::inputGain2, 5.14f);

    const BlockSetting<PowerAmp> powerSettings[] = { { PowerAmp::Setting::rectifiedFeed, 0.0f },
                                                     { PowerAmp::Setting::presenceDepthMode, 2.0f },
                                                     { PowerAmp::Setting::presenceFrequency, 1820.0f },
                                                     { PowerAmp::Setting::presenceQ, 0.45f },
                                                     { PowerAmp::Setting::presence, 0.0f },
                                                     { PowerAmp::Setting::depthFrequency, 275.46f },
                                                     { PowerAmp::Setting::depthQ, 0.45f },
                                                     { PowerAmp::Setting::depth, 0.0f },
                                                     { PowerAmp::Setting::shelfMode, 2.0f },
                                                     { PowerAmp::Setting::shelfDepth, 5.0f },
                                                     { PowerAmp::Setting::shelfRatio, 0.7f },
                                                     { PowerAmp::Setting::shelfFrequency, 300.0f } };
    for (auto [setting, value] : powerSettings)
        powerAmps.setParameter (setting, value);

    postBiases.setParameter (PostBias::Setting::positiveScale, 1.3281f);

    // gain sets both drives and the input ramp target, and master goes to the base class. depth
    // and presence become depthPresenceDb(5), which is 0.
    for (auto* id : { "gain", "master", "depth", "presence" })
        parameterChanged (id, 5.0f);

    // These three calls come after the defaults; the base handling of "master" above does not
    // change them here.
    setTubeParameter (Tube::Setting::upperLimit, 8.0f);
    setTubeStageParameter (1, Tube::Setting::knee, 0.4f);
    setTubeStageParameter (1, Tube::Setting::biasAmount, 0.1f);
}

DravokChannel::GainSettings DravokChannel::gainSettingsFor (float v) noexcept
{
    GainSettings s {};
    // Clamps v into 0.5..1, so the gain curve only moves in the upper half of the knob: v = 0.3
    // reads the curve at 0.5.
    const float u = v < 0.5f ? 0.5f : std::min (v, 1.0f);
    const float w = ampkit::mapKnob (gainCurve, u);

    s.gainLevel = ampkit::mapKnob (gainLevelRange, v);

    const float c = ampkit::mapKnob (driveRange, w / 10.0f);
    // Below half travel, c is fixed (u stays 0.5) and cleanLevel grows as 2v·c. Above half, the
    // 2·min(v,0.5) factor is 1 and c follows the curve. A negative v gives 0.
    s.cleanLevel = v < 0.0f ? 0.0f : 2.0f * std::min (v, 0.5f) * c;

    float f = v < 0.0f ? 0.0f : 3.0f * std::min (v, 1.0f);
    // Above 1.5, f is compressed. At v = 0.8, f = 2.4 becomes 1.5 + 0.9·0.686/1.5 ≈ 1.912. At v =
    // 1, f = 3 becomes 2.186, the cap on the next line.
    if (f > 1.5f)
        f = 1.5f + (f - 1.5f) * 0.6860001f / 1.5f;
    // tubeDriveA stays within 1.5..2.186. For v below 0.5, f is under 1.5, so it sits at 1.5.
    s.tubeDriveA = f < 1.5f ? 1.5f : std::min (f, 2.186f);

    const float h = w / 10.0f < 0.5f ? 1.0f : 2.0f * std::min (w / 10.0f, 1.0f);
    // tubeDriveB is 1 until the curve passes half, then twice the curve's fraction, limited to
    // 1.45.
    s.tubeDriveB = juce::jlimit (1.0f, 1.45f, h);
    return s;
}

float DravokChannel::inputTargetFor (int m, const GainSettings& settings) noexcept
{
    // In the clean mode the input target is 108 × cleanLevel; the other modes use gainLevel
    // directly.
    return modes[usableMode (m)].cleanInput ? 108.0f * settings.cleanLevel : settings.gainLevel;
}

void DravokChannel::parameterChanged (const juce::String& id, float value)
{
    // Most ids use value scaled to 0..1. kill, depth, presence and master use the raw value.
    const float v = value / 10.0f;

    // Ids that match none of these branches are ignored.
    if (id == "sweep")
        toneStacks.setParameter (ToneStack::Setting::midWeight, ampkit::mapKnob (sweepRange, v));
    else if (id == "kill")
        killOn.store (ModellingDSP::KorvaneDSP::truncToInt (value) != 0, std::memory_order_relaxed);
    else if (id == "bass")
        toneStacks.setParameter (ToneStack::Setting::bass, v);
    else if (id == "mid")
        toneStacks.setParameter (ToneStack::Setting::mid, v);
    else if (id == "treble")
        toneStacks.setParameter (ToneStack::Setting::treble, v);
    else if (id == "low")
        lowBand.setParameter (LowHigh::Setting::lowGain, v);
    else if (id == "high")
        highBand.setParameter (LowHigh::Setting::highGain, v);
    else if (id == "gain")
    {
        // The new target is applied by the ramp during process, not at once.
        const auto s = gainSettingsFor (v);
        tubeDriveA.store (s.tubeDriveA, std::memory_order_relaxed);
        tubeDriveB.store (s.tubeDriveB, std::memory_order_relaxed);
        inputGainRamp.setTarget (inputTargetFor (mode, s));
    }
    else if (id == "depth")
        powerAmps.setParameter (PowerAmp::Setting::depth, depthPresenceDb (value));
    else if (id == "presence")
        powerAmps.setParameter (PowerAmp::Setting::presence, depthPresenceDb (value));
    else if (id == "master")
        GenericAmpChannel::parameterChanged (id, value);
}

void DravokChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    // The base is prepared first. The per-channel blocks take the float rate, while the kill
    // chains and the ramp take the full spec.
    GenericAmpChannel::prepare (spec);
    const auto rate = (float) spec.sampleRate;
    scratchers.prepare (rate);
    lowBand.prepare (rate);
    highBand.prepare (rate);
    postBiases.prepare (rate);
    killChainLow.prepare (spec);
    killChainHigh.prepare (spec);
    inputGainRamp.prepare (spec);
}

void DravokChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    // The mode's tube drive and hardness, the second stage's drive and trim.
    const float driveB = tubeDriveB.load (std::memory_order_relaxed);
    // Every block rewrites the mode's drive and hardness on all stages, then overrides stage 1 as
    // chosen by driveFromB.
    setTubeParameter (Tube::Setting::inputGain1, voicing.tubeDrive);
    if (tubes.stages.size() >= 2)
        setTubeStageParameter (1, Tube::Setting::inputGain1,
                               voicing.driveFromB ? driveB : tubeDriveA.load (std::memory_order_relaxed));
    setTubeParameter (Tube::Setting::drive, voicing.tubeHardness);
    // With driveFromB, driveB in 1..1.45 maps onto 1..5.14, so 1.225 gives 1 + 0.225·4.14/0.45 ≈
    // 3.07. Otherwise it is the fixed 5.14.
    setTubeStageParameter (1, Tube::Setting::inputGain2,
                           voicing.driveFromB ? 1.0f + (driveB - 1.0f) * 4.14f / 0.45000005f : 5.14f);

    // Rectified modes run the scratchers first, ahead of the 0.2 pad and the ramped input gain.
    if (voicing.rectified)
        scratchers.process (context);
    block.multiplyBy (0.2f);
    inputGainRamp.process (context);
    // All channels are built with 8 stages; mode 2 runs only its first 3.
    tubes.numStages = voicing.runningStages;
    if (voicing.extraInputGain != 1.0f)
        block.multiplyBy (voicing.extraInputGain);
    block.multiplyBy (7.66f);
    block.multiplyBy (1.48f);
    convolution.processPre (context, 1.0f);

    lowBand.process (context);
    highBand.process (context);
    // Kill is checked every block, and the mode decides which chain runs.
    if (killOn.load (std::memory_order_relaxed))
        (voicing.highKill ? killChainHigh : killChainLow).process (context);

    tubes.process (context);
    toneStacks.process (context);
    block.multiplyBy (0.834f);
    // The power section sees the block after the 0.834 trim; 0.0028183833 scales its output before
    // the post-bias stage.
    ChannelEngine::runPowerSection (*this, context);
    block.multiplyBy (0.0028183833f);
    if (voicing.rectified)
        postBiases.process (context);
    convolution.processPost (context, 1.0f);
    // The 0.7 applies in every mode, and finalGain only where it differs from 1.
    block.multiplyBy (0.7f);
    if (voicing.finalGain != 1.0f)
        block.multiplyBy (voicing.finalGain);
}

//==============================================================================
DravokProcessor::DravokProcessor (const GearModel& model)
    : AmpGearFrame (model),
      channelSwitcher (&panelRebuildRequest, { &rdChannel, &ftChannel, &clChannel }, 0, builtInLayout(),
                       { "", "_F_", "_C_" },
                       { "gain", "low", "high", "bass", "mid", "treble", "depth", "presence", "master", "kill" })
{
    useSwitcher (channelSwitcher, true);
    attachParameters();
}

DravokProcessor::~DravokProcessor()
{
    detachParameters();
}

void DravokProcessor::handleParameter (const juce::String& id, float value)
{
    // Toggle i selects channel i in the order RD, FT, CL, which matches the switcher's rd, ft, cl
    // channel list.
    for (int i = 0; i < 3; ++i)
    {
        if (id == channelSelectors[i])
        {
            // Only the toggle going on selects; the others of the radio group going off do nothing.
            if (value == 1.0f)
                channelSwitcher.parameterChanged (channelSwitcher.channelParameterId, (float) i);
            // Selector ids stop here and never reach the switcher under their own names.
            return;
        }
    }
    // Every other id goes to the switcher unchanged.
    channelSwitcher.parameterChanged (id, value);
}

void DravokProcessor::processAmp (juce::dsp::ProcessContextReplacing<float>& context)
{
    channelSwitcher.process (context);
    // A fixed 4.16 is applied after whichever channel ran.
    context.getOutputBlock().multiplyBy (4.16f);
}

SettingsPanelGroup DravokProcessor::getSettingsItems()
{
    SettingsPanelGroup group;
    group.add (labelRow ("Tonestack Settings"));
    // The slider's id "sweep" reaches parameterChanged, which maps it through sweepRange onto the
    // tone stack's midWeight.
    group.add (sliderRow ("Sweep", "sweep", 0.0, 10.0, 5.0f, 0.01f));
    return group;
}

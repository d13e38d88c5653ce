/*
 * Implements one amp channel class that runs in a clean or a drive mode, and a processor that
 * holds one channel of each kind behind a channel switcher. The mode index is clamped and picks a
 * row of tarquessModes, which sets the character table, normalisation, stage count, input-gain law
 * and final gain. The constructor fixes the tone-stack, tube and power-amp settings, and
 * parameterChanged then maps knob values onto those blocks and onto atomics and a gain ramp that
 * process reads. process runs a fixed chain: ramped input gain, pre convolution, optional bright
 * filter, polarity-inverted tube stages, tone stack, power section, post convolution and constant
 * output trims.
 */
#include "gear/amps/Tarquess.h"
#include "gear/amps/ChannelAmpGear.h"
#include "dsp/DspMath.h"
#include "resources/tables/CharacterTables.h"

using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::ToneStack;
using ModellingDSP::KorvaneDSP::Tube;

namespace
{
using ModellingDSP::KorvaneDSP::FilterType;
using ModellingDSP::KorvaneDSP::filterTypeSetting;
using ModellingDSP::KorvaneDSP::peakType;

// JUCE range arguments are start, end, interval and skew; a skew below 1 spreads the low end of
// the range over more of the knob's travel.
const juce::NormalisableRange<float> trebleRangeT { 0.0f, 1.0f, 0.0f, 0.36536813f };
const juce::NormalisableRange<float> depthRangeT { 0.0f, 2.0f, 0.0f, 1.0f };
const juce::NormalisableRange<float> presenceRangeT { 0.0f, 1.0f, 0.0f, 1.0f };
// The master range tops out at 0.045, so the mapped master value stays small even at full knob.
const juce::NormalisableRange<float> masterRangeT { 0.0f, 0.045f, 0.0f, 0.35824144f };

// A single peaking row at 5550 Hz, run only while the bright switch is on.
const juce::Array<float> tarquessBrightGroups = filterGroups ({ { peakType, 5550.0f, 0.5f, 12.66f } });
} // namespace

// Per-mode voicing constants; a channel keeps a reference to one row of tarquessModes for its
// whole life.
struct TarquessChannel::Mode
{
    const char* table;
    bool normalise;
    int stages;
    float gainExponent, gainScale; // input gain = gainScale x g^gainExponent
    float finalGain;
};

namespace
{
// Row 0 is the clean voicing and row 1 the drive voicing; every lookup goes through
// tarquessUsableMode, so indexes outside 0..1 never reach this array.
const TarquessChannel::Mode tarquessModes[] = {
    { "Tarquess1", false, 4, 1.66f, 33.0f, 0.1f },    // clean
    { "Tarquess0", true, 7, 2.43047f, 300.0f, 1.0f }, // drive
};

// Clamps any int to a valid row index, so 5 selects drive and -1 selects clean.
int tarquessUsableMode (int mode) noexcept
{
    return juce::jlimit (0, 1, mode);
}
} // namespace

//==============================================================================
TarquessChannel::TarquessChannel (int m)
    : GenericAmpChannel (CharacterTables::get (tarquessModes[tarquessUsableMode (m)].table), 1024,
                         tarquessModes[tarquessUsableMode (m)].stages),
      mode (tarquessUsableMode (m)),
      voicing (tarquessModes[mode]),
      brightChain (tarquessBrightGroups)
{
    // The initialiser list can read mode for voicing because mode is declared before voicing in
    // the class. Normalisation of the convolution follows the mode: on for drive, off for clean.
    convolution.normalise = voicing.normalise;
    trebleRange = trebleRangeT;
    depthRange = depthRangeT;
    presenceRange = presenceRangeT;
    masterRange = masterRangeT;

    // Applies the default gain of 5 (g = 0.5). That gives an input-gain target of 0.5^1.66 × 33 ≈
    // 10.4 for clean and 0.5^2.43 × 300 ≈ 55.6 for drive, and a second-stage drive of 1.5, the
    // same value the tube list below gives inputGain1.
    parameterChanged ("gain", 5.0f);

    const BlockSetting<ToneStack> toneSettings[] = { { ToneStack::Setting::lowMidWeight, 0.24f },
                                                     { ToneStack::Setting::trebleWeight, 0.42f },
                                                     { ToneStack::Setting::midWeight, 0.42f },
                                                     { ToneStack::Setting::frequencyA, 1012.64f },
                                                     { ToneStack::Setting::frequencyB, 9.497f },
                                                     { ToneStack::Setting::frequencyCD, 285.179f },
                                                     { ToneStack::Setting::frequencyE, 252.233f },
                                                     { ToneStack::Setting::qACDE, 0.5f },
                                                     { ToneStack::Setting::qB, 0.12f } };
    // Each setting is written in turn to the tone stack; later entries cannot undo earlier ones
    // because the ids all differ.
    for (auto [setting, value] : toneSettings)
        toneStacks.setParameter (setting, value);

    const BlockSetting<Tube> tubeSettings[] = { { Tube::Setting::dcBlockerTime, 3.0f },
                                                { Tube::Setting::dryGain, 0.04f },
                                                { Tube::Setting::drive, 0.981953f },
                                                { Tube::Setting::biasAmount, 0.9f },
                                                { Tube::Setting::biasFilterFrequency, 3.0f },
                                                { Tube::Setting::shelfFrequency, 20.0f },
                                                { Tube::Setting::toneLowPassFrequency, 12550.3f },
                                                { Tube::Setting::filterPlacement, 1.0f },
                                                { Tube::Setting::knee, 1.75859f },
                                                { Tube::Setting::inputGain1, 1.5f } };
    for (auto [setting, value] : tubeSettings)
        setTubeParameter (setting, value);
    // Sets the second stage's inputGain2 to 1, the value parameterChanged uses when boost is off;
    // boost raises it to 3.
    setTubeStageParameter (1, Tube::Setting::inputGain2, 1.0f);

    const BlockSetting<PowerAmp> powerSettings[] = { { PowerAmp::Setting::rectifiedFeed, 0.0f },
                                                     { PowerAmp::Setting::presenceDepthMode, 1.0f },
                                                     { PowerAmp::Setting::presenceFrequency, 7000.0f },
                                                     { PowerAmp::Setting::presenceQ, 0.35f },
                                                     { PowerAmp::Setting::presence, 0.5f },
                                                     { PowerAmp::Setting::depthFrequency, 70.0f },
                                                     { PowerAmp::Setting::depthQ, 0.73f },
                                                     { PowerAmp::Setting::depth, 1.0f } };
    for (auto [setting, value] : powerSettings)
        powerAmps.setParameter (setting, value);

    // Written as a raw value rather than through trebleRange, so it stands until a "treble"
    // parameter change maps a knob value.
    toneStacks.setParameter (ToneStack::Setting::treble, 0.15f);
}

float TarquessChannel::inputGainFor (int m, float g) noexcept
{
    // Goes through tarquessUsableMode, so callers may pass any int as the mode.
    const auto& v = tarquessModes[tarquessUsableMode (m)];
    // Negative g is clamped to 0, which gives a gain of 0. At g = 1 the result is gainScale
    // itself: 33 for clean and 300 for drive.
    return std::pow (std::max (g, 0.0f), v.gainExponent) * v.gainScale;
}

float TarquessChannel::secondStageDriveFor (float g) noexcept
{
    // Three times the clamped position, held to 1..2. g = 0.2 gives 1, g = 0.5 gives 1.5, and any
    // g from 2/3 upward gives 2.
    return juce::jlimit (1.0f, 2.0f, 3.0f * juce::jlimit (0.0f, 1.0f, g));
}

void TarquessChannel::parameterChanged (const juce::String& id, float value)
{
    // Knobs run 0..10, so g is the 0..1 position. Switch ids compare the raw value instead.
    const float g = value / 10.0f;

    if (id == "bright")
        brightOn.store (ModellingDSP::KorvaneDSP::truncToInt (value) != 0, std::memory_order_relaxed);
    else if (id == "shift")
        toneStacks.setParameter (ToneStack::Setting::midWeight, value == 1.0f ? 0.25f : 0.42f);
    else if (id == "boost")
    {
        // The stage-index guard keeps setTubeStageParameter (1, …) from addressing a second stage
        // that is absent.
        if (tubes.stages.size() >= 2)
            setTubeStageParameter (1, Tube::Setting::inputGain2, value == 1.0f ? 3.0f : 1.0f);
    }
    else if (id == "bass")
        toneStacks.setParameter (ToneStack::Setting::bass, g);
    else if (id == "mid")
        toneStacks.setParameter (ToneStack::Setting::mid, g);
    else if (id == "treble")
        toneStacks.setParameter (ToneStack::Setting::treble, ampkit::mapKnob (trebleRange, g));
    else if (id == "gain")
    {
        // The gain position is stored for getGainPosition. The ramp receives only a new target, so
        // the input gain glides instead of jumping.
        gainPosition.store (g, std::memory_order_relaxed);
        inputGainRamp.setTarget (inputGainFor (mode, g));
        if (tubes.stages.size() >= 2)
            setTubeStageParameter (1, Tube::Setting::inputGain1, secondStageDriveFor (g));
    }
    else if (id == "depth")
        powerAmps.setParameter (PowerAmp::Setting::depth, ampkit::mapKnob (depthRange, g));
    else if (id == "presence")
        powerAmps.setParameter (PowerAmp::Setting::presence, ampkit::mapKnob (presenceRange, g));
    else if (id == "master")
    {
        // Keeps both the raw position and the value mapped through masterRange, each as a relaxed
        // atomic.
        masterValue.store (g, std::memory_order_relaxed);
        masterMapped.store (ampkit::mapKnob (masterRange, g), std::memory_order_relaxed);
    }
}

// Each part receives the same spec; the bright chain and the ramp are not covered by the base
// class's prepare, so they are prepared here.
void TarquessChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    GenericAmpChannel::prepare (spec);
    brightChain.prepare (spec);
    inputGainRamp.prepare (spec);
}

void TarquessChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Every stage below writes into this block in place.
    auto& block = context.getOutputBlock();

    // The ramped input gain comes first, so the gain knob scales the signal before anything
    // nonlinear sees it.
    inputGainRamp.process (context);
    convolution.processPre (context, 1.0f);
    // The bright filter runs before the tubes, so its treble lift is driven into them.
    if (brightOn.load (std::memory_order_relaxed))
        brightChain.process (context);
    // The polarity is inverted around the tube stages and restored afterwards. The tubes therefore
    // work on the inverted waveform, which matters when their transfer curve is not symmetric.
    block.multiplyBy (-1.0f);
    tubes.process (context);
    block.multiplyBy (-1.0f);
    toneStacks.process (context);
    ChannelEngine::runPowerSection (*this, context);
    convolution.processPost (context, 1.0f);
    // The two constant trims together scale the output by about 0.457.
    block.multiplyBy (2.352941f);
    block.multiplyBy (0.1944f);
    // Skipped for drive (1.0); clean is attenuated by a further factor of 0.1.
    if (voicing.finalGain != 1.0f)
        block.multiplyBy (voicing.finalGain);
}

//==============================================================================
TarquessProcessor::TarquessProcessor (const GearModel& model)
    : AmpGearFrame (model),
      channelSwitcher (&panelRebuildRequest, { &cleanChannel, &driveChannel }, 1, builtInLayout(), { "clean", "" },
                       { "gain", "bass", "mid", "treble", "depth", "presence", "master", "shift", "boost", "bright" })
{
    // The switcher is installed before attachParameters runs, so parameter hookup happens with
    // both channels already reachable through it.
    useSwitcher (channelSwitcher, true);
    attachParameters();
}

TarquessProcessor::~TarquessProcessor()
{
    // Detaching in the destructor body happens before the switcher and channel members are
    // destroyed.
    detachParameters();
}

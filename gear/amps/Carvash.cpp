/*
 * Implements the Carvash as three channels of one class, told apart by `Kind`. Each kind looks up
 * its control ids, fixed gain lists, convolution tables and colour filters in the `voicings`
 * table. On the control thread, `parameterChanged` stores each change in block settings or in
 * atomics. Volume and master also set `levelPending`, so `process` derives a `Level` and applies
 * it to the power stages at the start of the next block. Lead and rhythm share `processDriven`,
 * while clean runs `processClean`, whose stage order differs. The processor trims the input and
 * passes it to a switcher holding lead, rhythm and clean at indices 0..2.
 */
#include "gear/amps/Carvash.h"
#include "resources/tables/CharacterTables.h"

using ModellingDSP::KorvaneDSP::BlockSetting;
using ModellingDSP::KorvaneDSP::filterGroups;
using ModellingDSP::KorvaneDSP::PowerAmpSingle;
using ModellingDSP::KorvaneDSP::ToneStack;

namespace
{
using ModellingDSP::KorvaneDSP::FilterType;
using ModellingDSP::KorvaneDSP::filterTypeSetting;
using ModellingDSP::KorvaneDSP::lowPassType;
using ModellingDSP::KorvaneDSP::peakType;

// The edge filters of the lead and rhythm kinds: a peak near 1.09 kHz plus a low-pass near 9 kHz.
const juce::Array<float> edgeGroups = filterGroups ({
    { peakType, 1089.171f, 0.21950875f, 8.306567f },
    { lowPassType, 9056.225f, 0.5586752f, 0.0f },
});
// The clean kind's bright filter, a single peak near 1.13 kHz.
const juce::Array<float> carvashBrightGroups = filterGroups ({ { peakType, 1134.284f, 0.25f, 6.130973f } });

// Position in this array is the equaliser band index. The loop in `parameterChanged` runs to
// `numBands`, so the array needs at least that many entries.
const char* const bandIds[] = { "b1", "b2", "b3", "b4", "b5", "b6" };
} // namespace

// Fixed gains applied one after another.
struct GainList
{
    // Only the first `count` values are applied, so `count` must stay within 0..3.
    std::array<float, 3> values {};
    int count = 0;

    void apply (juce::dsp::AudioBlock<float>& block) const
    {
        // A count of 0 leaves the block unchanged.
        for (int i = 0; i < count; ++i)
            block.multiplyBy (values[(size_t) i]);
    }
};

// The ids each kind answers (null: the kind has no such control) and its voicing.
struct CarvashChannel::Voicing
{
    // Null for clean, so the clean kind never matches a gain id and keeps the 0.5 gain set in the
    // constructor.
    const char* gainId;
    const char* volumeId;
    const char* colourId; // edge or bright switch
    const char* highGainId;
    const char* boostId;
    const char* shiftId;
    const char* bassId;
    const char* middleId;
    const char* trebleId;
    // Only lead starts with high gain on.
    bool initialHighGain;
    // Copied into the gain-stage settings in the constructor.
    float maxGainDb;
    float inputFilterCutoff;
    // `processDriven` uses the first convolution without a check, so only the clean kind, which
    // runs `processClean`, may leave this null.
    const char* firstTable; // null: no first convolution
    const char* secondTable;
    // Must not be null; the constructor dereferences it to build `colourChain`.
    const juce::Array<float>* colourGroups;
    // Lead and rhythm chains: gains around the convolutions (high gain on / off).
    GainList highInput, lowInput;
    // `lowAfterSecond` runs only on the low-gain path, after the second convolution.
    GainList highBeforeSecond, lowBeforeSecond, lowAfterSecond;
    // Gains after the master gain.
    GainList finalGains;
};

namespace
{
// Indexed by `(int) Kind`, so the entries must stay in enum order: lead, rhythm, clean. Lead has
// no boost id, so its `boost` stays off. Lead and rhythm share "shiftlead" and the bass, middle
// and treble ids. Rhythm's boost answers "boostlead".
const CarvashChannel::Voicing voicings[] = {
    // lead
    { "gainlead",
      "volumelead",
      "edgelead",
      "highgainlead",
      nullptr,
      "shiftlead",
      "bass",
      "middle",
      "treble",
      true,
      53.0f,
      400.0f,
      "CarvashLead1",
      "CarvashLead2",
      &edgeGroups,
      {},
      {},
      {},
      {},
      { { 3.814f }, 1 },
      { { 0.14f }, 1 } },
    // rhythm
    { "gainrhythm",
      "volumerhythm",
      "edgerhythm",
      "highgainrhythm",
      "boostlead",
      "shiftlead",
      "bass",
      "middle",
      "treble",
      false,
      41.0f,
      800.0f,
      "CarvashRhythm1",
      "CarvashRhythm2",
      &edgeGroups,
      { { 0.679f }, 1 },
      { { 0.178f, 1.34f }, 2 },
      { { 0.68f, 1.22f }, 2 },
      { { 1.6f, 1.2f }, 2 },
      {},
      { { 0.14f, 2.0f }, 2 } },
    // clean
    { nullptr,
      "volumeclean",
      "bright",
      nullptr,
      "boostclean",
      "shiftclean",
      "bassclean",
      "middleclean",
      "trebleclean",
      false,
      41.0f,
      800.0f,
      nullptr,
      "CarvashClean",
      &carvashBrightGroups,
      {},
      {},
      {},
      {},
      {},
      { { 0.14f, 2.0f, 1.5f }, 3 } },
};

// A null name never matches, which is how a kind ignores a control it does not have.
bool is (const juce::String& id, const char* name)
{
    return name != nullptr && id == name;
}

// Builds the first convolution only when the voicing names a table, at the same size (1024) as the
// second.
std::optional<PrePostConvolution> firstConvolutionFor (const CarvashChannel::Voicing& v)
{
    if (v.firstTable == nullptr)
        return std::nullopt;
    return std::optional<PrePostConvolution> (std::in_place, CharacterTables::get (v.firstTable), 1024);
}
} // namespace

CarvashChannel::CarvashChannel (Kind k)
    : kind (k),
      voicing (voicings[(int) k]),
      colourChain (*voicings[(int) k].colourGroups),
      firstConvolution (firstConvolutionFor (voicings[(int) k])),
      secondConvolution (CharacterTables::get (voicings[(int) k].secondTable), 1024)
{
    using namespace ModellingDSP::KorvaneDSP;

    // Tone-stack settings shared by all three kinds. `midWeight` 0.4 is the value the shift switch
    // returns to when off.
    const BlockSetting<ToneStack> toneSettings[] = { { ToneStack::Setting::lowMidWeight, 0.3f },
                                                     { ToneStack::Setting::trebleWeight, 0.7f },
                                                     { ToneStack::Setting::midWeight, 0.4f },
                                                     { ToneStack::Setting::frequencyA, 1549.0f },
                                                     { ToneStack::Setting::frequencyB, 8.0f },
                                                     { ToneStack::Setting::frequencyCD, 289.373f },
                                                     { ToneStack::Setting::frequencyE, 219.222f },
                                                     { ToneStack::Setting::qACDE, 0.5f },
                                                     { ToneStack::Setting::qB, 0.5f },
                                                     { ToneStack::Setting::noInteraction, 1.0f } };
    for (auto [setting, value] : toneSettings)
        toneStacks.setParameter (setting, value);

    // `driveKnob` here is overwritten by the first level update in `process`.
    const BlockSetting<PowerAmpSingle> powerSettings[] = {
        { PowerAmpSingle::Setting::mainCutoff, 22.0f }, { PowerAmpSingle::Setting::range, 60.5f },
        { PowerAmpSingle::Setting::driveKnob, 0.5f },   { PowerAmpSingle::Setting::lowRange, 6.0f },
        { PowerAmpSingle::Setting::highRange, 6.0f },   { PowerAmpSingle::Setting::highCutoff, 6000.0f },
        { PowerAmpSingle::Setting::lowCutoff, 300.0f }
    };
    for (auto [setting, value] : powerSettings)
        powerStages.setParameter (setting, value);

    // `gainStages` holds a reference to `settings`, so these fields must be set before the apply
    // calls below.
    settings.kneeGainDb = 17.0f;
    settings.maxGainDb = voicing.maxGainDb;
    settings.inputFilterCutoff = voicing.inputFilterCutoff;
    settings.inputFilterOn = true;

    // This 0.5 matches a gain knob at 5, and it is the permanent gain for clean, which has no gain
    // knob.
    gainStages.setGain (0.5f);
    gainStages.applyGain();
    gainStages.applyInputFilterSettings();

    highGain.store (voicing.initialHighGain);

    // `setOversampling` picks one of these factors by index. `ampCore` runs `gainStages` through
    // its two callbacks.
    ampCore.factors = { 1, 2, 4, 8 };
    ampCore.prepareCallback = [this] (const juce::dsp::ProcessSpec& spec)
    { gainStages.prepare ((float) spec.sampleRate); };
    ampCore.processCallback = [this] (const juce::dsp::ProcessContextReplacing<float>& c) { gainStages.process (c); };

    // Every control this channel reads, at its document default.
    if (voicing.gainId != nullptr)
        parameterChanged (voicing.gainId, 5.0f);
    // The volume and master calls set `levelPending`, so the first `process` call applies the
    // level derived from these defaults.
    parameterChanged (voicing.bassId, 5.0f);
    parameterChanged (voicing.middleId, 5.0f);
    parameterChanged (voicing.trebleId, 5.0f);
    parameterChanged ("depth", 5.0f);
    parameterChanged ("presence", 5.0f);
    parameterChanged ("master", 5.0f);
    // Volume starts at 4, which gives v = 0.4.
    parameterChanged (voicing.volumeId, 4.0f);
}

// Lead ramps linearly to 1 at v = 0.4 and stays there. Rhythm ramps to 1 at v = 0.75. Clean uses
// rhythm's ramp times a +12·v dB rise. At v = 0.4 that gives 1.0 for lead, 0.533 for rhythm and
// about 0.93 for clean. At v = 1 clean reaches about 3.98.
float CarvashChannel::volumeGainFor (Kind k, float v) noexcept
{
    if (k == Kind::lead)
        return v <= 0.4f ? v / 0.4f : 1.0f;
    const float g = v <= 0.75f ? v / 0.75f : 1.0f;
    return k == Kind::clean ? g * (float) ModellingDSP::decibelsToGain (12.0 * (double) v) : g;
}

// `excess` (0..1) measures how far volume goes past the end of its gain ramp. `masterGain` is -(12
// - master)·excess dB. For example, lead at v = 1 and master 5 gives excess 1 and -7 dB (about
// 0.45). With no excess the gain is 1.
CarvashChannel::Level CarvashChannel::levelFor (Kind k, float v, float masterValue) noexcept
{
    float excess;
    if (k == Kind::lead)
        excess = v > 0.4f ? (v - 0.4f) / 0.6f : 0.0f;
    else
        excess = v > 0.75f ? 4.0f * (v - 0.75f) : 0.0f;

    Level level;
    level.masterGain = (float) ModellingDSP::decibelsToGain (-(12.0 - (double) masterValue) * (double) excess);
    // Master counts only up to 7.5. K rises from 0 at master 5 to 0.25 at 7.5, so `positiveScale`
    // falls from 1 to 0.6. At master 5, `positiveDrive` is 0.1 plus excess, or plus 0.4·excess for
    // clean.
    const float p = std::min (masterValue, 7.5f) / 10.0f;
    const float K = p >= 0.5f ? p - 0.5f : 0.0f;
    level.driveKnob = p;
    level.positiveDrive = 0.1f * K + 0.1f + (k == Kind::clean ? 0.4f * excess : excess);
    level.positiveScale = 1.0f - 1.6f * K;
    return level;
}

// Called only from `process`, so the power-stage settings change on the processing thread, with
// volume and master read together.
void CarvashChannel::updateLevel()
{
    const auto level =
        levelFor (kind, volume.load (std::memory_order_relaxed), master.load (std::memory_order_relaxed));
    masterGain.store (level.masterGain, std::memory_order_relaxed);
    powerStages.setParameter (PowerAmpSingle::Setting::driveKnob, level.driveKnob);
    powerStages.setParameter (PowerAmpSingle::Setting::positiveDrive, level.positiveDrive);
    powerStages.setParameter (PowerAmpSingle::Setting::positiveScale, level.positiveScale);
}

// Equaliser band ids return before any other check, and their value goes to the band unscaled.
// Most other knobs arrive as 0..10 and are divided by 10. Master is the exception and is stored as
// 0..10.
void CarvashChannel::parameterChanged (const juce::String& id, float value)
{
    const bool on = value == 1.0f;

    for (int band = 0; band < ModellingDSP::KorvaneDSP::SixBandEqualizer::numBands; ++band)
        if (id == bandIds[band])
        {
            equaliser.setBandGain (band, value);
            return;
        }

    // Shift raises the mid weight from the base 0.4 to 0.58.
    if (is (id, voicing.shiftId))
        toneStacks.setParameter (ToneStack::Setting::midWeight, on ? 0.58f : 0.4f);
    else if (is (id, voicing.boostId))
        boost.store (on, std::memory_order_relaxed);
    else if (is (id, voicing.colourId))
        colourOn.store (on, std::memory_order_relaxed);
    else if (is (id, voicing.highGainId))
        highGain.store (on, std::memory_order_relaxed);
    else if (is (id, voicing.gainId))
        gainStages.setGain (value / 10.0f);
    else if (is (id, voicing.bassId))
        toneStacks.setParameter (ToneStack::Setting::bassUnlimited, bassRange.convertFrom0to1 (value / 10.0f));
    else if (is (id, voicing.middleId))
        toneStacks.setParameter (ToneStack::Setting::midUnlimited, middleRange.convertFrom0to1 (value / 10.0f));
    else if (is (id, voicing.trebleId))
        toneStacks.setParameter (ToneStack::Setting::treble, trebleRange.convertFrom0to1 (value / 10.0f));
    else if (is (id, voicing.volumeId))
    {
        // The release store pairs with the acquire exchange in `process`, so the new volume is
        // visible when the level is recomputed.
        volume.store (value / 10.0f, std::memory_order_relaxed);
        volumeGain.store (volumeGainFor (kind, value / 10.0f), std::memory_order_relaxed);
        levelPending.store (true, std::memory_order_release);
    }
    else if (id == "depth")
        powerStages.setParameter (PowerAmpSingle::Setting::lowBand, value / 10.0f);
    else if (id == "presence")
        powerStages.setParameter (PowerAmpSingle::Setting::highBand, value / 10.0f);
    else if (id == "master")
    {
        master.store (value, std::memory_order_relaxed);
        levelPending.store (true, std::memory_order_release);
    }
}

// Prepares the first convolution only when the kind has one.
void CarvashChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    const auto rate = (float) spec.sampleRate;
    gainStages.prepare (rate);
    ampCore.prepare (spec);
    toneStacks.prepare (rate);
    powerStages.prepare (rate);
    outputBlockers.prepare (rate);
    if (firstConvolution)
        firstConvolution->prepare (spec);
    secondConvolution.prepare (spec);
    colourChain.prepare (spec);
    equaliser.prepare (spec);
}

// `factorIndex` selects an entry of `ampCore.factors` (1, 2, 4, 8).
void CarvashChannel::setOversampling (int factorIndex)
{
    ampCore.setOversampling (factorIndex);
}

void CarvashChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Volume and master changes reach the power stages together, on this thread.
    if (levelPending.exchange (false, std::memory_order_acquire))
        updateLevel();

    if (kind == Kind::clean)
        processClean (context);
    else
        processDriven (context);
}

void CarvashChannel::runLevelAndPower (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    // A fixed 4.57 gain and the volume gain come before the equaliser and power stages. DC
    // blockers follow the power stages.
    block.multiplyBy (4.57f);
    block.multiplyBy (volumeGain.load (std::memory_order_relaxed));
    equaliser.process (context);
    powerStages.process (context);
    outputBlockers.process (context);
}

void CarvashChannel::runMaster (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    // The last gains of every kind: lead 0.14, rhythm 0.14·2.0 and clean 0.14·2.0·1.5.
    block.multiplyBy (masterGain.load (std::memory_order_relaxed));
    voicing.finalGains.apply (block);
}

void CarvashChannel::processDriven (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const bool high = highGain.load (std::memory_order_relaxed);

    // +2.6 only when the boost id is on. Only rhythm has one on this path.
    if (boost.load (std::memory_order_relaxed))
        block.multiplyBy (2.6f);

    // High gain runs the first half of each convolution and low gain runs the second half, each
    // with its own gain list. The low path adds 2.6·1.5 after the first convolution.
    if (high)
    {
        voicing.highInput.apply (block);
        firstConvolution->processPre (context, 1.0f);
    }
    else
    {
        voicing.lowInput.apply (block);
        firstConvolution->processPost (context, 1.0f);
        block.multiplyBy (2.6f);
        block.multiplyBy (1.5f);
    }

    // The 1.5 makes up level while the edge filters are on.
    if (colourOn.load (std::memory_order_relaxed))
    {
        colourChain.process (context);
        block.multiplyBy (1.5f);
    }

    ampCore.process (context);
    toneStacks.process (context);
    block.multiplyBy (0.15f);

    if (high)
    {
        voicing.highBeforeSecond.apply (block);
        secondConvolution.processPre (context, 1.0f);
    }
    else
    {
        voicing.lowBeforeSecond.apply (block);
        secondConvolution.processPost (context, 1.0f);
        voicing.lowAfterSecond.apply (block);
    }

    runLevelAndPower (context);
    runMaster (context);
}

// Clean starts at 0.002 and applies colour before `ampCore`. Its second convolution runs after the
// power stages, unlike the driven path.
void CarvashChannel::processClean (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const bool boosted = boost.load (std::memory_order_relaxed);

    block.multiplyBy (0.002f);
    // Boost adds about +9 dB before `ampCore` and takes about 5 dB back after it (0.5623413), a
    // net of about +4 dB.
    if (boosted)
        block.multiplyBy (2.818383f);
    if (colourOn.load (std::memory_order_relaxed))
        colourChain.process (context);

    ampCore.process (context);

    if (boosted)
        block.multiplyBy (0.5623413f);
    toneStacks.process (context);
    block.multiplyBy (0.15f);
    block.multiplyBy (5.38f);
    runLevelAndPower (context);
    secondConvolution.processPost (context, 1.0f);
    runMaster (context);
}

//==============================================================================
CarvashProcessor::CarvashProcessor (const GearModel& model)
    : AmpGearFrame (model),
      channelSwitcher ({ &lead, &rhythm, &clean }, 0)
{
    // The switcher's list order (lead, rhythm, clean) sets the channel indices, and `getChannel`
    // follows the same order.
    useSwitcher (channelSwitcher, false);
    attachParameters();
}

CarvashProcessor::~CarvashProcessor()
{
    detachParameters();
}

CarvashChannel& CarvashProcessor::getChannel (int index) noexcept
{
    // Any index other than 1 or 2 returns lead.
    switch (index)
    {
        case 1: return rhythm;
        case 2: return clean;
        default: return lead;
    }
}

void CarvashProcessor::processAmp (juce::dsp::ProcessContextReplacing<float>& context)
{
    // A fixed trim on the whole input before the active channel runs.
    context.getOutputBlock().multiplyBy (0.315f);
    channelSwitcher.process (context);
}

/*
 * Implements the Quenlow channel and the gear processor that wraps it. Knob changes arrive through
 * parameterChanged, which turns each knob into a tone-stack setting, a presence amount or relaxed
 * atomic gains. process reads those atomics on the audio thread: input and fixed pre-gains, the
 * first convolution, then at the oversampled rate the tube cascade, tone stack, master gain, power
 * amp, compensation and presence shelf, then downsampling, the second convolution and the fade.
 * The processor forwards every parameter to the channel, prepares the convolution before the
 * channel and scales the channel's output by a fixed 3.38.
 */
#include "gear/amps/Quenlow.h"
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
using ModellingDSP::KorvaneDSP::highShelfType;

// The presence chain is one high shelf. parameterChanged sets its amount from -1 to 1.
const juce::Array<float> presenceGroups = filterGroups ({ { highShelfType, 1820.0f, 0.45f, 6.66f } });

// The constructor sends these settings to all eight built tube stages, including the three that
// process never runs.
const BlockSetting<Tube> quenlowTubeSettings[] = { { Tube::Setting::inputGain1, 1.0f },
                                                   { Tube::Setting::drive, 0.7f },
                                                   { Tube::Setting::dcBlockerTime, 3.0f },
                                                   { Tube::Setting::dryGain, 0.07f },
                                                   { Tube::Setting::knee, 2.85f },
                                                   { Tube::Setting::biasAmount, 0.32f },
                                                   { Tube::Setting::biasFilterFrequency, 35.0f } };
const BlockSetting<ToneStack> quenlowToneStackSettings[] = { { ToneStack::Setting::lowMidWeight, 0.3f },
                                                             { ToneStack::Setting::trebleWeight, 0.66f },
                                                             { ToneStack::Setting::midWeight, 0.39f },
                                                             { ToneStack::Setting::frequencyA, 1354.81f },
                                                             { ToneStack::Setting::frequencyB, 8.0f },
                                                             { ToneStack::Setting::frequencyCD, 337.637f },
                                                             { ToneStack::Setting::frequencyE, 219.222f },
                                                             { ToneStack::Setting::qACDE, 0.5f },
                                                             { ToneStack::Setting::qB, 0.6f } };

// Copies exactly tableLength floats, so the source table must hold at least that many.
std::array<float, PrePostConvolution::tableLength> copyTable (const float* table)
{
    std::array<float, PrePostConvolution::tableLength> copy {};
    std::copy (table, table + PrePostConvolution::tableLength, copy.begin());
    return copy;
}
} // namespace

// Members are initialised in header order, and characterTable comes before convolution. The
// convolution therefore receives a pointer to a table that is already filled, and that table lives
// as long as the channel does.
QuenlowChannel::QuenlowChannel()
    : gainRange (0.01394759f, 5.0f),
      presenceChain (presenceGroups),
      characterTable (copyTable (CharacterTables::get ("QuenlowCharacterTable"))),
      masterRange (-100.0f, 40.0f),
      convolution (characterTable.data(), 1024)
{
    // Knob 5 (p = 0.5) gives an input gain of 0.72631073 inside the range 0.0139 to 5.
    gainRange.setSkewForCentre (0.72631073f);

    // Sets the starting state. Presence 5 maps to an amount of 2·5/10 − 1 = 0, and gain 5 maps to
    // the skew centre.
    parameterChanged ("presence", 5.0f);
    parameterChanged ("gain", 5.0f);

    for (auto* stage : tubeStages.stages)
        ChannelEngine::send (*stage, quenlowTubeSettings);
    // Only the second stage gets the extra inputGain2 of 5.14.
    tubeStages.stages[1]->setParameter (Tube::Setting::inputGain2, 5.14f);
    powerAmpPair.setParameter (PowerAmp::Setting::rectifiedFeed, 0.0f);
    ChannelEngine::send (toneStackPair, quenlowToneStackSettings);

    // process calls upsample, so the blocks must be prepared at the oversampled rate. This
    // callback makes that happen whenever the bank prepares.
    prepareCallback = [this] { prepareBlocks(); };
    // With the range at -100 to 40 dB, a skew centred on 0 puts 0 dB (gain 1) at x = 0.5.
    masterRange.setSkewForCentre (0.0f);
}

// The upper half of the knob is squeezed: p from 0.5 to 1 maps to x from 0.5 to 0.8. At knob 5, x
// = 0.5, d = 0 dB, t = 0 and c ≈ 0, so both gains are about 1. At knob 10, x = 0.8 and t ≈ 1.31,
// so c ≈ 15.8 dB and the compensation is about 0.16. At knob 0, d = -100 and the gain becomes
// exactly 0. Because c stays below about 26.4, the compensation is never zero.
QuenlowChannel::MasterGains QuenlowChannel::masterGainsFor (float knob) const noexcept
{
    const float p = knob / 10.0f;
    const float x = p <= 0.5f ? p : ((p - 0.5f) * 0.3f) * 2.0f + 0.5f;

    const float d = masterRange.convertFrom0to1 (x);
    const float t = x < 0.5f ? 0.0f : (std::min (x, 1.0f) - 0.5f) * 5.0f * 2.0f / 2.289428f;
    const float c = -26.370813f / (std::pow (t, 1.463075f) + 1.0f) + 26.40819f - 0.037376404f;

    return { d > -100.0f ? std::pow (10.0f, d / 20.0f) : 0.0f, c < 100.0f ? std::pow (10.0f, -c / 20.0f) : 0.0f };
}

// The tone controls receive 0..1. Ids other than these six fall through untouched. Results are
// stored with relaxed atomics or filter amounts, so any thread can call this.
void QuenlowChannel::parameterChanged (const juce::String& parameterId, float value)
{
    const float p = value / 10.0f;

    if (parameterId == "bass")
    {
        toneStackPair.setParameter (ToneStack::Setting::bass, p);
    }
    else if (parameterId == "mid")
    {
        toneStackPair.setParameter (ToneStack::Setting::mid, p);
    }
    else if (parameterId == "treble")
    {
        toneStackPair.setParameter (ToneStack::Setting::treble, p);
    }
    else if (parameterId == "gain")
    {
        inputGain.store (gainRange.convertFrom0to1 (p), std::memory_order_relaxed);
    }
    else if (parameterId == "presence")
    {
        // Knob 0 gives -1, knob 5 gives 0 and knob 10 gives +1.
        presenceChain.amount = 2.0f * value / 10.0f - 1.0f;
        presenceChain.applyAmount();
    }
    else if (parameterId == "master")
    {
        const auto gains = masterGainsFor (value);
        masterGain.store (gains.gain, std::memory_order_relaxed);
        masterCompensation.store (gains.compensation, std::memory_order_relaxed);
    }
}

// Uses the oversampled rate, because every block prepared here runs between upsample and
// downsample.
void QuenlowChannel::prepareBlocks()
{
    const auto rate = (float) oversampledSpec.sampleRate;
    for (auto* stage : tubeStages.stages)
        stage->prepare (rate);
    powerAmpPair.prepare (rate);
    presenceChain.prepare (oversampledSpec);
    toneStackPair.prepare (rate);
}

void QuenlowChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();

    applyPendingFactor (context);
    block.multiplyBy (inputGain.load (std::memory_order_relaxed));
    // Set every block, so only 5 of the 8 built stages run.
    tubeStages.numStages = runningStages;
    // The fixed pre-gains multiply to 4.3·2·24·0.2 = 41.28.
    for (float gain : { 4.3f, 2.0f, 24.0f, 0.2f })
        block.multiplyBy (gain);
    convolution.processPre (context, 1.0f);

    const auto upsampled = upsample (context);
    auto& fast = upsampled.getOutputBlock();
    tubeStages.process (upsampled);
    toneStackPair.processBlock (fast);
    // The power amp is fed by 0.001·2.56 = 0.00256 times the master gain.
    for (float gain : { 0.001f, 2.56f, masterGain.load (std::memory_order_relaxed) })
        fast.multiplyBy (gain);
    powerAmpPair.processBlock (fast);
    // Compensation comes after the power amp, so it trims the loudness without changing how hard
    // the power amp is driven.
    fast.multiplyBy (masterCompensation.load (std::memory_order_relaxed));
    presenceChain.process (upsampled);
    downsample (context);

    // The second convolution runs after downsample, at the host rate, like the first.
    convolution.processPost (context, 1.0f);
    applyFade (context);
}

//==============================================================================
QuenlowProcessor::QuenlowProcessor (const GearModel& model) : ChannelAmpGear (model)
{
    attachParameters();
    // Must come after attachParameters.
    startAtParameterValues ({});
}

QuenlowProcessor::~QuenlowProcessor()
{
    // Matches the attachParameters call in the constructor.
    detachParameters();
}

void QuenlowProcessor::handleParameter (const juce::String& parameterId, float value)
{
    channel.parameterChanged (parameterId, value);
}

void QuenlowProcessor::processAmp (juce::dsp::ProcessContextReplacing<float>& context)
{
    channel.process (context);
    // A fixed output trim applied after the fade.
    context.getOutputBlock().multiplyBy (3.38f);
}

void QuenlowProcessor::prepareAmp (const juce::dsp::ProcessSpec& newSpec)
{
    // Kept so getSpec can return the last host spec.
    spec = newSpec;
    // The convolution runs only at the host rate, so it is prepared with the host spec rather than
    // through the bank.
    channel.convolution.prepare (spec);
    channel.prepare (spec);
}

void QuenlowProcessor::setAmpOversampling (int choice)
{
    channel.setFactor (choice);
}

/*
 * Implements the data-driven channel: the constructor copies the character table and builds the
 * tube cascade and the convolution from it; a model's constructor then sets ranges, gains and
 * switches and applies the initial knobs. parameterChanged maps knob values from 0–10 to 0–1,
 * passes them through each NormalisableRange, and hands them to the blocks. The master knob goes
 * through two atomics that processChain reads once per block, using them to drive the power amp,
 * cancel its gain and add a boost above a threshold. processChain and prepareChain take flags that
 * leave out the convolutions and tubes, so reduced engines can reuse the same path.
 */
#include "dsp/AmpChannelGeneric.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
std::array<float, PrePostConvolution::tableLength> GenericAmpChannel::copyTable (const float* table)
{
    // A null table leaves the copy zero-filled.
    std::array<float, PrePostConvolution::tableLength> copy {};
    // A non-null table must hold at least tableLength floats.
    if (table != nullptr)
        std::copy (table, table + PrePostConvolution::tableLength, copy.begin());
    return copy;
}

// Members are initialised in declaration order, and characterTable is declared before convolution,
// so the copy is already filled when convolution receives its data pointer.
GenericAmpChannel::GenericAmpChannel (const float* table, int firstLength, int numStages)
    : characterTable (copyTable (table)),
      tubes (numStages),
      convolution (characterTable.data(), firstLength)
{
}

void GenericAmpChannel::setTubeParameter (KorvaneDSP::Tube::Setting setting, float value)
{
    for (auto* stage : tubes.stages)
        stage->setParameter (setting, value);
}

void GenericAmpChannel::setTubeStageParameter (int stage, KorvaneDSP::Tube::Setting setting, float value)
{
    // A null stage entry is skipped.
    if (auto* s = tubes.stages[stage])
        s->setParameter (setting, value);
}

void GenericAmpChannel::applyInitialKnobs()
{
    // 5.0 on the 0–10 knob scale becomes 0.5 inside parameterChanged, which is mid travel; "depth"
    // is not among these knobs.
    for (auto* id : { "gain", "bass", "mid", "treble", "presence", "master" })
        parameterChanged (id, 5.0f);
}

float GenericAmpChannel::makeupFor (float mapped) const noexcept
{
    // lo sits 0.001 above the range start, so log10 always sees a positive value.
    const float lo = masterRange.start + 0.001f, hi = masterRange.end;
    const float d = std::min (std::max (mapped, lo), std::max (lo, hi));
    float e = d > 0.0f ? 20.0f * std::log10 (d) : -100.0f;
    if (e < -100.0f)
        e = -100.0f;
    // Example: mapped 0.01 gives e = -40 dB and a makeup of 10^2 = 100, which undoes the power
    // amp's 0.01 input gain.
    return e >= 100.0f ? 0.0f : (float) std::pow (10.0f, -e / 20.0f);
}

float GenericAmpChannel::masterBoostFor (float master) const noexcept
{
    // The negated comparison also sends a NaN master to unity, and a threshold of 1 or more would
    // divide by zero in the formula below.
    if (! (master > masterThreshold) || masterThreshold >= 1.0f)
        return 1.0f;
    // Example: threshold 0.5, boost 7.8 dB and master 0.75 give (0.25 / 0.5) * 7.8 = 3.9 dB;
    // master 1 gives the full 7.8 dB.
    const float x = (master - masterThreshold) / (1.0f - masterThreshold) * masterBoostDb;
    return KorvaneDSP::dbToGain (x);
}

void GenericAmpChannel::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    processChain (context, true, true);
}

void GenericAmpChannel::processChain (const juce::dsp::ProcessContextReplacing<float>& context, bool withConvolution,
                                      bool withTubes)
{
    auto& block = context.getOutputBlock();

    // Only the magnitude of inputGain is used; its sign is ignored.
    block.multiplyBy (std::abs (inputGain));
    inputCaps.process (context);
    if (withConvolution)
        convolution.processPre (context, 1.0f);
    if (withTubes)
        tubes.process (context);

    // Only the exact value 1 enables the tone stack; the same holds for powerAmpOn below.
    if (toneStackOn == 1)
        toneStacks.process (context);
    block.multiplyBy (postToneGain);

    if (powerAmpOn == 1)
    {
        // Read once per block, because parameterChanged may write it from another thread. The
        // drive and its makeup are set together so the pair stays consistent.
        const float mapped = masterMapped.load (std::memory_order_relaxed);
        powerAmps.setParameter (KorvaneDSP::PowerAmp::Setting::inputGain, mapped);
        powerAmps.setParameter (KorvaneDSP::PowerAmp::Setting::outputGain, makeupFor (mapped));
        powerAmps.process (context);

        const float boost = masterBoostFor (masterValue.load (std::memory_order_relaxed));
        if (boost != 1.0f)
            block.multiplyBy (boost);
    }

    // The post response runs after the power amp; the pre response runs before the tubes.
    if (withConvolution)
        convolution.processPost (context, 1.0f);
    block.multiplyBy (outputGain);
}

void GenericAmpChannel::parameterChanged (const juce::String& parameterId, float value)
{
    // Knobs arrive on a 0–10 scale. Unknown ids match no branch and are ignored.
    const float v = value / 10.0f;

    if (parameterId == "bass")
    {
        toneStacks.setParameter (KorvaneDSP::ToneStack::Setting::bassUnlimited, bassRange.convertFrom0to1 (v));
    }
    else if (parameterId == "mid")
    {
        toneStacks.setParameter (KorvaneDSP::ToneStack::Setting::midUnlimited, midRange.convertFrom0to1 (v));
    }
    else if (parameterId == "treble")
    {
        toneStacks.setParameter (KorvaneDSP::ToneStack::Setting::treble, trebleRange.convertFrom0to1 (v));
    }
    else if (parameterId == "gain")
    {
        inputCaps.setParameter (KorvaneDSP::InputCap::Setting::gain, gainRange.convertFrom0to1 (v));
        // The extra tube drive applies only when it is enabled and the index names an existing
        // stage.
        if (gainStageOn == 1 && gainStageIndex >= 0 && gainStageIndex < tubes.numStages)
        {
            const float t = gainStageThreshold;
            // Example: threshold 0.5 and knob 7 give v = 0.7 and p = (0.7 - 0.5) / 0.5 = 0.4; a
            // knob at or below 5 gives p = 0.
            const float p = t < 1.0f ? (juce::jlimit (t, 1.0f, v) - t) / (1.0f - t) : 0.0f;
            setTubeStageParameter (gainStageIndex, KorvaneDSP::Tube::Setting::inputGain1,
                                   gainStageRange.convertFrom0to1 (p));
        }
    }
    else if (parameterId == "depth")
    {
        powerAmps.setParameter (KorvaneDSP::PowerAmp::Setting::depth, depthRange.convertFrom0to1 (v));
    }
    else if (parameterId == "presence")
    {
        powerAmps.setParameter (KorvaneDSP::PowerAmp::Setting::presence, presenceRange.convertFrom0to1 (v));
    }
    else if (parameterId == "master")
    {
        // The raw 0–1 position feeds masterBoostFor, and the mapped value feeds the power amp's
        // drive and makeup. Example: v = 0.5 with the default range 0–0.045 maps to 0.0225.
        masterValue.store (v, std::memory_order_relaxed);
        masterMapped.store (masterRange.convertFrom0to1 (v), std::memory_order_relaxed);
        powerAmps.setParameter (KorvaneDSP::PowerAmp::Setting::master, v);
        if (toneStackMasterFactor > 0.0f)
        {
            const float t = masterThreshold;
            // The dry share grows from 0 at the threshold to toneStackMasterFactor at full master.
            const float p = t < 1.0f ? (juce::jlimit (t, 1.0f, v) - t) / (1.0f - t) : 0.0f;
            toneStacks.setParameter (KorvaneDSP::ToneStack::Setting::dryAmount, toneStackMasterFactor * p);
        }
    }
}

void GenericAmpChannel::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareChain (spec, true, true);
}

void GenericAmpChannel::prepareChain (const juce::dsp::ProcessSpec& spec, bool withConvolution, bool withTubes)
{
    if (withConvolution)
        convolution.prepare (spec);
    if (withTubes)
        tubes.prepare (spec);
    // The power amp, tone stack and input coupling take only the base rate and are always
    // prepared.
    const auto rate = (float) spec.sampleRate;
    powerAmps.prepare (rate);
    toneStacks.prepare (rate);
    inputCaps.prepare (rate);
}

void GenericAmpChannel::setOversampling (int factorIndex)
{
    // Only the tube cascade changes its rate; every other block stays at the base rate.
    tubes.setFactor (factorIndex);
}
} // namespace ModellingDSP

/*
 * Runs the per-channel noise gates and the input and output volumes on the audio thread, and
 * measures the input level for calibration. Volume targets are atomics that any thread may write.
 * The audio thread compares each target with the last value it applied, and it ramps only once a
 * block has played since prepare. The calibrator shares its results through atomics and a restart
 * request, which the audio thread serves at its next sample.
 */
#include "core/InputStage.h"

namespace ModellingDSP::KorvaneDSP
{
OneKnobGate::OneKnobGate()
{
    prepare (44100.0f);
}

void OneKnobGate::prepare (float sampleRate)
{
    // The cutoff is knob × 10 Hz, so 10 Hz at the default knob of 1. This makes the gate's
    // open-or-shut choice reach the gain as a glide, not a step.
    smoother.updateCoefficients (FilterType::lowPass, knob * 10.0f, sampleRate, 0.5f, 1.0f);
}

void OneKnobGate::setParameter (int index, float value)
{
    if (static_cast<Setting> (index) != Setting::threshold)
        return;
    // The threshold is kept as a linear amplitude for the per-sample comparison: -40 dB gives
    // 10^-2 = 0.01.
    threshold.store (std::pow (10.0f, value / 20.0f));
    thresholdDb.store (value);
}

float OneKnobGate::processSample (float x)
{
    // At -149 dB or below, or with a NaN threshold, the sample passes untouched and the smoother
    // keeps its state.
    if (! (thresholdDb.load (std::memory_order_relaxed) > -149.0f))
        return x;
    const float target = std::abs (x) > threshold.load (std::memory_order_relaxed) ? 1.0f : 0.0f;
    gain = smoother.processSample (target);
    return x * gain;
}
} // namespace ModellingDSP::KorvaneDSP

InputStage::InputStage()
{
    // gates[0] serves channel 0 and gates[1] serves channel 1; any further channels pass ungated.
    gates.add (new ModellingDSP::KorvaneDSP::OneKnobGate());
    gates.add (new ModellingDSP::KorvaneDSP::OneKnobGate());
}

void InputStage::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* g : { &inputGain, &outputGain })
    {
        g->prepare (spec);
        g->setRampDurationSeconds (0.20000000298023224); // 0.2f widened: kept for bit-exactness
    }
    // Both volumes start at their current targets, and reset() drops any ramp, so the first block
    // after a prepare does not glide from an old volume.
    appliedInputDb = inputTargetDb.load();
    appliedOutputDb = outputTargetDb.load();
    inputGain.setGainDecibels (appliedInputDb);
    outputGain.setGainDecibels (appliedOutputDb);
    inputGain.reset();
    outputGain.reset();
    playing = false;
    for (auto* gate : gates)
        gate->prepare ((float) spec.sampleRate);
}

void InputStage::cleanInput (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept
{
    const int channels = juce::jmin (numChannels, buffer.getNumChannels());
    if (channels > 0 && numSamples > 0)
        ModellingDSP::KorvaneDSP::limitSamples (
            juce::dsp::AudioBlock<float> (buffer.getArrayOfWritePointers(), (size_t) channels,
                                          (size_t) juce::jmin (numSamples, buffer.getNumSamples())),
            sampleLimit);
}

void InputStage::setGateThreshold (float dB)
{
    for (auto* gate : gates)
        gate->setParameter (ModellingDSP::KorvaneDSP::OneKnobGate::Setting::threshold, dB);
}

void InputStage::applyTarget (juce::dsp::Gain<float>& gain, float& applied, float target, bool ramp)
{
    // Only a changed target touches the gain. For example, going from -3 dB to a target of 0 dB
    // ramps over 0.2 s while playing, or jumps at once before the first played block.
    if (target != applied)
    {
        applied = target;
        gain.setGainDecibels (target);
        if (! ramp)
            gain.reset(); // the ramp's start moves to the target
    }
}

void InputStage::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const auto n = block.getNumSamples();
    const auto channels = block.getNumChannels();
    if (channels > 0)
    {
        auto* left = block.getChannelPointer (0);
        for (size_t i = 0; i < n; ++i)
            left[i] = gates[0]->processSample (left[i]);
    }
    if (channels > 1)
    {
        auto* right = block.getChannelPointer (1);
        for (size_t i = 0; i < n; ++i)
            right[i] = gates[1]->processSample (right[i]);
    }
    // The gates act before the input volume, so their threshold is compared with the level before
    // gain.
    applyTarget (inputGain, appliedInputDb, inputTargetDb.load (std::memory_order_relaxed), playing);
    inputGain.process (context);
}

void InputStage::processOutput (const juce::dsp::ProcessContextReplacing<float>& context)
{
    applyTarget (outputGain, appliedOutputDb, outputTargetDb.load (std::memory_order_relaxed), playing);
    playing = true;
    outputGain.process (context);
    ModellingDSP::KorvaneDSP::limitSamples (context.getOutputBlock(), sampleLimit);
}

Calibrator::Calibrator (KorvaneBase::ParameterManager& p) : parameters (p)
{
}

void Calibrator::prepare (double sampleRate)
{
    // The window holds half a second of samples, with at least one: 48000 Hz gives 24000 samples.
    window.setSize (1, juce::jmax (1, (int) (sampleRate * 0.5)), false, true, false);
    window.clear();
    position = 0;
}

void Calibrator::clearResults()
{
    std::fill (std::begin (results), std::end (results), 0.0f);
    position = 0;
    accepted = 0;
    average = -100.0f;
    adjustment = 0.0f;
    window.clear();
    finished = false;
}

void Calibrator::start()
{
    restart (true);
}
void Calibrator::reset()
{
    restart (false);
}

void Calibrator::restart (bool arm)
{
    // While armed, the audio thread owns the results, so only a request is posted. If process
    // finished and disarmed between the two loads, exchange takes the request back and this thread
    // clears the results itself. If exchange finds the request already taken, the audio thread has
    // cleared them.
    if (armed.load())
    {
        restartRequested = true;
        // Finished meanwhile: nothing measures any more, so the request is served here.
        if (armed.load() || ! restartRequested.exchange (false))
            return;
    }
    clearResults();
    if (arm)
        armed = true;
}

void Calibrator::process (float x)
{
    // The relaxed load keeps the exchange off most samples; the exchange lets each request clear
    // the results once.
    if (restartRequested.load (std::memory_order_relaxed) && restartRequested.exchange (false))
        clearResults();
    if (finished.load())
        return;

    if (accepted.load() < windowCount)
    {
        const int length = window.getNumSamples();
        if (length <= 0)
            return;
        window.setSample (0, position, x);
        if (++position < length)
            return;

        position = 0;
        const float* data = window.getReadPointer (0);
        double sum = 0.0;
        for (int i = 0; i < length; ++i)
            sum += (double) data[i] * (double) data[i];
        const float rms = (float) std::sqrt (sum / length);
        // A window at or below this RMS, or a NaN one, is dropped without being counted.
        if (! (rms > 0.00031622776f))
            return;

        const float level = juce::jmax (-100.0f, 20.0f * std::log10 (rms));
        average = (average.load() + level) * 0.5f;
        results[accepted.load()] = level;
        ++accepted;
        return;
    }

    // This runs on the first sample after the sixteenth accepted window. For example, a mean of
    // -34 dB gives -28 - (-34) = +6 dB, which is set on "inVolume" through its normalised range.
    float sum = 0.0f;
    for (float r : results)
        sum += r;
    average = sum / (float) windowCount;
    adjustment = -28.0f - average.load();
    if (auto* p = parameters.valueTreeState.getParameter ("inVolume"))
        parameters.setValueFromAnyThread (*p, p->convertTo0to1 (adjustment.load()));
    finished = true;
    armed = false;
}

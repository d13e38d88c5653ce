/*
 * Runs a per-sample loop on channel 0. Each input is pushed into a linear-interpolating delay
 * line, and an onset detector compares a fast and a slow level follower. A detected onset asks
 * moveTapIfDue to crossfade to the next of seven taps. The output is the sum of all taps weighted
 * by their smoothed gains, so outside a crossfade only one tap is heard. prepare must run first;
 * until it does, process leaves the block unchanged.
 */
#include "core/DoubleTracker.h"
#include <algorithm>
#include <cmath>

DoubleTracker::DoubleTracker()
{
    tapGains[0].setCurrentAndTargetValue (1.0f);
    for (int j = 1; j < numTaps; ++j)
        tapGains[(size_t) j].setCurrentAndTargetValue (0.0f);
}

void DoubleTracker::prepare (juce::dsp::ProcessSpec spec)
{
    // The delay line is prepared for a single channel, whatever the host spec says.
    spec.numChannels = 1;
    sampleRate = (float) spec.sampleRate;
    slowCoeff = std::exp (-8.0f / sampleRate);
    fastCoeff = std::exp (-12.0f / sampleRate);

    // Room for the longest tap at the top of the wobble, at any rate.
    const float longestMs = 10.2f + *std::max_element (tapOffsetsMs.begin(), tapOffsetsMs.end());
    const int needed = (int) std::ceil (sampleRate * longestMs / 1000.0f) + 2;
    if (needed > delayLine.getMaximumDelayInSamples())
        delayLine.setMaximumDelayInSamples (needed);
    delayLine.prepare (spec);

    lfoSampleRate = spec.sampleRate;
    lfoRate = 2.0;

    // All seven gains ramp over about 20 ms worth of steps at the prepared rate, and that ramp is
    // the crossfade length.
    const int rampSteps = (int) std::floor (spec.sampleRate * (double) 0.02f);
    for (auto& gain : tapGains)
        gain.reset (rampSteps);

    prepared = true;
}

bool DoubleTracker::detectOnset (float x) noexcept
{
    const float a = std::abs (x);
    slowLevel = (1.0f - slowCoeff) * a + slowCoeff * slowLevel;
    fastLevel = (1.0f - fastCoeff) * a + fastCoeff * fastLevel;
    const float difference = std::sqrt (fastLevel) - std::sqrt (slowLevel);

    // An onset needs a rising edge above 0.0025 while the detector is armed; it re-arms only after
    // the difference has gone negative, so one note gives one onset.
    const bool onset = previousDifference > 0.0f && difference > 0.0025f && onsetState == 0;
    if (onset)
        onsetState = 1;
    else if (onsetState == 1 && previousDifference < 0.0f)
        onsetState = 0;

    previousDifference = difference;
    return onset;
}

bool DoubleTracker::anyGainRamping() const noexcept
{
    for (auto& gain : tapGains)
        if (gain.isSmoothing())
            return true;
    return false;
}

void DoubleTracker::moveTapIfDue (bool onset) noexcept
{
    // The hold-off counts down one step per sample from 1764, which is 40 ms at 44100 Hz; prepare
    // does not rescale it for other rates.
    if (onset && state == 0 && holdOffCounter == 0.0f)
        state = 2;

    holdOffCounter = juce::jmax (0.0f, holdOffCounter - 1.0f);

    // A move waits until the previous crossfade has finished.
    if (state == 2 && ! anyGainRamping())
    {
        // The tap index wraps from 6 back to 0; the new target starts a fresh crossfade, and the
        // hold-off restarts.
        tapIndex = (tapIndex + 1) % numTaps;
        for (int j = 0; j < numTaps; ++j)
            tapGains[(size_t) j].setTargetValue (j == tapIndex ? 1.0f : 0.0f);
        state = 0;
        holdOffCounter = holdOffReload;
    }
}

void DoubleTracker::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    if (! prepared || block.getNumChannels() == 0)
        return;

    float* samples = block.getChannelPointer (0);
    const auto numSamples = block.getNumSamples();
    const double phaseStep = juce::MathConstants<double>::twoPi * lfoRate / lfoSampleRate;

    for (size_t i = 0; i < numSamples; ++i)
    {
        const float x = samples[i];
        delayLine.pushSample (0, x);
        moveTapIfDue (detectOnset (x));

        const float wobbleMs = (float) std::sin (lfoPhase) * 0.2f + 10.0f;
        lfoPhase += phaseStep;
        if (lfoPhase >= juce::MathConstants<double>::twoPi)
            lfoPhase -= juce::MathConstants<double>::twoPi;

        float sum = 0.0f;
        for (int j = 0; j < numTaps; ++j)
        {
            // For example, tap 5 at a wobble of 10 ms and 48000 Hz reads 48000 * 42 / 1000 = 2016
            // samples back.
            const float delaySamples = sampleRate * (wobbleMs + tapOffsetsMs[(size_t) j]) / 1000.0f;
            // Only the last read moves the read position on.
            sum += delayLine.popSample (0, delaySamples, j == numTaps - 1) * tapGains[(size_t) j].getNextValue();
        }
        samples[i] = sum;
    }
}

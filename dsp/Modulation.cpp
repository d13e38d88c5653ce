/*
 * Implements the tremolo and the chorus. In each block, prepare first delivers pending settings,
 * then sizes every ramp to the smoothing length for the rate and sets up its filter or delay line.
 * applyParameter turns a setting index into either a ramp target or a plain field. processSample
 * delivers settings, steps each ramp one sample, advances a phase in cycles with advancePhase and
 * builds an LFO from it. Tremolo blends a smoothed square gain with a triangle gain. Chorus drives
 * a fractional delay with a sine and triangle blend, feeds its last output back, tilts the tone
 * and crossfades wet and dry at equal power.
 */
#include "dsp/Modulation.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

void Tremolo::prepare (float rate)
{
    deliverSettings();
    sampleRate = rate;
    const int n = LinearRamp::smoothingLength (rate);
    rateRamp.reset (n);
    depthRamp.reset (n);
    shapeRamp.reset (n);
    // 11.3f written out in full, as are the other widened single-precision constants kept for bit-exactness.
    squareSmoother.updateCoefficients (FilterType::lowPass, 11.300000190734863f, rate, 0.5f, 1.0f);
}

void Tremolo::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::shape: shapeRamp.setTarget (value); break;
        case Setting::rate:
            // The rate arrives as 0 to 1. NaN becomes 0, the value is clamped, then it is mapped
            // through rateRange, so the ramp holds hertz: 0 gives 2.62 and 1 gives 12.98.
            rateRamp.setTarget (
                rateRange.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, std::isnan (value) ? 0.0f : value)));
            break;
        case Setting::depth: depthRamp.setTarget (value); break;
        default: break;
    }
}

float Tremolo::processSample (float x)
{
    deliverSettings();

    const float r = rateRamp.getNext();
    const float d = depthRamp.getNext();
    const float f = shapeRamp.getNext();

    // The increment is in cycles per sample. For example, 5 Hz at 44100 gives about 0.000113 per
    // sample.
    phase = advancePhase (phase, r / sampleRate);
    // The square is 0 for the first half of each cycle and 1 for the second. The 11.3 Hz low-pass
    // rounds its edges into o.
    const float sq = phase >= 0.5f ? 1.0f : 0.0f;
    const float o = squareSmoother.processSample (sq);
    // The triangle runs from 1 at phase 0, down to -1 at phase 0.5, and back to 1.
    const float tri = 2.0f * std::abs (2.0f * phase - 1.0f) - 1.0f;

    const float oxd = o * x * d;
    // This is the square path, weighted by shape. Its gain is (1 - d) + o * d, so at depth 1 it
    // swings between 0 and 1.
    const float first = ((1.0f - d) * x + oxd) * f;
    const double dd = (double) d;
    // This is the triangle path, weighted by 1 - shape. Its gain runs from 1 - d (at tri = -1) up
    // to 1 (at tri = 1). For example, d = 0.5 gives a gain that moves between 0.5 and 1.
    const double second = (1.0 - (double) f) * ((((double) tri * dd + (1.0 - dd)) * 0.5 + 0.5) * (double) x);
    return (float) ((double) first + second);
}

//==============================================================================
void Chorus::prepare (float rate)
{
    deliverSettings();
    sampleRate = rate;
    const int n = LinearRamp::smoothingLength (rate);
    for (auto* ramp : { &baseDelay, &rateRamp, &depthRamp, &toneRamp, &offsetRamp, &shapeRamp })
        ramp->reset (n);
    // The delay buffer length is the truncated result of usableRate for this rate.
    line.allocate (truncToInt ((double) usableRate (rate)));
    toneRecord.setup (rate, 600.0f);
}

void Chorus::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::baseDelay: baseDelay.setTarget (value); break;
        case Setting::rate: rateRamp.setTarget (value); break;
        case Setting::depth: depthRamp.setTarget (value); break;
        case Setting::mix: mix = value; break;
        case Setting::feedback: feedback = value; break;
        case Setting::width: width = value; break;
        case Setting::tone: toneRamp.setTarget (value); break;
        case Setting::offset: offsetRamp.setTarget (value); break;
        case Setting::shape: shapeRamp.setTarget (value); break;
        default: break;
    }
}

float Chorus::processSample (float x)
{
    deliverSettings();

    const float r = rateRamp.getNext();
    const float p = depthRamp.getNext();
    const float D = baseDelay.getNext();
    const float t = toneRamp.getNext();
    const float m = shapeRamp.getNext();
    const float o = offsetRamp.getNext();

    phase = advancePhase (phase, r / sampleRate);
    // The offset shifts the sine's phase by that fraction of a cycle. 6.2831855 is 2 pi in single
    // precision.
    const float s = std::sin ((o + phase) * 6.2831855f);
    // The offset shifts the triangle's phase like the sine's, so the oscillator keeps its
    // mean (a level offset would move the average delay with "width").
    const float q = advancePhase (phase, o);
    const float lfo = s * m + (1.0f - m) * (2.0f * std::abs (2.0f * q - 1.0f) - 1.0f);

    // The previous output is subtracted, so a positive feedback value is fed back inverted.
    line.push (x - lastOutput * feedback);
    // The delay in samples is depth * lfo * width plus the base delay in milliseconds converted to
    // samples. For example, D = 0.5 ms at 44100 gives 22.05 samples, and p = 0.5 with width 20
    // moves it by up to 10 samples either way.
    float y = line.pop (p * (lfo * width) + D * sampleRate / 1000.0f, true);

    const float l = toneRecord.processLowPass (y);
    const float e = (t - 0.5f) * 2.0f;
    // This equals y + e * ((y - l) - l). With t = 0.5 the signal is unchanged, t = 1 gives twice
    // the high part, and t = 0 gives twice the low part.
    y = (y - l) * e - e * l + y;
    lastOutput = y;

    float w = mix;
    // Mix values above 0.5 are compressed, so a mix of 1 acts as 0.75.
    if (w > 0.5f)
        w = (w - 0.5f) * 0.5f + 0.5f;
    // This is an equal-power crossfade over a quarter turn. At w = 0.5, both the sine and cosine
    // weights are about 0.707.
    const float a = w * 1.5707964f;
    return std::sin (a) * y + std::cos (a) * x;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

/*
 * Shapes a sample through a knee on positive input, a bias offset, a drive, and a selectable
 * curve, then subtracts the curve of the offset alone so that input near zero gives output near
 * zero. It then blocks DC, optionally low-passes, and mixes in the scaled dry signal.
 * applyParameter maps each Setting index to a field or a filter setting.
 */
#include "dsp/DriveClipper.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

void YallowerDistortion::prepare (float rate)
{
    deliverSettings();
    biasFilter.prepare (rate);
    blocker.prepare (rate);
    tone.prepare (rate);
    arctanShaper.prepare (rate);
}

void YallowerDistortion::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::gain: gainValue = value; break;
        case Setting::gainMultiplier: multiplier = value; break;
        case Setting::offset: offsetValue = value; break;
        case Setting::positiveScale: posScale = value; break;
        case Setting::cleanBlend: clean = value; break;
        case Setting::level: levelValue = value; break;
        case Setting::biasFilterFrequency: biasFilter.setParameter (Filter::Setting::frequency, value); break;
        case Setting::biasAmount: bias = value; break;
        case Setting::knee: kneeValue = value; break;
        case Setting::curve: curveValue = truncToInt (value); break;
        case Setting::toneFrequency:
            toneHz = value;
            tone.setFrequency (value);
            break;
        default: break;
    }
}

// Curve 0 clamps to ±1 and applies y - y³/3, so it stays within ±2/3. Curve 1 is plain arctangent,
// curve 2 is arctanShaper, and any other value passes v through.
float YallowerDistortion::applyCurve (float v)
{
    switch (curveValue)
    {
        case 0:
        {
            const double y = (double) juce::jlimit (-1.0f, 1.0f, v);
            return (float) (-0.3333333 * (y * y * y) + y);
        }
        case 1: return std::atan (v);
        case 2: return arctanShaper.process (v);
        default: return v;
    }
}

float YallowerDistortion::processSample (float x)
{
    deliverSettings();

    if (x > 0.0f && kneeValue > 0.0f)
        x = x * positiveKneeFactor (x, kneeValue);

    const float b = biasFilter.processSample (x);
    const float d = std::abs (std::min (b, 0.0f) * bias) + x;

    // Worked example: offset 2, gain 3 and multiplier 1 give o 0.2 and e 4. Then d 0.1 gives v 1.2
    // and w 0.8, so curve 0 yields 0.6667 - 0.6293 = 0.0373.
    const double o = 0.1 * (double) offsetValue;
    const double e = 1.0 + (double) (gainValue * multiplier);
    const float v = (float) ((double) (float) (o + (double) d) * e);
    const float w = (float) (o * e);

    const float cv = applyCurve (v);
    const float cw = applyCurve (w);
    float s = cv - cw;
    // Positive results are scaled by posScale, which starts at 0, so that half is muted until it
    // is set.
    if (s > 0.0f)
        s = s * posScale;

    s = blocker.processSample (s);
    if (toneHz < 22000.0f)
        s = tone.processSample (s);

    return (float) ((double) (s * levelValue) + (double) clean * ((double) d * 10.0));
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

/*
 * Shapes one tube stage per sample: gained input, a bias from the low-passed negative swings of
 * that input, a selectable curve, DC blocking, optional tone filters and a dry path.
 * deliverSettings runs first in prepare and in every processSample, before any filter state is
 * touched.
 */
#include "dsp/Tube.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

namespace
{
const float atanHigh = std::atan (0.5f);
const float atanLow = std::atan (0.025f);
}

float ArctanShaper::process (float x)
{
    float y;
    // Beyond 0.5 and -0.025 the curve continues as an arctangent of the excess scaled by 1 -
    // atan(threshold)², about 0.785 and 0.9994, meeting plain atan exactly at each threshold.
    if (x >= 0.5f)
        y = atanHigh - std::atan (x - 0.5f) * (atanHigh * atanHigh - 1.0f);
    else if (x <= -0.025f)
        y = -atanLow - std::atan (x + 0.025f) * (atanLow * atanLow - 1.0f);
    else
        y = std::atan (x);
    return dcBlocker.processSample (y);
}

//==============================================================================
Tube::Tube()
{
    prepare (44100.0f);
}

void Tube::prepare (float rate)
{
    deliverSettings();
    arctanShaper.prepare (rate);
    outputBlocker.prepare (rate);
    sampleRate = rate;
    biasFilter.prepare (rate);
    dryRecord.reset();
    dryRecord.setup (rate, dryCutoff);
    toneLowPass.reset();
    shelf.reset();
    toneLowPass.prepare (rate);
    shelf.prepare (rate);
}

void Tube::applyParameter (int index, float value)
{
    // Indices outside the 18 Setting values fall to default and are ignored.
    switch (static_cast<Setting> (index))
    {
        case Setting::biasAmount: bias = value; break;
        case Setting::knee: kneeValue = value; break;
        case Setting::upperLimit: upper = value; break;
        case Setting::lowerLimit: lower = value; break;
        case Setting::drive: setDrive (value); break;
        case Setting::biasFilterFrequency: biasFilter.setParameter (Filter::Setting::frequency, value); break;
        case Setting::biasFilterQ: biasFilter.setParameter (Filter::Setting::q, value); break;
        case Setting::dryGain: dry = value; break;
        case Setting::dryHighPassCutoff:
            dryCutoff = value;
            dryRecord.setup (sampleRate, value);
            break;
        case Setting::dcBlockerTime: outputBlocker.setTime (value); break;
        case Setting::inputGain1: gain1 = value; break;
        case Setting::inputGain2: gain2 = value; break;
        case Setting::filterPlacement: placement = truncToInt (value); break;
        case Setting::shelfFrequency: shelf.setParameter (Filter::Setting::frequency, value); break;
        case Setting::toneLowPassFrequency: toneLowPass.setParameter (Filter::Setting::frequency, value); break;
        case Setting::biasOffset: offset = value; break;
        case Setting::positiveScale: posScale = value; break;
        case Setting::shaperMode: mode = truncToInt (value); break;
        default: break;
    }
}

void Tube::setDrive (float value)
{
    // usableDrive turns NaN into 1 and any |k| below 1e-6 into ±1e-6, since shape divides by kk,
    // tanh(kk) and atan(kk).
    kk = usableDrive (value);
    tanhKK = std::tanh (kk);
    atanKK = std::atan (kk);
}

// Inline in processSample: two calls per sample, mostly the first cases.
[[gnu::always_inline]] inline float Tube::shape (float v, float off)
{
    const float u = v + off;

    switch (mode)
    {
        // Mode 2 divides by atan(kk), so u = 1 gives exactly 1 at any drive; any mode other than 1
        // to 3 uses the knee curve below.
        case 3: return arctanShaper.process (u * kk) / kk;
        case 2: return std::atan (u * kk) / atanKK;
        case 1: return fastTanh (u * kk) / tanhKK;
        default: break;
    }

    if (u > kneeValue)
    {
        if (u > upper)
            return upper;
        float t = u - kneeValue;
        // With upper > 1, t reaches 1 at u = upper, where c = 1.5t - 0.5t³ also reaches 1. Knee
        // 1.5, upper 4, u 2.75: t 0.5, c 0.6875, output 3.21875.
        if (upper > 1.0f)
            t = t / (upper - kneeValue);
        const float t2 = t * t;
        const float c = (float) (1.5 * (double) t * (1.0 - (double) t2 / 3.0));
        return kneeValue + (upper - kneeValue) * c;
    }

    if (u > 0.0f)
        return u;

    if (lower > u)
        return lower;
    float w = u;
    if (lower < -1.0f)
        w = w / std::abs (lower);
    return std::abs (lower) * fastTanh (w * kk) / tanhKK;
}

float Tube::processSample (float x)
{
    deliverSettings();

    float a = (gain1 * gain2) * x;
    if (a > 0.0f)
        a = a * positiveKneeFactor (a, kneeValue);

    const float b = biasFilter.processSample (a);
    // Only negative low-passed excursions raise the bias: b = -0.2 with bias 1 gives 0.2 + offset,
    // while any b ≥ 0 gives offset alone.
    const float biasValue = std::abs (std::min (b, 0.0f) * bias) + offset;

    if (placement == 1)
        a = toneLowPass.processSample (shelf.processSample (a));

    const float d = shape (a, biasValue);
    // Subtracting the curve at the bias alone makes d - e zero for zero input in the stateless
    // modes 0 to 2, since both calls then see u = biasValue.
    const float e = shape (biasValue, 0.0f);
    float f = outputBlocker.processSample (d - e);

    if (placement == 2)
        f = toneLowPass.processSample (shelf.processSample (f));

    if (f > 0.0f)
        f = f * posScale;

    float g = x * dry;
    if (dryCutoff > 22.0f)
        g = dryRecord.processHighPass (g);

    // The shaped path is subtracted from the dry one; with the default dry gain 0 the output is
    // -f.
    return g - f;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

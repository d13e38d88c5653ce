/*
 * Runs the rectified band and the tilt's setup. Every entry point first delivers posted settings,
 * and each Scratcher setting that arrives re-runs prepareAt at the stored rate, which recomputes
 * the gain and prepares both one-poles again.
 */
#include "dsp/Shaping.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

void Scratcher::prepare (float rate)
{
    deliverSettings();
    prepareAt (rate);
}

void Scratcher::prepareAt (float rate)
{
    // Gain falls with the square root of the rate usableRate returns: a returned 88200 gives about
    // 0.707.
    gainCompensation = std::sqrt (44100.0 / usableRate (rate));
    sampleRate = rate;
    highPass.prepare (rate);
    lowPass.prepare (rate);
}

void Scratcher::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::corner:
            highPass.setFrequency (value);
            lowPass.setFrequency (value);
            break;
        case Setting::amount: amount = value; break;
        case Setting::highMode: highMode = value == 1.0f; break;
        default: break;
    }
    prepareAt (sampleRate);
}

float Scratcher::processSample (float x)
{
    deliverSettings();
    const float a = highMode ? highPass.record.processHighPass (x) : lowPass.record.processLowPass (x);
    // Dry plus the absolute value of the scaled band, worked in double: x 0.1, band -0.2, amount
    // 0.5 and gain 1 give 0.2.
    return (float) (std::abs ((double) (a * amount) * gainCompensation) + (double) x);
}

void SimpleToneControl::prepare (float rate)
{
    deliverSettings();
    // At 44100 the tone ramps over floor(44100 x 0.02) = 882 samples.
    tone.reset (LinearRamp::smoothingLength (rate));
    record.setup (rate, 600.0f);
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

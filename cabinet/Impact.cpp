/*
 * Implements the impact shaper: a table of six envelope-follower settings, parameter handling that
 * turns the amount into a wet factor and a gain and picks a table row, and the per-sample path.
 * Both prepare and processSample call deliverSettings first, so pending settings apply before
 * rates are set or a sample is computed.
 */
#include "cabinet/Impact.h"
#include <cmath>

namespace ModellingDSP
{
const Impact::Algorithm Impact::algorithms[6] = {
    { "IMPACT I", 0.01f, 0.3f, 0, -0.43533394f }, { "IMPACT II", 0.01f, 0.3f, 2, -2.0f },
    { "IMPACT III", 0.01f, 0.3f, 0, -2.0f },      { "IMPACT IV", 2.01f, 8.3f, 0, -0.43533394f },
    { "IMPACT V", 2.01f, 8.3f, 2, -2.0f },        { "IMPACT VI", 2.01f, 8.3f, 0, -2.0f },
};

Impact::Impact()
{
    envelope.holdMs = 0.0f;
    envelope.linearRelease = false;
    envelope.recomputeRmsCoefficient();
    selectRow (0);
}

void Impact::selectRow (int row)
{
    const auto& a = algorithms[row];
    envelope.attackMs = a.attackMs;
    envelope.releaseMs = a.releaseMs;
    envelope.mode = a.detector;
    envelope.timeFactor = a.logCoefficient;
    envelope.recomputeCoefficients();
}

void Impact::applyParameter (int index, float value)
{
    if (index == 0)
    {
        // For value 1, amount is 0.08 and gain is -1.1 dB (about 0.881); for value 1.5, amount is
        // 0.12 and gain is -1.65 dB (about 0.827).
        amount = 0.08f * value;
        const float db = -1.1f * value;
        gain = db > -100.0f ? (float) std::pow (10.0, (double) db / 20.0) : 0.0f;
    }
    else if (index == 1)
    {
        // A non-finite or huge value becomes -1. A value outside 0 to 5 keeps the previous row's
        // envelope settings, while getAlgorithm still reports it.
        algorithm = std::isfinite (value) && std::abs (value) < 1.0e6f ? (int) value : -1;
        if (algorithm >= 0 && algorithm < 6)
            selectRow (algorithm);
    }
}

void Impact::prepare (float newRate)
{
    deliverSettings();
    sampleRate = newRate;
    envelope.sampleRate = newRate;
    envelope.rmsSampleRate = newRate;
    envelope.recomputeRmsCoefficient();
    envelope.recomputeCoefficients();
    envelope.reset();
    shelfFilter.prepare (newRate);
    peakFilter.prepare (newRate);
}

float Impact::processSample (float x)
{
    deliverSettings();
    const float s = shelfFilter.processSample (peakFilter.processSample (x));
    const float w = std::tanh (0.5f * s);
    const float e = envelope.process (x);
    // For example, amount 0.08 with envelope 0.2 gives k = 0.48; the wet copy is always driven by
    // the filtered signal, never by the envelope.
    const float k = juce::jlimit (0.0f, 1.0f, amount * (float) ((double) e * 30.0));
    return (w * k + x) * gain;
}
} // namespace ModellingDSP

/*
 * Processes one channel of an octave fuzz. The input is soft-clipped by a normalised atan drive
 * and low-passed at 60 Hz. A flip-flop then gates its positive half with a sign that alternates
 * every second zero crossing, giving the octave down. The octave up comes from a high-passed,
 * half-rectified input folded through a cosine, DC-blocked and driven again. Both octaves are
 * summed with the dry signal.
 */
#include "dsp/Octave.h"
#include "dsp/Tube.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

void DunmarrowSingle::prepare (float rate)
{
    deliverSettings();
    sampleRate = rate;
    preLowPass.setup (rate, 60.0f);
    postLowPass.setup (rate, 5000.0f);
    upHighPass.setup (rate, 600.0f);
    blocker.prepare (rate);
}

void DunmarrowSingle::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::drive:
            // A drive of 0 gives 1 for both stages, and a drive of 1 gives 4 for the input and 7
            // for the octave up.
            inputDrive = 3.0f * value + 1.0f;
            upDrive = 6.0f * value + 1.0f;
            break;
        case Setting::upLevel: upLevel = value / 10.0f; break;
        case Setting::downLevel: downLevel = value / 10.0f * 2.0f; break;
        case Setting::dryLevel: dryLevel = value / 10.0f; break;
        default: break;
    }
}

float DunmarrowSingle::processSample (float x)
{
    deliverSettings();

    const float di = usableDrive (inputDrive);
    // Dividing by atan(di) keeps an input of ±1 at ±1 whatever the drive.
    const float a = std::atan (di * x) / std::atan (di);
    const float b = preLowPass.processLowPass (a);

    const int s = (b > 0.0f) - (b < 0.0f);
    // Every change of sign, including to or from 0, counts. The flip inverts on every second
    // change, which halves the frequency.
    if (s != lastSign)
    {
        if (++counter > 1)
        {
            flip = -flip;
            counter = 0;
        }
    }
    lastSign = s;
    // atan(flip) is ±pi/4, so only the positive half of b passes, with its sign alternating each
    // flip period.
    const float divided = -2.0f * std::max (b, 0.0f) * std::atan (flip);
    const float down = postLowPass.processLowPass (divided);

    const float g = upHighPass.processHighPass (x);
    // The negative half is reduced to a fifth before the cosine fold.
    const float q = g < 0.0f ? 0.2f * g : g;
    float h = std::cos (std::abs (q) * 10.0f);
    h = blocker.processSample (h);

    const float du = usableDrive (upDrive);
    float u = std::atan ((h < 0.0f ? 0.2f * h : h) * du) / std::atan (du);
    if (u < 0.0f)
        u = 0.08f * u;

    return (down * downLevel + u * upLevel) + x * dryLevel;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

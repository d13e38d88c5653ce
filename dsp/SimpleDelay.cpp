/*
 * Runs the delay one sample at a time: settings are delivered, smoothed values are read from their
 * ramps, and the input plus scaled feedback enters the line. Taps are read at tap time plus
 * offset, and the wet sum is toned, then mixed with the dry input. Capacity only sets the ring
 * length inside storage sized in prepare.
 */
#include "dsp/SimpleDelay.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

void SimpleDelay::prepare (float rate)
{
    deliverSettings();
    sampleRate = rate;
    // At a returned rate of 48000 this reserves 600000 samples.
    line.allocate (truncToInt (maximumLineSeconds * usableRate (rate)));
    setLineMaximum ((double) capacityMs * (double) rate / 1000.0);

    // floor(rate x 0.2) steps: 8820 at 44100; reset jumps each ramp straight to its target.
    const int n = LinearRamp::lengthFor (rate, 0.2f);
    for (auto* ramp : { &tap1, &tap2, &tap3, &level2, &level3, &offset, &feedback, &mix })
        ramp->reset (n);
    tone.prepare (rate);
}

void SimpleDelay::setLineMaximum (double samples)
{
    // The 2e9 cap keeps the sample count inside int range before truncation.
    line.setMaximumDelay (truncToInt (std::min (samples, 2.0e9)));
}

void SimpleDelay::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::tap1: tap1.setTarget (value); break;
        case Setting::tap2: tap2.setTarget (value); break;
        case Setting::tap3: tap3.setTarget (value); break;
        case Setting::level2: level2.setTarget (value); break;
        case Setting::level3: level3.setTarget (value); break;
        case Setting::offset: offset.setTarget (value); break;
        case Setting::feedback: feedback.setTarget (value); break;
        case Setting::mix: mix.setTarget (value); break;
        case Setting::capacity:
            capacityMs = value;
            // A capacity setting reserves twice its length: 1000 ms at 48000 Hz gives 96000
            // samples.
            setLineMaximum (2.0 * (double) value * (double) sampleRate / 1000.0);
            break;
        case Setting::tone: tone.setParameter (SimpleToneControl::Setting::tone, value); break;
        default: break;
    }
}

float SimpleDelay::processSample (float x)
{
    deliverSettings();

    const float t1 = tap1.getNext(), t2 = tap2.getNext(), t3 = tap3.getNext();
    const float l2 = level2.getNext(), l3 = level3.getNext();
    const float o = offset.getNext(), fb = feedback.getNext(), m = mix.getNext();

    const float norm = l2 + l3 + 1.0f;
    // Feedback is divided by the summed tap levels: fb 0.6 with levels 0.5 and 0.5 feeds back 0.3
    // of the last wet sample, and a zero sum turns feedback off.
    const float in = (norm != 0.0f ? fb / norm : 0.0f) * lastWet + x;
    // A non-finite input would circulate for ever in the feedback loop.
    line.push (std::isfinite (in) ? in : 0.0f);

    // Growth: the line's storage already holds the largest line, so a grown capacity
    // only lengthens the ring (and empties it, as a new line would be).
    for (float t : { t1, t2, t3 })
    {
        if (capacityMs < t + o)
        {
            // A 2000 ms tap with no offset against a 1500 ms capacity raises it to 3000 ms.
            capacityMs = (t + o) * 1.5f;
            setLineMaximum ((double) capacityMs * (double) sampleRate / 1000.0);
        }
    }

    const float a = line.pop ((o + t1) * sampleRate / 1000.0f, false);
    const float b = line.pop ((t2 + o) * sampleRate / 1000.0f, false);
    const float c = line.pop ((t3 + o) * sampleRate / 1000.0f, true);

    // Tap 1 always counts at unit level; taps 2 and 3 count only with a positive time.
    const float wet = c * (t3 > 0.0f ? l3 : 0.0f) + (a + b * (t2 > 0.0f ? l2 : 0.0f));
    // Stored before the tone, so the feedback path is untoned.
    lastWet = wet;

    const float y = tone.processSample (wet);
    // The sines make an equal-power mix: mix 0.5 weights both by about 0.707, mix 0 is dry only
    // and mix 1 wet only.
    return std::sin (m * 1.5707964f) * y + std::sin ((1.0f - m) * 1.5707964f) * x;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

/*
 * Turns the stack's settings into filter tuning and runs one of three signal paths per sample.
 * Settings pass through the mailbox, and each delivered one updates a field and re-runs prepareAt,
 * which retunes, resets and prepares the five filters and derives the tilt corners from mid.
 * processSample then picks the three-band split, the tilt mode or the full network, in that order
 * of precedence.
 */
#include "dsp/ToneStack.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

// The filters are built at the table's frequencies and Q at 44100 Hz; the one-pole
// blocks and the tilt wait for the first prepare.
ToneStack::ToneStack() = default;

void ToneStack::setParameter (int index, float value)
{
    // The unlimited bass and mid indexes share the slot of their limited twins, so the
    // later of two writes wins.
    switch (static_cast<Setting> (index))
    {
        // Bass is held in 0.06 to 1, so a posted 0 arrives as 0.06; mid is held in 0.14 to 1 the
        // same way.
        case Setting::bass: mailbox.post (bassSlot, juce::jlimit (0.06f, 1.0f, value)); break;
        case Setting::bassUnlimited: mailbox.post (bassSlot, value); break;
        case Setting::mid: mailbox.post (midSlot, juce::jlimit (0.14f, 1.0f, value)); break;
        case Setting::midUnlimited: mailbox.post (midSlot, value); break;
        // Other indexes from 0 to 18 keep their own slot; any other index goes to slot 19, which
        // applyParameter ignores.
        default: mailbox.post (index >= 0 && index < otherSlot ? index : otherSlot, value); break;
    }
}

void ToneStack::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::lowMidWeight: lowMidWeight = value; break;
        case Setting::trebleWeight: trebleWeight = value; break;
        case Setting::midWeight: midWeight = value; break;
        case Setting::frequencyA: frequencyA = value; break;
        case Setting::frequencyB: frequencyB = value; break;
        case Setting::frequencyCD: frequencyCD = value; break;
        case Setting::frequencyE: frequencyE = value; break;
        case Setting::qACDE: qACDE = value; break;
        case Setting::qB: qB = value; break;
        case Setting::bass: bass = value; break;
        case Setting::mid: mid = value; break;
        case Setting::treble: treble = value; break;
        case Setting::dryAmount: dryAmount = value; break;
        case Setting::trebleReference: trebleReference = value; break;
        case Setting::tiltMode: tiltMode = truncToInt (value); break;
        // Both switches turn on only for exactly 1.0.
        case Setting::threeBand: threeBand = value == 1.0f; break;
        case Setting::noInteraction: noInteraction = value == 1.0f; break;
        default: break;
    }
    // Any delivered setting, even an ignored one, retunes and resets every filter.
    prepareAt (sampleRate);
}

void ToneStack::prepare (float rate)
{
    deliverSettings();
    prepareAt (rate);
}

void ToneStack::prepareAt (float rate)
{
    sampleRate = rate;

    A.setFrequencyAndQ (frequencyA, qACDE);
    C.setFrequencyAndQ (frequencyCD, qACDE);
    D.setFrequencyAndQ (frequencyCD, qACDE);
    B.setFrequencyAndQ (frequencyB, qB);
    E.setFrequencyAndQ (frequencyE, qACDE);
    for (auto* f : { &A, &C, &D, &B, &E })
    {
        f->reset();
        f->prepare (rate);
    }

    tiltHighPass.prepare (rate);
    tiltLowPass.prepare (rate);

    // Mid sets the tilt: 0.25 gives -0.5, 0.5 gives 0, and a NaN mid gives 0.
    tilt = juce::jlimit (-1.0f, 1.0f, std::isnan (mid) ? 0.0f : 2.0f * mid - 1.0f);
    tiltHighPass.setFrequency (22.0f);
    tiltLowPass.setFrequency (22000.0f);
    // Both corners open to 22 Hz and 22 kHz first, then one of them moves: tilt -1 lowers the low
    // pass to 234 Hz, and tilt 1 raises the high pass to 1064 Hz.
    if (tilt < 0.0f)
        tiltLowPass.setFrequency (lowPassRange.convertFrom0to1 (std::abs (1.0f - std::abs (tilt))));
    else if (tilt > 0.0f)
        tiltHighPass.setFrequency (highPassRange.convertFrom0to1 (std::abs (tilt)));
}

float ToneStack::processSample (float x)
{
    deliverSettings();

    const float b = bass, m = mid, t = treble;

    if (threeBand)
    {
        const float lp = E.processSample (x);
        const float hp = A.processSample (x);
        // With bass, mid and treble at 1, the three parts add back to exactly x.
        const float band = x - lp - hp;
        return band * m + (hp * t + lp * b);
    }

    if (tiltMode == 1)
    {
        // Both one-poles run every sample, whichever way the tilt points.
        const float h = tiltHighPass.processSample (x);
        const float l = tiltLowPass.processSample (x);
        const float d = tilt;
        float y = d > 0.0f ? h * d + (1.0f - d) * x : x;
        if (d < 0.0f)
            y = std::abs (d) * l + (1.0f - std::abs (d)) * x;
        return y;
    }

    float tPrime = t;
    if (m > 0.5f)
    {
        const float r = trebleReference;
        // Mid above 0.5 rescales treble around trebleReference: mid 1, treble 1 and reference 0.5
        // give 0.8.
        tPrime = r + (float) ((double) (2.0f * (t - r)) * (1.0 + (double) (2.0f * m * -0.35f)));
    }

    // A runs on every sample of this path, whether or not noInteraction later restores t.
    const float a = A.processSample (x);
    if (noInteraction)
        tPrime = t;

    float s = a * (tPrime * trebleWeight);
    s = m * midWeight * C.processSample (x) + s;
    // E's low-passed output feeds both D and B, so E must run before them.
    const float e = E.processSample (x);
    s = D.processSample (e) * lowMidWeight + s;
    s = s - B.processSample (e) * b;

    if (! noInteraction)
    {
        if (m > 0.5f)
            s = (float) ((double) s * (1.0 + (double) (2.0f * m - 1.0f) * -0.21));
        if (t > 0.5f)
            s = (float) ((double) s * (1.0 + (double) (2.0f * t - 1.0f) * -0.21));
    }

    // dryAmount defaults to 0, so by default only the filtered sum comes out, doubled.
    return (x * dryAmount + s) * 2.0f;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

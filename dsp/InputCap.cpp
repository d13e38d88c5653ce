/*
 * Applies a smoothed gain to a sample stream, optionally with a treatment chosen by mode. Settings
 * posted by setParameter are picked up by deliverSettings at the start of prepare and of each
 * processSample, so they change only between samples. Mode 0 splits the signal with record's
 * high-pass, and modes 1 to 3 set the filter to low-, high- or band-pass. In modes 1 and 2 the
 * treatment is scaled by where the gain lies between the bounds.
 */
#include "dsp/InputCap.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

void InputCap::setParameter (int index, float value)
{
    // Indices outside 0..7 are posted as 8.
    mailbox.post (index >= 0 && index < 8 ? index : 8, value);
}

void InputCap::prepare (float rate)
{
    // Pending settings land first, so record.setup sees the current capFrequency.
    deliverSettings();
    prepareAt (rate);
}

void InputCap::prepareAt (float rate)
{
    sampleRate = rate;
    filter.prepare (rate);
    record.setup (rate, capFrequency);
    gain.reset (LinearRamp::smoothingLength (rate));
}

void InputCap::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::capFrequency:
            capFrequency = value;
            filter.setParameter (Filter::Setting::frequency, value);
            break;
        case Setting::capQ: filter.setParameter (Filter::Setting::q, value); break;
        case Setting::enabled: enabled = value == 1.0f; break;
        case Setting::mode:
            mode = truncToInt (value);
            // Mode 0 and any other value leave the filter type as it was.
            if (mode == 1)
                filter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::svfLowPass));
            else if (mode == 2)
                filter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::svfHighPass));
            else if (mode == 3)
                filter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::svfBandPass));
            break;
        case Setting::gain: gain.setTarget (value); break;
        case Setting::lowerBound: lowerBound = value; break;
        case Setting::upperBound: upperBound = value; break;
        case Setting::amount: amount = value; break;
        default: break;
    }

    // In mode 0 every setting change reruns prepareAt, which rebuilds record and resets the gain
    // ramp.
    if (mode == 0)
        prepareAt (sampleRate);
}

// Share of the treatment for gain g: 0 at the lower bound, 1 at the upper one. Bounds
// that do not enclose a range give no treatment.
float InputCap::treatmentAmount (float g) const noexcept
{
    const float span = upperBound - lowerBound;
    if (! (span > 0.0f))
        return 0.0f;
    // With bounds 0.5 and 1.5, a gain of 1.0 gives 0.5 and a gain of 2.0 gives 1.
    const float limited = std::min (std::max (g, lowerBound), upperBound);
    return (limited - lowerBound) / span;
}

float InputCap::processSample (float x)
{
    deliverSettings();

    const float g = gain.getNext();
    if (! enabled)
        return x * g;

    // c is the gain clipped to [0, lowerBound]; a negative gain gives 0.
    const float c = g < 0.0f ? 0.0f : std::min (lowerBound, g);

    switch (mode)
    {
        case 0:
        {
            const float h = record.processHighPass (x);
            // The low part keeps full gain, and the high part is scaled by c·amount.
            return (x - h) * g + c * h * amount;
        }
        case 1:
        {
            const float f = treatmentAmount (g);
            const float y = filter.processSample (x);
            // Mode 1 adds the scaled filtered signal, while mode 2 subtracts it.
            return (y * f * amount + x) * g;
        }
        case 2:
        {
            const float f = treatmentAmount (g);
            const float y = filter.processSample (x);
            return (x - y * f * amount) * g;
        }
        case 3:
        {
            const float y = filter.processSample (x);
            // The band part keeps full gain, and the rest is scaled by c.
            return c * (x - y) + y * g;
        }
        // An unknown mode returns the input with no gain applied.
        default: return x;
    }
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

/*
 * Implements the two equaliser blocks. ProportionalQ drives one Filter fixed to the peak type: a
 * gain or fixedQ setting passes through applyGain, which posts both the gain and a Q derived from
 * it to the filter. The filter only takes these values once its own settings are delivered, which
 * happens inside processIfActive. LowHigh splits the input with one of two one-pole low-passes and
 * weights the low part and the remainder by the two knob gains.
 */
#include "dsp/Equalising.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

ProportionalQ::ProportionalQ()
{
    // Both values are posted to the filter's mailbox, and deliverSettings applies them at once, so
    // the filter is already a 0 dB peak when construction ends.
    filter.setParameter (Filter::Setting::gain, 0.0f);
    filter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::peak));
    filter.deliverSettings();
}

// Q grows linearly with the gain magnitude and is held between 0.11 and 0.7. For example, 6 dB
// gives 6/12·0.7 = 0.35, 1 dB gives 0.058 and is raised to 0.11, and 24 dB gives 1.4 and is capped
// at 0.7.
float ProportionalQ::qForGain (float g, bool fixed) noexcept
{
    if (fixed)
        return 0.7f;
    const float c = std::abs (g) / 12.0f * 0.7f;
    return c < 0.11f ? 0.11f : std::min (c, 0.7f);
}

void ProportionalQ::prepare (float rate)
{
    deliverSettings();
    filter.prepare (rate);
}

void ProportionalQ::applyGain()
{
    filter.setParameter (Filter::Setting::gain, gainDb);
    filter.setParameter (Filter::Setting::q, qForGain (gainDb, fixedQ));
}

void ProportionalQ::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::frequency: filter.setParameter (Filter::Setting::frequency, value); break;
        case Setting::gain:
            gainDb = value;
            applyGain();
            break;
        case Setting::fixedQ:
            // Only an exact 1.0 turns fixed Q on; any other value uses the gain-proportional Q.
            fixedQ = value == 1.0f;
            applyGain();
            break;
        default: break;
    }
}

float ProportionalQ::processSample (float x)
{
    deliverSettings();
    return filter.processIfActive (x);
}

//==============================================================================
void LowHigh::prepare (float rate)
{
    deliverSettings();
    prepareAt (rate);
}

void LowHigh::prepareAt (float rate)
{
    sampleRate = rate;
    mainRecord.setup (rate, mainFrequency);
    secondRecord.setup (rate, secondFrequency);
}

void LowHigh::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::lowGain: lowGain = knobGain (value); break;
        case Setting::highGain: highGain = knobGain (value); break;
        case Setting::mainFrequency:
            mainFrequency = value;
            prepareAt (sampleRate);
            break;
        case Setting::secondFrequency:
            secondFrequency = value;
            prepareAt (sampleRate);
            break;
        default: break;
    }
}

float LowHigh::processSample (float x)
{
    deliverSettings();
    // Both records run on every sample, so whichever one is chosen below has a current state.
    const float la = mainRecord.processLowPass (x);
    const float lb = secondRecord.processLowPass (x);
    // If either gain is under 0.1 (knob below 0.05), the split uses the second frequency's
    // low-pass. For example, a low knob of 0.04 gives a gain of 0.08 and selects lb.
    const float e = ((double) lowGain < 0.1 || (double) highGain < 0.1) ? lb : la;
    // With both gains at 1 this returns e + x - e, which is the input again.
    return lowGain * e + (x - e) * highGain;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

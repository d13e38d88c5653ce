#include "dsp/PowerAmp.h"
#include "dsp/DspMath.h"
#include "dsp/Tube.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

namespace
{
// Names that act as their index, and the three that only store a value.
const std::pair<const char*, int> namesOfIndexes[] = { { "def", 0 },          { "ingain", 1 },  { "outgain", 2 },
                                                       { "poop", 3 },         { "pee", 4 },     { "presenceQ", 7 },
                                                       { "presenceFreq", 8 }, { "depthQ", 10 }, { "depthFreq", 11 } };
const char* const storingNames[] = { "handlePresenceAndDepth", "presence", "depth" };

// u / (1 + u / k) with the quotient in single precision and the rest in double.
inline float rational (float u, float k, float sign) noexcept
{
    return (float) ((double) u / (1.0 + (double) sign * (double) (u / k)));
}
} // namespace

void PowerAmp::deliverSettings()
{
    mailbox.deliver (
        [this] (int slot, float value)
        {
            if (slot < numIndexes)
                applyIndex (slot, value);
            else
                applyName (slot - numIndexes, value);
        });
}

void PowerAmp::setParameter (int index, float value)
{
    if (index >= 0 && index < numIndexes)
        mailbox.post (index, value);
}

void PowerAmp::setParameter (const juce::String& name, float value)
{
    for (auto [n, index] : namesOfIndexes)
        if (name == n)
            mailbox.post (index, value);
    for (int i = 0; i < 3; ++i)
        if (name == storingNames[i])
            mailbox.post (numIndexes + i, value);
}

void PowerAmp::prepare (float rate)
{
    deliverSettings();
    sampleRate = rate;
    halfA.prepare (rate);
    halfB.prepare (rate);
    blockerA.prepare (rate);
    blockerB.prepare (rate);
    presenceFilter.prepare (rate);
    depthFilter.prepare (rate);
    shelfBefore.prepare (rate);
    shelfAfter.prepare (rate);
    rectifiedFilter.prepare (rate);
    band.setSampleRate (rate);
}

void PowerAmp::applyIndex (int index, float value)
{
    switch (index)
    {
        case 0: model = truncToInt (value); break;
        case 1: inGain = value; break;
        case 2: outGain = value; break;
        case 3: rectifiedFeed = value; break;
        case 4: linearFeed = value; break;
        case 5: rationalDry = value; break;
        case 6:
            presenceDepthMode = truncToInt (value);
            if (presenceDepthMode == 1)
            {
                presenceFilter.setParameter (Filter::typeIndex, filterTypeSetting (FilterType::bandPass));
                depthFilter.setParameter (Filter::typeIndex, filterTypeSetting (FilterType::bandPass));
            }
            else if (presenceDepthMode == 2)
            {
                presenceFilter.setParameter (Filter::typeIndex, filterTypeSetting (FilterType::highShelf));
                depthFilter.setParameter (Filter::typeIndex, filterTypeSetting (FilterType::lowShelf));
            }
            break;
        case 7: presenceFilter.setParameter (Filter::qIndex, value); break;
        case 8: presenceFilter.setParameter (Filter::frequencyIndex, value); break;
        case 9:
            presence = value;
            presenceFilter.setParameter (Filter::gainIndex, value);
            break;
        case 10: depthFilter.setParameter (Filter::qIndex, value); break;
        case 11: depthFilter.setParameter (Filter::frequencyIndex, value); break;
        case 12:
            depth = value;
            depthFilter.setParameter (Filter::gainIndex, value);
            break;
        case 13:
        {
            master = value;
            const float m = juce::jlimit (0.5f, 1.0f, std::isnan (value) ? 0.5f : value);
            shelfBefore.setParameter (Filter::gainIndex, (m - 0.5f) / 0.5f * -shelfDepth);
            shelfAfter.setParameter (Filter::gainIndex, (m - 0.5f) / 0.5f * -(shelfDepth * shelfRatio));
            break;
        }
        case 14: shelfMode = truncToInt (value); break;
        case 16: shelfDepth = value; break;
        case 17:
            shelfBefore.setParameter (Filter::frequencyIndex, value);
            shelfAfter.setParameter (Filter::frequencyIndex, value);
            break;
        case 18: shelfRatio = value; break;
        case 19:
            shelfBefore.setParameter (Filter::qIndex, value);
            shelfAfter.setParameter (Filter::qIndex, value);
            break;
        case 20: k1 = value; break;
        case 21: kn = value; break;
        case 22: kp = value; break;
        case 23: k2 = value; break;
        case 24: kn2 = value; break;
        case 25: kp2 = value; break;
        case 26: bandOn = value != 0.0f; break;
        case 27: bandAmount = value; break;
        case 28: band.setup (sampleRate, value); break;
        case 29: bandKind = truncToInt (value); break;
        case 30: rectifiedFilter.setParameter (Filter::frequencyIndex, value); break;
        case 31: rectifiedAmount = value; break;
        case 32: rectifiedFilter.setParameter (Filter::qIndex, value); break;
        case 33:
            rectifiedMode = truncToInt (value);
            if (rectifiedMode == 1)
                rectifiedFilter.setParameter (Filter::typeIndex, filterTypeSetting (FilterType::svfHighPass));
            else if (rectifiedMode == 2)
                rectifiedFilter.setParameter (Filter::typeIndex, filterTypeSetting (FilterType::svfLowPass));
            else if (rectifiedMode == 3)
                rectifiedFilter.setParameter (Filter::typeIndex, filterTypeSetting (FilterType::bandPassSkirt));
            break;
        case 34: atanDry = value; break;
        case 35:
            blockerA.setTime (value);
            blockerB.setTime (value);
            break;
        case 36: bypass = value == 1.0f; break;
        default: break;
    }
}

// By name, the mode and the two amounts are stored without touching the filters.
void PowerAmp::applyName (int nameIndex, float value)
{
    switch (nameIndex)
    {
        case 0: presenceDepthMode = truncToInt (value); break;
        case 1: presence = value; break;
        case 2: depth = value; break;
        default: break;
    }
}

[[gnu::always_inline]] inline float PowerAmp::rationalStage (float s) const
{
    const float t = k2 * s;
    return s <= 0.0f ? rational (t, kn2, -1.0f) : rational (t, kp2, 1.0f);
}

float PowerAmp::processSample (float x)
{
    deliverSettings();

    const float g = inGain;
    const float c = master < 0.5f ? 1.0f : 1.0f - 1.8f * (std::min (master, 1.0f) - 0.5f);

    float P = presenceFilter.processSample (x);
    float D = depthFilter.processSample (x);
    if (presenceDepthMode == 1)
    {
        P = P * presence;
        D = D * depth;
    }
    else
    {
        P = (P - x) * c;
        D = (D - x) * c;
    }

    if (bypass)
        return presenceDepthMode > 0 ? (x + P + D) * g : x * g;

    if (shelfMode > 0)
        x = shelfBefore.processSample (x);

    if (bandOn)
    {
        const float l = bandKind != 0 ? band.processLowPass (x) : band.processHighPass (x);
        x = x + l * bandAmount;
    }
    const float xPrime = x;

    float y = x * g;

    if (presenceDepthMode > 0)
    {
        if (g < 1.0f)
        {
            y = y + g * P + g * D;
        }
        else
        {
            const float f = presenceDepthMode == 2 ? 0.4f : 1.0f;
            const double t = 1.0 + (double) (g * 0.3f * f);
            y = y + (float) (t * (double) P) + (float) (t * (double) D);
        }
    }

    float z;
    if (model != 0)
    {
        float pos = y, neg = -y;
        if (y > 0.0f)
            pos = y * positiveKneeFactor (y, 1.5f);
        if (y < 0.0f)
            neg = std::abs (y) * positiveKneeFactor (std::abs (y), 1.5f);

        const float la = halfA.processSample (pos);
        const float lb = halfB.processSample (neg);
        const float biasA = std::min (la, 0.0f);
        const float biasB = std::min (lb, 0.0f);

        const float gd = usableDrive (g);
        const float pa = std::atan ((pos - 1.5f + 0.5f * biasA) * gd);
        const float pb = std::atan ((neg - 1.5f + 0.5f * biasB) * gd);
        const double norm = (double) std::atan (gd);
        const float s = (float) (1.5 * (double) pa / norm) - (float) (1.5 * (double) pb / norm);
        z = blockerA.processSample (s);
    }
    else
    {
        const float u = k1 * y;
        float A1, B1;
        if (y > 0.0f)
        {
            A1 = rational (u, kp, 1.0f);
            B1 = rational (u, kn, 1.0f);
        }
        else
        {
            A1 = rational (u, kn, -1.0f);
            B1 = rational (u, kp, -1.0f);
        }

        float s = linearFeed * y + A1;
        if (y > 0.0f)
            s = s + std::abs (rectifiedFeed * y);

        const float sa = blockerA.processSample (s);
        const float sb = blockerB.processSample (B1);
        z = rationalDry * y + (rationalStage (sa) + rationalStage (sb));
    }

    if (shelfMode >= 2)
        z = shelfAfter.processSample (z);

    if (rectifiedMode > 0)
        z = z + std::abs (rectifiedFilter.processSample (z)) * rectifiedAmount;

    z = z * outGain;
    return std::atan (xPrime) * atanDry + z;
}

//==============================================================================
PowerAmpSingle::PowerAmpSingle()
{
    mainRecord.setup (44100.0f, mainCutoff);
    setDriveKnob (0.5f);
}

void PowerAmpSingle::prepare (float rate)
{
    deliverSettings();
    sampleRate = rate;
    highRecord.setup (rate, highCutoff);
    lowRecord.setup (rate, lowCutoff);
    blocker.prepare (rate);
    mainRecord.setup (rate, mainCutoff);
}

void PowerAmpSingle::setupBands()
{
    highRecord.setup (sampleRate, highCutoff);
    lowRecord.setup (sampleRate, lowCutoff);
}

void PowerAmpSingle::setDriveKnob (float v)
{
    knob = v;
    const float k = juce::jlimit (0.1f, 0.9f, std::isnan (kneePosition) ? 0.5f : kneePosition);
    if (v >= k)
    {
        mainGain = dbToGain (range * (v - k) / (1.0f - k));
        compensationGain = dbToGain (range * -0.5f * (v - k) / (1.0f - k));
    }
    else
    {
        mainGain = dbToGain (12.0f * v / k - 12.0f);
        if (v < 0.5f * k)
            mainGain = mainGain * v / (0.5f * k);
        compensationGain = 1.0f;
    }
}

void PowerAmpSingle::applyParameter (int index, float value)
{
    auto bandGain = [] (float v, float bandRange)
    { return v < 0.5f ? 2.0f * v : dbToGain (2.0f * (v - 0.5f) * bandRange); };

    switch (index)
    {
        case 0: range = value; break;
        case 1: positiveDrive = value; break;
        case 2: kneePosition = value; break;
        case 3:
            mainCutoff = value;
            mainRecord.setup (sampleRate, value);
            break;
        case 4: split = value != 0.0f; break;
        case 5:
            highCutoff = value;
            setupBands();
            break;
        case 6:
            lowCutoff = value;
            setupBands();
            break;
        case 7:
            highRange = value;
            setupBands();
            break;
        case 8:
            lowRange = value;
            setupBands();
            break;
        case 9: setDriveKnob (value); break;
        case 10: positiveScale = value; break;
        case 11: lowBandGain = bandGain (value, lowRange); break;
        case 12: highBandGain = bandGain (value, highRange); break;
        default: break;
    }
}

float PowerAmpSingle::processSample (float x)
{
    deliverSettings();

    float lo = 0.0f, hi = 0.0f, mid = 0.0f;
    if (split)
    {
        lo = lowRecord.processLowPass (x);
        hi = highRecord.processHighPass (x);
        mid = x - (lo + hi);
        lo = lo * lowBandGain;
        hi = hi * highBandGain;
        x = mid;
    }

    const float d = mainRecord.processHighPass (x);
    const float G = mainGain;
    float y = G < 1.0f ? x * G : d * G + (x - d);

    if (split)
        y = G >= 1.0f ? hi + (lo + y) : (hi + (mid + lo)) * G;

    y = y * 0.1f;

    float s = 0.0f;
    if (y > 0.0f)
        s = std::tanh (20.0f * y * positiveDrive) + 0.3f * y;
    else if (y < 0.0f)
        s = 0.3f * y + std::tanh (2.0f * y);

    float m = std::tanh (blocker.processSample (s) * 1.1f);
    m = (float) ((double) m / 0.11000000149011611) * 0.5f * compensationGain; // 0.11f widened: bit-exact
    if (m > 0.0f)
        m = m * positiveScale;
    return m;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

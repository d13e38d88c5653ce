/*
 * Implements the multi-model power amplifier and a single-ended power stage. PowerAmp's settings
 * are posted by index or by name into a mailbox. deliverSettings applies them at the start of
 * prepare and of each sample: slots below numIndexes go to applyIndex, and higher slots go to
 * applyName. Each sample, the presence and depth filters run on the dry input before optional
 * shelving and a band boost. Gain and the presence and depth terms are then added, and one of two
 * nonlinear models follows: biased push-pull atan halves, or rational waveshapers through DC
 * blockers. A post-shelf, a rectified term, output gain and an atan dry path complete the output.
 * PowerAmpSingle splits bands, applies knob-derived gain, clips asymmetrically and compensates
 * level.
 */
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
// These post into the slots that follow the index slots, at numIndexes + 0, 1 and 2.
const char* const storingNames[] = { "handlePresenceAndDepth", "presence", "depth" };

// u / (1 + u / k) with the quotient in single precision and the rest in double.
inline float rational (float u, float k, float sign) noexcept
{
    // The sign picks the direction that saturates towards k. For example, u = 2, k = 2, sign +1
    // gives 1. With sign -1, a negative u heads towards -k: u = -1, k = 2 gives about -0.667.
    return (float) ((double) u / (1.0 + (double) sign * (double) (u / k)));
}
} // namespace

void PowerAmp::deliverSettings()
{
    mailbox.deliver (
        [this] (int slot, float value)
        {
            // Slots at or above numIndexes carry the three name-only values.
            if (slot < numIndexes)
                applyIndex (slot, value);
            else
                applyName (slot - numIndexes, value);
        });
}

void PowerAmp::setParameter (int index, float value)
{
    // Indexes outside the index slots are ignored.
    if (index >= 0 && index < numIndexes)
        mailbox.post (index, value);
}

void PowerAmp::setParameter (const juce::String& name, float value)
{
    // Each matching entry posts, and an unknown name posts nothing.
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
    switch (static_cast<Setting> (index))
    {
        case Setting::model: model = truncToInt (value); break;
        case Setting::inputGain: inGain = value; break;
        case Setting::outputGain: outGain = value; break;
        case Setting::rectifiedFeed: rectifiedFeed = value; break;
        case Setting::linearFeed: linearFeed = value; break;
        case Setting::rationalDry: rationalDry = value; break;
        case Setting::presenceDepthMode:
            presenceDepthMode = truncToInt (value);
            // Mode 1 makes the filters band-passes, whose outputs processSample scales by presence
            // and depth. Mode 2 makes them shelves, whose gains come from the presence and depth
            // settings. Any other mode leaves the filter types as they are.
            if (presenceDepthMode == 1)
            {
                presenceFilter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::bandPass));
                depthFilter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::bandPass));
            }
            else if (presenceDepthMode == 2)
            {
                presenceFilter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::highShelf));
                depthFilter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::lowShelf));
            }
            break;
        case Setting::presenceQ: presenceFilter.setParameter (Filter::Setting::q, value); break;
        case Setting::presenceFrequency: presenceFilter.setParameter (Filter::Setting::frequency, value); break;
        case Setting::presence:
            presence = value;
            presenceFilter.setParameter (Filter::Setting::gain, value);
            break;
        case Setting::depthQ: depthFilter.setParameter (Filter::Setting::q, value); break;
        case Setting::depthFrequency: depthFilter.setParameter (Filter::Setting::frequency, value); break;
        case Setting::depth:
            depth = value;
            depthFilter.setParameter (Filter::Setting::gain, value);
            break;
        case Setting::master:
        {
            master = value;
            // NaN is read as 0.5, and the value is clamped to [0.5, 1]. The shelves cut from 0 dB
            // at 0.5 to -shelfDepth and -shelfDepth * shelfRatio at 1. For example, m = 0.75 with
            // depth 6 gives -3 dB before the stage. Changing depth or ratio only takes effect at
            // the next master setting.
            const float m = juce::jlimit (0.5f, 1.0f, std::isnan (value) ? 0.5f : value);
            shelfBefore.setParameter (Filter::Setting::gain, (m - 0.5f) / 0.5f * -shelfDepth);
            shelfAfter.setParameter (Filter::Setting::gain, (m - 0.5f) / 0.5f * -(shelfDepth * shelfRatio));
            break;
        }
        case Setting::shelfMode: shelfMode = truncToInt (value); break;
        case Setting::shelfDepth: shelfDepth = value; break;
        case Setting::shelfFrequency:
            shelfBefore.setParameter (Filter::Setting::frequency, value);
            shelfAfter.setParameter (Filter::Setting::frequency, value);
            break;
        case Setting::shelfRatio: shelfRatio = value; break;
        case Setting::shelfQ:
            shelfBefore.setParameter (Filter::Setting::q, value);
            shelfAfter.setParameter (Filter::Setting::q, value);
            break;
        case Setting::rationalScale: k1 = value; break;
        case Setting::rationalNegative: kn = value; break;
        case Setting::rationalPositive: kp = value; break;
        case Setting::secondScale: k2 = value; break;
        case Setting::secondNegative: kn2 = value; break;
        case Setting::secondPositive: kp2 = value; break;
        case Setting::bandOn: bandOn = value != 0.0f; break;
        case Setting::bandAmount: bandAmount = value; break;
        // The band is set up at the current sampleRate. prepare later calls setSampleRate with the
        // new rate.
        case Setting::bandCutoff: band.setup (sampleRate, value); break;
        case Setting::bandKind: bandKind = truncToInt (value); break;
        case Setting::rectifiedFrequency: rectifiedFilter.setParameter (Filter::Setting::frequency, value); break;
        case Setting::rectifiedAmount: rectifiedAmount = value; break;
        case Setting::rectifiedQ: rectifiedFilter.setParameter (Filter::Setting::q, value); break;
        case Setting::rectifiedMode:
            rectifiedMode = truncToInt (value);
            if (rectifiedMode == 1)
                rectifiedFilter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::svfHighPass));
            else if (rectifiedMode == 2)
                rectifiedFilter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::svfLowPass));
            else if (rectifiedMode == 3)
                rectifiedFilter.setParameter (Filter::Setting::type, filterTypeSetting (FilterType::bandPassSkirt));
            break;
        case Setting::arctanDry: atanDry = value; break;
        case Setting::blockerTime:
            blockerA.setTime (value);
            blockerB.setTime (value);
            break;
        // Only exactly 1 bypasses.
        case Setting::bypass: bypass = value == 1.0f; break;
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
    // The second stage scales by k2, then saturates towards -kn2 below zero and towards kp2 above.
    // An input of 0 gives 0.
    return s <= 0.0f ? rational (t, kn2, -1.0f) : rational (t, kp2, 1.0f);
}

float PowerAmp::processSample (float x)
{
    deliverSettings();

    const float g = inGain;
    // c is 1 below a master of 0.5, then falls linearly to 0.1 at 1. For example, 0.75 gives 0.55.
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
        // Outside mode 1, P and D are only what each filter adds to x, scaled down as master
        // rises.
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
    // Taken after shelving and the band, but before gain, for the atan dry path.
    const float xPrime = x;

    float y = x * g;

    if (presenceDepthMode > 0)
    {
        if (g < 1.0f)
        {
            // Below unity gain, the presence and depth terms scale with g.
            y = y + g * P + g * D;
        }
        else
        {
            // At or above unity, they scale by 1 + 0.3 * g, reduced by 0.4 in mode 2. For example,
            // g = 2 gives 1.6 in mode 1 and 1.24 in mode 2.
            const float f = presenceDepthMode == 2 ? 0.4f : 1.0f;
            const double t = 1.0 + (double) (g * 0.3f * f);
            y = y + (float) (t * (double) P) + (float) (t * (double) D);
        }
    }

    float z;
    if (model != 0)
    {
        // Each half gets the knee only for its own polarity. The other polarity reaches it
        // unchanged, as a negative value. Zero leaves both halves at 0.
        float pos = y, neg = -y;
        if (y > 0.0f)
            pos = y * positiveKneeFactor (y, 1.5f);
        if (y < 0.0f)
            neg = std::abs (y) * positiveKneeFactor (std::abs (y), 1.5f);

        const float la = halfA.processSample (pos);
        const float lb = halfB.processSample (neg);
        // Only the negative part of each half's filtered output is used, as half-weight bias on
        // that half.
        const float biasA = std::min (la, 0.0f);
        const float biasB = std::min (lb, 0.0f);

        const float gd = usableDrive (g);
        const float pa = std::atan ((pos - 1.5f + 0.5f * biasA) * gd);
        const float pb = std::atan ((neg - 1.5f + 0.5f * biasB) * gd);
        const double norm = (double) std::atan (gd);
        // Each half is an atan centred at 1.5, normalised by atan(gd) and scaled by 1.5. Their
        // difference forms the push-pull output.
        const float s = (float) (1.5 * (double) pa / norm) - (float) (1.5 * (double) pb / norm);
        z = blockerA.processSample (s);
    }
    else
    {
        const float u = k1 * y;
        float A1, B1;
        // A1 saturates positive input towards kp and negative input towards -kn. B1 uses the
        // opposite constants.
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
        // The rectified feed is added only for positive y.
        if (y > 0.0f)
            s = s + std::abs (rectifiedFeed * y);

        const float sa = blockerA.processSample (s);
        const float sb = blockerB.processSample (B1);
        z = rationalDry * y + (rationalStage (sa) + rationalStage (sb));
    }

    // Shelf mode 1 uses only the pre-shelf, and 2 or more adds this post-shelf.
    if (shelfMode >= 2)
        z = shelfAfter.processSample (z);

    if (rectifiedMode > 0)
        z = z + std::abs (rectifiedFilter.processSample (z)) * rectifiedAmount;

    z = z * outGain;
    // The dry path is not scaled by outGain.
    return std::atan (xPrime) * atanDry + z;
}

//==============================================================================
PowerAmpSingle::PowerAmpSingle()
{
    // Set up at 44100 Hz so processing works before prepare. The knob at 0.5 derives its gains
    // from the default range and knee.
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
    // A NaN knee position is read as 0.5, and the value is clamped to [0.1, 0.9].
    const float k = juce::jlimit (0.1f, 0.9f, std::isnan (kneePosition) ? 0.5f : kneePosition);
    if (v >= k)
    {
        // Above the knee, gain rises from 0 dB to range dB at 1, and compensation cuts half as
        // many dB. For example, range 12, knee 0.5 and v = 0.75 give +6 dB and -3 dB.
        mainGain = dbToGain (range * (v - k) / (1.0f - k));
        compensationGain = dbToGain (range * -0.5f * (v - k) / (1.0f - k));
    }
    else
    {
        // Below the knee, gain runs from -12 dB up to 0 dB. Below half the knee it also fades
        // linearly to 0: knee 0.5 and v = 0.125 give -9 dB (about 0.355), halved to about 0.177.
        mainGain = dbToGain (12.0f * v / k - 12.0f);
        if (v < 0.5f * k)
            mainGain = mainGain * v / (0.5f * k);
        compensationGain = 1.0f;
    }
}

void PowerAmpSingle::applyParameter (int index, float value)
{
    // Below 0.5 the gain is linear from 0 to 1. Above that it rises in dB up to bandRange at 1, so
    // v = 0.75 with a range of 12 gives +6 dB. The range is read only when the band gain is set.
    auto bandGain = [] (float v, float bandRange)
    { return v < 0.5f ? 2.0f * v : dbToGain (2.0f * (v - 0.5f) * bandRange); };

    switch (static_cast<Setting> (index))
    {
        // Range and knee only affect the gains at the next driveKnob setting.
        case Setting::range: range = value; break;
        case Setting::positiveDrive: positiveDrive = value; break;
        case Setting::kneePosition: kneePosition = value; break;
        case Setting::mainCutoff:
            mainCutoff = value;
            mainRecord.setup (sampleRate, value);
            break;
        case Setting::split: split = value != 0.0f; break;
        case Setting::highCutoff:
            highCutoff = value;
            setupBands();
            break;
        case Setting::lowCutoff:
            lowCutoff = value;
            setupBands();
            break;
        case Setting::highRange:
            highRange = value;
            setupBands();
            break;
        case Setting::lowRange:
            lowRange = value;
            setupBands();
            break;
        case Setting::driveKnob: setDriveKnob (value); break;
        case Setting::positiveScale: positiveScale = value; break;
        case Setting::lowBand: lowBandGain = bandGain (value, lowRange); break;
        case Setting::highBand: highBandGain = bandGain (value, highRange); break;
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
        // The middle band is the remainder, so lo + mid + hi equals x before the band gains.
        mid = x - (lo + hi);
        lo = lo * lowBandGain;
        hi = hi * highBandGain;
        x = mid;
    }

    const float d = mainRecord.processHighPass (x);
    const float G = mainGain;
    // Below unity, the whole signal is scaled. Above it, only the main high-pass part is
    // amplified, and the rest passes unchanged.
    float y = G < 1.0f ? x * G : d * G + (x - d);

    if (split)
        y = G >= 1.0f ? hi + (lo + y) : (hi + (mid + lo)) * G;

    y = y * 0.1f;

    float s = 0.0f;
    // The positive side clips harder and scales with positiveDrive. Both sides keep a linear 0.3 *
    // y leak.
    if (y > 0.0f)
        s = std::tanh (20.0f * y * positiveDrive) + 0.3f * y;
    else if (y < 0.0f)
        s = 0.3f * y + std::tanh (2.0f * y);

    float m = std::tanh (blocker.processSample (s) * 1.1f);
    // Dividing by 0.11 and halving maps the tanh output range of ±1 to about ±4.55 before
    // compensation.
    m = (float) ((double) m / 0.11000000149011611) * 0.5f * compensationGain; // 0.11f widened: bit-exact
    if (m > 0.0f)
        m = m * positiveScale;
    return m;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

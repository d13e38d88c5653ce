/*
 * Implements a compressor and a gate around a shared envelope follower. The compressor optionally
 * low-passes its detector signal and takes a level, either from the follower or as an instant
 * absolute or RMS value. It turns that level into dB of reduction with a soft knee, optionally
 * smooths the reduction in dB, and applies it as a linear gain. The gate lets the follower smooth
 * a 0-or-1 threshold decision into a gain. prepare recomputes every coefficient from the stored
 * times at the real rate.
 */
#include "dsp/Dynamics.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

namespace
{
struct TimeConstantSet
{
    float follower, smoother;
};
// Each pair holds the follower's time factor and the gain smoother's. The third pair's follower
// factor is the one the compressor's constructor sets.
constexpr TimeConstantSet timeConstantSets[] = { { -2.0f, -1.5f }, { -1.0f, -1.0f }, { -0.43533394f, -0.43533394f } };

// The follower's decaying states are flushed to zero long before they turn denormal.
inline void flushFollower (EnvelopeFollower& f) noexcept
{
    f.envelope = KorvaneDSP::settleState (f.envelope, 1.0e-25f);
    f.rmsState = KorvaneDSP::settleState (f.rmsState, 1.0e-25f);
}

// Times of 0 or below are instant (coefficient 0).
inline float followerCoefficient (float k, float ms, float rate)
{
    // The coefficient is exp(k / samples). For k -2 and 3 ms at 48000 Hz, that is 144 samples and
    // exp(-0.0139) ≈ 0.986.
    return ms > 0.0f ? std::exp (k / (ms * rate * 0.001f)) : 0.0f;
}

inline double smootherCoefficient (float k, float rate, double seconds)
{
    // Same form with the time in seconds, computed in double for the gain smoother.
    return seconds > 0.0 ? std::exp ((double) k / ((double) rate * seconds)) : 0.0;
}

// Stores times and mode only; the coefficients come later from prepare, once the rate is known.
void configureFollower (EnvelopeFollower& f, float attackMs, float releaseMs, float timeFactor, int mode)
{
    f.attackMs = attackMs;
    f.holdMs = 0.0f;
    f.releaseMs = releaseMs;
    f.timeFactor = timeFactor;
    f.mode = mode;
    f.linearRelease = false;
}
} // namespace

//==============================================================================
AnalogCompressor::AnalogCompressor()
{
    configureFollower (follower, 0.1f, 50.0f, -0.43533394f, 2);
    // Until prepare runs, a coefficient of 1 makes the RMS state equal the last squared sample.
    follower.rmsCoeff = 1.0f;
}

void AnalogCompressor::prepare (float rate)
{
    deliverSettings();
    sampleRate = rate;
    follower.sampleRate = rate;
    follower.rmsSampleRate = rate;
    follower.rmsCoeff = 1.0f - std::exp (-628.31854f / rate);
    follower.rmsState = 0.0f;
    updateFollowerCoefficients();
    // Example: a 10 ms hold at 48000 Hz gives 480 samples.
    follower.holdSamples = truncToInt ((double) follower.holdMs * 0.001 * (double) rate);
    follower.envelope = 0.0f;
    updateSmootherCoefficients();
    smootherState = peakState = 0.0;

    // The detector filter stays the low-pass it was built as, at the block's rate.
    detectorFilter.reset();
    detectorFilter.prepare (rate);
}

void AnalogCompressor::updateFollowerCoefficients()
{
    follower.attackCoeff = followerCoefficient (follower.timeFactor, follower.attackMs, sampleRate);
    follower.releaseCoeff = followerCoefficient (follower.timeFactor, follower.releaseMs, sampleRate);
}

void AnalogCompressor::updateSmootherCoefficients()
{
    smootherAttack = smootherCoefficient (gainTimeConstant, sampleRate, attackSeconds);
    smootherRelease = smootherCoefficient (gainTimeConstant, sampleRate, releaseSeconds);
}

// An attack or release time in ms for the follower and for the gain smoother.
void AnalogCompressor::setTime (float ms, float& followerMs, float& followerCoeff, double& seconds,
                                double& smootherCoeff)
{
    followerMs = ms;
    followerCoeff = followerCoefficient (follower.timeFactor, ms, sampleRate);
    // The follower coefficient is always recomputed; the smoother's only when the time in seconds
    // has changed.
    if ((double) ms / 1000.0 != seconds)
    {
        seconds = (double) ms / 1000.0;
        smootherCoeff = smootherCoefficient (gainTimeConstant, sampleRate, seconds);
    }
}

void AnalogCompressor::setTimeConstants (int set)
{
    // Only three sets exist; other numbers take the nearest one.
    const auto& c = timeConstantSets[juce::jlimit (0, 2, set)];
    // Both coefficient pairs depend on these factors, so both are recomputed.
    follower.timeFactor = c.follower;
    gainTimeConstant = c.smoother;
    updateFollowerCoefficients();
    updateSmootherCoefficients();
}

void AnalogCompressor::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::threshold: threshold = value; break;
        case Setting::ratio:
            // Ratio 4 gives slope -0.75, so each dB above the threshold is cut by 0.75 dB. Ratios
            // above 23.9 are stored as negative infinity, while slope still uses the value itself.
            if (value != ratio)
            {
                // Ratios below 1 (or not numbers) would expand without limit: they count as 1.
                const float usable = value >= 1.0f ? value : 1.0f;
                slope = 1.0f / usable - 1.0f;
                ratio = value > 23.9f ? -std::numeric_limits<float>::infinity() : value;
            }
            break;
        case Setting::attack:
            setTime (value, follower.attackMs, follower.attackCoeff, attackSeconds, smootherAttack);
            break;
        case Setting::release:
            setTime (value, follower.releaseMs, follower.releaseCoeff, releaseSeconds, smootherRelease);
            break;
        case Setting::hold:
            follower.holdMs = value;
            follower.holdSamples = truncToInt ((double) value * 0.001 * (double) sampleRate);
            break;
        case Setting::kneeWidth:
            if (value != kneeWidth)
            {
                kneeWidth = value;
                halfWidth = value * 0.5f;
            }
            break;
        case Setting::smoothingMode: smoothingMode = truncToInt (value); break;
        case Setting::timeConstants: setTimeConstants (truncToInt (value)); break;
        case Setting::detector: follower.mode = truncToInt (value); break;
        case Setting::detectorFilter: detectorFilterValue = value; break;
        default: break;
    }
}

float AnalogCompressor::processSample (float x)
{
    deliverSettings();

    float s = x;
    // Detector filter values of 22 or below leave the detector signal unfiltered; the value only
    // switches the filter in.
    if (detectorFilterValue > 22.0f)
        s = detectorFilter.processSample (x);

    float d;
    // Mode 0 smooths the level through the follower and applies the reduction unsmoothed. Other
    // modes take an instant level and smooth the reduction in dB instead.
    if (smoothingMode == 0)
    {
        d = follower.process (s);
        flushFollower (follower);
    }
    else
    {
        switch (follower.mode)
        {
            case 0:
            case 1: d = std::abs (s); break;
            case 2:
                follower.rmsState = follower.rmsState + (s * s - follower.rmsState) * follower.rmsCoeff;
                flushFollower (follower);
                d = std::sqrt (std::max (follower.rmsState, 0.0f));
                break;
            default: d = s; break;
        }
    }

    const float L = d > 0.0f ? std::max (20.0f * std::log10 (d), -100.0f) : -100.0f;
    const float over = L - threshold;
    const float h = halfWidth;

    // Worked example: threshold -20, slope -0.75, knee 6 (h 3). A level of -6 is 14 dB over,
    // giving -10.5 dB. At the threshold the knee gives 9 × -0.375 / 6 = -0.5625 dB, and at 3 dB
    // over both formulas give -2.25.
    float r;
    if (over <= -h)
        r = 0.0f;
    else if (over <= h)
        r = (over + h) * (over + h) * (slope * 0.5f) / kneeWidth;
    else
        r = over * slope;

    double reduction;
    switch (smoothingMode)
    {
        case 0: reduction = r; break;
        case 1:
        {
            // Reductions are 0 or negative, so r at or above the state means the gain is
            // recovering and uses the release coefficient; deeper reduction uses attack.
            const double c = (double) r >= smootherState ? smootherRelease : smootherAttack;
            smootherState = (1.0 - c) * (double) r + c * smootherState;
            smootherState = KorvaneDSP::settleState (smootherState, 1.0e-25);
            reduction = smootherState;
            break;
        }
        case 2:
            // peakState jumps at once to a rise in r and falls toward deeper reduction through the
            // release coefficient. The smoother then follows it through the attack coefficient.
            peakState = std::max ((1.0 - smootherRelease) * (double) r + smootherRelease * peakState, (double) r);
            smootherState = (1.0 - smootherAttack) * peakState + smootherAttack * smootherState;
            smootherState = KorvaneDSP::settleState (smootherState, 1.0e-25);
            peakState = KorvaneDSP::settleState (peakState, 1.0e-25);
            reduction = smootherState;
            break;
        default: reduction = 0.0; break;
    }

    const float red = (float) reduction;
    // Example: -10.5 dB gives a gain of about 0.299, published as a reduction of about 0.701.
    const float gainValue = red > -100.0f ? std::pow (10.0f, 0.05f * red) : 0.0f;
    lastGainReduction.store (1.0f - gainValue, std::memory_order_relaxed);
    return x * gainValue;
}

//==============================================================================
SampleGate::SampleGate (const juce::String&)
{
    configureFollower (follower, 3.0f, 100.0f, -2.0f, 0);
}

// Uses the fixed factor -2 and the follower's current rate, whatever timeFactor holds.
float SampleGate::coefficient (float ms) const
{
    return followerCoefficient (-2.0f, ms, follower.sampleRate);
}

void SampleGate::prepare (float rate)
{
    deliverSettings();
    follower.sampleRate = rate;
    follower.rmsSampleRate = rate;
    follower.rmsCoeff = 1.0f - std::exp (-628.31854f / rate);
    follower.rmsState = 0.0f;
    follower.attackCoeff = coefficient (follower.attackMs);
    follower.releaseCoeff = coefficient (follower.releaseMs);
    follower.holdSamples = truncToInt ((double) follower.holdMs * 0.001 * (double) rate);
    follower.envelope = 0.0f;
}

void SampleGate::applyParameter (int index, float value)
{
    switch (static_cast<Setting> (index))
    {
        case Setting::attack:
            follower.attackMs = value;
            follower.attackCoeff = coefficient (value);
            break;
        case Setting::release:
            follower.releaseMs = value;
            follower.releaseCoeff = coefficient (value);
            break;
        // The threshold is stored as linear amplitude, so -40 dB becomes 0.01. At -100 dB or below
        // it is 0, and any nonzero sample opens the gate.
        case Setting::threshold: threshold = value > -100.0f ? std::pow (10.0f, 0.05f * value) : 0.0f; break;
        case Setting::hold:
            follower.holdMs = value;
            follower.holdSamples = truncToInt ((double) value * 0.001 * (double) follower.sampleRate);
            break;
        default: break;
    }
}

float SampleGate::processSample (float x)
{
    deliverSettings();
    // Only samples strictly above the threshold open the gate. The follower's response to this
    // 0-or-1 target is the gain.
    const float target = std::abs (x) > threshold ? 1.0f : 0.0f;
    const float g = follower.process (target);
    flushFollower (follower);
    lastGain.store (g, std::memory_order_relaxed);
    return g * x;
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

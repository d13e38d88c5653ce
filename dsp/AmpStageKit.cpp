/*
 * Building blocks for tube amplifier stages. SmoothedBiquad turns smoothed frequency, Q and gain
 * into cookbook biquad coefficients, recomputing them only when a smoothed value moves.
 * StageToneStack combines five such sections and two tilt filters into several tone-stack forms.
 * TubeGainStage runs input filtering, a triode or soft waveshaper, DC blocking, the tone stack, an
 * optional band split and a clipper; StereoGainStage drives two of them from one settings object
 * and an atomic gain mailbox. AmpCore runs a stage callback at the base rate or inside an
 * oversampler, changing the factor by fading out, re-preparing and fading in. SixBandEqualizer
 * chains six peak filters.
 */
#include "dsp/AmpStageKit.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

namespace
{
// Unnormalised coefficients of one section.
struct RawSection
{
    // a0 is kept so that recompute can divide every other coefficient by it.
    float b0, b1, b2, a0, a1, a2;
};

// A numerator over the denominator the cookbook's pass, band and notch forms share.
RawSection overCommonDenominator (float b0, float b1, float b2, float cw, float alpha)
{
    // The shared denominator is 1 + alpha, -2 cos w, 1 - alpha.
    return { b0, b1, b2, 1.0f + alpha, -2.0f * cw, 1.0f - alpha };
}

RawSection peakSection (float cw, float alpha, float A)
{
    // A scales alpha in the numerator and divides it in the denominator; at 0 dB A is 1, the two
    // match, and the section passes the signal unchanged.
    return { 1.0f + alpha * A, -2.0f * cw, 1.0f - alpha * A, 1.0f + alpha / A, -2.0f * cw, 1.0f - alpha / A };
}

RawSection lowShelfSection (float cw, float A, float sA)
{
    // At A = 1 the numerator and denominator coincide (2 + sA, -4 cw, 2 - sA), so a 0 dB shelf is
    // flat; the same holds for the high shelf.
    return { A * ((A + 1.0f) - (A - 1.0f) * cw + sA), 2.0f * A * ((A - 1.0f) - (A + 1.0f) * cw),
             A * ((A + 1.0f) - (A - 1.0f) * cw - sA), (A + 1.0f) + (A - 1.0f) * cw + sA,
             -2.0f * ((A - 1.0f) + (A + 1.0f) * cw),  (A + 1.0f) + (A - 1.0f) * cw - sA };
}

RawSection highShelfSection (float cw, float A, float sA)
{
    return { A * ((A + 1.0f) + (A - 1.0f) * cw + sA), -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cw),
             A * ((A + 1.0f) + (A - 1.0f) * cw - sA), (A + 1.0f) - (A - 1.0f) * cw + sA,
             2.0f * ((A - 1.0f) - (A + 1.0f) * cw),   (A + 1.0f) - (A - 1.0f) * cw - sA };
}

// The cookbook section of a type from cos and sin of the normalised frequency, alpha, the
// shelf and peak amplitude A and 2 sqrt (A) alpha; an unknown type passes the signal.
RawSection cookbookSection (int type, float cw, float sw, float alpha, float A, float sA)
{
    // type is a plain int cast to FilterType.
    switch (static_cast<FilterType> (type))
    {
        case FilterType::lowPass:
            return overCommonDenominator ((1.0f - cw) / 2.0f, 1.0f - cw, (1.0f - cw) / 2.0f, cw, alpha);
        case FilterType::highPass:
            return overCommonDenominator ((1.0f + cw) / 2.0f, -(1.0f + cw), (1.0f + cw) / 2.0f, cw, alpha);
        case FilterType::bandPassSkirt: return overCommonDenominator (sw / 2.0f, 0.0f, -sw / 2.0f, cw, alpha);
        case FilterType::bandPass: return overCommonDenominator (alpha, 0.0f, -alpha, cw, alpha);
        case FilterType::notch: return overCommonDenominator (1.0f, -2.0f * cw, 1.0f, cw, alpha);
        case FilterType::allPass: return overCommonDenominator (1.0f - alpha, -2.0f * cw, 1.0f + alpha, cw, alpha);
        case FilterType::peak: return peakSection (cw, alpha, A);
        case FilterType::lowShelf: return lowShelfSection (cw, A, sA);
        case FilterType::highShelf: return highShelfSection (cw, A, sA);
        // An unknown type gets the identity section.
        default: return { 1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f };
    }
}
} // namespace

//==============================================================================
void SmoothedBiquad::prepare (float rate)
{
    sampleRate = rate;
    // All three parameters ramp over about 2 ms of samples.
    const int steps = LinearRamp::lengthFor ((double) rate, 0.002f);
    frequency.reset (steps);
    q.reset (steps);
    gain.reset (steps);
    // Coefficients are computed at once so the first sample uses valid values.
    recompute();
}

void SmoothedBiquad::setTargets (float newFrequency, float newQ, float newGainDb)
{
    // Only the targets move here; process walks the coefficients toward them sample by sample.
    frequency.setTarget (newFrequency);
    q.setTarget (newQ);
    gain.setTarget (newGainDb);
}

void SmoothedBiquad::recompute() noexcept
{
    const float f = frequency.getCurrent(), qv = q.getCurrent(), g = gain.getCurrent();
    // The last-used values let process detect a change without computing any trigonometry.
    lastFrequency = f;
    lastQ = qv;
    lastGain = g;
    lastType = type;
    lastRate = sampleRate;

    // Unusable settings keep a stable section: Q above zero, frequency inside (0, rate / 2).
    const float rate = sampleRate > 0.0f ? sampleRate : 44100.0f;
    // Example: at 44100 Hz the frequency is capped at 22045.59 Hz. A non-finite frequency falls
    // back to 1000 Hz, and Q is held at 1e-4 or above.
    const float freq = juce::jlimit (1.0e-3f, rate * 0.4999f, std::isfinite (f) ? f : 1000.0f);
    const float qq = std::isfinite (qv) && qv > 1.0e-4f ? qv : 1.0e-4f;

    const float w = 2.0f * juce::MathConstants<float>::pi * freq / rate;
    const float cw = std::cos (w), sw = std::sin (w);
    const float alpha = sw / (2.0f * qq);
    // A is 10^(dB/40), so 6 dB gives about 1.41; the shelf and peak forms use this half-power
    // amplitude.
    const float A = std::pow (10.0f, g / 40.0f);
    const float sA = 2.0f * std::sqrt (A) * alpha;

    const auto raw = cookbookSection (type, cw, sw, alpha, A, sA);
    // After dividing by a0, process treats a0 as 1.
    b0 = raw.b0 / raw.a0;
    b1 = raw.b1 / raw.a0;
    b2 = raw.b2 / raw.a0;
    a1 = raw.a1 / raw.a0;
    a2 = raw.a2 / raw.a0;
}

float SmoothedBiquad::process (float x) noexcept
{
    // All three smoothers advance on every sample, and recompute runs only while one of them, the
    // type or the rate differs from the last values used.
    const float f = frequency.getNext(), qv = q.getNext(), g = gain.getNext();
    if (f != lastFrequency || qv != lastQ || g != lastGain || type != lastType || sampleRate != lastRate)
        recompute();

    const float y = KorvaneDSP::settleState (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2, 1.0e-25f);
    // Direct form I: the two past inputs and the two past outputs are kept.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

//==============================================================================
void StageToneStack::prepare (float rate)
{
    sampleRate = rate;
    for (auto* s : { &A, &B, &C, &D, &E })
        s->prepare (rate);

    // Every section gets a 0 dB gain target; only the frequencies and Q differ.
    A.setTargets (freqA, qACDE, 0.0f);
    B.setTargets (freqB, qB, 0.0f);
    C.setTargets (freqCD, qACDE, 0.0f);
    D.setTargets (freqCD, qACDE, 0.0f);
    E.setTargets (freqE, qACDE, 0.0f);

    // The tilt is fixed here from midPosition: 0.5 gives 0, and 0 and 1 give -1 and +1.
    tilt = juce::jlimit (-1.0f, 1.0f, 2.0f * midPosition - 1.0f);
    // Defaults leave each tilt filter at the edge of its range; the branch below then moves only
    // the one that the sign of tilt uses.
    tiltHigh.setup (rate, 22.0f);
    tiltLow.setup (rate, 22000.0f);
    if (tilt <= 0.0f)
    {
        const juce::NormalisableRange<float> range (234.0f, 22000.0f, 0.0f, 0.1696615070104599f);
        // Example: tilt 0 puts the low-pass at 22000 Hz, and tilt -1 puts it at 234 Hz.
        tiltLow.setup (rate, range.convertFrom0to1 (1.0f - std::abs (tilt)));
    }
    else
    {
        const juce::NormalisableRange<float> range (22.0f, 1064.0f, 0.0f, 0.3922482132911682f);
        tiltHigh.setup (rate, range.convertFrom0to1 (std::abs (tilt)));
    }
}

float StageToneStack::process (float x, bool fullForm) noexcept
{
    if (! fullForm)
    {
        const float c = C.process (x);
        const float a = A.process (x);
        // The three bands (x - c), (c - a) and a sum to x, so with all positions at 0.5 the output
        // is exactly x.
        return 2.0f * (bassPosition * (x - c) + midPosition * (c - a) + treblePosition * a);
    }

    // These floors are written back into the members; StereoGainStage overwrites the positions at
    // the start of each block.
    bassPosition = std::max (bassPosition, 0.06f);
    midPosition = std::max (midPosition, 0.14f);

    if (threeBand)
    {
        const float e = E.process (x);
        const float a = A.process (x);
        // With all three positions equal to p, the output is p times x.
        return (x - e - a) * midPosition + a * treblePosition + e * bassPosition;
    }

    if (tiltMode == 1)
    {
        // Both tilt filters run on every sample, keeping their state current whichever one the
        // sign of tilt uses.
        const float h = x - tiltHigh.processLowPass (x);
        const float l = tiltLow.processLowPass (x);
        // Example: tilt 0.5 gives half high-passed signal and half dry signal; tilt 0 leaves x
        // unchanged.
        float y = tilt > 0.0f ? h * tilt + (1.0f - tilt) * x : x;
        if (tilt < 0.0f)
            y = l * std::abs (tilt) + (1.0f - std::abs (tilt)) * y;
        return y;
    }

    float t = treblePosition;
    if (midPosition > 0.5f)
        t = midReference + 2.0f * (t - midReference) * (1.0f - 0.35f * 2.0f * midPosition);
    float s = A.process (x) * t * weightA + midPosition * weightC * C.process (x);
    const float e = E.process (x);
    s = D.process (e) * weightD + s - B.process (e) * bassPosition;
    if (midPosition > 0.5f)
        s *= 1.0f - 0.21f * (2.0f * midPosition - 1.0f);
    if (treblePosition > 0.5f)
        s *= 1.0f - 0.21f * (2.0f * treblePosition - 1.0f);
    return (x * dryGain + s) * 2.0f;
}

//==============================================================================
void TubeGainStage::setupInputFilters() noexcept
{
    // Uses the stored rate, so it serves changes made after prepare.
    inputSplit.setup (sampleRate, inputFilterCutoff);
    lowCut.setup (sampleRate, lowCutCutoff);
}

void TubeGainStage::prepare (float rate)
{
    sampleRate = rate;
    highSplit.setup (rate, stageSettings->highSplitCutoff);
    lowSplit.setup (rate, stageSettings->lowSplitCutoff);
    biasA.setup (rate, 10.0f);
    biasB.setup (rate, 5.0f);
    inputSplit.setup (rate, inputFilterCutoff);
    lowCut.setup (rate, lowCutCutoff);
    postSplit.setup (rate, postSplitCutoff);

    // Example: at 48000 Hz g is about 653.06 and R = (g - 1) / g is about 0.99847. A g of 1 or
    // less gives R = 0.
    const double g = 3.0 * 4.535147190093994 * (double) rate / 1000.0; // the DC blocker's constant, bit-exact
    const double R = g > 1.0 ? (g - 1.0) / g : 0.0;
    firstBlocker = { R, 0.0, 0.0 };
    secondBlocker = { R, 0.0, 0.0 };

    toneStack.prepare (rate);

    // One channel, which soft reads as channel 0.
    envelope.prepare ({ (double) rate, 512, 1 });
    envelope.setAttackTime (0.1f);
    envelope.setReleaseTime (22.5f);
}

float TubeGainStage::triode (float v, OnePoleCoefficients& biasFilter) noexcept
{
    // Positive input is shaped by positiveKneeFactor before the curve is applied.
    float b = v * 1.6f * 1.5f;
    if (b > 0.0f)
        b *= positiveKneeFactor (b, triodeThreshold);

    const float l = biasFilter.processLowPass (b);
    // Only the negative part of the low-passed signal shifts the bias, and only downward.
    b += std::min (l, 0.0f) * biasAmount;

    const float T = triodeThreshold, U = triodeLimit, F = triodeFloor;
    float curve;
    if (b > U)
    {
        curve = U;
    }
    else if (b > T)
    {
        float q = b - T;
        if (U > 1.0f && U != T)
            q /= (U - T);
        // At q = 1 this gives T + (U - T) * 1.5 * (2/3) = U, so the curve meets the clamp above
        // it.
        curve = T + (U - T) * 1.5f * q * (1.0f - q * q / 3.0f);
    }
    else if (b > 0.0f)
    {
        curve = b;
    }
    else if (b >= F)
    {
        const float absF = std::abs (F);
        const float g = F < -1.0f ? b / absF : b;
        const float drv = stageSettings->negativeCurveDrive;
        const float t = std::tanh (drv);
        // For F < -1, b = F gives g = -1 and a curve of exactly F, so it meets the clamp below; a
        // drive of 0 falls back to a linear segment.
        curve = t != 0.0f ? absF * std::tanh (g * drv) / t : absF * g;
    }
    else
    {
        curve = F;
    }
    // The stage inverts and scales its output.
    return -0.38f * curve;
}

float TubeGainStage::soft (float v) noexcept
{
    v *= 1.25f;
    // The envelope follows only the negative half of the signal.
    float e = envelope.processSample (0, std::min (v, 0.0f));
    if (! std::isfinite (e))
    {
        envelope.reset(); // forgets a NaN or infinity that came in
        e = 0.0f;
    }
    const float d = e * envelopeAmount + v;
    const float U = upperKnee, L = lowerKnee;
    if (d >= U)
    {
        const float tu = std::tanh (U);
        // Beyond the knee the output starts from tanh(U) and adds a tanh scaled by the slope of
        // tanh at U; the lower branch mirrors it.
        return tu + (1.0f - tu * tu) * std::tanh (d * upperSlope - U) / upperSlope;
    }
    if (d <= -L)
    {
        const float tl = std::tanh (L);
        return -tl + (1.0f - tl * tl) * std::tanh (d * lowerSlope + L) / lowerSlope;
    }
    return std::tanh (d);
}

float TubeGainStage::clip (float u, float drive) noexcept
{
    // The two halves clip unevenly: the positive side is driven 20 times drive, the negative side
    // 2. The 0.3 u term keeps both from going flat.
    if (u > 0.0f)
        return std::tanh (20.0f * u * drive) + 0.3f * u;
    if (u < 0.0f)
        return 0.3f * u + std::tanh (2.0f * u);
    return 0.0f;
}

float TubeGainStage::processSample (float x) noexcept
{
    const auto& settings = *stageSettings;

    if (inputFilterOn)
    {
        const float lo = inputSplit.processLowPass (x);
        const float lc = lowCut.processLowPass (x);
        // A compensation above 1 ties the upper-band gain to the knob: a knob at 0.5 or above
        // gives 1, and 0.3 gives 0.6.
        const float k = compensation > 1.0f ? std::min (gainKnob, 0.5f) * 2.0f : compensation * drive;
        // The low band gets the full drive, while the rest of the signal gets k.
        x = lo * drive + k * (x - lo);
        if (lowCutOn)
            x -= lc * drive;
    }
    else
    {
        x *= drive;
    }

    float s;
    if (triodeMode)
    {
        x *= 0.82f;
        if (! singleTriode)
            x = triode (x * 1.2f, biasA);
        // In the dual form the first triode feeds the second, each with its own bias filter.
        s = triode (x * 1000.0f, biasB);
    }
    else
    {
        s = soft (x * 1000.0f);
    }

    float y = (float) firstBlocker.process ((double) s);

    if (softClipOn)
        y = std::tanh (y * softClipDrive) / 0.7615942f / softClipDrive;

    const float t = toneStack.process (y, settings.fullToneStack);

    // With the power section off, the stage ends after the tone stack.
    if (! settings.powerSectionOn)
        return toneOnlyLevel * t;

    float low = 0.0f, high = 0.0f, band = 0.0f, m = t;
    if (settings.bandSplitOn)
    {
        low = lowSplit.processLowPass (t);
        high = t - highSplit.processLowPass (t);
        // Before the gains, low + band + high equals t.
        band = t - low - high;
        low *= lowSplitGain;
        high *= highSplitGain;
        m = band;
    }

    const float r = postSplit.processLowPass (m);
    const float p = postSplitMix;
    // Example: with p = 2, the low-passed part stays at unity and the remainder doubles; a p below
    // 1 scales the whole signal instead.
    float u = p >= 1.0f ? r + p * (m - r) : m * p;
    if (settings.bandSplitOn)
        u = p >= 1.0f ? high + low + u : (high + low + band) * p;

    u *= 0.1f;
    const float c = clip (u, settings.clipperDrive);
    const float d = (float) secondBlocker.process ((double) c);
    // The small-signal gain is 1.1 / 0.11 * 0.5 = 5 times outputLevel.
    return std::tanh (1.1f * d) / 0.11f * 0.5f * outputLevel;
}

//==============================================================================
StereoGainStage::StereoGainStage (const AmpStageSettings& s)
    : stages { TubeGainStage (s), TubeGainStage (s) },
      settings (&s)
{
    // Applied at once, so the stages carry a mid-travel drive before the first block.
    setGain (0.5f);
    applyGain();
}

StereoGainStage::Taper StereoGainStage::taperFor (const AmpStageSettings& s, float x) noexcept
{
    // The knee is held in 0.1–0.9 so neither division below reaches zero.
    const float knee = juce::jlimit (0.1f, 0.9f, s.kneePosition);
    if (x >= knee)
    {
        const float db = (x - knee) * (s.maxGainDb - s.kneeGainDb) / (1.0f - knee) + s.kneeGainDb;
        // Example: knee 0.5, knee gain 20 dB and maximum 40 dB give 30 dB of drive at x = 0.75,
        // with a compensation of -10 dB.
        return { dbToGain (db), dbToGain (s.kneeGainDb - db) };
    }
    // Below the knee the gain climbs linearly in dB from -60 dB at 0 to the knee gain; x = 0.25
    // with the values above gives -20 dB.
    const float db = (s.kneeGainDb + 60.0f) * x / knee - 60.0f;
    return { dbToGain (db), 1.0f };
}

void StereoGainStage::setGain (float x) noexcept
{
    pendingGain.store (x, std::memory_order_relaxed);
    // The value is stored before the release flag, so the acquire in applyGain sees it. Several
    // calls before one apply keep only the last value.
    gainPending.store (true, std::memory_order_release);
}

void StereoGainStage::applyGain() noexcept
{
    if (! gainPending.exchange (false, std::memory_order_acquire))
        return;
    const float x = pendingGain.load (std::memory_order_relaxed);
    const auto taper = taperFor (*settings, x);
    for (auto& stage : stages)
    {
        stage.gainKnob = x;
        stage.drive = taper.drive;
        stage.compensation = taper.compensation;
    }
}

void StereoGainStage::applyInputFilterSettings() noexcept
{
    for (auto& stage : stages)
    {
        // The low cut is switched off, and the input filters are set up again at the current rate.
        stage.lowCutOn = false;
        stage.inputFilterOn = settings->inputFilterOn;
        stage.inputFilterCutoff = settings->inputFilterCutoff;
        stage.setupInputFilters();
    }
}

void StereoGainStage::prepare (float rate)
{
    for (auto& stage : stages)
        stage.prepare (rate);
}

void StereoGainStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    applyGain();

    const float bass = bassPosition.load (std::memory_order_relaxed);
    const float mid = midPosition.load (std::memory_order_relaxed);
    const float treble = treblePosition.load (std::memory_order_relaxed);
    for (auto& stage : stages)
    {
        // Copied into both stages every block, which also replaces the floors StageToneStack
        // writes.
        stage.toneStack.bassPosition = bass;
        stage.toneStack.midPosition = mid;
        stage.toneStack.treblePosition = treble;
    }

    auto& block = context.getOutputBlock();
    const int n = (int) block.getNumSamples();
    // At most two channels are processed, each by its own stage; a mono block uses only the first
    // stage.
    const int channels = (int) std::min<size_t> (block.getNumChannels(), 2);
    for (int c = 0; c < channels; ++c)
    {
        auto* d = block.getChannelPointer ((size_t) c);
        auto& stage = stages[c];
        for (int i = 0; i < n; ++i)
            d[i] = stage.processSample (d[i]);
    }
}

//==============================================================================
AmpCore::AmpCore() = default;

void AmpCore::prepare (const juce::dsp::ProcessSpec& spec)
{
    fadeLength = LinearRamp::lengthFor (spec.sampleRate, fadeSeconds);
    fade.reset (fadeLength);
    baseSampleRate = spec.sampleRate;
    maxBlockSize = (int) spec.maximumBlockSize;
    numChannels = (int) spec.numChannels;

    // Every oversampler above factor 1 is prepared here, so a later switch only clears its memory.
    for (int i = 0; i < numIndexes; ++i)
        if (factors[(size_t) i] > 1)
            oversamplers[(size_t) i].prepare (factors[(size_t) i], numChannels, maxBlockSize);

    // The requested factor is taken up here, where the gear is built, not by a fade and a
    // preparation on the audio thread: the owner prepared its stages at the base rate.
    currentIndex = requestedIndex;
    fade.setCurrentAndTargetValue (1.0f);
    const int f = factors[(size_t) currentIndex];
    // At factor 1 the owner has already prepared its stages at the base rate, so the callback runs
    // only for an oversampled rate.
    if (f > 1 && prepareCallback)
        prepareCallback ({ (double) f * baseSampleRate, (juce::uint32) maxBlockSize, (juce::uint32) numChannels });
}

void AmpCore::setOversampling (int index) noexcept
{
    // Only recorded here; process starts the fade that leads to the change.
    requestedIndex = juce::jlimit (0, numIndexes - 1, index);
}

void AmpCore::completeFactorChange()
{
    const int f = factors[(size_t) requestedIndex];
    if (requestedIndex != currentIndex && f > 1)
    {
        // Clears the oversampler's memory; its buffers already have the prepared size.
        auto& o = oversamplers[(size_t) requestedIndex];
        o.setBlockLength (maxBlockSize);
        o.prepare (f, numChannels, maxBlockSize);
    }

    // Runs even for factor 1 (max gives the base rate), so the stages are re-prepared for the new
    // rate before the fade in.
    if (prepareCallback)
        prepareCallback (
            { (double) std::max (f, 1) * baseSampleRate, (juce::uint32) maxBlockSize, (juce::uint32) numChannels });

    currentIndex = requestedIndex;
    fade.setTargetValue (1.0f);
}

void AmpCore::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Without a callback the block passes through untouched.
    if (! processCallback)
        return;

    // Starts the fade-out once; later blocks find the target already at 0.
    if (requestedIndex != currentIndex && fade.getTargetValue() != 0.0f)
        fade.setTargetValue (0.0f);

    auto& block = context.getOutputBlock();
    const auto n = block.getNumSamples();
    const int factor = factors[(size_t) currentIndex];

    if (currentIndex == 0 || factor <= 1)
    {
        processCallback (context);
    }
    else
    {
        auto& o = oversamplers[(size_t) currentIndex];
        o.setBlockLength ((int) n);
        o.processSamplesUp (block);
        const auto channels = std::min<size_t> (block.getNumChannels(), (size_t) o.getNumChannels());
        upsampledBlock = juce::dsp::AudioBlock<float> (o.getOutputChannels(), channels, n * (size_t) factor);
        // The callback sees n times factor samples on at most the oversampler's channel count.
        processCallback (juce::dsp::ProcessContextReplacing<float> (upsampledBlock));
        // Only the first two channels are brought back down.
        o.processSamplesDown (0, block.getChannelPointer (0));
        if (block.getNumChannels() >= 2)
            o.processSamplesDown (1, block.getChannelPointer (1));
    }

    const bool stereo = block.getNumChannels() >= 2;
    float* left = block.getNumChannels() >= 1 ? block.getChannelPointer (0) : nullptr;
    float* right = stereo ? block.getChannelPointer (1) : nullptr;
    for (size_t i = 0; i < n; ++i)
    {
        const float v = fade.getNextValue();
        if (left != nullptr)
            left[i] *= v;
        if (right != nullptr)
            right[i] *= v;
        // The change completes mid-block while the output is silent; the rest of the block fades
        // in, and the new factor processes from the next block.
        if (v == 0.0f && fade.getTargetValue() == 0.0f)
            completeFactorChange();
    }
}

//==============================================================================
SixBandEqualizer::SixBandEqualizer()
{
    for (int i = 0; i < numBands; ++i)
    {
        // Built as a low-pass, then switched to a flat peak at 0 dB, so the equalizer passes the
        // signal unchanged until a band gain is set.
        auto* band = bands.add (new StereoProcessor<Filter> (FilterType::lowPass, 20000.0f, 0.7f, 0.0f));
        band->setParameter (Filter::Setting::type, filterTypeSetting (FilterType::peak));
        band->setParameter (Filter::Setting::frequency, bandFrequencies[i]);
        band->setParameter (Filter::Setting::gain, 0.0f);
        band->setParameter (Filter::Setting::q, 0.5f);
    }
}

void SixBandEqualizer::setBandGain (int band, float gainDb)
{
    // An index outside the bands gives null and is ignored.
    if (auto* b = bands[band])
        b->setParameter (Filter::Setting::gain, gainDb);
}

void SixBandEqualizer::prepare (const juce::dsp::ProcessSpec& spec)
{
    for (auto* band : bands)
        band->prepare ((float) spec.sampleRate);
}

void SixBandEqualizer::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    auto& block = context.getOutputBlock();
    // The bands run in series, in order.
    for (auto* band : bands)
        band->processBlock (block);
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

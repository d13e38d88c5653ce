// Shaping, dynamics, modulation, delay, octave and equalising blocks.
#include "dsp/Shaping.h"
#include "dsp/Dynamics.h"
#include "dsp/Modulation.h"
#include "dsp/SimpleDelay.h"
#include "dsp/Octave.h"
#include "dsp/Equalising.h"
#include "DspTestHelpers.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>

using namespace ModellingDSP::KorvaneDSP;
using namespace dsptest;

TEST (PostBias, ScalesOnlyThePositiveHalf)
{
    // A default PostBias zeroes positive samples and keeps negative ones unchanged. A
    // positiveScale of 1 passes every sample exactly.
    PostBias removing, passing;
    passing.setParameter (PostBias::Setting::positiveScale, 1.0f);
    const auto in = noise (200, 0.5f);
    const auto removed = run (removing, in);
    const auto passed = run (passing, in);
    for (size_t i = 0; i < in.size(); ++i)
    {
        ASSERT_EQ (removed[i], in[i] > 0.0f ? 0.0f : in[i]);
        ASSERT_EQ (passed[i], in[i]);
    }
}

TEST (Scratcher, AddsANonNegativeBandScaledForTheRate)
{
    Scratcher s;
    s.prepare (88200.0f);
    // The compensation is sqrt(44100 / rate), so 88200 gives sqrt(0.5), and preparing again at
    // 44100 resets it to exactly 1.
    EXPECT_DOUBLE_EQ (s.getGainCompensation(), std::sqrt (0.5));
    s.prepare (44100.0f);
    EXPECT_EQ (s.getGainCompensation(), 1.0);

    const auto in = noise (2000, 0.5f);
    // The default amount is 0, which leaves the output bit-identical to the input.
    EXPECT_EQ (run (s, in), in); // amount 0

    StereoProcessor<Scratcher> pair;
    pair.prepare (44100.0f);
    // A setting made on the pair reaches its first block. The added band is never negative, so
    // every output is at least its input.
    pair.setParameter (Scratcher::Setting::amount, 0.7f);
    auto& block = pair.first();
    const auto out = run (block, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_GE (out[i], in[i]);
}

TEST (SimpleToneControl, NeutralHighAndLowSettings)
{
    {
        SimpleToneControl t;
        const auto in = noise (500, 0.5f);
        const auto out = run (t, in);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR (out[i], in[i], 1.0e-6f);
    }
    {
        SimpleToneControl t;
        t.setParameter (SimpleToneControl::Setting::tone, 1.0f);
        // This first measurement is thrown away: 0.1 s of signal only lets the tone ramp finish
        // before the real readings.
        gainAt (t, 10000.0, 44100.0, 0.01, 0.1); // let the ramp finish
        // Tone 1 roughly doubles the level at 15 kHz and removes 20 Hz. Tone 0, below, doubles 20
        // Hz instead.
        EXPECT_NEAR (gainAt (t, 15000.0, 44100.0), 2.0, 0.1);
        EXPECT_NEAR (gainAt (t, 20.0, 44100.0, 0.01, 1.0), 0.0, 0.1);
    }
    {
        SimpleToneControl t;
        t.setParameter (SimpleToneControl::Setting::tone, 0.0f);
        gainAt (t, 10000.0, 44100.0, 0.01, 0.1);
        EXPECT_NEAR (gainAt (t, 20.0, 44100.0, 0.01, 1.0), 2.0, 0.05);
    }
}

//==============================================================================
TEST (AnalogCompressor, QuietSignalsPassUnchanged)
{
    for (float mode : { 0.0f, 1.0f, 2.0f })
    {
        AnalogCompressor c;
        c.prepare (44100.0f);
        c.setParameter (AnalogCompressor::Setting::smoothingMode, mode);
        const auto in = sine (20000, 440.0, 44100.0, 0.5f); // peaks at -6 dB, below -4.45 dB
        const auto out = run (c, in);
        // Exact equality: below the threshold the compressor leaves samples untouched in all three
        // smoothing modes.
        EXPECT_EQ (out, in) << mode;
    }
}

TEST (AnalogCompressor, LoudSignalsAreReducedAndUnknownModesPass)
{
    AnalogCompressor c;
    c.prepare (44100.0f);
    c.setParameter (AnalogCompressor::Setting::threshold, -30.0f);
    const auto in = sine (44100, 440.0, 44100.0, 0.9f);
    const auto out = run (c, in);
    // The peak is read from the second half (sample 22050 on) to skip the attack, and it must fall
    // from 0.9 to below 0.2.
    EXPECT_LT (maxAbs (out, 22050), 0.2f);
    EXPECT_GT (c.getGainReduction(), 0.5f);

    AnalogCompressor none;
    none.prepare (44100.0f);
    none.setParameter (AnalogCompressor::Setting::threshold, -30.0f);
    // Smoothing mode 5 matches none of the known modes, and the signal then passes unchanged even
    // at a -30 dB threshold.
    none.setParameter (AnalogCompressor::Setting::smoothingMode, 5.0f);
    EXPECT_EQ (run (none, in), in);
}

TEST (AnalogCompressor, BranchingUsesAttackOnRisingReduction)
{
    // Fast attack, slow release: the reduction builds quickly and recovers slowly.
    AnalogCompressor c;
    c.prepare (44100.0f);
    c.setParameter (AnalogCompressor::Setting::threshold, -30.0f);
    c.setParameter (AnalogCompressor::Setting::attack, 1.0f);
    c.setParameter (AnalogCompressor::Setting::release, 500.0f);
    c.setParameter (AnalogCompressor::Setting::detector, 0.0f);
    // 441 samples are 10 ms at 44100. A 1 ms attack builds the reduction past 0.9 within that
    // time, and 10 ms of near silence against a 500 ms release leaves it above 0.8.
    run (c, constant (441, 1.0f));
    const float afterAttack = c.getGainReduction();
    run (c, constant (441, 0.0001f));
    const float afterRelease = c.getGainReduction();
    EXPECT_GT (afterAttack, 0.9f);
    EXPECT_GT (afterRelease, 0.8f);
}

TEST (AnalogCompressor, SignalDetectorReadsNegativeValuesAsSilence)
{
    AnalogCompressor c;
    c.prepare (44100.0f);
    c.setParameter (AnalogCompressor::Setting::threshold, -30.0f);
    // Detector 3 reads negative samples as silence, so a constant -0.9 never triggers a reduction
    // and comes through unchanged.
    c.setParameter (AnalogCompressor::Setting::detector, 3.0f);
    const auto out = run (c, constant (4410, -0.9f));
    EXPECT_EQ (out.back(), -0.9f);
}

TEST (AnalogCompressor, OutOfRangeRatioAndTimeSetStayFinite)
{
    // The loops cover a ratio of zero, a negative ratio and a ratio below 1, each crossed with
    // time-constant sets on both sides of the valid range. Every output sample must be finite.
    for (float ratio : { 0.0f, -2.0f, 0.5f })
        for (float set : { -1.0f, 7.0f })
        {
            AnalogCompressor c;
            c.prepare (44100.0f);
            c.setParameter (AnalogCompressor::Setting::threshold, -40.0f);
            c.setParameter (AnalogCompressor::Setting::ratio, ratio);
            c.setParameter (AnalogCompressor::Setting::timeConstants, set);
            for (float y : run (c, noise (4410, 1.0f)))
                ASSERT_TRUE (std::isfinite (y)) << ratio << " " << set;
        }
}

TEST (SampleGate, OpensForAnyNonZeroInputAtConstructionThreshold)
{
    // A gate built with a name opens for an input as small as 1e-6. It then closes after one
    // second of exact zeros.
    SampleGate g ("gate");
    g.prepare (44100.0f);
    run (g, constant (4410, 1.0e-6f));
    EXPECT_GT (g.getLastGain(), 0.99f);
    run (g, constant (44100, 0.0f));
    EXPECT_LT (g.getLastGain(), 0.01f);

    SampleGate thresholded;
    thresholded.prepare (44100.0f);
    // -20 dB is 0.1 linear, so a steady 0.05 stays below it and the gain is exactly 0.
    thresholded.setParameter (SampleGate::Setting::threshold, -20.0f);
    run (thresholded, constant (4410, 0.05f));
    EXPECT_EQ (thresholded.getLastGain(), 0.0f);
}

//==============================================================================
TEST (Tremolo, RateKnobMappingAndDepth)
{
    Tremolo t;
    const std::pair<float, float> rates[] = { { 0.0f, 2.62f }, { 0.5f, 4.29f }, { 1.0f, 12.98f } };
    for (auto [knob, hz] : rates)
    {
        t.setParameter (Tremolo::Setting::rate, knob);
        // deliverSettings applies the new rate before getRateTarget is read. Knob 0, 0.5 and 1 map
        // to 2.62, 4.29 and 12.98 Hz.
        t.deliverSettings();
        EXPECT_NEAR (t.getRateTarget(), hz, 0.01f) << knob;
    }

    Tremolo still;
    still.setParameter (Tremolo::Setting::depth, 0.0f);
    // With a depth of 0, the input should pass untouched. The 1000 zero samples first let the
    // depth ramp reach 0.
    run (still, constant (1000, 0.0f)); // the depth ramp
    const auto in = noise (10000, 0.5f);
    const auto out = run (still, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out[i], in[i], 1.0e-6f);
}

TEST (Tremolo, FullDepthTriangleSwingsFromZeroToOne)
{
    Tremolo t;
    t.setParameter (Tremolo::Setting::depth, 1.0f);
    t.setParameter (Tremolo::Setting::shape, 0.0f);
    t.setParameter (Tremolo::Setting::rate, 1.0f);
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 44100; ++i)
    {
        // An input of 1 makes each output equal to the modulation gain itself. One second at about
        // 13 Hz covers many full swings.
        const float g = t.processSample (1.0f);
        lowest = std::min (lowest, g);
        highest = std::max (highest, g);
    }
    EXPECT_LT (lowest, 0.01f);
    EXPECT_GT (highest, 0.99f);
    EXPECT_LE (highest, 1.0f);
}

TEST (Chorus, MixEndsAndCompressedWetSide)
{
    Chorus dry;
    dry.setParameter (Chorus::Setting::mix, 0.0f);
    const auto in = noise (3000, 0.5f);
    // A mix of 0 passes the input within 1e-7.
    const auto out = run (dry, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out[i], in[i], 1.0e-7f);

    // Mix 1 counts as 0.75: the dry signal keeps cos(0.75 pi / 2) while the line is still empty.
    Chorus wet;
    wet.setParameter (Chorus::Setting::mix, 1.0f);
    wet.setParameter (Chorus::Setting::baseDelay, 10.0f);
    const float first = wet.processSample (1.0f);
    // cos(0.375 pi) is about 0.383.
    EXPECT_NEAR (first, std::cos (0.75f * 1.5707964f), 1.0e-6f);
}

//==============================================================================
TEST (SimpleDelay, ZeroTapTimesReadTheNewestSample)
{
    SimpleDelay d;
    d.prepare (44100.0f);
    d.setParameter (SimpleDelay::Setting::mix, 1.0f);
    d.processSample (0.0f);
    // One sample and then 9000 more let the mix ramp reach 1 before the input is measured.
    for (int i = 0; i < 9000; ++i) // ramp of the mix
        d.processSample (0.0f);
    const auto in = noise (100, 0.5f);
    // With every tap time at 0, each tap reads the sample just written, so a fully wet output
    // equals the input.
    const auto out = run (d, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out[i], in[i], 1.0e-6f);
}

TEST (SimpleDelay, EchoAtTapTimeAndSilentZeroTimeTaps)
{
    SimpleDelay d;
    d.setParameter (SimpleDelay::Setting::tap1, 10.0f);  // before prepare: at once
    d.setParameter (SimpleDelay::Setting::level2, 1.0f); // tap 2 level with time 0: silent
    d.setParameter (SimpleDelay::Setting::level3, 1.0f);
    d.setParameter (SimpleDelay::Setting::mix, 1.0f);
    d.prepare (44100.0f);
    std::vector<float> in ((size_t) 1000, 0.0f);
    in[0] = 1.0f;
    const auto out = run (d, in);
    // The first output is silent: with the mix at 1 there is no dry part, and the echo arrives 10
    // ms later, at sample 441.
    EXPECT_NEAR (out[0], 0.0f, 1.0e-6f);
    EXPECT_NEAR (out[441], 1.0f, 0.02f);
}

TEST (SimpleDelay, GrowthHappensOnceAndEmptiesTheLine)
{
    SimpleDelay d;
    d.prepare (44100.0f);
    // A 2000 ms tap exceeds the 1500 ms capacity. The line grows while samples are processed, not
    // inside setParameter.
    d.setParameter (SimpleDelay::Setting::tap1, 2000.0f);
    float capacityBefore = d.getCapacityMs();
    EXPECT_EQ (capacityBefore, 1500.0f);
    int growths = 0;
    for (int i = 0; i < 9000; ++i)
    {
        d.processSample (0.1f);
        if (d.getCapacityMs() != capacityBefore)
        {
            ++growths;
            // The new capacity is 1.5 times the 2000 ms tap, which is 2250 ms.
            EXPECT_GT (d.getCapacityMs(), 2250.0f);
            EXPECT_LT (d.getCapacityMs(), 2251.0f);
            capacityBefore = d.getCapacityMs();
        }
    }
    EXPECT_EQ (growths, 1);
    // The line maximum is the capacity in samples: 2250 ms * 44.1 samples per ms = 99225.
    EXPECT_EQ (d.getLineMaximum(), (int) (capacityBefore * 44100.0f / 1000.0f));
}

TEST (SimpleDelay, CapacityIndexSizesForTwiceTheTimeWithoutAllocating)
{
    SimpleDelay d;
    d.prepare (48000.0f);
    // The counter records allocations from this point on, so both the resize and the over-long tap
    // must run without allocating.
    testkit::AllocationCounter counter;
    d.setParameter (SimpleDelay::Setting::capacity, 3000.0f);
    d.processSample (0.0f);
    // A 3000 ms capacity sizes the line for twice that time: 6000 ms * 48 samples per ms = 288000.
    EXPECT_EQ (d.getLineMaximum(), 288000);
    d.setParameter (SimpleDelay::Setting::tap1, 20000.0f); // beyond the largest line: limited, still no allocation
    for (int i = 0; i < 12000; ++i)
        d.processSample (0.1f);
    EXPECT_EQ (counter.count(), 0);
    // A 20000 ms tap is limited to maximumLineSeconds of line.
    EXPECT_EQ (d.getLineMaximum(), (int) (SimpleDelay::maximumLineSeconds * 48000.0));
}

TEST (SimpleDelay, EqualPowerMix)
{
    SimpleDelay d;
    d.setParameter (SimpleDelay::Setting::tap1, 100.0f);
    d.prepare (44100.0f);
    // Before the 100 ms echo arrives, the first output is the dry part alone, weighted by sin(0.25
    // pi), about 0.707.
    EXPECT_NEAR (d.processSample (1.0f), std::sin (0.5f * 1.5707964f), 1.0e-6f);
}

//==============================================================================
TEST (DunmarrowSingle, OctaveDownVoiceIsAtHalfTheFrequency)
{
    DunmarrowSingle o;
    o.prepare (44100.0f);
    o.setParameter (DunmarrowSingle::Setting::upLevel, 0.0f);
    o.setParameter (DunmarrowSingle::Setting::dryLevel, 0.0f);
    o.setParameter (DunmarrowSingle::Setting::downLevel, 5.0f);
    // Only the down voice sounds, at level 5, fed one second of a 200 Hz sine.
    const auto out = run (o, sine (44100, 200.0, 44100.0, 0.5f));

    // This is a single-bin Fourier sum over the second half. The 100 Hz octave must outweigh any
    // 200 Hz residue threefold.
    auto magnitude = [&] (double hz)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 22050; i < out.size(); ++i)
        {
            re += out[i] * std::cos (2.0 * M_PI * hz * (double) i / 44100.0);
            im += out[i] * std::sin (2.0 * M_PI * hz * (double) i / 44100.0);
        }
        return std::sqrt (re * re + im * im);
    };
    EXPECT_GT (magnitude (100.0), 3.0 * magnitude (200.0));
}

TEST (DunmarrowSingle, ZeroSettingsSilenceEveryVoice)
{
    DunmarrowSingle o;
    o.prepare (44100.0f);
    for (int i = 0; i < 4; ++i)
        o.setParameter (i, 0.0f);
    for (float y : run (o, noise (2000, 0.8f)))
        ASSERT_EQ (y, 0.0f);
}

//==============================================================================
TEST (ProportionalQ, QFollowsGainUnlessFixed)
{
    // Q rises from 0.11 at 0 dB to 0.35 at 6 dB, symmetric in sign, and reaches 0.7 by 12 dB. It
    // stays at 0.7 beyond that, for example at -20 dB, and is always 0.7 when fixed.
    EXPECT_EQ (ProportionalQ::qForGain (0.0f, false), 0.11f);
    EXPECT_FLOAT_EQ (ProportionalQ::qForGain (6.0f, false), 0.35f);
    EXPECT_FLOAT_EQ (ProportionalQ::qForGain (-6.0f, false), 0.35f);
    EXPECT_EQ (ProportionalQ::qForGain (12.0f, false), 0.7f);
    EXPECT_EQ (ProportionalQ::qForGain (-20.0f, false), 0.7f);
    EXPECT_EQ (ProportionalQ::qForGain (3.0f, true), 0.7f);

    ProportionalQ band;
    // The default filter type number is 6.
    EXPECT_EQ (band.getFilter().getType(), 6);
    band.setParameter (ProportionalQ::Setting::fixedQ, 0.0f);
    band.setParameter (ProportionalQ::Setting::gain, 6.0f);
    band.setParameter (ProportionalQ::Setting::frequency, 1000.0f);
    // prepare applies the gain-derived Q. The centre gain of 6 dB is 10^(6 / 20), about 1.995.
    band.prepare (44100.0f);
    EXPECT_FLOAT_EQ (band.getFilter().getQ(), 0.35f);
    EXPECT_NEAR (gainAt (band, 1000.0, 44100.0), std::pow (10.0, 6.0 / 20.0), 0.02);
}

TEST (LowHigh, NeutralKnobsAndCrossoverSwitch)
{
    LowHigh neutral;
    // A knob setting of 0.5 on both bands passes the signal unchanged. knobGain maps 0 to 0 and 1
    // to 8.
    neutral.setParameter (LowHigh::Setting::lowGain, 0.5f);
    neutral.setParameter (LowHigh::Setting::highGain, 0.5f);
    const auto in = noise (1000, 0.5f);
    const auto out = run (neutral, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out[i], in[i], 1.0e-6f);

    EXPECT_EQ (LowHigh::knobGain (0.0f), 0.0f);
    EXPECT_EQ (LowHigh::knobGain (1.0f), 8.0f);

    // A knob below 0.05 (gain below 0.1) moves both bands to the second low-pass.
    LowHigh switched;
    switched.setParameter (LowHigh::Setting::secondFrequency, 100.0f);
    switched.setParameter (LowHigh::Setting::lowGain, 0.04f);
    switched.setParameter (LowHigh::Setting::highGain, 0.5f);
    OnePoleCoefficients second;
    second.setup (44100.0f, 100.0f);
    for (float x : in)
    {
        // The expectation is built from an independent 100 Hz one-pole: the low band is scaled by
        // knobGain(0.04), and the high band x - lb keeps gain 1 from the neutral high knob. Exact
        // equality shows the same arithmetic.
        const float lb = second.processLowPass (x);
        ASSERT_EQ (switched.processSample (x), LowHigh::knobGain (0.04f) * lb + (x - lb) * 1.0f);
    }
}

// Tube, power stages, tone stack, input coupling and drive clipper.
#include "dsp/Tube.h"
#include "dsp/PowerAmp.h"
#include "dsp/ToneStack.h"
#include "dsp/InputCap.h"
#include "dsp/DriveClipper.h"
#include "DspTestHelpers.h"
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <limits>

using namespace ModellingDSP::KorvaneDSP;
using namespace dsptest;

namespace
{
// First output of a freshly built tube: the bias filter has not moved yet, so the result is
// -shape(a) with a the driven, knee-reduced input.
float firstTubeOutput (std::initializer_list<BlockSetting<Tube>> settings, float x)
{
    // The settings are applied in list order to a fresh tube, then one sample is processed.
    Tube t;
    for (auto [setting, v] : settings)
        t.setParameter (setting, v);
    return t.processSample (x);
}

float drivenInput (float x, float gain, float knee)
{
    // Repeats the tube's input stage: gain times input, with only positive values reduced by
    // positiveKneeFactor. For example, x 1.5 at gain 1.5 gives 2.25 before the knee factor.
    float a = gain * x;
    if (a > 0.0f)
        a *= positiveKneeFactor (a, knee);
    return a;
}
} // namespace

// The tubes' tanh: within 1 ulp of the correctly rounded value over a sweep of every float
// magnitude, odd, and NaN and infinities handled like std::tanh.
TEST (FastTanh, WithinOneUlpOfCorrectlyRoundedOverAllMagnitudes)
{
    // Reads a float's bit pattern as int32; for two floats of the same sign, the difference of the
    // patterns is their distance in ulps.
    auto bits = [] (float v)
    {
        std::int32_t b;
        std::memcpy (&b, &v, sizeof b);
        return b;
    };
    int worst = 0;
    float worstAt = 0.0f;
    // Steps by 4099 through every positive finite float bit pattern below infinity (0x7f800000),
    // about 522 thousand points, with the reference rounded to float from a double tanh.
    for (std::uint32_t u = 0; u < 0x7f800000u; u += 4099)
    {
        float x;
        std::memcpy (&x, &u, sizeof x);
        const float expected = (float) std::tanh ((double) x);
        const int ulps = std::abs (bits (fastTanh (x)) - bits (expected));
        if (ulps > worst)
        {
            worst = ulps;
            worstAt = x;
        }
        // Oddness is checked exactly at every sampled point, not within an ulp.
        ASSERT_EQ (fastTanh (-x), -fastTanh (x)) << x;
    }
    EXPECT_LE (worst, 1) << "at " << worstAt;
    EXPECT_TRUE (std::isnan (fastTanh (std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ (fastTanh (std::numeric_limits<float>::infinity()), 1.0f);
    EXPECT_EQ (fastTanh (-std::numeric_limits<float>::infinity()), -1.0f);
    EXPECT_EQ (fastTanh (0.0f), 0.0f);
}

TEST (Tube, FirstSampleWithConstructionValuesThenDrift)
{
    Tube t;
    // The expected first output is -(0.15 × 0.9924837), about -0.14887.
    const float first = t.processSample (0.1f);
    EXPECT_FLOAT_EQ (first, -(0.15f * 0.9924837f));
    EXPECT_NEAR (first, -0.14887f, 1.0e-5f);
    float y = first;
    // One second of a constant 0.1 lets the bias filter pull the output below 0.01.
    for (int i = 0; i < 44100; ++i)
        y = t.processSample (0.1f);
    EXPECT_LT (std::abs (y), 0.01f);
}

TEST (Tube, SoftClipCurveNormalisedAboveKneeAndSteppedWithLowUpperLimit)
{
    // Knee 1.5, upper 4: t scaled by upper - knee, reaching 4 at the limit.
    const float a = drivenInput (1.5f, 1.5f, 1.5f);
    // t is divided by upper minus knee, 2.5. At t = 1 the cubic 1.5 t (1 - t²/3) reaches 1, so 1.5
    // + 2.5c reaches the upper limit of 4.
    const float t = (a - 1.5f) / 2.5f;
    const float c = (float) (1.5 * (double) t * (1.0 - (double) (t * t) / 3.0));
    EXPECT_FLOAT_EQ (firstTubeOutput ({}, 1.5f), -(1.5f + 2.5f * c));
    EXPECT_FLOAT_EQ (firstTubeOutput ({}, 10.0f), -4.0f);

    // Upper 1: t used unscaled, the curve jumps to the limit.
    const float a2 = drivenInput (0.6f, 1.5f, 0.5f);
    ASSERT_GT (a2, 0.5f);
    ASSERT_LT (a2, 1.0f);
    const float t2 = a2 - 0.5f;
    const float c2 = (float) (1.5 * (double) t2 * (1.0 - (double) (t2 * t2) / 3.0));
    EXPECT_FLOAT_EQ (firstTubeOutput ({ { Tube::Setting::knee, 0.5f }, { Tube::Setting::upperLimit, 1.0f } }, 0.6f),
                     -(0.5f + 0.5f * c2));
    EXPECT_FLOAT_EQ (firstTubeOutput ({ { Tube::Setting::knee, 0.5f }, { Tube::Setting::upperLimit, 1.0f } }, 0.9f),
                     -1.0f);
}

TEST (Tube, NegativeSideScalesByLowerLimitOnlyBelowMinusOne)
{
    // With the default limit, a = -0.6 is divided by 1.5 inside the tanh: 1.5 × tanh(0.4)/tanh(1)
    // ≈ 0.748, negated. A lower limit of -0.8 skips the division.
    const float x = -0.4f;
    const float a = 1.5f * x;
    EXPECT_NEAR (firstTubeOutput ({}, x), -(1.5f * std::tanh (a / 1.5f) / std::tanh (1.0f)), 1.0e-5f);
    EXPECT_NEAR (firstTubeOutput ({ { Tube::Setting::lowerLimit, -0.8f } }, x),
                 -(0.8f * std::tanh (a) / std::tanh (1.0f)), 1.0e-5f);
    EXPECT_NEAR (firstTubeOutput ({}, -5.0f), 1.5f, 1.0e-5f);
}

TEST (Tube, ShaperModesAndFallbacks)
{
    // Modes 1 and 2 shape the driven input with tanh or atan of a × drive, normalised by the same
    // function of drive.
    const float x = 0.5f, a = drivenInput (x, 1.5f, 1.5f);
    EXPECT_NEAR (firstTubeOutput ({ { Tube::Setting::shaperMode, 1.0f }, { Tube::Setting::drive, 2.0f } }, x),
                 -std::tanh (a * 2.0f) / std::tanh (2.0f), 1.0e-6f);
    EXPECT_NEAR (firstTubeOutput ({ { Tube::Setting::shaperMode, 2.0f }, { Tube::Setting::drive, 2.0f } }, x),
                 -std::atan (a * 2.0f) / std::atan (2.0f), 1.0e-6f);

    const auto in = sine (3000, 220.0, 44100.0, 0.8f);
    auto outputFor = [&] (float mode, float placement)
    {
        Tube t;
        t.setParameter (Tube::Setting::shaperMode, mode);
        t.setParameter (Tube::Setting::filterPlacement, placement);
        return run (t, in);
    };
    // Shaper modes 5 and -1, and placements 3 and -2, give exactly mode or placement 0; modes 3
    // and placements 1 and 2 change the output.
    EXPECT_EQ (outputFor (5.0f, 0.0f), outputFor (0.0f, 0.0f));
    EXPECT_EQ (outputFor (-1.0f, 0.0f), outputFor (0.0f, 0.0f));
    EXPECT_NE (outputFor (3.0f, 0.0f), outputFor (0.0f, 0.0f));
    EXPECT_EQ (outputFor (0.0f, 3.0f), outputFor (0.0f, 0.0f));
    EXPECT_EQ (outputFor (0.0f, -2.0f), outputFor (0.0f, 0.0f));
    EXPECT_NE (outputFor (0.0f, 1.0f), outputFor (0.0f, 0.0f));
    EXPECT_NE (outputFor (0.0f, 2.0f), outputFor (0.0f, 0.0f));
}

TEST (Tube, DryFeedHighPassSwitchesOffAtTwentyTwoHertz)
{
    const auto in = noise (200, 0.5f);
    auto dryOnly = [&] (float cutoff)
    {
        Tube t;
        // Input gain 0 leaves only the dry feed, so the output is the dry path alone.
        t.setParameter (Tube::Setting::inputGain1, 0.0f);
        t.setParameter (Tube::Setting::dryGain, 0.5f);
        t.setParameter (Tube::Setting::dryHighPassCutoff, cutoff);
        return run (t, in);
    };
    // At 22 Hz the high-pass is off and the output is exactly half the input.
    const auto plain = dryOnly (22.0f);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (plain[i], in[i] * 0.5f);
    const auto filtered = dryOnly (22000.0f);
    EXPECT_NE (filtered, plain);

    // 22000 Hz is clamped to 20000 Hz, and the dry high-pass is the input minus a one-pole
    // low-pass, shown exactly on the first sample.
    OnePoleCoefficients clamped;
    clamped.setup (44100.0f, 22000.0f);
    EXPECT_EQ (clamped.cutoff, 20000.0f);
    EXPECT_EQ (filtered[0], in[0] * 0.5f - clamped.processLowPass (in[0] * 0.5f));
}

TEST (Tube, ZeroDriveStaysFinite)
{
    // The mode 1 and 2 formulas divide by tanh(drive) or atan(drive), both zero at drive 0; every
    // sample must still be finite.
    for (float mode : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        Tube t;
        t.setParameter (Tube::Setting::drive, 0.0f);
        t.setParameter (Tube::Setting::shaperMode, mode);
        for (float y : run (t, noise (2000, 1.0f)))
            ASSERT_TRUE (std::isfinite (y)) << mode;
    }
}

//==============================================================================
TEST (PowerAmp, SilenceGivesSilenceAndBypassGivesScaledInput)
{
    // Silence must stay exactly zero, with no offset added inside the stage.
    PowerAmp p;
    for (float y : run (p, constant (1000, 0.0f)))
        ASSERT_EQ (y, 0.0f);

    PowerAmp bypassed;
    bypassed.setParameter (PowerAmp::Setting::bypass, 1.0f);
    bypassed.setParameter (PowerAmp::Setting::inputGain, 2.0f);
    const auto in = noise (500, 0.7f);
    const auto out = run (bypassed, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (out[i], in[i] * 2.0f);
}

TEST (PowerAmp, PresenceAndDepthUnusedInModeZero)
{
    // Presence, depth and frequency are set yet the output is bit-identical, because the default
    // mode uses none of them.
    const auto in = noise (3000, 0.5f);
    PowerAmp plain, withPresence;
    withPresence.setParameter (PowerAmp::Setting::presence, 12.0f);
    withPresence.setParameter (PowerAmp::Setting::depth, 6.0f);
    withPresence.setParameter (PowerAmp::Setting::presenceFrequency, 3000.0f);
    EXPECT_EQ (run (plain, in), run (withPresence, in));
}

TEST (PowerAmp, MasterScalesThePresenceDifference)
{
    // Bypassed, mode 2: (x + (shelf(x) - x) c) g, with a +12 dB presence shelf at 1 kHz.
    auto gainAtTenKilohertz = [] (float master)
    {
        PowerAmp p;
        p.setParameter (PowerAmp::Setting::bypass, 1.0f);
        p.setParameter (PowerAmp::Setting::presenceDepthMode, 2.0f);
        p.setParameter (PowerAmp::Setting::presence, 12.0f);
        p.setParameter (PowerAmp::Setting::master, master);
        return gainAt (p, 10000.0, 44100.0);
    };
    // The boost is 10^(12/20) ≈ 3.98; at master 0.3 and 0.5 the full boost passes, while at master
    // 1 only a tenth of the difference does, 1 + 2.98 × 0.1 ≈ 1.30.
    const double boost = std::pow (10.0, 12.0 / 20.0);
    EXPECT_NEAR (gainAtTenKilohertz (0.3f), boost, 0.1);
    EXPECT_NEAR (gainAtTenKilohertz (0.5f), boost, 0.1);
    EXPECT_NEAR (gainAtTenKilohertz (1.0f), 1.0 + (boost - 1.0) * 0.1, 0.05);
}

TEST (PowerAmp, PresenceByNameLeavesTheFilterGain)
{
    // Setting "presence" by name must leave the filter flat (gain 1 at 10 kHz); only the enum
    // index sets the +12 dB shelf.
    auto gainWith = [] (bool byName)
    {
        PowerAmp p;
        p.setParameter (PowerAmp::Setting::bypass, 1.0f);
        p.setParameter (PowerAmp::Setting::presenceDepthMode, 2.0f);
        if (byName)
            p.setParameter ("presence", 12.0f);
        else
            p.setParameter (PowerAmp::Setting::presence, 12.0f);
        return gainAt (p, 10000.0, 44100.0);
    };
    EXPECT_NEAR (gainWith (true), 1.0, 0.01);
    EXPECT_NEAR (gainWith (false), std::pow (10.0, 12.0 / 20.0), 0.1);
}

TEST (PowerAmp, BothModelsSaturateSymmetricallyBounded)
{
    for (float model : { 0.0f, 1.0f })
    {
        PowerAmp p;
        p.setParameter (PowerAmp::Setting::model, model);
        p.setParameter (PowerAmp::Setting::inputGain, 4.0f);
        // Input gain 4 on a sine of amplitude 3 drives both models hard; the peak must stay
        // between 0.1 and 20.
        const auto out = run (p, sine (20000, 110.0, 44100.0, 3.0f));
        const float peak = maxAbs (out, 10000);
        EXPECT_GT (peak, 0.1f) << model;
        EXPECT_LT (peak, 20.0f) << model;
    }
}

//==============================================================================
TEST (PowerAmpSingle, DriveKnobGains)
{
    PowerAmpSingle p;
    EXPECT_EQ (p.getMainGain(), 1.0f);
    EXPECT_EQ (p.getCompensationGain(), 1.0f);

    // Knob 1 gives +1 dB main gain, 10^0.05, and -0.5 dB compensation, 10^-0.025.
    p.setParameter (PowerAmpSingle::Setting::driveKnob, 1.0f);
    p.deliverSettings();
    EXPECT_FLOAT_EQ (p.getMainGain(), std::pow (10.0f, 0.05f));
    EXPECT_FLOAT_EQ (p.getCompensationGain(), std::pow (10.0f, -0.025f));

    // Below the knee: 12 v / k - 12 dB, faded to 0 below half the knee.
    p.setParameter (PowerAmpSingle::Setting::driveKnob, 0.25f);
    p.deliverSettings();
    EXPECT_NEAR (p.getMainGain(), std::pow (10.0f, -6.0f / 20.0f), 1.0e-6f);
    p.setParameter (PowerAmpSingle::Setting::driveKnob, 0.125f);
    p.deliverSettings();
    EXPECT_NEAR (p.getMainGain(), std::pow (10.0f, -9.0f / 20.0f) * 0.5f, 1.0e-6f);

    p.setParameter (PowerAmpSingle::Setting::driveKnob, 0.0f);
    p.deliverSettings();
    EXPECT_EQ (p.getMainGain(), 0.0f);

    // Knee below 0.1 acts as 0.1.
    p.setParameter (PowerAmpSingle::Setting::kneePosition, 0.01f);
    p.setParameter (PowerAmpSingle::Setting::driveKnob, 0.1f);
    p.deliverSettings();
    EXPECT_FLOAT_EQ (p.getMainGain(), 1.0f);
}

TEST (PowerAmpSingle, BandKnobsAndSplitOff)
{
    PowerAmpSingle p;
    // Knob 0.25 gives half gain, 0.5 gives unity, and 1 gives 10^0.3 (about +6 dB), the same for
    // low and high band.
    const std::pair<float, float> knobs[] = { { 0.25f, 0.5f }, { 0.5f, 1.0f }, { 1.0f, std::pow (10.0f, 0.3f) } };
    for (auto [knob, gain] : knobs)
    {
        p.setParameter (PowerAmpSingle::Setting::lowBand, knob);
        p.setParameter (PowerAmpSingle::Setting::highBand, knob);
        p.deliverSettings();
        EXPECT_FLOAT_EQ (p.getLowBandGain(), gain);
        EXPECT_FLOAT_EQ (p.getHighBandGain(), gain);
    }

    const auto in = noise (3000, 0.5f);
    PowerAmpSingle a, b;
    for (auto* s : { &a, &b })
        s->setParameter (PowerAmpSingle::Setting::split, 0.0f);
    // With split 0 the band gains have no effect, even at the extremes 1 and 0.
    b.setParameter (PowerAmpSingle::Setting::lowBand, 1.0f);
    b.setParameter (PowerAmpSingle::Setting::highBand, 0.0f);
    EXPECT_EQ (run (a, in), run (b, in));
}

TEST (PowerAmpSingle, ZeroDriveSettlesToSilence)
{
    PowerAmpSingle p;
    // Drive 0 makes the main gain 0; after one second of noise the output must be below 1e-6.
    p.prepare (44100.0f);
    p.setParameter (PowerAmpSingle::Setting::driveKnob, 0.0f);
    const auto out = run (p, noise (44100, 0.8f));
    EXPECT_LT (maxAbs (out, 40000), 1.0e-6f);
}

//==============================================================================
TEST (ToneStack, KnobLimitsDependOnIndex)
{
    ToneStack t;
    // The named index clamps bass to at least 0.06 and mid to at least 0.14; the unlimited indices
    // store the raw value. Mid 0 gives tilt -1.
    t.setParameter (ToneStack::Setting::bass, 0.01f);
    t.deliverSettings();
    EXPECT_EQ (t.getBass(), 0.06f);
    t.setParameter (ToneStack::Setting::bassUnlimited, 0.01f);
    t.deliverSettings();
    EXPECT_EQ (t.getBass(), 0.01f);
    t.setParameter (ToneStack::Setting::mid, 0.0f);
    t.deliverSettings();
    EXPECT_EQ (t.getMid(), 0.14f);
    t.setParameter (ToneStack::Setting::midUnlimited, 0.0f);
    t.deliverSettings();
    EXPECT_EQ (t.getMid(), 0.0f);
    EXPECT_EQ (t.getTilt(), -1.0f);
}

TEST (ToneStack, ThreeBandModeWithUnityKnobsSumsBack)
{
    ToneStack t;
    t.prepare (44100.0f);
    t.setParameter (ToneStack::Setting::threeBand, 1.0f);
    // Raw indices 9, 10 and 11 set to 1 in three-band mode must rebuild the input to within 1e-6.
    for (int i : { 9, 10, 11 })
        t.setParameter (i, 1.0f);
    const auto in = noise (2000, 0.5f);
    const auto out = run (t, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (out[i], in[i], 1.0e-6f);
}

TEST (ToneStack, TiltMode)
{
    const auto in = noise (4000, 0.5f);
    auto tilted = [&] (int midIndex, float mid)
    {
        ToneStack t;
        t.prepare (44100.0f);
        t.setParameter (ToneStack::Setting::tiltMode, 1.0f);
        t.setParameter (midIndex, mid);
        return run (t, in);
    };
    // Tilt mode with mid 0.5 passes the input unchanged.
    EXPECT_EQ (tilted (10, 0.5f), in);

    // Mid 1: the one-pole high-pass at 1064 Hz; mid 0 (unlimited index): the low-pass at 234 Hz.
    OnePoleHP highPass (1064.0f);
    OnePoleLP lowPass (234.0f);
    // Mid 1 has to go through index 10, and mid 0 through unlimited index 13, because index 10
    // would clamp it to 0.14.
    const std::tuple<int, float, SingleSampleProcess*> cases[] = { { 10, 1.0f, &highPass }, { 13, 0.0f, &lowPass } };
    for (auto [index, mid, reference] : cases)
    {
        reference->prepare (44100.0f);
        const auto out = tilted (index, mid);
        const auto expected = run (*reference, in);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR (out[i], expected[i], 1.0e-6f) << index;
    }
}

TEST (ToneStack, MidAndTrebleInteractionScaling)
{
    const auto in = noise (4000, 0.5f);
    auto outputFor = [&] (bool interaction, float tiltMode)
    {
        ToneStack t;
        t.prepare (44100.0f);
        t.setParameter (ToneStack::Setting::trebleWeight, 0.0f); // no treble branch, so only the final scaling differs
        t.setParameter (ToneStack::Setting::mid, 1.0f);
        t.setParameter (ToneStack::Setting::treble, 1.0f);
        t.setParameter (ToneStack::Setting::tiltMode, tiltMode);
        if (! interaction)
            t.setParameter (ToneStack::Setting::noInteraction, 1.0f);
        return run (t, in);
    };
    const auto with = outputFor (true, 0.0f);
    const auto without = outputFor (false, 0.0f);
    // With mid and treble at 1, interaction scales the output by 0.79 twice, about 0.624, against
    // no interaction.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_NEAR (with[i], without[i] * 0.79f * 0.79f, 1.0e-5f);
    // Tilt mode 2 gives the same output as tilt mode 0 here.
    EXPECT_EQ (outputFor (true, 2.0f), with);
}

//==============================================================================
namespace
{
// The check is exact equality per sample, so any filtering or gain ramp fails it.
void expectPlainGain (InputCap& c, float gain)
{
    const auto in = noise (300, 0.5f);
    const auto out = run (c, in);
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ (out[i], in[i] * gain);
}
} // namespace

TEST (InputCap, DisabledIsPlainGainInEveryMode)
{
    // Without the enabled flag every mode applies the gain at once as a plain multiplier.
    for (float mode : { 0.0f, 1.0f, 2.0f, 3.0f })
    {
        SCOPED_TRACE (mode);
        InputCap c;
        c.setParameter (InputCap::Setting::mode, mode);
        c.setParameter (InputCap::Setting::gain, 3.0f);
        expectPlainGain (c, 3.0f);
    }
}

TEST (InputCap, ModeZeroAmplifiesTheLowPartOnly)
{
    {
        InputCap c;
        c.prepare (44100.0f);
        c.setParameter (InputCap::Setting::enabled, 1.0f);
        // Enabled with default settings, the stage is transparent to within 1e-6.
        const auto in = noise (1000, 0.5f);
        const auto out = run (c, in);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR (out[i], in[i], 1.0e-6f);
    }
    InputCap c;
    c.prepare (44100.0f);
    c.setParameter (InputCap::Setting::capFrequency, 200.0f);
    c.setParameter (InputCap::Setting::enabled, 1.0f);
    c.setParameter (InputCap::Setting::gain, 8.0f);
    // After one sample the gain is already 8: mode 0 does not ramp it.
    c.processSample (0.0f);
    EXPECT_EQ (c.getGain().getCurrent(), 8.0f); // mode 0 re-prepares: the gain jumps
    EXPECT_NEAR (gainAt (c, 20.0, 44100.0, 0.01, 1.0), 8.0, 0.1);
    EXPECT_NEAR (gainAt (c, 15000.0, 44100.0), 1.0, 0.1);
}

TEST (InputCap, OtherModesRampTheGainAndModeFourPassesThrough)
{
    InputCap c;
    c.prepare (44100.0f);
    c.setParameter (InputCap::Setting::mode, 1.0f);
    c.setParameter (InputCap::Setting::gain, 4.0f);
    c.processSample (0.0f);
    EXPECT_TRUE (c.getGain().isSmoothing());
    // Mode 1 ramps the gain instead, with 880 samples still to go after one sample, about 20 ms at
    // 44.1 kHz.
    EXPECT_EQ (c.getGain().getCountdown(), 880);

    InputCap passing;
    passing.setParameter (InputCap::Setting::enabled, 1.0f);
    passing.setParameter (InputCap::Setting::mode, 4.0f);
    passing.setParameter (InputCap::Setting::gain, 5.0f);
    const auto in = noise (100, 0.5f);
    // Mode 4 ignores the gain of 5 and returns the input exactly.
    EXPECT_EQ (run (passing, in), in);
}

TEST (InputCap, EqualBoundsGiveNoTreatmentInsteadOfDividingByZero)
{
    for (float mode : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (mode);
        InputCap c;
        c.prepare (44100.0f);
        c.setParameter (InputCap::Setting::enabled, 1.0f);
        c.setParameter (InputCap::Setting::mode, mode);
        c.setParameter (InputCap::Setting::lowerBound, 10.0f);
        c.setParameter (InputCap::Setting::upperBound, 10.0f);
        c.setParameter (InputCap::Setting::gain, 2.0f);
        // 1000 samples of silence let the ramp of about 880 samples finish before the exact-gain
        // check.
        run (c, constant (1000, 0.0f)); // the gain ramp
        expectPlainGain (c, 2.0f);
    }
}

//==============================================================================
TEST (YallowerDistortion, ConstructionValuesGiveTenTimesInputPlusNegativeCubicHalf)
{
    YallowerDistortion d;
    const float x = -0.5f;
    const double y = -0.5;
    // The defaults give gain 10 and clean blend 1. For x = -0.5 the cubic is -0.5 + 0.041667 =
    // -0.458333, plus -5 from the clean path, about -5.4583.
    const float cubic = (float) (-0.3333333 * (y * y * y) + y);
    EXPECT_FLOAT_EQ (d.processSample (x), (float) ((double) cubic + 1.0 * ((double) x * 10.0)));

    YallowerDistortion positive;
    EXPECT_FLOAT_EQ (positive.processSample (0.3f), 3.0f); // positive scale 0 removes the curve
}

TEST (YallowerDistortion, CubicCurveSaturatesAtTwoThirds)
{
    for (float sign : { 1.0f, -1.0f })
    {
        YallowerDistortion d;
        // Gain 100 pushes 0.5 far past the cubic's peak; -y³/3 + y at y = 1 gives 2/3, with the
        // sign kept.
        d.setParameter (YallowerDistortion::Setting::gain, 100.0f);
        d.setParameter (YallowerDistortion::Setting::cleanBlend, 0.0f);
        d.setParameter (YallowerDistortion::Setting::positiveScale, 1.0f);
        EXPECT_FLOAT_EQ (d.processSample (sign * 0.5f), sign * 0.6666667f);
    }
}

TEST (YallowerDistortion, ToneLowPassOnlyBelowTwentyTwoKilohertz)
{
    const auto in = noise (2000, 0.5f);
    auto outputFor = [&] (float tone)
    {
        YallowerDistortion d;
        d.setParameter (YallowerDistortion::Setting::cleanBlend, 0.0f);
        d.setParameter (YallowerDistortion::Setting::positiveScale, 1.0f);
        d.setParameter (YallowerDistortion::Setting::curve, 1.0f);
        d.setParameter (YallowerDistortion::Setting::toneFrequency, tone);
        return run (d, in);
    };
    // Tone at or above 22 kHz disables the low-pass, so 22000 and 30000 match exactly, while 21000
    // filters.
    EXPECT_EQ (outputFor (22000.0f), outputFor (30000.0f));
    EXPECT_NE (outputFor (21000.0f), outputFor (22000.0f));
}

TEST (YallowerDistortion, KneeReducesPositiveInputsOnlyWhenSet)
{
    YallowerDistortion plain, kneed;
    kneed.setParameter (YallowerDistortion::Setting::knee, 0.5f);
    // The default knee leaves 2 × 10 = 20; knee 0.5 applies its factor to the input before the
    // gain of 10.
    EXPECT_FLOAT_EQ (plain.processSample (2.0f), 20.0f);
    EXPECT_FLOAT_EQ (kneed.processSample (2.0f), 2.0f * positiveKneeFactor (2.0f, 0.5f) * 10.0f);
}

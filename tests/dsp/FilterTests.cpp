// Filter, one-pole record and blocks, DC blocker.
#include "dsp/Filter.h"
#include "DspTestHelpers.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <thread>

using namespace ModellingDSP::KorvaneDSP;
using namespace dsptest;

namespace
{
using JuceCoefficients = juce::dsp::IIR::Coefficients<double>;

// Our filter against JUCE's IIR filter run per sample with its state snapped after each sample.
void expectSameAsJuce (Filter& ours, JuceCoefficients::Ptr coefficients, const std::vector<float>& input)
{
    // The JUCE reference runs in double precision and its output is rounded to float before an
    // exact comparison, so any difference after rounding fails. ASSERT stops at the first
    // mismatching sample, and the message names that sample.
    juce::dsp::IIR::Filter<double> reference (coefficients);
    reference.reset();
    for (size_t i = 0; i < input.size(); ++i)
    {
        const float expected = (float) reference.processSample ((double) input[i]);
        reference.snapToZero();
        ASSERT_EQ (ours.processSample (input[i]), expected) << "sample " << i;
    }
}
} // namespace

TEST (Filter, ConstructionDefaultIsJuceLowPassAtTwentyKilohertz)
{
    // No prepare call is made, yet the reference uses 44100 Hz. The test therefore expects that
    // rate by default, with the cutoff at 20 kHz and Q 0.7 passed as a float and then widened,
    // just as the filter receives it.
    Filter f (FilterType::lowPass, 20000.0f, 0.7f, 0.0f);
    expectSameAsJuce (f, JuceCoefficients::makeLowPass (44100.0, 20000.0, (double) 0.7f), noise (4000, 0.8f));
}

TEST (Filter, TypeNamesKeepTheStoredTypeNumbers)
{
    // These numbers are what settings store. Each type must map to its number through getType and
    // filterTypeSetting, and back through filterTypeFromInt. The size check catches a type added
    // without an entry here.
    const std::pair<FilterType, int> numbers[] = {
        { FilterType::lowPass, 0 },
        { FilterType::highPass, 1 },
        { FilterType::bandPassSkirt, 2 },
        { FilterType::bandPass, 3 },
        { FilterType::notch, 4 },
        { FilterType::allPass, 5 },
        { FilterType::peak, 6 },
        { FilterType::lowShelf, 7 },
        { FilterType::highShelf, 8 },
        { FilterType::svfLowPass, 9 },
        { FilterType::svfHighPass, 10 },
        { FilterType::svfBandPass, 11 },
        { FilterType::lowShelfDirect, 12 },
        { FilterType::highShelfDirect, 13 },
    };
    ASSERT_EQ (std::size (numbers), (size_t) numFilterTypes);
    for (auto [type, number] : numbers)
    {
        EXPECT_EQ (Filter (type, 1000.0f, 0.7f, 0.0f).getType(), number);
        EXPECT_EQ (filterTypeSetting (type), (float) number);
        EXPECT_EQ (filterTypeFromInt (number, FilterType::lowPass), type);
    }
    // Numbers outside 0..13 fall back to the second argument. Peak is used so that the fallback
    // differs from the first enum value.
    for (int outside : { -1, 14, 1000 })
        EXPECT_EQ (filterTypeFromInt (outside, FilterType::peak), FilterType::peak) << outside;
}

TEST (Filter, JuceTypesMatchJuceCoefficientFactory)
{
    // q goes through float so it equals what the float constructor argument becomes. G is 6 dB as
    // a linear ratio, 10^(6/20) ≈ 1.995, which is the gain form the JUCE factories take.
    const double fs = 48000.0, f = 1234.5, q = (double) 0.9f;
    const double G = std::pow (10.0, 0.05 * 6.0);
    struct Case
    {
        FilterType type;
        JuceCoefficients::Ptr coefficients;
    };
    // Only types with a matching JUCE factory are listed here; the other types are checked by
    // their responses in OwnFormsHaveTheirTextbookResponses.
    const Case cases[] = {
        { FilterType::lowPass, JuceCoefficients::makeLowPass (fs, f, q) },
        { FilterType::highPass, JuceCoefficients::makeHighPass (fs, f, q) },
        { FilterType::bandPass, JuceCoefficients::makeBandPass (fs, f, q) },
        { FilterType::notch, JuceCoefficients::makeNotch (fs, f, q) },
        { FilterType::allPass, JuceCoefficients::makeAllPass (fs, f, q) },
        { FilterType::peak, JuceCoefficients::makePeakFilter (fs, f, q, G) },
        { FilterType::highShelf, JuceCoefficients::makeHighShelf (fs, f, q, G) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ((int) c.type);
        // prepare and then reset, so the filter starts from zero state at 48 kHz, like the freshly
        // reset reference.
        Filter filter (c.type, 1234.5f, 0.9f, 6.0f);
        filter.prepare (48000.0f);
        filter.reset();
        expectSameAsJuce (filter, c.coefficients, noise (3000, 0.5f, (unsigned) c.type));
    }
}

TEST (Filter, TypesAboveThirteenKeepTheLastJuceCoefficients)
{
    // A type outside the enum, given to the constructor, makes the filter pass input through, so
    // the output equals the input sample for sample.
    Filter never (static_cast<FilterType> (20), 1000.0f, 0.7f, 0.0f);
    const auto in = noise (500, 0.5f);
    EXPECT_EQ (run (never, in), in); // identity: nothing was ever computed

    Filter f (FilterType::lowPass, 1000.0f, 0.7f, 0.0f);
    // Setting type 14 through the settings path instead keeps the 1000 Hz low-pass coefficients
    // already in place. reset only clears the state before the comparison.
    f.setParameter (Filter::Setting::type, 14.0f);
    f.deliverSettings();
    f.reset();
    expectSameAsJuce (f, JuceCoefficients::makeLowPass (44100.0, 1000.0, (double) 0.7f), in);
}

TEST (Filter, UnlistedIndexRecomputesFromStoredSettings)
{
    Filter f (FilterType::lowPass, 1000.0f, 0.7f, 0.0f);
    // updateCoefficients moves the running coefficients to 5000 Hz but leaves the stored frequency
    // at 1000.
    f.updateCoefficients (FilterType::lowPass, 5000.0f, 44100.0f, 0.7f, 0.0f);
    // Index 5 names no setting, yet delivering it rebuilds the coefficients from the stored 1000
    // Hz low-pass settings. The comparison below shows the 5000 Hz coefficients are gone.
    f.setParameter (5, 123.0f);
    f.deliverSettings();
    EXPECT_EQ (f.getFrequency(), 1000.0f);
    EXPECT_EQ (f.getType(), 0);
    f.reset();
    expectSameAsJuce (f, JuceCoefficients::makeLowPass (44100.0, 1000.0, (double) 0.7f), noise (500, 0.5f));
}

TEST (Filter, CoefficientsOfAnotherFormAreNotUsed)
{
    Filter f (FilterType::lowPass, 1000.0f, 0.7f, 0.0f);
    // Coefficients computed for a type other than the filter's own are ignored, so the output
    // still matches the 1000 Hz low-pass.
    f.updateCoefficients (FilterType::lowShelf, 300.0f, 44100.0f, 0.7f, 12.0f);
    expectSameAsJuce (f, JuceCoefficients::makeLowPass (44100.0, 1000.0, (double) 0.7f), noise (500, 0.5f));
}

TEST (Filter, OwnFormsHaveTheirTextbookResponses)
{
    const double fs = 44100.0;
    struct Case
    {
        FilterType type;
        float f, q, db;
        double probeHz, expected, tolerance;
    };
    // Each case probes one frequency for a linear gain. Shelves give their full gain deep inside
    // the shelf and unity far outside it: a 200 Hz, 12 dB low shelf gives 10^(12/20) ≈ 3.98 at 10
    // Hz. The svf high-pass at 20 Hz expects (20/500)² = 0.0016.
    const Case cases[] = {
        // full gain at low frequencies
        { FilterType::lowShelf, 200.0f, 0.7f, 12.0f, 10.0, std::pow (10.0, 12.0 / 20.0), 0.05 },
        { FilterType::lowShelfDirect, 200.0f, 0.7f, -12.0f, 10.0, std::pow (10.0, -12.0 / 20.0), 0.01 },
        { FilterType::lowShelf, 200.0f, 0.7f, 12.0f, 15000.0, 1.0, 0.01 },
        { FilterType::highShelfDirect, 2000.0f, 0.7f, 6.0f, 18000.0, std::pow (10.0, 6.0 / 20.0), 0.05 },
        { FilterType::highShelfDirect, 2000.0f, 0.7f, 6.0f, 30.0, 1.0, 0.01 },
        { FilterType::bandPassSkirt, 1000.0f, 4.0f, 0.0f, 1000.0, 4.0, 0.05 }, // peak gain Q
        { FilterType::svfLowPass, 500.0f, 0.7071f, 0.0f, 20.0, 1.0, 0.01 },
        { FilterType::svfHighPass, 500.0f, 0.7071f, 0.0f, 20.0, 0.0016, 0.002 },
        { FilterType::svfHighPass, 500.0f, 0.7071f, 0.0f, 15000.0, 1.0, 0.01 },
        { FilterType::svfBandPass, 1000.0f, 3.0f, 0.0f, 1000.0, 3.0, 0.05 }, // peak gain Q
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << (int) c.type << " at " << c.probeHz);
        Filter f (c.type, c.f, c.q, c.db);
        EXPECT_NEAR (gainAt (f, c.probeHz, fs, 0.01, 1.0), c.expected, c.tolerance);
    }
}

TEST (Filter, SmoothGainFollowsTheRampOverFixedLengthAtAnyRate)
{
    for (float rate : { 44100.0f, 96000.0f })
    {
        SCOPED_TRACE (rate);
        Filter f (FilterType::peak, 1000.0f, 0.7f, 0.0f);
        f.setSmoothGain (true);
        f.prepare (rate);
        // With smoothing on, the gain is only posted here. Processing delivers it and starts the
        // ramp, so getGainDb still reads 0.
        f.setParameter (Filter::Setting::gain, 12.0f);
        EXPECT_EQ (f.getGainDb(), 0.0f); // posted, not yet delivered

        // After 4410 samples the gain is at 6 dB, halfway to 12, at both rates. So the ramp length
        // is a fixed count of samples and is not scaled by the rate.
        for (int i = 0; i < 4410; ++i)
            f.processSample (0.0f);
        EXPECT_NEAR (f.getGainDb(), 6.0f, 0.01f);
        // The gain stays below 12 dB until the last step of the ramp, the sample numbered
        // gainRampLength, where it lands exactly on 12.
        for (int i = 4410; i < Filter::gainRampLength - 1; ++i)
            f.processSample (0.0f);
        EXPECT_LT (f.getGainDb(), 12.0f);
        f.processSample (0.0f);
        EXPECT_EQ (f.getGainDb(), 12.0f);

        // Its coefficients end at exactly those of a 12 dB filter.
        Filter reference (FilterType::peak, 1000.0f, 0.7f, 12.0f);
        reference.prepare (rate);
        // Both filters are reset so that only their coefficients can differ. Exact equality shows
        // that the ramp ends on the coefficients computed directly for 12 dB.
        f.reset();
        reference.reset();
        const auto in = noise (300, 0.5f);
        EXPECT_EQ (run (f, in), run (reference, in));
    }
}

TEST (Filter, WithoutSmoothGainAGainChangeActsAtOnce)
{
    Filter f (FilterType::peak, 1000.0f, 0.7f, 0.0f);
    // Without smoothing, delivery sets the gain in one step. 12 dB is the linear gain 10^0.6 ≈
    // 3.98 given to JUCE.
    f.setParameter (Filter::Setting::gain, 12.0f);
    f.deliverSettings();
    EXPECT_EQ (f.getGainDb(), 12.0f);
    f.reset();
    expectSameAsJuce (f, JuceCoefficients::makePeakFilter (44100.0, 1000.0, (double) 0.7f, std::pow (10.0, 0.6)),
                      noise (400, 0.5f));
}

TEST (Filter, SettingByNameRePreparesAndJumpsTheRamp)
{
    Filter f (FilterType::peak, 1000.0f, 0.7f, 0.0f);
    f.setSmoothGain (true);
    f.setParameter ("gain", 6.0f); // smoothing: only the ramp starts
    f.processSample (0.0f);
    EXPECT_TRUE (f.getGainRamp().isSmoothing());
    // Setting the frequency by name re-prepares the filter, which ends the running gain ramp at
    // once.
    f.setParameter ("frequency", 2000.0f);
    f.deliverSettings();
    EXPECT_EQ (f.getFrequency(), 2000.0f);
    EXPECT_FALSE (f.getGainRamp().isSmoothing());

    Filter g (FilterType::lowPass, 1000.0f, 0.7f, 0.0f);
    // A type of 1.9 is truncated to 1 (high-pass). The unknown name is ignored and disturbs
    // neither the type nor q.
    g.setParameter ("type", 1.9f);
    g.setParameter ("q", 2.0f);
    g.setParameter ("unknown", 5.0f);
    g.deliverSettings();
    EXPECT_EQ (g.getType(), 1);
    EXPECT_EQ (g.getQ(), 2.0f);
}

TEST (Filter, VeryLowGainsStayFinite)
{
    // Gains of -150 dB and minus infinity are included, and every output sample must still be
    // finite.
    for (auto type : { FilterType::peak, FilterType::highShelf })
        for (float db : { -100.0f, -150.0f, -std::numeric_limits<float>::infinity() })
        {
            Filter f (type, 1000.0f, 0.7f, db);
            const auto out = run (f, noise (2000, 1.0f));
            for (float y : out)
                ASSERT_TRUE (std::isfinite (y)) << (int) type << " " << db;
        }
}

TEST (Filter, OutOfRangeSettingsGiveStableFilters)
{
    // Every type is tried with negative, zero, above-Nyquist and absurd frequencies, with zero,
    // negative and huge Q, and with a 300 dB gain. The output over 4000 samples of full-scale
    // noise must stay finite.
    for (int type = 0; type <= 13; ++type)
        for (float hz : { -5.0f, 0.0f, 30000.0f, 1.0e9f })
            for (float q : { 0.0f, -1.0f, 1.0e6f })
            {
                Filter f (static_cast<FilterType> (type), hz, q, 300.0f);
                const auto out = run (f, noise (4000, 1.0f));
                for (float y : out)
                    ASSERT_TRUE (std::isfinite (y)) << type << " " << hz << " " << q;
            }
}

TEST (Filter, ProcessingNeverAllocatesAlsoWhileTheGainRampRecomputes)
{
    for (auto type : { FilterType::lowPass, FilterType::peak, FilterType::lowShelf, FilterType::svfLowPass })
    {
        Filter f (type, 1000.0f, 0.7f, 0.0f);
        f.setSmoothGain (true);
        // The counter is created before the settings are posted, so the span it covers includes
        // posting, delivery and the coefficient recomputation during the ramp.
        testkit::AllocationCounter counter;
        f.setParameter (Filter::Setting::gain, 9.0f);
        f.setParameter (Filter::Setting::frequency, 500.0f);
        for (int i = 0; i < 2000; ++i)
            f.processSample (0.1f);
        EXPECT_EQ (counter.count(), 0) << (int) type;
    }
}

TEST (Filter, SettingsFromAnotherThreadWhileProcessing)
{
    Filter f (FilterType::lowPass, 1000.0f, 0.7f, 0.0f);
    f.setSmoothGain (true);
    std::atomic<bool> stop { false };
    // The listener keeps posting every setting while this thread processes, cycling the type
    // through all 14 values; q goes through the by-name path.
    std::thread listener (
        [&]
        {
            int i = 0;
            while (! stop)
            {
                f.setParameter (Filter::Setting::type, (float) (i % 14));
                f.setParameter (Filter::Setting::frequency, 100.0f + (float) (i % 50) * 300.0f);
                f.setParameter (Filter::Setting::gain, (float) (i % 24) - 12.0f);
                f.setParameter ("q", 0.3f + (float) (i % 10) * 0.2f);
                ++i;
            }
        });
    const auto in = noise (200000, 0.5f);
    bool finite = true;
    // Finiteness is gathered into a flag rather than asserted per sample. An ASSERT would return
    // with the listener still running, and destroying a joinable std::thread terminates the
    // program.
    for (float x : in)
        finite = finite && std::isfinite (f.processSample (x));
    stop = true;
    listener.join();
    EXPECT_TRUE (finite);
}

//==============================================================================
TEST (OnePoleCoefficients, DefaultsAreThoseOfAnEightyOneHertzFilter)
{
    // Default-constructed coefficients must equal those set up for 81 Hz at 44100 Hz, field by
    // field.
    OnePoleCoefficients defaults, computed;
    computed.setup (44100.0f, 81.0f);
    EXPECT_EQ (defaults.w, computed.w);
    EXPECT_EQ (defaults.c, computed.c);
    EXPECT_EQ (defaults.b, computed.b);
    EXPECT_EQ (defaults.a, computed.a);
}

TEST (OnePoleCoefficients, CutoffLimitAndDcBehaviour)
{
    OnePoleCoefficients r;
    // A 30 kHz request at 96 kHz is capped at 20 kHz.
    r.setup (96000.0f, 30000.0f);
    EXPECT_EQ (r.cutoff, 20000.0f);

    OnePoleCoefficients lp, hp;
    lp.setup (44100.0f, 200.0f);
    hp.setup (44100.0f, 200.0f);
    float l = 0.0f, h = 1.0f;
    // After 20000 samples of constant 0.5, the low-pass output settles on the input and the
    // high-pass output on zero, each within 1e-5.
    for (int i = 0; i < 20000; ++i)
    {
        l = lp.processLowPass (0.5f);
        h = hp.processHighPass (0.5f);
    }
    EXPECT_NEAR (l, 0.5f, 1.0e-5f);
    EXPECT_NEAR (h, 0.0f, 1.0e-5f);

    // reset clears b and the state but keeps the cutoff. setSampleRate alone then rebuilds the
    // same b as a record set up at 200 Hz.
    lp.reset();
    EXPECT_EQ (lp.b, 0.0f);
    EXPECT_EQ (lp.state, 0.0f);
    EXPECT_EQ (lp.cutoff, 200.0f);
    lp.setSampleRate (44100.0f);
    EXPECT_EQ (lp.b, hp.b);
}

TEST (OnePoleBlocks, IndexZeroSetsCutoffAndStateSurvivesPrepare)
{
    OnePoleLP lp (20.0f);
    lp.prepare (48000.0f);
    // The cutoff posted on index 0 reaches the record by the next processSample. Re-preparing at
    // another rate keeps the filter state and changes only the rate.
    lp.setParameter (OnePoleLP::Setting::cutoff, 1000.0f);
    lp.processSample (1.0f);
    EXPECT_EQ (lp.record.cutoff, 1000.0f);
    const float state = lp.record.state;
    lp.prepare (96000.0f);
    EXPECT_EQ (lp.record.state, state);
    EXPECT_EQ (lp.record.sampleRate, 96000.0f);

    OnePoleHP hp (20.0f);
    hp.prepare (44100.0f);
    // A 20 Hz one-pole high-pass passes 5 kHz at unity within 1%.
    EXPECT_NEAR (gainAt (hp, 5000.0, 44100.0), 1.0, 0.01);
}

TEST (DCBlocker, PoleFromTimeAndRateAndDecayOfDc)
{
    DCBlocker b (3.0);
    b.prepare (44100.0f);
    // The pole follows p = (t − 1) / t, with t built from the rate and the 3.0 time as shown. At
    // 44100 Hz this gives 0.998333, and 48000 Hz moves it closer to one.
    const double t44 = (44100.0 / 1000.0) * (3.0 * 4.535147190093994);
    EXPECT_DOUBLE_EQ (b.getPole(), (t44 - 1.0) / t44);
    EXPECT_NEAR (b.getPole(), 0.998333, 1.0e-6);
    b.prepare (48000.0f);
    EXPECT_NEAR (b.getPole(), 0.998469, 1.0e-6);

    b.prepare (44100.0f);
    // Fed a constant 1, the blocker outputs 1, p, p², and so on: the step passes whole, and each
    // later output shrinks by the pole.
    double expected = 1.0;
    for (int i = 0; i < 1000; ++i)
    {
        ASSERT_NEAR (b.processSample (1.0f), (float) expected, 1.0e-6f) << i;
        expected *= b.getPole();
    }
}

TEST (DCBlocker, SetTimeClearsStateAndBadTimesStayStable)
{
    DCBlocker b (3.0);
    b.prepare (44100.0f);
    b.processSample (1.0f);
    // setTime clears the state, so a zero input straight afterwards gives exactly zero rather than
    // a decaying tail.
    b.setTime (5.0);
    EXPECT_EQ (b.processSample (0.0f), 0.0f);

    // Zero, negative and NaN times still give a pole in [0, 1), which keeps the recursion stable.
    for (double t : { 0.0, -3.0, std::nan ("") })
    {
        DCBlocker bad (t);
        bad.prepare (44100.0f);
        EXPECT_GE (bad.getPole(), 0.0);
        EXPECT_LT (bad.getPole(), 1.0);
    }
}

// The per-sample block frame: ramps, the settings mailbox, the pair and the knee factor.
#include "dsp/SingleSampleProcess.h"
#include "dsp/Filter.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <thread>

using namespace ModellingDSP::KorvaneDSP;

TEST (LinearRamp, SmoothingLengthsUseSinglePrecisionTwoHundredthsOfASecond)
{
    // Each length is one less than rate × 0.02: 44100 gives 882 − 1 = 881, and 96000 gives 1920 −
    // 1 = 1919. lengthFor with 0.2 s gives the plain product, 8820 or 9600. A zero or NaN rate
    // gives length 0.
    const std::pair<double, int> cases[] = { { 44100.0, 881 }, { 48000.0, 959 }, { 88200.0, 1763 }, { 96000.0, 1919 } };
    for (auto [rate, length] : cases)
        EXPECT_EQ (LinearRamp::smoothingLength (rate), length) << rate;
    EXPECT_EQ (LinearRamp::lengthFor (44100.0, 0.2f), 8820);
    EXPECT_EQ (LinearRamp::lengthFor (48000.0, 0.2f), 9600);
    EXPECT_EQ (LinearRamp::smoothingLength (0.0), 0);
    EXPECT_EQ (LinearRamp::smoothingLength (std::nan ("")), 0);
}

TEST (LinearRamp, ReachesTargetExactlyOnTheLastStep)
{
    LinearRamp ramp (0.0f);
    ramp.reset (LinearRamp::smoothingLength (44100.0));
    ramp.setTarget (1.0f);
    // With 881 steps, the first 880 values stay below the target and the 881st lands exactly on 1.
    // After that the ramp is idle and keeps returning the target.
    for (int i = 1; i < 881; ++i)
    {
        const float v = ramp.getNext();
        ASSERT_LT (v, 1.0f) << i;
    }
    EXPECT_EQ (ramp.getNext(), 1.0f);
    EXPECT_FALSE (ramp.isSmoothing());
    EXPECT_EQ (ramp.getNext(), 1.0f);
}

TEST (LinearRamp, BeforePreparationATargetTakesEffectAtOnce)
{
    // Without a reset the ramp has no length, so setTarget jumps straight to the target.
    LinearRamp ramp (0.5f);
    ramp.setTarget (2.0f);
    EXPECT_EQ (ramp.getCurrent(), 2.0f);
    EXPECT_EQ (ramp.getNext(), 2.0f);
}

TEST (LinearRamp, SameTargetLeavesRampAndNewTargetRestartsFromCurrent)
{
    LinearRamp ramp (0.0f);
    ramp.reset (100);
    ramp.setTarget (1.0f);
    for (int i = 0; i < 50; ++i)
        ramp.getNext();
    const float mid = ramp.getCurrent();
    EXPECT_NEAR (mid, 0.5f, 1.0e-5f);

    // A target approximately equal to the current one leaves the countdown at 50. A new target
    // restarts the full 100 steps from the current value of about 0.5, so one step moves down by
    // mid/100.
    ramp.setTarget (1.0f + 1.0e-8f); // approximately equal: ignored
    EXPECT_EQ (ramp.getCountdown(), 50);

    ramp.setTarget (0.0f);
    EXPECT_EQ (ramp.getCountdown(), 100);
    ramp.getNext();
    EXPECT_NEAR (ramp.getCurrent(), mid - mid / 100.0f, 1.0e-6f);
}

TEST (LinearRamp, ApproximateEqualityRule)
{
    // Zero and a denormal count as equal, as do neighbouring floats near 1000 and two infinities.
    // 1 and 1.0001 differ, infinity differs from a large finite value, and NaN equals nothing,
    // itself included.
    EXPECT_TRUE (LinearRamp::approximatelyEqual (0.0f, 1.0e-39f));
    EXPECT_TRUE (LinearRamp::approximatelyEqual (1000.0f, std::nextafter (1000.0f, 2000.0f)));
    EXPECT_FALSE (LinearRamp::approximatelyEqual (1.0f, 1.0001f));
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE (LinearRamp::approximatelyEqual (inf, inf));
    EXPECT_FALSE (LinearRamp::approximatelyEqual (inf, 1.0e30f));
    EXPECT_FALSE (LinearRamp::approximatelyEqual (std::nanf (""), std::nanf ("")));
}

TEST (SettingsMailbox, DeliversLatestValuePerSlotInSlotOrder)
{
    SettingsMailbox<8> box;
    // Slot 5 is posted twice and only its latest value, 7, is delivered. It comes after slot 2,
    // even though slot 5 was posted first.
    box.post (5, 1.0f);
    box.post (2, 3.0f);
    box.post (5, 7.0f);
    std::vector<std::pair<int, float>> seen;
    box.deliver ([&] (int slot, float v) { seen.emplace_back (slot, v); });
    ASSERT_EQ (seen.size(), 2u);
    EXPECT_EQ (seen[0], std::make_pair (2, 3.0f));
    EXPECT_EQ (seen[1], std::make_pair (5, 7.0f));
    EXPECT_FALSE (box.hasPending());
}

TEST (SettingsMailbox, PostingFromAnotherThreadNeverLosesTheLastValue)
{
    SettingsMailbox<4> box;
    std::atomic<bool> done { false };
    float last = -1.0f;
    std::thread writer (
        [&]
        {
            // The writer posts 0..20000 while this thread drains. The final deliver after join
            // picks up anything posted after the last drain, so the last value seen must be 20000.
            for (int i = 0; i <= 20000; ++i)
                box.post (1, (float) i);
            done = true;
        });
    while (! done)
        box.deliver ([&] (int, float v) { last = v; });
    writer.join();
    box.deliver ([&] (int, float v) { last = v; });
    EXPECT_EQ (last, 20000.0f);
}

namespace
{
// Doubles each sample, counts its calls and records every parameter value, so the pair's routing
// can be checked.
struct CountingBlock : SingleSampleProcess
{
    void prepare (float r) override { rate = r; }
    float processSample (float x) override
    {
        ++count;
        return x * 2.0f;
    }
    void setParameter (int, float v) override { values.push_back (v); }
    float rate = 0.0f;
    int count = 0;
    std::vector<float> values;
};
} // namespace

TEST (StereoProcessor, MonoBlockLeavesTheLastBlockUntouched)
{
    StereoProcessor<CountingBlock> pair;
    ASSERT_EQ (pair.size(), 2);
    pair.prepare (48000.0f);
    EXPECT_EQ (pair.first().rate, 48000.0f);
    EXPECT_EQ (pair.last().rate, 48000.0f);

    juce::AudioBuffer<float> mono (1, 16), stereo (3, 16);
    mono.clear();
    stereo.clear();
    for (int i = 0; i < 16; ++i)
    {
        mono.setSample (0, i, 1.0f);
        for (int c = 0; c < 3; ++c)
            stereo.setSample (c, i, 1.0f);
    }

    // A mono block runs only the first block. With three channels, the second block takes channel
    // 1 and channel 2 is left as it was.
    juce::dsp::AudioBlock<float> monoBlock (mono);
    pair.process (juce::dsp::ProcessContextReplacing<float> (monoBlock));
    EXPECT_EQ (pair.first().count, 16);
    EXPECT_EQ (pair.last().count, 0);
    EXPECT_EQ (mono.getSample (0, 3), 2.0f);

    juce::dsp::AudioBlock<float> stereoBlock (stereo);
    pair.process (juce::dsp::ProcessContextReplacing<float> (stereoBlock));
    EXPECT_EQ (pair.last().count, 16);
    EXPECT_EQ (stereo.getSample (1, 0), 2.0f);
    EXPECT_EQ (stereo.getSample (2, 0), 1.0f); // further channels untouched

    // One parameter call reaches both blocks.
    pair.setParameter (3, 0.25f);
    EXPECT_EQ (pair.first().values, std::vector<float> { 0.25f });
    EXPECT_EQ (pair.last().values, std::vector<float> { 0.25f });
}

TEST (StereoProcessor, FilterPairStartsAsTwentyKilohertzLowPass)
{
    StereoProcessor<Filter> pair;
    for (auto* f : pair)
    {
        EXPECT_EQ (f->getType(), 0);
        EXPECT_EQ (f->getFrequency(), 20000.0f);
        EXPECT_FLOAT_EQ (f->getQ(), 0.7f);
        EXPECT_EQ (f->getGainDb(), 0.0f);
    }
}

TEST (PositiveKneeFactor, BelowKneeAndFarAbove)
{
    EXPECT_FLOAT_EQ (positiveKneeFactor (0.1f, 1.5f), 0.9924837f);
    EXPECT_FLOAT_EQ (positiveKneeFactor (1.5f, 1.5f), 0.9924837f);
    EXPECT_NEAR (positiveKneeFactor (200.0f, 1.5f), 0.4473253f, 1.0e-6f);
    // Inputs at or below the 1.5 knee give the same factor. Above the knee the factor decays
    // exponentially with x − 1.5, here 2. The offset 0.4473253 is the far-above limit, and scale
    // plus offset, 0.5451584 + 0.4473253 = 0.9924837, is the value at the knee.
    const float mid = positiveKneeFactor (3.5f, 1.5f);
    EXPECT_FLOAT_EQ (mid, (float) (std::exp (2.0 * -0.3241584) * 0.5451584 + 0.4473253));
}

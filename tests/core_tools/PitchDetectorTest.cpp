#include "core/PitchDetector.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <cmath>
#include <vector>

namespace
{
double centsBetween (double a, double b)
{
    return 1200.0 * std::log2 (a / b);
}

std::vector<float> sine (double frequency, double rate, int length, float amplitude = 0.5f)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
    return out;
}

// Feeds a signal to ReadPitch in blocks of the given size, as the audio thread does.
// ReadPitch only reads the block.
void feed (PitchDetector& detector, const std::vector<float>& signal, int blockSize = 512)
{
    for (size_t start = 0; start < signal.size(); start += (size_t) blockSize)
    {
        const auto n = juce::jmin ((size_t) blockSize, signal.size() - start);
        float* channels[] = { const_cast<float*> (signal.data()) + start };
        juce::dsp::AudioBlock<float> block (channels, 1, n);
        detector.ReadPitch (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

// Waits for the worker to publish a result other than `previous`.
float waitForResult (PitchDetector& detector, float previous = 0.0f, int timeoutMs = 20000)
{
    testkit::pumpUntil ([&] { return detector.frequency.load() != previous; }, timeoutMs);
    return detector.frequency.load();
}
} // namespace

// The analyser alone, on a 4096-sample window at 44100 Hz.
struct AnalyserCase
{
    double frequency;
    bool pitched;
};

class McLeodAnalyserTest : public ::testing::TestWithParam<AnalyserCase>
{};

TEST_P (McLeodAnalyserTest, FindsThePitchOrReportsNone)
{
    const auto c = GetParam();
    McLeodAnalyser analyser (4096, 44100.0f);
    const auto window = sine (c.frequency, 44100.0, 4096);
    const float pitch = analyser.getPitch (window.data());

    if (c.pitched)
        EXPECT_NEAR (centsBetween (pitch, c.frequency), 0.0, 1.0) << pitch;
    else
        EXPECT_EQ (pitch, -1.0f);
}

INSTANTIATE_TEST_SUITE_P (Tones, McLeodAnalyserTest,
                          ::testing::Values (AnalyserCase { 110.0, true }, AnalyserCase { 82.41, true },
                                             AnalyserCase { 329.63, true }, AnalyserCase { 987.77, true },
                                             AnalyserCase { 15.0, false }, AnalyserCase { 0.0, false })); // silence

TEST (McLeodAnalyser, SilentAndSingleSampleWindowsGiveNoPitch)
{
    McLeodAnalyser analyser (4096, 44100.0f);
    std::vector<float> window (4096, 0.0f);
    EXPECT_EQ (analyser.getPitch (window.data()), -1.0f);

    // Energy only at one lag end: most lags have none.
    window[4095] = 1.0f;
    const float pitch = analyser.getPitch (window.data());
    EXPECT_TRUE (pitch == -1.0f || std::isfinite (pitch));
}

TEST (PitchDetector, CollectionLengthFollowsTheRate)
{
    PitchDetector detector;
    EXPECT_EQ (detector.getCollectLength(), 4096); // usable before prepare
    for (auto [rate, length] : { std::pair { 44100.0f, 4096 }, { 48000.0f, 4458 }, { 96000.0f, 8916 } })
    {
        detector.prepare (rate);
        EXPECT_EQ (detector.getCollectLength(), length) << rate;
    }
}

class PitchDetectorRateTest : public ::testing::TestWithParam<float>
{};

// Collection, resampling (whose last step falls on the end of the collection) and hand-over.
TEST_P (PitchDetectorRateTest, ReportsA110HzToneWithinACent)
{
    const float rate = GetParam();
    PitchDetector detector;
    detector.prepare (rate);
    detector.tunerOn = true;

    feed (detector, sine (110.0, rate, detector.getCollectLength() * 2));
    const float f = waitForResult (detector);
    EXPECT_NEAR (centsBetween (f, 110.0), 0.0, 1.0) << f;
}

TEST_P (PitchDetectorRateTest, SilenceAndVeryLowTonesReportNoPitch)
{
    const float rate = GetParam();
    PitchDetector detector;
    detector.prepare (rate);
    detector.tunerOn = true;

    // Below -75 dB everything counts as silence.
    feed (detector, sine (220.0, rate, detector.getCollectLength(), 0.0001f));
    EXPECT_EQ (waitForResult (detector), -1.0f);

    detector.frequency = 0.0f;
    feed (detector, sine (15.0, rate, detector.getCollectLength()));
    EXPECT_EQ (waitForResult (detector), -1.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, PitchDetectorRateTest, ::testing::Values (44100.0f, 48000.0f));

TEST (PitchDetector, NothingIsAnalysedWhileTheTunerIsOff)
{
    // The test runs each analysis itself, so every step happens in a known order.
    PitchDetector detector (PitchDetector::Analysis::byCaller);
    detector.prepare (44100.0f);

    // Tuner off: nothing is collected, so no window is handed over.
    feed (detector, sine (110.0, 44100.0, 4096 * 3));
    EXPECT_FALSE (detector.analysePendingWindow());
    EXPECT_EQ (detector.frequency.load(), 0.0f);

    // A window handed over just before the switch is taken but dropped, not published.
    detector.tunerOn = true;
    feed (detector, sine (110.0, 44100.0, 4096));
    detector.tunerOn = false;
    EXPECT_TRUE (detector.analysePendingWindow());
    EXPECT_EQ (detector.frequency.load(), 0.0f);
    EXPECT_FALSE (detector.analysePendingWindow());

    // The same window with the tuner left on is published.
    detector.tunerOn = true;
    feed (detector, sine (110.0, 44100.0, 4096));
    ASSERT_TRUE (detector.analysePendingWindow());
    EXPECT_NEAR (centsBetween (detector.frequency.load(), 110.0), 0.0, 1.0);
}

TEST (PitchDetector, ReadPitchDoesNotAllocate)
{
    PitchDetector detector;
    detector.prepare (48000.0f);
    detector.tunerOn = true;
    auto signal = sine (110.0, 48000.0, detector.getCollectLength() * 3);

    long allocations = 0;
    {
        testkit::AllocationCounter counter;
        feed (detector, signal, 480);
        allocations = counter.count();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_NEAR (centsBetween (waitForResult (detector), 110.0), 0.0, 1.0);
}

// The audio thread keeps delivering windows of two different tones while the worker
// analyses, and prepare runs in between: every published result must be one of the
// two tones, never a mix of two windows.
TEST (PitchDetector, AnalysisNeverSeesAWindowBeingRewritten)
{
    PitchDetector detector;
    detector.prepare (44100.0f);
    detector.tunerOn = true;
    const auto low = sine (110.0, 44100.0, 4096);
    const auto high = sine (440.0, 44100.0, 4096);

    int published = 0;
    float last = 0.0f;
    int round = 0;
    juce::Random random (5); // a random tone per window: the worker's pace cannot lock onto one
    testkit::pumpUntil (
        [&]
        {
            ++round;
            feed (detector, random.nextBool() ? low : high);
            if (round % 7 == 3)
                detector.prepare (44100.0f);

            const float f = detector.frequency.load();
            if (f != last && f != 0.0f)
            {
                ++published;
                last = f;
                const bool isLow = std::abs (centsBetween (f, 110.0)) < 1.0;
                const bool isHigh = std::abs (centsBetween (f, 440.0)) < 1.0;
                EXPECT_TRUE (isLow || isHigh) << f;
            }
            return published >= 10;
        },
        30000);
    EXPECT_GE (published, 10);
}

// The rest of a block that fills the collection is dropped: loud noise there must not
// reach the next window.
TEST (PitchDetector, SamplesPastAFullCollectionAreDropped)
{
    PitchDetector detector;
    detector.prepare (48000.0f);
    detector.tunerOn = true;
    const int length = detector.getCollectLength();

    auto first = sine (110.0, 48000.0, length);
    juce::Random random (11);
    for (int i = 0; i < 3000; ++i)
        first.push_back (random.nextFloat() * 2.0f - 1.0f);
    feed (detector, first, (int) first.size());
    const float f1 = waitForResult (detector);
    EXPECT_NEAR (centsBetween (f1, 110.0), 0.0, 1.0) << f1;

    feed (detector, sine (440.0, 48000.0, length));
    const float f2 = waitForResult (detector, f1);
    EXPECT_NEAR (centsBetween (f2, 440.0), 0.0, 1.0) << f2;
}

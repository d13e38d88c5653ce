#include "core/DoubleTracker.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr double rate = 44100.0;

std::vector<float> tone (int length, float amplitude, double frequency = 220.0)
{
    std::vector<float> out ((size_t) length);
    for (int i = 0; i < length; ++i)
        out[(size_t) i] = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
    return out;
}

void append (std::vector<float>& to, const std::vector<float>& more)
{
    to.insert (to.end(), more.begin(), more.end());
}

struct Fixture
{
    explicit Fixture (int blockSize = 512) : block (blockSize)
    {
        tracker.prepare ({ rate, (juce::uint32) blockSize, 2 });
    }

    // Runs channel 0 through the tracker with a second channel beside it; returns channel 0.
    std::vector<float> run (std::vector<float> left, std::vector<float>* right = nullptr)
    {
        std::vector<float> other = right != nullptr ? *right : std::vector<float> (left.size(), 0.25f);
        for (size_t start = 0; start < left.size(); start += (size_t) block)
        {
            const auto n = juce::jmin ((size_t) block, left.size() - start);
            float* channels[] = { left.data() + start, other.data() + start };
            juce::dsp::AudioBlock<float> audio (channels, 2, n);
            tracker.process (juce::dsp::ProcessContextReplacing<float> (audio));
        }
        if (right != nullptr)
            *right = other;
        return left;
    }

    int block;
    DoubleTracker tracker;
};
} // namespace

TEST (DoubleTracker, ChannelOneLeavesBitIdentical)
{
    Fixture f (333);
    juce::Random random (7);
    std::vector<float> left (44100), right (44100);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Bursts, so that taps move and crossfade during the run.
        const float envelope = (i / 4000) % 2 == 0 ? 0.9f : 0.01f;
        left[i] = envelope * (random.nextFloat() * 2.0f - 1.0f);
        right[i] = random.nextFloat() * 2.0f - 1.0f;
    }
    right[10] = std::numeric_limits<float>::denorm_min();
    const auto before = right;

    f.run (left, &right);
    EXPECT_EQ (std::memcmp (before.data(), right.data(), before.size() * sizeof (float)), 0);
    EXPECT_GT (f.tracker.getTapIndex(), 0);
}

// A soft click (no onset) comes back only through tap 0: 20 ms plus the wobble of
// 10 +- 0.2 ms, with nothing of the dry signal.
TEST (DoubleTracker, QuietClickComesBackDelayedByTapZeroOnly)
{
    Fixture f;
    std::vector<float> input (4000, 0.0f);
    input[100] = 0.5f;
    const auto out = f.run (input);

    size_t peak = 0;
    float sum = 0.0f;
    for (size_t i = 0; i < out.size(); ++i)
    {
        sum += std::abs (out[i]);
        if (std::abs (out[i]) > std::abs (out[peak]))
            peak = i;
    }
    EXPECT_EQ (f.tracker.getTapIndex(), 0);
    EXPECT_GE (peak, 100 + (size_t) (rate * 0.0298));
    EXPECT_LE (peak, 100 + (size_t) (rate * 0.0302) + 1);
    // Linear interpolation splits the click over two samples; the moving delay bends the weights slightly.
    EXPECT_NEAR (sum, 0.5f, 0.005f);
    for (size_t i = 0; i < 100 + (size_t) (rate * 0.0297); ++i)
        ASSERT_EQ (out[i], 0.0f) << i;
}

// Onsets move the tap; a steady tone does not; a second attack inside the hold-off
// of 1764 samples is ignored, a third one after it is taken.
TEST (DoubleTracker, OnsetsMoveTheTapOncePerHoldOff)
{
    Fixture f;
    std::vector<float> signal = tone (88200, 0.5f); // attack, then two steady seconds
    f.run (signal);
    EXPECT_EQ (f.tracker.getTapIndex(), 1);

    f.run (std::vector<float> (13230, 0.0f)); // the level falls: the detector re-arms
    EXPECT_EQ (f.tracker.getTapIndex(), 1);

    auto burst = tone (100, 4.0f);
    std::vector<float> second;
    append (second, burst); // onset about 84 samples in
    second.resize (1000, 0.0f);
    append (second, burst); // onset about 1028 samples in: inside the hold-off
    second.resize (3000, 0.0f);
    f.run (second);
    EXPECT_EQ (f.tracker.getTapIndex(), 2);

    std::vector<float> third = burst; // onset about 4039 samples after the first burst
    third.resize (3000, 0.0f);
    f.run (third);
    EXPECT_EQ (f.tracker.getTapIndex(), 3);
}

TEST (DoubleTracker, TapsCycleThroughAllSevenAndWrap)
{
    Fixture f;
    std::vector<float> signal;
    for (int note = 0; note < 8; ++note)
    {
        append (signal, tone (4410, 0.6f));
        signal.resize (signal.size() + 22050, 0.0f);
    }
    f.run (signal);
    EXPECT_EQ (f.tracker.getTapIndex(), 1); // 8 notes: 0 -> 1 -> ... -> 6 -> 0 -> 1
}

TEST (DoubleTracker, UnpreparedTrackerLeavesTheBlockAlone)
{
    DoubleTracker tracker;
    std::vector<float> left (256, 0.3f);
    float* channels[] = { left.data() };
    juce::dsp::AudioBlock<float> audio (channels, 1, left.size());
    tracker.process (juce::dsp::ProcessContextReplacing<float> (audio));
    EXPECT_EQ (left, std::vector<float> (256, 0.3f));
}

TEST (DoubleTracker, ProcessDoesNotAllocate)
{
    for (double r : { 44100.0, 96000.0, 192000.0 })
    {
        DoubleTracker tracker;
        tracker.prepare ({ r, 512, 2 });
        std::vector<float> left (2048), right (2048, 0.0f);
        juce::Random random (3);
        for (auto& s : left)
            s = random.nextFloat() - 0.5f;

        long allocations = 0;
        {
            testkit::AllocationCounter counter;
            for (int n = 0; n < 40; ++n)
            {
                float* channels[] = { left.data(), right.data() };
                juce::dsp::AudioBlock<float> audio (channels, 2, left.size());
                tracker.process (juce::dsp::ProcessContextReplacing<float> (audio));
            }
            allocations = counter.count();
        }
        EXPECT_EQ (allocations, 0) << r;
        for (auto s : left)
            ASSERT_TRUE (std::isfinite (s));
    }
}

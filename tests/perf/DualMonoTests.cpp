// A dual-mono stage runs once for a mono signal on both channels, with the same output.
#include "dsp/DualMono.h"
#include "gear/amps/AmpGearFactory.h"
#include "tests/dsp/DspTestHelpers.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace dsptest;
using ModellingDSP::KorvaneDSP::DualMonoRunner;

namespace
{
// One-pole low-pass with its own state per channel; records the channel count it was given.
struct PoleStage
{
    double state[2] {};
    int lastChannels = 0;

    void operator() (const juce::dsp::ProcessContextReplacing<float>& context)
    {
        auto& block = context.getOutputBlock();
        lastChannels = (int) block.getNumChannels();
        for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
            for (size_t i = 0; i < block.getNumSamples(); ++i)
            {
                auto& s = state[ch];
                s += 0.05 * ((double) block.getSample ((int) ch, (int) i) - s);
                block.setSample ((int) ch, (int) i, (float) s);
            }
    }
};

constexpr double rate = 48000.0;
constexpr int blockSize = 128;

// Plays blocks of left/right through the runner and, alongside, through a plain stage.
struct Pair
{
    DualMonoRunner runner;
    PoleStage viaRunner, plain;
    std::vector<float> outLeft, outRight, plainLeft, plainRight;

    Pair() { runner.prepare (rate); }

    void play (const std::vector<float>& left, const std::vector<float>& right)
    {
        for (size_t start = 0; start < left.size(); start += blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, left.size() - start);
            juce::AudioBuffer<float> a (2, n);
            a.copyFrom (0, 0, left.data() + start, n);
            a.copyFrom (1, 0, right.data() + start, n);
            juce::AudioBuffer<float> b (a);
            juce::dsp::AudioBlock<float> blockA (a), blockB (b);
            runner.process (juce::dsp::ProcessContextReplacing<float> (blockA), viaRunner);
            plain (juce::dsp::ProcessContextReplacing<float> (blockB));
            outLeft.insert (outLeft.end(), a.getReadPointer (0), a.getReadPointer (0) + n);
            outRight.insert (outRight.end(), a.getReadPointer (1), a.getReadPointer (1) + n);
            plainLeft.insert (plainLeft.end(), b.getReadPointer (0), b.getReadPointer (0) + n);
            plainRight.insert (plainRight.end(), b.getReadPointer (1), b.getReadPointer (1) + n);
        }
    }
};
} // namespace

TEST (DualMonoRunner, MonoSignalRunsOnceWithTheSameOutputAndStereoPassesUntouched)
{
    Pair p;
    const auto mono = sine (24000, 220.0, rate, 0.5f);
    p.play (mono, mono);
    EXPECT_EQ (p.runner.getShare(), 1.0f);
    EXPECT_EQ (p.viaRunner.lastChannels, 1);
    EXPECT_EQ (p.outLeft, p.plainLeft);
    EXPECT_EQ (p.outRight, p.plainRight);

    // True stereo from the start: the stage sees both channels and nothing is changed.
    Pair s;
    s.play (noise (12000, 0.5f, 1), noise (12000, 0.5f, 2));
    EXPECT_EQ (s.runner.getShare(), 0.0f);
    EXPECT_EQ (s.viaRunner.lastChannels, 2);
    EXPECT_EQ (s.outLeft, s.plainLeft);
    EXPECT_EQ (s.outRight, s.plainRight);
}

TEST (DualMonoRunner, ChangesBetweenMonoAndStereoCrossOverWithoutAJump)
{
    Pair p;
    const int n = 24000;
    const auto mono = sine (n, 110.0, rate, 0.5f);
    const auto other = sine (n, 330.0, rate, 0.5f);
    p.play (mono, mono);
    p.play (std::vector<float> (mono.begin(), mono.end()), other); // stereo
    p.play (mono, mono);                                           // back to mono

    // Channel 0 is never touched; channel 1 moves smoothly and ends on the stage's output.
    EXPECT_EQ (p.outLeft, p.plainLeft);
    float largestStep = 0.0f;
    for (size_t i = 1; i < p.outRight.size(); ++i)
        largestStep = std::max (largestStep, std::abs (p.outRight[i] - p.outRight[i - 1]));
    float plainStep = 0.0f;
    for (size_t i = 1; i < p.plainRight.size(); ++i)
        plainStep = std::max (plainStep, std::abs (p.plainRight[i] - p.plainRight[i - 1]));
    EXPECT_LT (largestStep, plainStep * 2.0f);

    // Past the cross-over of the stereo stretch, channel 1 is the stage's own stereo output.
    for (int i = n + 4800; i < 2 * n; ++i)
        ASSERT_NEAR (p.outRight[(size_t) i], p.plainRight[(size_t) i], 1.0e-6f) << i;
    EXPECT_EQ (p.runner.getShare(), 1.0f);
    EXPECT_EQ (p.viaRunner.lastChannels, 1);
}

TEST (DualMonoRunner, AmpOnAMonoSignalMatchesItsOwnStereoRunAndAllocatesNothing)
{
    // The same amp fed a mono signal on both channels, and on channel 0 of a mono block:
    // the dual-mono path gives channel 0's output on both channels, once crossed over exactly.
    auto stereoAmp = createAmpGear ("QuenlowHaldrun");
    auto monoAmp = createAmpGear ("QuenlowHaldrun");
    ASSERT_NE (stereoAmp, nullptr);
    stereoAmp->prepare ({ rate, (juce::uint32) blockSize, 2 });
    monoAmp->prepare ({ rate, (juce::uint32) blockSize, 2 });
    const auto signal = sine (blockSize * 60, 110.0, rate, 0.3f);
    long allocations = 0;
    for (int b = 0; b < 60; ++b)
    {
        juce::AudioBuffer<float> both (2, blockSize), one (1, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            both.copyFrom (ch, 0, signal.data() + b * blockSize, blockSize);
        one.copyFrom (0, 0, signal.data() + b * blockSize, blockSize);
        juce::dsp::AudioBlock<float> bothBlock (both), oneBlock (one);
        juce::dsp::ProcessContextReplacing<float> bothContext (bothBlock), oneContext (oneBlock);
        {
            testkit::AllocationCounter counter;
            stereoAmp->process (bothContext);
            allocations += counter.count();
        }
        monoAmp->process (oneContext);
        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_EQ (both.getSample (0, i), one.getSample (0, i)) << b << " " << i;
            // Channel 1's own run may differ in the last bits (the FFT's alignment per channel).
            ASSERT_NEAR (both.getSample (1, i), one.getSample (0, i), 1.0e-6f) << b << " " << i;
        }
    }
    EXPECT_EQ (allocations, 0);
    juce::AudioBuffer<float> last (2, blockSize);
    for (int ch = 0; ch < 2; ++ch)
        last.copyFrom (ch, 0, signal.data(), blockSize);
    juce::dsp::AudioBlock<float> lastBlock (last);
    juce::dsp::ProcessContextReplacing<float> lastContext (lastBlock);
    stereoAmp->process (lastContext);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_EQ (last.getSample (1, i), last.getSample (0, i));
}

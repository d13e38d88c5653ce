// Impulse-response resampling and the pre/post character convolution.
#include "dsp/Resample.h"
#include "dsp/PrePostConvolution.h"
#include "DspTestHelpers.h"
#include <gtest/gtest.h>

using namespace dsptest;

namespace
{
// Every channel gets the same copy of v, so a stereo input has identical channels and the buffer
// length is v.size().
juce::AudioBuffer<float> bufferOf (const std::vector<float>& v, int channels = 1)
{
    juce::AudioBuffer<float> b (channels, (int) v.size());
    for (int c = 0; c < channels; ++c)
        b.copyFrom (c, 0, v.data(), (int) v.size());
    return b;
}
} // namespace

TEST (ResampleAudioBuffer, LengthIsTruncatedProductOfRatio)
{
    // The expected lengths are truncated, not rounded: 1024 * 96000 / 44100 = 2229.1 gives 2229,
    // and 1000 * 44100 / 48000 = 918.75 gives 918.
    const std::tuple<int, float, float, int> cases[] = {
        { 1024, 44100.0f, 96000.0f, 2229 }, { 1024, 44100.0f, 88200.0f, 2048 }, { 1024, 44100.0f, 48000.0f, 1114 },
        { 1000, 48000.0f, 44100.0f, 918 },  { 512, 44100.0f, 44100.0f, 512 },
    };
    for (auto [n, from, to, expected] : cases)
    {
        const auto out = resampleAudioBuffer (bufferOf (noise (n, 0.5f), 2), from, to);
        // The input is stereo, but the output always has one channel.
        EXPECT_EQ (out.getNumChannels(), 1);
        EXPECT_EQ (out.getNumSamples(), expected) << from << " -> " << to;
    }
}

TEST (ResampleAudioBuffer, SameRateCopiesChannelZero)
{
    const auto in = noise (300, 0.5f);
    auto source = bufferOf (in, 2);
    // Channel 1 is silenced, so an exact match proves the output comes from channel 0 alone and
    // not from a mix of the channels, which would halve the level.
    source.clear (1, 0, 300);
    const auto out = resampleAudioBuffer (source, 48000.0f, 48000.0f);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (out.getSample (0, i), in[(size_t) i]);
}

TEST (ResampleAudioBuffer, LevelsScaledBySquareRootOfRateRatio)
{
    const auto out = resampleAudioBuffer (bufferOf (constant (4000, 0.5f)), 44100.0f, 88200.0f);
    ASSERT_EQ (out.getNumSamples(), 8000);
    // Doubling the rate scales the level by sqrt(44100 / 88200), so DC at 0.5 comes out near
    // 0.354. Index 4000 is far from both edges.
    EXPECT_NEAR (out.getSample (0, 4000), 0.5f * std::sqrt (0.5f), 1.0e-4f);

    // A sine keeps its frequency: its peak sits where the source's does, at twice the index.
    const auto sineOut = resampleAudioBuffer (bufferOf (sine (4410, 441.0, 44100.0, 0.5f)), 44100.0f, 88200.0f);
    // 441 Hz has a 100-sample period at 44100, with peaks at 25 + 100k. At 88200 the peaks fall at
    // 50 + 200k, so index 2050 is a peak and 2150, half a new period later, is a trough.
    EXPECT_NEAR (sineOut.getSample (0, 2000 + 50), 0.5f * std::sqrt (0.5f), 1.0e-3f);
    EXPECT_NEAR (sineOut.getSample (0, 2000 + 150), -0.5f * std::sqrt (0.5f), 1.0e-3f);
}

TEST (ResampleAudioBuffer, UnusableInputsGiveAnEmptyBuffer)
{
    const float nan = std::nanf ("");
    EXPECT_EQ (resampleAudioBuffer (juce::AudioBuffer<float> (0, 100), 44100.0f, 48000.0f).getNumSamples(), 0);
    EXPECT_EQ (resampleAudioBuffer (juce::AudioBuffer<float> (1, 0), 44100.0f, 48000.0f).getNumSamples(), 0);
    // The cases are a zero rate, a negative rate, NaN, infinity, and a ratio of 1e9 that would ask
    // for 1e11 samples. Each must still return one channel with no samples.
    for (auto [from, to] : { std::pair<float, float> { 0.0f, 48000.0f },
                             { 44100.0f, -1.0f },
                             { nan, 48000.0f },
                             { 44100.0f, std::numeric_limits<float>::infinity() },
                             { 1.0f, 1.0e9f } })
    {
        const auto out = resampleAudioBuffer (bufferOf (noise (100, 0.5f)), from, to);
        EXPECT_EQ (out.getNumChannels(), 1);
        EXPECT_EQ (out.getNumSamples(), 0) << from << " -> " << to;
    }
}

//==============================================================================
namespace
{
std::vector<float> unitTable()
{
    std::vector<float> table ((size_t) PrePostConvolution::tableLength, 0.0f);
    // The table holds a unit tap at the start of each of its two responses, the second starting at
    // index 1024, so both stages act as plain gains.
    table[0] = 1.0f;
    table[1024] = 1.0f;
    return table;
}

// Runs a block through one stage and returns channel 0.
std::vector<float> runStage (PrePostConvolution& c, bool pre, std::vector<float> in, float gain, int channels = 2)
{
    // The object is not reset between calls, so repeated calls carry the convolution state
    // forward, as the steady-state test relies on.
    juce::AudioBuffer<float> buffer = bufferOf (in, channels);
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    if (pre)
        c.processPre (context, gain);
    else
        c.processPost (context, gain);
    return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples());
}
} // namespace

TEST (PrePostConvolution, UnitResponsesAtTheTableRateArePlainGains)
{
    const auto table = unitTable();
    PrePostConvolution c (table.data());
    EXPECT_EQ (c.getRateScale(), 1.0f); // before prepare
    c.prepare ({ 44100.0, 256, 2 });
    // At 44100, the table's own rate, the scale stays 1 after prepare, just as before it.
    EXPECT_EQ (c.getRateScale(), 1.0f);

    std::vector<float> impulse (256, 0.0f);
    impulse[3] = 1.0f;
    const auto pre = runStage (c, true, impulse, 2.0f);
    const auto post = runStage (c, false, impulse, 2.0f);
    EXPECT_NEAR (pre[3], 2.0f, 1.0e-5f);
    // The post stage applies an extra factor of 0.425 on top of the gain, which the pre stage does
    // not.
    EXPECT_NEAR (post[3], 0.425f * 2.0f, 1.0e-5f);
    // Single-tap responses leave no tail, so samples away from the impulse stay at zero.
    EXPECT_NEAR (pre[10], 0.0f, 1.0e-5f);
}

TEST (PrePostConvolution, DoubleRateKeepsTheLevel)
{
    // Impulses away from the start, so that the resampled pulse keeps both sides of its ringing.
    std::vector<float> table ((size_t) PrePostConvolution::tableLength, 0.0f);
    table[100] = 1.0f;
    table[1024 + 100] = 1.0f;
    PrePostConvolution c (table.data());
    c.prepare ({ 88200.0, 512, 2 });
    // At 88200 the scale is sqrt(44100 / 88200) = sqrt(0.5).
    EXPECT_FLOAT_EQ (c.getRateScale(), std::sqrt (0.5f));

    std::vector<float> dc (512, 0.25f);
    std::vector<float> pre, post;
    // Twelve blocks of 512 samples fill the convolution, so the last block is steady. Pre and post
    // run on the same object in turn.
    for (int i = 0; i < 12; ++i)
    {
        pre = runStage (c, true, dc, 1.0f);
        post = runStage (c, false, dc, 1.0f);
    }
    EXPECT_NEAR (pre[400], 0.25f, 0.005f);
    EXPECT_NEAR (post[400], 0.25f * 0.425f, 0.005f);
}

TEST (PrePostConvolution, ShortFirstResponseUsesOnlyItsLength)
{
    auto table = unitTable();
    table[0] = 0.0f;
    table[600] = 1.0f;
    std::vector<float> impulse (1024, 0.0f);
    impulse[0] = 1.0f;

    // The second constructor argument is the length of the first response. With 512, the tap at
    // 600 lies outside it and is ignored, while the 1024 version passes it at full level.
    PrePostConvolution full (table.data(), 1024), shortened (table.data(), 512);
    EXPECT_EQ (shortened.getFirstLength(), 512);
    full.prepare ({ 44100.0, 1024, 1 });
    shortened.prepare ({ 44100.0, 1024, 1 });
    EXPECT_NEAR (runStage (full, true, impulse, 1.0f, 1)[600], 1.0f, 1.0e-5f);
    EXPECT_LT (maxAbs (runStage (shortened, true, impulse, 1.0f, 1)), 1.0e-5f);
}

TEST (PrePostConvolution, MissingTableGivesSilenceNotACrash)
{
    // A null table does not fault. The first length falls back to 1024 even though 4000 was asked
    // for, and the output is silent.
    PrePostConvolution c (nullptr, 4000);
    EXPECT_EQ (c.getFirstLength(), 1024);
    c.prepare ({ 48000.0, 128, 2 });
    EXPECT_LT (maxAbs (runStage (c, true, noise (128, 0.5f), 1.0f)), 1.0e-6f);
}

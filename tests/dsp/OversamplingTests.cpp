// Half-band design, the power-of-two oversampler, the oversampling bank and its stages.
#include "dsp/HalfBandDesign.h"
#include "dsp/HalfBandOversampler.h"
#include "dsp/OversamplingBank.h"
#include "DspTestHelpers.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <complex>

using namespace ModellingDSP::KorvaneDSP;
using namespace dsptest;

namespace
{
using Complex = std::complex<double>;

// Response of the half-band pair at normalised frequency f (cycles per high-rate sample):
// 0.5 (A0(z^2) + z^-1 A1(z^2)), sections (a + z^-2) / (1 + a z^-2).
Complex halfBandResponse (const std::vector<double>& coefficients, double f)
{
    // z1 is z^-1 on the unit circle. Each coefficient in turn multiplies its all-pass section into
    // branch A0 (even indices) or A1 (odd indices); both branches start at 1.
    const Complex z1 = std::polar (1.0, -2.0 * M_PI * f);
    const Complex z2 = z1 * z1;
    Complex a0 (1.0), a1 (1.0);
    for (size_t i = 0; i < coefficients.size(); ++i)
    {
        const double a = coefficients[i];
        const Complex section = (a + z2) / (1.0 + a * z2);
        (i % 2 == 0 ? a0 : a1) *= section;
    }
    return 0.5 * (a0 + z1 * a1);
}

double groupDelay (const std::vector<double>& coefficients, double f)
{
    // The phase is differenced across ±1e-6 and wrapped back into (−π, π], so a jump of arg at ±π
    // does not read as a huge slope. Dividing by 2π·2df gives samples, negated because delay
    // lowers the phase.
    const double df = 1.0e-6;
    const double p1 = std::arg (halfBandResponse (coefficients, f - df));
    const double p2 = std::arg (halfBandResponse (coefficients, f + df));
    double d = p2 - p1;
    while (d > M_PI)
        d -= 2.0 * M_PI;
    while (d < -M_PI)
        d += 2.0 * M_PI;
    return -d / (2.0 * M_PI * 2.0 * df);
}

struct DesignCase
{
    int numCoefficients;
    double transition;
};
// Pairs of coefficient count and transition bandwidth, in the normalised units of
// halfBandResponse. The band edges sit at 0.25 ± transition/2.
const DesignCase designs[] = { { 13, 0.01 }, { 4, 0.255 }, { 8, 0.05 }, { 17, 0.02 } };
} // namespace

TEST (HalfBandDesign, StopBandReachesTheDesignAttenuation)
{
    for (auto d : designs)
    {
        SCOPED_TRACE (testing::Message() << d.numCoefficients << " coefficients, tbw " << d.transition);
        // Every coefficient must lie in (0, 1), and each must be larger than the one before.
        const auto c = HalfBandDesign::coefficients (d.numCoefficients, d.transition);
        ASSERT_EQ ((int) c.size(), d.numCoefficients);
        for (size_t i = 0; i < c.size(); ++i)
        {
            EXPECT_GT (c[i], 0.0);
            EXPECT_LT (c[i], 1.0);
            if (i > 0)
            {
                EXPECT_GT (c[i], c[i - 1]);
            }
        }

        const double expected = HalfBandDesign::attenuationDb (d.numCoefficients, d.transition);
        double worst = 0.0;
        // The worst magnitude from the stop-band edge to 0.5 becomes the measured attenuation. It
        // must reach the predicted figure within 0.5 dB and exceed it by no more than 3 dB.
        for (double f = 0.25 + d.transition / 2.0; f <= 0.5; f += 0.0005)
            worst = std::max (worst, std::abs (halfBandResponse (c, f)));
        const double measured = -20.0 * std::log10 (worst);
        EXPECT_GT (measured, expected - 0.5);
        EXPECT_LT (measured, expected + 3.0); // equiripple: the design is not wasteful either
        // coefficientsFor inverts attenuationDb: asking for slightly less than a count achieves
        // returns that same count.
        EXPECT_EQ (HalfBandDesign::coefficientsFor (expected - 0.01, d.transition), d.numCoefficients);
    }
    EXPECT_GT (HalfBandDesign::attenuationDb (13, 0.01), 60.0);
}

TEST (HalfBandDesign, PassBandIsFlatAndGroupDelaySmoothAtLowFrequencies)
{
    for (auto d : designs)
    {
        SCOPED_TRACE (testing::Message() << d.numCoefficients << " coefficients, tbw " << d.transition);
        const auto c = HalfBandDesign::coefficients (d.numCoefficients, d.transition);
        double deviation = 0.0;
        // The pass-band magnitude stays within 1e-3 of unity up to 0.25 − transition/2.
        for (double f = 0.0; f <= 0.25 - d.transition / 2.0; f += 0.0005)
            deviation = std::max (deviation, std::abs (std::abs (halfBandResponse (c, f)) - 1.0));
        EXPECT_LT (deviation, 1.0e-3);

        // Group delay: positive, finite, and nearly constant over the lower passband.
        const double d0 = groupDelay (c, 0.001);
        const double d1 = groupDelay (c, 0.05);
        // The delay at 0.001 must exceed half a sample and stay under four samples per
        // coefficient. Up to 0.05 it may change by less than 10%.
        EXPECT_GT (d0, 0.5);
        EXPECT_LT (d0, 4.0 * d.numCoefficients);
        EXPECT_NEAR (d1, d0, 0.1 * d0);
    }
}

TEST (HalfBandDesign, OutOfRangeArgumentsStayUsable)
{
    // Transition widths outside the usable range, NaN included, still give finite coefficients. A
    // request for zero coefficients returns one.
    for (double tbw : { -1.0, 0.0, 0.5, 2.0, std::nan ("") })
        for (double v : HalfBandDesign::coefficients (5, tbw))
            EXPECT_TRUE (std::isfinite (v)) << tbw;
    EXPECT_EQ (HalfBandDesign::coefficients (0, 0.1).size(), 1u);
}

//==============================================================================
TEST (HalfBandOversampler, StagesPerFactor)
{
    // The number of stages is log2 of the factor. The upsampled length is the block length times
    // the factor, for example 64 × 16 = 1024 with 4 stages.
    const std::pair<int, int> cases[] = { { 1, 0 }, { 2, 1 }, { 4, 2 }, { 8, 3 }, { 16, 4 } };
    for (auto [factor, stages] : cases)
    {
        HalfBandOversampler o;
        o.prepare (factor, 2, 64);
        EXPECT_EQ (o.getNumStages(), stages) << factor;
        EXPECT_EQ (o.getUpsampledLength(), 64 * factor);
    }
    HalfBandOversampler o;
    o.prepare (16, 1, 8);
    // At 16× the first stage has 13 coefficients and the later stages 4, the counts of the first
    // two entries in designs.
    EXPECT_EQ (o.getFirstStageCoefficients().size(), 13u);
    EXPECT_EQ (o.getLaterStageCoefficients().size(), 4u);
}

TEST (HalfBandOversampler, FactorOneCopies)
{
    HalfBandOversampler o;
    // At factor 1 there are no stages: up passes the block to the output channels, and down copies
    // it back unchanged.
    o.prepare (1, 1, 32);
    auto in = noise (32, 0.5f);
    float* channels[] = { in.data() };
    juce::dsp::AudioBlock<float> block (channels, 1, 32);
    o.processSamplesUp (block);
    EXPECT_TRUE (std::equal (in.begin(), in.end(), o.getOutputChannels()[0]));
    std::vector<float> back (32);
    o.processSamplesDown (0, back.data());
    EXPECT_EQ (back, in);
}

namespace
{
// Up then down, block by block; returns the low-rate output.
std::vector<float> roundTrip (HalfBandOversampler& o, const std::vector<float>& in, int blockSize)
{
    std::vector<float> out (in.size());
    std::vector<float> scratch ((size_t) blockSize);
    // Only whole blocks are processed, so trailing samples that do not fill a block stay zero in
    // the output. setBlockLength is called before each up.
    for (size_t start = 0; start + (size_t) blockSize <= in.size(); start += (size_t) blockSize)
    {
        std::copy (in.begin() + (long) start, in.begin() + (long) start + blockSize, scratch.begin());
        float* channels[] = { scratch.data() };
        juce::dsp::AudioBlock<float> block (channels, 1, (size_t) blockSize);
        o.setBlockLength (blockSize);
        o.processSamplesUp (block);
        o.processSamplesDown (0, out.data() + start);
    }
    return out;
}
} // namespace

TEST (HalfBandOversampler, RoundTripKeepsDcAndPassBandDelayed)
{
    for (int factor : { 2, 4, 8, 16 })
    {
        SCOPED_TRACE (factor);
        HalfBandOversampler o;
        o.prepare (factor, 1, 128);
        // A constant 0.5 must come back as 0.5 within 1e-4 after 40 blocks, which means unity gain
        // at DC.
        const auto dc = roundTrip (o, constant (128 * 40, 0.5f), 128);
        EXPECT_NEAR (dc.back(), 0.5f, 1.0e-4f);

        // Re-preparing clears the state left by the DC run. The sine peak is then measured over
        // the second half only, after the start-up transient.
        o.prepare (factor, 1, 128);
        const auto in = sine (128 * 80, 1000.0, 44100.0, 0.5f);
        const auto out = roundTrip (o, in, 128);
        EXPECT_NEAR (maxAbs (out, out.size() / 2), 0.5f, 0.005f);

        // The delay is the group delay of the first stage up and down (twice its delay in
        // high-rate samples, so once in low-rate samples) less half a sample: the down-sampler's
        // output stands for the later of its two input samples.
        const auto c = o.getFirstStageCoefficients();
        const double expected = groupDelay (c, 1000.0 / 88200.0) - 0.5;
        // A brute-force lag search. The reference sine is shifted in steps of 0.05 samples up to
        // 40 and compared on every seventh sample of the second half; the lag with the least
        // squared error wins.
        double best = 1.0e9, bestLag = 0.0;
        for (double lag = 0.0; lag < 40.0; lag += 0.05)
        {
            double err = 0.0;
            for (size_t i = out.size() / 2; i < out.size(); i += 7)
            {
                const double ref = 0.5 * std::sin (2.0 * M_PI * 1000.0 * ((double) i - lag) / 44100.0);
                err += (out[i] - ref) * (out[i] - ref);
            }
            if (err < best)
            {
                best = err;
                bestLag = lag;
            }
        }
        // At 2× only the first stage acts, so the lag must match its prediction within 0.1 sample.
        // At higher factors the later stages add delay, so only a lower bound holds.
        if (factor == 2)
        {
            EXPECT_NEAR (bestLag, expected, 0.1);
        }
        else
        {
            EXPECT_GT (bestLag, expected);
        }
    }
}

TEST (HalfBandOversampler, UpsampledSignalHasItsImageRemoved)
{
    HalfBandOversampler o;
    o.prepare (2, 1, 256);
    // A 1 kHz tone at 44.1 kHz, upsampled to 88.2 kHz, has its image at 44100 − 1000 = 43100 Hz,
    // written below as 87200 − 44100.
    const auto in = sine (256 * 40, 1000.0, 44100.0, 0.5f);
    std::vector<float> up;
    for (size_t start = 0; start < in.size(); start += 256)
    {
        std::vector<float> chunk (in.begin() + (long) start, in.begin() + (long) start + 256);
        float* channels[] = { chunk.data() };
        o.processSamplesUp (juce::dsp::AudioBlock<float> (channels, 1, 256));
        up.insert (up.end(), o.getOutputChannels()[0], o.getOutputChannels()[0] + 512);
    }
    // A single-bin DFT at the 88.2 kHz rate, taken over the second half of the upsampled signal,
    // past the start-up transient.
    auto magnitude = [&] (double hz)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = up.size() / 2; i < up.size(); ++i)
        {
            re += up[i] * std::cos (2.0 * M_PI * hz * (double) i / 88200.0);
            im += up[i] * std::sin (2.0 * M_PI * hz * (double) i / 88200.0);
        }
        return std::sqrt (re * re + im * im);
    };
    // The image must lie more than 60 dB below the tone.
    EXPECT_LT (magnitude (87200.0 - 44100.0), magnitude (1000.0) * 1.0e-3);
}

TEST (HalfBandOversampler, RePrepareClearsWithoutReallocating)
{
    HalfBandOversampler o;
    o.prepare (4, 2, 64);
    // The output pointers are kept to show that a second prepare at the same sizes reuses the same
    // buffers.
    float* const* before = o.getOutputChannels();
    float* firstBefore = before[0];
    auto in = noise (64, 0.9f);
    float* channels[] = { in.data(), in.data() };
    // Noise leaves state in the stages before the re-prepare.
    o.processSamplesUp (juce::dsp::AudioBlock<float> (channels, 2, 64));

    testkit::AllocationCounter counter;
    o.prepare (4, 2, 64);
    EXPECT_EQ (counter.count(), 0);
    EXPECT_EQ (o.getOutputChannels()[0], firstBefore);

    std::vector<float> zeros (64, 0.0f);
    float* zeroChannels[] = { zeros.data(), zeros.data() };
    // After the re-prepare, silent input gives exact zeros in channel 1, so no memory of the noise
    // survives.
    o.processSamplesUp (juce::dsp::AudioBlock<float> (zeroChannels, 2, 64));
    for (int i = 0; i < o.getUpsampledLength(); ++i)
        ASSERT_EQ (o.getOutputChannels()[1][i], 0.0f);
}

TEST (HalfBandOversampler, UnpreparedAndExtraChannelsAreHarmless)
{
    HalfBandOversampler unprepared;
    auto in = noise (16, 0.5f);
    float* channels[] = { in.data(), in.data(), in.data() };
    // An unprepared oversampler accepts the block, and its down call leaves the output at 7.
    unprepared.processSamplesUp (juce::dsp::AudioBlock<float> (channels, 1, 16));
    std::vector<float> out (16, 7.0f);
    unprepared.processSamplesDown (0, out.data());
    EXPECT_EQ (out[0], 7.0f);

    HalfBandOversampler o;
    o.prepare (2, 1, 16);
    // Prepared for one channel, it still accepts a three-channel block. Down for channel 2 writes
    // nothing, while down for channel 0 does write.
    o.processSamplesUp (juce::dsp::AudioBlock<float> (channels, 3, 16));
    o.processSamplesDown (2, out.data());
    EXPECT_EQ (out[0], 7.0f);
    o.processSamplesDown (0, out.data());
    EXPECT_NE (out[0], 7.0f);
}

TEST (HalfBandOversampler, ProcessingAllocatesNothingWithinPreparedLength)
{
    HalfBandOversampler o;
    o.prepare (16, 2, 256);
    auto in = noise (256, 0.5f);
    float* channels[] = { in.data(), in.data() };
    std::vector<float> out (256);
    testkit::AllocationCounter counter;
    // Lengths of 256, 100 and 1 all lie within the prepared 256, so none of them may allocate.
    for (int n : { 256, 100, 1 })
    {
        o.setBlockLength (n);
        o.processSamplesUp (juce::dsp::AudioBlock<float> (channels, 2, (size_t) n));
        o.processSamplesDown (0, out.data());
        o.processSamplesDown (1, out.data());
    }
    EXPECT_EQ (counter.count(), 0);
}

//==============================================================================
namespace
{
// A stage that records what the bank does with it.
struct Recorder
{
    std::vector<float> preparedRates;
    std::vector<size_t> blockLengths;
    std::vector<size_t> blockChannels;
};
// The bank builds its stages itself, so they reach the fixture's Recorder through this pointer,
// which is set for the length of each test.
Recorder* recorder = nullptr;

// Acts as a stage: it records each prepare rate and each block's length and channel count, and
// leaves the audio untouched. Any change in the output therefore comes from the bank.
struct RecordingPair
{
    void prepare (float rate) { recorder->preparedRates.push_back (rate); }
    template <typename Block>
    void processBlock (Block& block)
    {
        recorder->blockLengths.push_back (block.getNumSamples());
        recorder->blockChannels.push_back (block.getNumChannels());
    }
};

struct BankFixture : testing::Test
{
    void SetUp() override { recorder = &record; }
    void TearDown() override { recorder = nullptr; }

    // Processes one block of ones; returns its first channel.
    std::vector<float> processOnes (StereoProcessorCascadeOversampled<RecordingPair>& cascade, int channels = 2,
                                    int n = 512)
    {
        juce::AudioBuffer<float> buffer (channels, n);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, n);
        juce::dsp::AudioBlock<float> block (buffer);
        cascade.process (juce::dsp::ProcessContextReplacing<float> (block));
        // The processed buffer is also kept in lastBuffer.
        lastBuffer = buffer;
        return std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + n);
    }

    Recorder record;
    juce::AudioBuffer<float> lastBuffer;
};
} // namespace

TEST_F (BankFixture, IndexZeroProcessesInPlaceAtTheHostRate)
{
    // Index 0 means no oversampling. All three stages are prepared at the host rate and each sees
    // the 512-sample block as it is, so ones come back as ones.
    StereoProcessorCascadeOversampled<RecordingPair> cascade (3);
    cascade.prepare ({ 44100.0, 512, 2 });
    EXPECT_EQ (record.preparedRates, std::vector<float> (3, 44100.0f));
    const auto out = processOnes (cascade);
    EXPECT_EQ (record.blockLengths, std::vector<size_t> (3, 512));
    EXPECT_EQ (out, std::vector<float> (512, 1.0f));
}

TEST_F (BankFixture, FactorFourPreparesAtFourTimesTheRateAndProcessesFourTimesTheSamples)
{
    StereoProcessorCascadeOversampled<RecordingPair> cascade (2);
    cascade.prepare ({ 44100.0, 512, 2 });
    // Index 2 means 4×. The fade spans 2205 samples, 0.05 s at 44.1 kHz.
    cascade.setFactor (2);
    EXPECT_EQ (cascade.getFade().getRampLength(), 2205);

    int blocks = 0;
    // Four blocks cover 2048 samples, short of 2205. The fifth block finishes the fade-out, after
    // which the factor change is pending.
    while (! cascade.isFactorChangePending() && blocks < 10)
    {
        processOnes (cascade);
        ++blocks;
    }
    EXPECT_EQ (blocks, 5); // 2205 samples of fade-out in blocks of 512
    // The fade-out runs at the factor the stages are prepared for; the new one starts after it.
    EXPECT_EQ (record.blockLengths, std::vector<size_t> (10, 512));
    EXPECT_EQ (cascade.getOversampledSpec().sampleRate, 44100.0);

    record.preparedRates.clear();
    // The next block applies the change: both stages are re-prepared at 4 × 44100 = 176400 Hz and
    // process 2048 samples.
    const auto silent = processOnes (cascade);
    EXPECT_EQ (record.preparedRates, std::vector<float> (2, 176400.0f));
    EXPECT_EQ (record.blockLengths.back(), 2048u);
    // The block starts from silence; only the oversampler's memory rings out under the fade-in.
    EXPECT_LT (std::abs (silent[0]), 1.0f / 2205.0f + 1.0e-6f);
    // After one 512-sample block the fade-in stands at 512/2205 ≈ 0.232.
    EXPECT_NEAR (cascade.getFade().getCurrent(), 512.0f / 2205.0f, 1.0e-4f);
    EXPECT_EQ (cascade.getOversampledSpec().sampleRate, 176400.0);

    // Five more blocks bring the fade-in to 3072 samples, past 2205, so it has finished at full
    // level.
    for (int i = 0; i < 5; ++i)
        processOnes (cascade);
    EXPECT_FALSE (cascade.getFade().isSmoothing());
    EXPECT_EQ (cascade.getFade().getCurrent(), 1.0f);
}

TEST_F (BankFixture, SeveralRequestsWithinOneFadeGiveOneRePrepare)
{
    StereoProcessorCascadeOversampled<RecordingPair> cascade (1);
    cascade.prepare ({ 48000.0, 256, 2 });
    record.preparedRates.clear();

    // Index 1 is requested, then index 3 twice before that fade-out ends. Only index 3, at 8 ×
    // 48000 = 384000 Hz, is ever prepared.
    cascade.setFactor (1);
    processOnes (cascade, 2, 256);
    cascade.setFactor (3);
    cascade.setFactor (3);
    for (int i = 0; i < 30; ++i)
        processOnes (cascade, 2, 256);

    EXPECT_EQ (record.preparedRates, std::vector<float> { 384000.0f });
}

TEST_F (BankFixture, EveryBlockRunsAtTheRateItsStagesArePreparedFor)
{
    // Requests at any point of a fade, one back to the running factor among them: each
    // block's length matches the rate the stages were last prepared at.
    StereoProcessorCascadeOversampled<RecordingPair> cascade (1);
    cascade.prepare ({ 48000.0, 256, 2 });
    // Pairs of block number and requested index. Index 0 at block 5 returns to the running factor
    // before the fade-out ends. The requests from block 40 on end at index 2, so only 192000 Hz is
    // added.
    const std::vector<std::pair<int, int>> requests { { 0, 1 }, { 3, 2 }, { 5, 0 }, { 40, 2 }, { 42, 3 }, { 43, 2 } };
    size_t checked = 0;
    for (int b = 0; b < 90; ++b)
    {
        for (auto [atBlock, index] : requests)
            if (atBlock == b)
                cascade.setFactor (index);
        processOnes (cascade, 2, 256);
        ASSERT_FALSE (record.preparedRates.empty());
        // Each newly recorded block length, scaled by 48000/256, must equal the last prepared
        // rate; for example, 1024 samples correspond to 192000 Hz.
        for (; checked < record.blockLengths.size(); ++checked)
            EXPECT_EQ ((double) record.blockLengths[checked] * 48000.0 / 256.0, (double) record.preparedRates.back())
                << "block " << b;
    }
    // Back to factor 1 before the first fade-out ended: no re-prepare for it; then 4x once.
    EXPECT_EQ (record.preparedRates, (std::vector<float> { 48000.0f, 192000.0f }));
    EXPECT_EQ (cascade.getFade().getCurrent(), 1.0f);

    // A request for index 1 followed by a return to 2 before any block runs keeps the output above
    // 0.99 and triggers no new prepare.
    cascade.setFactor (1);
    cascade.setFactor (2); // back before any block ran: the level never dips
    const auto out = processOnes (cascade, 2, 256);
    EXPECT_GT (*std::min_element (out.begin(), out.end()), 0.99f);
    EXPECT_EQ (record.preparedRates.size(), 2u);
}

TEST_F (BankFixture, RequestForTheCurrentIndexStartsNoFade)
{
    StereoProcessorCascadeOversampled<RecordingPair> cascade (1);
    cascade.prepare ({ 44100.0, 512, 2 });
    cascade.setFactor (0);
    EXPECT_FALSE (cascade.getFade().isSmoothing());
    // Index 7 is clamped to 4, the largest factor, 16×.
    cascade.setFactor (7); // beyond the table: the largest factor
    EXPECT_EQ (cascade.getFactorIndex(), 4);
}

TEST_F (BankFixture, UpsampledChannelsFollowTheBlockWithinThePreparedCount)
{
    // (prepared channels, block channels): a mono block uses channel 0 only; channels beyond
    // the prepared count have no oversampler state and are left out.
    for (auto [prepared, given] : { std::pair<int, int> { 2, 1 }, { 1, 2 }, { 2, 2 } })
    {
        SCOPED_TRACE (testing::Message() << prepared << " prepared, " << given << " given");
        StereoProcessorCascadeOversampled<RecordingPair> cascade (1);
        cascade.prepare ({ 44100.0, 512, (juce::uint32) prepared });
        cascade.setFactor (1);
        // Eight blocks of 512 outlast the 2205-sample fade, so the last recorded block runs at 2×,
        // 1024 samples long.
        for (int i = 0; i < 8; ++i)
            processOnes (cascade, given);
        EXPECT_EQ (record.blockChannels.back(), (size_t) std::min (prepared, given));
        EXPECT_EQ (record.blockLengths.back(), 1024u);
    }
}

TEST (OversampledStages, TubeCascadeAtEveryFactorIsFiniteAndAllocationFree)
{
    // Three stereo Tube stages step through every factor index. Each index runs 60 blocks of 128
    // with a sine input, and the output must stay finite throughout.
    StereoProcessorCascadeOversampled<StereoProcessor<Tube>> cascade (3);
    cascade.prepare ({ 48000.0, 128, 2 });
    juce::AudioBuffer<float> buffer (2, 128);
    for (int index = 0; index <= 4; ++index)
    {
        cascade.setFactor (index);
        // The counter is created after setFactor, so it covers the fade, the re-prepare at the new
        // rate and the processing, but not the request itself.
        testkit::AllocationCounter counter;
        for (int b = 0; b < 60; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    buffer.setSample (c, i, 0.5f * std::sin ((float) (b * 128 + i) * 0.05f));
            juce::dsp::AudioBlock<float> block (buffer);
            cascade.process (juce::dsp::ProcessContextReplacing<float> (block));
            for (int i = 0; i < 128; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
        }
        EXPECT_EQ (counter.count(), 0) << index;
        EXPECT_EQ (cascade.getOversampledSpec().sampleRate, 48000.0 * (1 << index));
    }
}

TEST (OversampledStages, DriveStageSilencesOneBlockAfterTheFadeOut)
{
    StereoProcessorOversampled<YallowerDistortion> drive;
    // One block per channel.
    ASSERT_EQ (drive.blocks.size(), 2);
    drive.prepare ({ 44100.0, 441, 2 });
    juce::AudioBuffer<float> buffer (2, 441);
    auto processBlock = [&]
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.05f, 441);
        juce::dsp::AudioBlock<float> block (buffer);
        drive.process (juce::dsp::ProcessContextReplacing<float> (block));
    };
    processBlock();
    EXPECT_NEAR (buffer.getSample (0, 100), 0.5f, 1.0e-4f); // clean blend: 10 x input

    // Five blocks of 441 samples make 2205, so the fade-out reaches zero on the last sample of the
    // fifth block.
    drive.setFactor (1);
    for (int i = 0; i < 5; ++i)
        processBlock(); // 2205 samples: the fade-out ends on the last sample
    EXPECT_EQ (buffer.getSample (0, 440), 0.0f);
    EXPECT_TRUE (drive.isFactorChangePending());
    // The block after the fade-out, where the new factor takes over, stays under 0.01 on both
    // channels.
    processBlock();
    EXPECT_LT (maxAbs (std::vector<float> (buffer.getReadPointer (0), buffer.getReadPointer (0) + 441)), 0.01f);
    EXPECT_LT (maxAbs (std::vector<float> (buffer.getReadPointer (1), buffer.getReadPointer (1) + 441)), 0.01f);
    // The following block has started to fade in: its last sample is above zero but still below
    // the full 0.5.
    processBlock();
    EXPECT_GT (buffer.getSample (0, 440), 0.0f);
    EXPECT_LT (buffer.getSample (0, 440), 0.5f);
}

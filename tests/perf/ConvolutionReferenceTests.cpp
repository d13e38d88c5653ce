// The character convolution on the fast FFT against the direct sum.
#include "dsp/PrePostConvolution.h"
#include "dsp/Resample.h"
#include "tests/dsp/DspTestHelpers.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace dsptest;

namespace
{
// Wraps a sample vector in a one-channel buffer so a slice of the table can be passed to
// resampleAudioBuffer.
juce::AudioBuffer<float> bufferOf (const std::vector<float>& v)
{
    juce::AudioBuffer<float> b (1, (int) v.size());
    b.copyFrom (0, 0, v.data(), (int) v.size());
    return b;
}
} // namespace

TEST (PrePostConvolution, MatchesDirectConvolutionAtEveryBlockSizeAndRate)
{
    // A decaying noise table, stereo noise in blocks of varying length up to the prepared size:
    // both stages agree with the direct convolution of the resampled halves of the table.
    std::vector<float> table ((size_t) PrePostConvolution::tableLength, 0.0f);
    // The decay restarts at sample 1024 (i % 1024), so each half of the table starts at full
    // level; entries from 2048 up to tableLength stay zero.
    const auto n = noise (2048, 1.0f, 7);
    for (int i = 0; i < 2048; ++i)
        table[(size_t) i] = n[(size_t) i] * std::exp (-(float) (i % 1024) / 150.0f);

    for (double rate : { 44100.0, 48000.0 })
        for (int blockSize : { 32, 128, 512 })
        {
            // A fresh convolution for each rate and block size, so no state carries over between
            // runs; the pre output is checked against the table's first 700 samples.
            PrePostConvolution c (table.data(), 700);
            c.prepare ({ rate, (juce::uint32) blockSize, 2 });
            const auto first = resampleAudioBuffer (bufferOf (std::vector<float> (table.begin(), table.begin() + 700)),
                                                    44100.0f, (float) rate);
            const auto second =
                resampleAudioBuffer (bufferOf (std::vector<float> (table.begin() + 1024, table.begin() + 2048)),
                                     44100.0f, (float) rate);

            const int total = 3000;
            const auto left = noise (total, 0.5f, 3), right = noise (total, 0.5f, 4);
            std::vector<float> outPre[2], outPost[2];
            // Blocks run at blockSize, except every third step, which is blockSize / 2 + 1, and
            // the last, which takes what is left. For example, blocks of 32 go 32, 32, 17, 32, ...
            // up to 3000 samples.
            for (int start = 0, step = 0; start < total; ++step)
            {
                const int length =
                    std::min ({ total - start, blockSize, step % 3 == 2 ? blockSize / 2 + 1 : blockSize });
                juce::AudioBuffer<float> pre (2, length);
                pre.copyFrom (0, 0, left.data() + start, length);
                pre.copyFrom (1, 0, right.data() + start, length);
                // The post buffer is copied before either stage runs, so both stages get the same
                // input.
                juce::AudioBuffer<float> post (pre);
                juce::dsp::AudioBlock<float> preBlock (pre), postBlock (post);
                c.processPre (juce::dsp::ProcessContextReplacing<float> (preBlock), 1.5f);
                c.processPost (juce::dsp::ProcessContextReplacing<float> (postBlock), 1.5f);
                for (int ch = 0; ch < 2; ++ch)
                {
                    outPre[ch].insert (outPre[ch].end(), pre.getReadPointer (ch), pre.getReadPointer (ch) + length);
                    outPost[ch].insert (outPost[ch].end(), post.getReadPointer (ch), post.getReadPointer (ch) + length);
                }
                start += length;
            }

            // Causal direct sum in double precision, starting from silence: only taps with k <= i
            // contribute, so the first outputs see a shortened kernel.
            auto direct = [] (const std::vector<float>& x, const juce::AudioBuffer<float>& h, int i)
            {
                double sum = 0.0;
                for (int k = 0; k < h.getNumSamples() && k <= i; ++k)
                    sum += (double) h.getSample (0, k) * x[(size_t) (i - k)];
                return sum;
            };
            double worst = 0.0;
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto& x = ch == 0 ? left : right;
                for (int i = 0; i < total; ++i)
                {
                    // Both stages are held to the rate scale times the 1.5 gain passed to them;
                    // the post stage is also multiplied by 0.425.
                    const double scale = c.getRateScale() * 1.5;
                    worst = std::max (worst, std::abs (outPre[ch][(size_t) i] - direct (x, first, i) * scale));
                    worst =
                        std::max (worst, std::abs (outPost[ch][(size_t) i] - direct (x, second, i) * scale * 0.425));
                }
            }
            // One bound covers both stages and both channels over all 3000 samples.
            EXPECT_LT (worst, 1.0e-5) << rate << " Hz, blocks of " << blockSize;
        }
}

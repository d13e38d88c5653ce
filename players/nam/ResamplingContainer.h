#pragma once
// Runs a block function at an inner sample rate inside blocks at an outer (device) rate, with a
// fixed latency: every outer block of n samples gives exactly n samples, delayed by
// getLatency() outer samples whatever the block lengths are. Windowed-sinc interpolation both
// ways (Kaiser window, cut-off below the lower rate's Nyquist frequency).
#include <cstdint>
#include <vector>

namespace NeuralEngine
{
class ResamplingContainer
{
public:
    static constexpr int maxChannels = 2;

    // Message thread: allocates everything for outer blocks of up to maxOuterBlock samples.
    void prepare (double outerRate, double innerRate, int maxOuterBlock);
    // Back to silence at time zero.
    void reset() noexcept;

    bool isResampling() const noexcept { return resampling; }
    int getLatency() const noexcept { return latency; }
    int getMaxInnerBlock() const noexcept { return maxInner; }
    double getInnerRate() const noexcept { return innerRateHz; }

    // Audio thread: n <= maxOuterBlock. block (const float* const* in, float* const* out, int k)
    // runs at the inner rate; k <= getMaxInnerBlock(). Without resampling it gets the outer block.
    template <typename BlockFunction>
    void process (const float* const* input, float* const* output, int numChannels, int n,
                  BlockFunction&& block) noexcept
    {
        if (! resampling)
        {
            block (input, output, n);
            return;
        }
        pushOuter (input, numChannels, n);
        const int k = makeInner (numChannels);
        const float* innerIn[maxChannels] = { innerInput[0].data(), innerInput[1].data() };
        float* innerOut[maxChannels] = { innerOutput[0].data(), innerOutput[1].data() };
        block (innerIn, innerOut, k);
        pushInner (numChannels, k);
        makeOuter (output, numChannels, n);
    }

private:
    struct Kernel
    {
        int halfWidth = 1;                // taps each side, in source samples
        static constexpr int steps = 128; // table entries per source sample
        std::vector<float> table;
        void design (double ratio); // ratio: destination rate / source rate
    };

    void pushOuter (const float* const* input, int numChannels, int n) noexcept;
    int makeInner (int numChannels) noexcept;
    void pushInner (int numChannels, int k) noexcept;
    void makeOuter (float* const* output, int numChannels, int n) noexcept;
    static float interpolate (const Kernel& kernel, const std::vector<float>& ring, int64_t mask, int64_t whole,
                              int64_t numerator, int64_t denominator) noexcept;

    bool resampling = false;
    double innerRateHz = 0.0;
    int64_t outerRate = 1, innerRate = 1; // reduced ratio
    int latency = 0, maxOuter = 0, maxInner = 0;
    Kernel up, down; // outer to inner, inner to outer
    std::vector<float> outerRing[maxChannels], innerRing[maxChannels];
    std::vector<float> innerInput[maxChannels], innerOutput[maxChannels];
    int64_t outerMask = 0, innerMask = 0;
    int64_t outerCount = 0, innerCount = 0, outputCount = 0;
    int64_t innerWhole = 0, innerFrac = 0;   // position of the next inner sample, in outer samples
    int64_t outputWhole = 0, outputFrac = 0; // position of the next output sample, in inner samples
};
} // namespace NeuralEngine

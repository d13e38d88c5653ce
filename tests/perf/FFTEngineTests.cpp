// juce::dsp::FFT as the convolutions use it: JUCE's layouts of the four transforms against a
// double-precision reference, at every size the engines use, with nothing allocated per call.
#include "tests/testkit/TestKit.h"
#include <juce_dsp/juce_dsp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <complex>
#include <random>
#include <vector>

namespace
{
using Cd = std::complex<double>;

// Iterative radix-2 DFT in double precision: X[k] = sum x[j] e^(-+2 pi i jk/n).
std::vector<Cd> referenceDft (std::vector<Cd> x, bool inverse)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const double angle = (inverse ? 2.0 : -2.0) * juce::MathConstants<double>::pi / (double) len;
        for (size_t start = 0; start < n; start += len)
            for (size_t k = 0; k < len / 2; ++k)
            {
                const Cd w = std::polar (1.0, angle * (double) k);
                const Cd a = x[start + k], b = x[start + k + len / 2] * w;
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
            }
    }
    return x;
}

std::vector<float> noise (size_t n, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (auto& s : v)
        s = uniform (generator);
    return v;
}

// A float buffer whose data starts 'offset' floats past an aligned address.
struct Buffer
{
    Buffer (size_t n, size_t offset) : storage (n + 16), data (storage.getData() + offset) {}
    juce::HeapBlock<float, true> storage;
    float* data;
};

constexpr int maxOrder = 16;
} // namespace

TEST (FFTEngine, FourTransformsMatchTheReferenceInJucesLayouts)
{
    // Aligned buffers and ones one float off (the copy path), every order up to 2^16.
    for (int order = 1; order <= maxOrder; ++order)
        for (size_t offset : { 0u, 1u })
        {
            SCOPED_TRACE (testing::Message() << "order " << order << ", offset " << offset);
            const size_t n = (size_t) 1 << order;
            juce::dsp::FFT fft (order);
            const double tolerance = 2.0e-6 * std::sqrt ((double) n) * order;

            const auto input = noise (n, (unsigned) order);
            std::vector<Cd> x (n);
            for (size_t i = 0; i < n; ++i)
                x[i] = input[i];
            const auto spectrum = referenceDft (x, false);

            // Real forward, all bins: n interleaved complex values.
            Buffer real (2 * n, offset);
            std::fill (real.data, real.data + 2 * n, 99.0f);
            std::copy (input.begin(), input.end(), real.data);
            fft.performRealOnlyForwardTransform (real.data);
            double worst = 0.0;
            for (size_t k = 0; k < n; ++k)
                worst = std::max (worst, std::abs (Cd (real.data[2 * k], real.data[2 * k + 1]) - spectrum[k]));
            EXPECT_LT (worst, tolerance) << "real forward";

            // Real inverse: reads bins 0..n/2, returns the samples, zeros in the second half.
            std::fill (real.data + n + 2, real.data + 2 * n, 77.0f); // upper bins are not read
            fft.performRealOnlyInverseTransform (real.data);
            worst = 0.0;
            for (size_t i = 0; i < n; ++i)
                worst = std::max (worst, (double) std::abs (real.data[i] - input[i]));
            EXPECT_LT (worst, 1.0e-5 * order) << "real inverse";
            for (size_t i = n; i < 2 * n; ++i)
                ASSERT_EQ (real.data[i], 0.0f) << i;

            // Only the non-negative frequencies asked for: bins 0..n/2 are the same.
            std::copy (input.begin(), input.end(), real.data);
            fft.performRealOnlyForwardTransform (real.data, true);
            worst = 0.0;
            for (size_t k = 0; k <= n / 2; ++k)
                worst = std::max (worst, std::abs (Cd (real.data[2 * k], real.data[2 * k + 1]) - spectrum[k]));
            EXPECT_LT (worst, tolerance) << "non-negative bins";

            // Complex, out of place and in place, forward and scaled inverse.
            const auto imag = noise (n, 1000u + (unsigned) order);
            for (size_t i = 0; i < n; ++i)
                x[i] = Cd (input[i], imag[i]);
            for (bool inverse : { false, true })
            {
                auto expected = referenceDft (x, inverse);
                if (inverse)
                    for (auto& v : expected)
                        v /= (double) n;
                Buffer source (2 * n, offset), target (2 * n, offset);
                auto* in = reinterpret_cast<juce::dsp::Complex<float>*> (source.data);
                auto* out = reinterpret_cast<juce::dsp::Complex<float>*> (target.data);
                for (size_t i = 0; i < n; ++i)
                    in[i] = { input[i], imag[i] };
                fft.perform (in, out, inverse);
                double kept = 0.0; // out of place leaves the input as it was
                for (size_t i = 0; i < n; ++i)
                    kept = std::max (kept, std::abs (Cd (in[i].real(), in[i].imag()) - x[i]));
                EXPECT_EQ (kept, 0.0);
                fft.perform (in, in, inverse);
                double worstOut = 0.0, worstIn = 0.0, roundTrip = 0.0;
                const double scale = inverse ? 1.0 / (double) n : 1.0;
                for (size_t i = 0; i < n; ++i)
                {
                    worstOut = std::max (worstOut, std::abs (Cd (out[i].real(), out[i].imag()) - expected[i]));
                    worstIn = std::max (worstIn, std::abs (Cd (in[i].real(), in[i].imag()) - expected[i]));
                }
                fft.perform (out, in, ! inverse);
                for (size_t i = 0; i < n; ++i)
                    roundTrip = std::max (roundTrip, std::abs (Cd (in[i].real(), in[i].imag()) - x[i]));
                EXPECT_LT (worstOut, tolerance * scale) << (inverse ? "inverse" : "forward") << ", out of place";
                EXPECT_LT (worstIn, tolerance * scale) << (inverse ? "inverse" : "forward") << ", in place";
                EXPECT_LT (roundTrip, 1.0e-5 * order) << "round trip";
            }
        }
}

TEST (FFTEngine, TransformsAllocateNothingAtAnyOrder)
{
    for (int order = 1; order <= maxOrder; ++order)
    {
        const size_t n = (size_t) 1 << order;
        juce::dsp::FFT fft (order);
        Buffer aligned (2 * n, 0), shifted (2 * n, 1), other (2 * n, 0);
        const auto input = noise (2 * n, 5u);
        std::copy (input.begin(), input.end(), aligned.data);
        std::copy (input.begin(), input.end(), shifted.data);
        auto* a = reinterpret_cast<juce::dsp::Complex<float>*> (aligned.data);
        auto* o = reinterpret_cast<juce::dsp::Complex<float>*> (other.data);
        auto* s = reinterpret_cast<juce::dsp::Complex<float>*> (shifted.data);

        testkit::AllocationCounter counter;
        for (auto* data : { aligned.data, shifted.data })
        {
            fft.performRealOnlyForwardTransform (data);
            fft.performRealOnlyInverseTransform (data);
            fft.performRealOnlyForwardTransform (data, true);
            fft.performFrequencyOnlyForwardTransform (data);
        }
        for (bool inverse : { false, true })
        {
            fft.perform (a, o, inverse);
            fft.perform (a, a, inverse);
            fft.perform (s, o, inverse);
        }
        EXPECT_EQ (counter.count(), 0) << "order " << order;
    }
}

// A new FFT object's first transform (on the audio thread, in a new convolution engine) takes
// no page faults: the engine's own buffers were written where the object was made.
TEST (FFTEngine, FirstTransformOfANewObjectTakesNoPageFaults)
{
    constexpr int order = 15; // buffers of 256 KiB: fresh pages from the system
    const size_t n = (size_t) 1 << order;
    auto faults = []
    {
        rusage usage {};
        getrusage (RUSAGE_THREAD, &usage);
        return usage.ru_minflt + usage.ru_majflt;
    };
    Buffer data (2 * n, 0);
    const auto input = noise (2 * n, 7u);
    std::copy (input.begin(), input.end(), data.data);
    {
        juce::dsp::FFT warm (order); // the code and the stack this thread runs
        warm.performRealOnlyForwardTransform (data.data);
        warm.performRealOnlyInverseTransform (data.data);
    }
    for (int round = 0; round < 3; ++round)
    {
        juce::dsp::FFT fft (order);
        const long before = faults();
        fft.performRealOnlyForwardTransform (data.data);
        fft.performRealOnlyInverseTransform (data.data);
        EXPECT_EQ (faults() - before, 0) << "round " << round;
    }
}

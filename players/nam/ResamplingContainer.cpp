/*
 * Implements the resampling container around two ring buffers per channel. prepare reduces the two
 * rates to a ratio in lowest terms, designs one Kaiser-windowed sinc table per direction and sizes
 * the rings to powers of two, and reset places the output read position behind the inner stream by
 * the latency. Each process call writes the outer block into the outer rings, interpolates as many
 * inner samples as the written taps allow, lets the block function fill innerOutput, stores that
 * into the inner rings and interpolates exactly n outer samples back out. Positions are kept as a
 * whole index plus an integer fraction over the reduced rate, so they never drift however long the
 * stream runs.
 */
#include "players/nam/ResamplingContainer.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace NeuralEngine
{
namespace
{
// Power series of the modified Bessel function I0: each term is the previous one times (x / 2k)
// squared, and the loop stops once a term falls below 1e-17 of the sum or after 63 terms.
double besselI0 (double x)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 64; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
        if (term < sum * 1.0e-17)
            break;
    }
    return sum;
}

// Division rounding toward minus infinity: for floorDiv (-7, 2), C++ truncation gives -3, and
// because the remainder is nonzero and the signs differ, the result becomes -4.
int64_t floorDiv (int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Smallest power of two not below v, so ring indices can wrap with a mask; it gives 1 for any v <=
// 1, and 64 for 40.
int64_t nextPowerOfTwo (int64_t v)
{
    int64_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}
} // namespace

void ResamplingContainer::Kernel::design (double ratio)
{
    constexpr int tapsAtFullBand = 16;
    constexpr double beta = 8.0, rolloff = 0.92;
    // band holds the cut-off below the lower rate's Nyquist frequency: at ratio 0.5, band is 0.5
    // and halfWidth doubles from 16 to 32 source samples, so the kernel widens as the cut-off
    // drops.
    const double band = std::min (1.0, ratio);
    halfWidth = (int) std::ceil (tapsAtFullBand / band);
    const double fc = 0.5 * band * rolloff; // cycles per source sample
    // The table covers x from -halfWidth to just past +halfWidth in 1/steps steps, with room for
    // interpolate to read index + 1 at its last tap; entries at or beyond the window edge stay
    // zero.
    const int size = 2 * halfWidth * steps + 2;
    table.assign ((size_t) size, 0.0f);
    std::vector<double> values ((size_t) size, 0.0);
    for (int i = 0; i < size; ++i)
    {
        const double x = (double) i / steps - halfWidth;
        const double r = x / halfWidth;
        if (std::abs (r) >= 1.0)
            continue;
        const double arg = 2.0 * fc * x;
        const double sinc = std::abs (arg) < 1.0e-12 ? 1.0 : std::sin (M_PI * arg) / (M_PI * arg);
        values[(size_t) i] = 2.0 * fc * sinc * besselI0 (beta * std::sqrt (1.0 - r * r)) / besselI0 (beta);
    }
    // dc sums the taps at whole-sample distances, so after division those taps sum to one and a
    // constant input keeps its level at that phase.
    double dc = 0.0;
    for (int i = 0; i < size; i += steps)
        dc += values[(size_t) i];
    for (int i = 0; i < size; ++i)
        table[(size_t) i] = (float) (values[(size_t) i] / dc);
}

void ResamplingContainer::prepare (double outerRateHz, double innerRateIn, int maxOuterBlock)
{
    innerRateHz = innerRateIn;
    maxOuter = std::max (1, maxOuterBlock);
    // Rates are rounded to whole hertz and clamped to at least 1 before comparing, so rates that
    // round to the same value skip resampling.
    const int64_t ro = std::max<int64_t> (1, std::llround (outerRateHz));
    const int64_t ri = std::max<int64_t> (1, std::llround (innerRateIn));
    resampling = ro != ri;
    // For example, 48000 and 44100 share gcd 300, which gives outerRate 160 and innerRate 147.
    const int64_t g = std::gcd (ro, ri);
    outerRate = ro / g;
    innerRate = ri / g;
    // Without resampling, process hands the outer block straight to the block function, so the
    // rings are emptied and no latency is reported.
    if (! resampling)
    {
        latency = 0;
        maxInner = maxOuter;
        for (int c = 0; c < maxChannels; ++c)
        {
            outerRing[c].clear();
            innerRing[c].clear();
            innerInput[c].clear();
            innerOutput[c].clear();
        }
        return;
    }

    up.design ((double) ri / (double) ro);
    down.design ((double) ro / (double) ri);
    // The latency adds the upsampler's lookahead in outer samples to the downsampler's halfWidth
    // converted from inner to outer samples, plus one.
    latency = up.halfWidth + (int) std::ceil ((double) down.halfWidth * (double) ro / (double) ri) + 1;
    maxInner = (int) std::ceil ((double) maxOuter * (double) ri / (double) ro) + 2;

    // Each ring holds at least twice the span of taps plus one block, rounded up to a power of two
    // so that masking the running counters wraps them.
    const int64_t outerSize = nextPowerOfTwo (2 * (2 * up.halfWidth + maxOuter + 8));
    const int64_t innerSize =
        nextPowerOfTwo (2 * (2 * down.halfWidth + maxInner + 8 + (int64_t) std::ceil ((double) latency * ri / ro)));
    outerMask = outerSize - 1;
    innerMask = innerSize - 1;
    for (int c = 0; c < maxChannels; ++c)
    {
        outerRing[c].assign ((size_t) outerSize, 0.0f);
        innerRing[c].assign ((size_t) innerSize, 0.0f);
        innerInput[c].assign ((size_t) maxInner, 0.0f);
        innerOutput[c].assign ((size_t) maxInner, 0.0f);
    }
    reset();
}

void ResamplingContainer::reset() noexcept
{
    for (int c = 0; c < maxChannels; ++c)
    {
        std::fill (outerRing[c].begin(), outerRing[c].end(), 0.0f);
        std::fill (innerRing[c].begin(), innerRing[c].end(), 0.0f);
    }
    outerCount = innerCount = outputCount = 0;
    innerWhole = innerFrac = 0;
    // Output m reconstructs the inner signal at (m - latency) * inner / outer.
    const int64_t start = -(int64_t) latency * innerRate;
    // With latency 40, innerRate 147 and outerRate 160, start is -5880, giving outputWhole -37 and
    // outputFrac 40, which is -36.75 inner samples.
    outputWhole = floorDiv (start, outerRate);
    outputFrac = start - outputWhole * outerRate;
}

// All channels share one write counter, so each call advances outerCount once by n whatever the
// channel count.
void ResamplingContainer::pushOuter (const float* const* input, int numChannels, int n) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < n; ++i)
            outerRing[c][(size_t) ((outerCount + i) & outerMask)] = input[c][i];
    outerCount += n;
}

float ResamplingContainer::interpolate (const Kernel& kernel, const std::vector<float>& ring, int64_t mask,
                                        int64_t whole, int64_t numerator, int64_t denominator) noexcept
{
    // Taps m = whole - W + 1 .. whole + W at distance x = whole + frac - m.
    const int W = kernel.halfWidth;
    // Converts the fraction to table steps: with 40 over 160 and 128 steps, position is 32, so
    // step is 32 and fraction is 0.
    const double position = (double) numerator / (double) denominator * Kernel::steps;
    const int step = (int) position;
    const float fraction = (float) (position - step);
    const float* table = kernel.table.data();
    float sum = 0.0f;
    for (int i = 0; i < 2 * W; ++i)
    {
        const int64_t m = whole - W + 1 + i;
        // Tap i lies at distance W - 1 - i + frac, which is table entry (2W - 1 - i) * steps +
        // step once the table's offset of W is added, so the table is read backwards as m rises.
        const int index = (2 * W - 1 - i) * Kernel::steps + step;
        const float h = table[index] + fraction * (table[index + 1] - table[index]);
        sum += ring[(size_t) (m & mask)] * h;
    }
    return sum;
}

int ResamplingContainer::makeInner (int numChannels) noexcept
{
    int k = 0;
    // An inner sample is made only once its last tap, innerWhole + halfWidth, is in the outer
    // ring, and at most maxInner per call, so the block never gets more than getMaxInnerBlock()
    // samples.
    while (k < maxInner && innerWhole + up.halfWidth <= outerCount - 1)
    {
        for (int c = 0; c < numChannels; ++c)
            innerInput[c][(size_t) k] = interpolate (up, outerRing[c], outerMask, innerWhole, innerFrac, innerRate);
        ++k;
        // Each inner sample advances outer/inner outer samples: with 160 over 147, the fraction
        // gains 160 and carries a whole sample each time it reaches 147.
        innerFrac += outerRate;
        innerWhole += innerFrac / innerRate;
        innerFrac %= innerRate;
    }
    return k;
}

void ResamplingContainer::pushInner (int numChannels, int k) noexcept
{
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < k; ++i)
            innerRing[c][(size_t) ((innerCount + i) & innerMask)] = innerOutput[c][(size_t) i];
    innerCount += k;
}

void ResamplingContainer::makeOuter (float* const* output, int numChannels, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        // The latency guarantees every tap has arrived; the check only guards the arithmetic.
        const bool ready = outputWhole + down.halfWidth <= innerCount - 1;
        for (int c = 0; c < numChannels; ++c)
            output[c][i] =
                ready ? interpolate (down, innerRing[c], innerMask, outputWhole, outputFrac, outerRate) : 0.0f;
        // Each output advances inner/outer inner samples, for example 147/160, so in this case
        // outputWhole moves by zero or one per output.
        outputFrac += innerRate;
        outputWhole += outputFrac / outerRate;
        outputFrac %= outerRate;
    }
    outputCount += n;
}
} // namespace NeuralEngine

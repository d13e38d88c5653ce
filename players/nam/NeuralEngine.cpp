/*
 * Implements the four model kinds that NeuralEngine::Model runs, and the weight counts each
 * configuration needs. Each make function checks the weight count, then a constructor reads the
 * flat list in file order through WeightReader into column-major matrices, the convolutional and
 * recurrent kinds padding channel counts to groups of four. Model::prepare sizes buffers through
 * allocate, clears state and may run silence through the model; process cuts a block into chunks
 * of at most maxChunk for processChunk and silences the block if any output is not finite. The
 * convolutional kinds keep past inputs in History buffers, and matrix products go through
 * accumulateProduct, whose kernel is chosen once.
 */
#include "players/nam/NeuralEngine.h"
#include "players/nam/NeuralKernels.h"

#include <Eigen/Core>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace NeuralEngine
{
//==============================================================================
// Activations

bool activationFromName (const std::string& name, Activation& result)
{
    // PReLU is played as LeakyReLU with its fixed slope of 0.01, and both spellings of
    // LeakyHardtanh are accepted.
    static const struct
    {
        const char* name;
        Activation activation;
    } names[] = {
        { "Tanh", Activation::Tanh },
        { "Hardtanh", Activation::Hardtanh },
        { "Fasttanh", Activation::Fasttanh },
        { "ReLU", Activation::ReLU },
        { "LeakyReLU", Activation::LeakyReLU },
        { "Sigmoid", Activation::Sigmoid },
        { "SiLU", Activation::SiLU },
        { "Hardswish", Activation::Hardswish },
        { "PReLU", Activation::LeakyReLU },
        { "LeakyHardtanh", Activation::LeakyHardtanh },
        { "LeakyHardTanh", Activation::LeakyHardtanh },
        { "Softsign", Activation::Softsign },
    };
    // Case-sensitive exact match; on no match result is left unchanged and false is returned.
    for (auto& n : names)
        if (name == n.name)
        {
            result = n.activation;
            return true;
        }
    return false;
}

namespace
{
// Evaluates f on groups of four values, the tail padded: every value takes the same
// (vectorised) path wherever it sits, so results never depend on block lengths or alignment.
template <typename F>
inline void inFours (float* values, int count, F&& f) noexcept
{
    using Four = Eigen::Array4f;
    // Example: count 10 runs two full groups over values 0 to 7, then values 8 and 9 in a
    // zero-padded group of which only those two lanes are written back.
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Four x = Eigen::Map<const Four> (values + i);
        Eigen::Map<Four> (values + i) = f (x);
    }
    if (i < count)
    {
        // The padding lanes are computed and discarded.
        Four x = Four::Zero();
        for (int j = 0; i + j < count; ++j)
            x[j] = values[i + j];
        const Four y = f (x);
        for (int j = 0; i + j < count; ++j)
            values[i + j] = y[j];
    }
}
} // namespace

void applySigmoid (float* values, int count) noexcept
{
    inFours (values, count, [] (const Eigen::Array4f& x) -> Eigen::Array4f { return 1.0f / (1.0f + (-x).exp()); });
}

namespace
{
// Computed one value at a time from arithmetic and abs alone, with no exp or tanh call.
inline float fastTanh (float x) noexcept
{
    const float ax = std::abs (x);
    const float x2 = x * x;
    return x * (2.45550750702956f + 2.45550750702956f * ax + (0.893229853513558f + 0.821226666969744f * ax) * x2)
           / (2.44506634652299f + (2.44506634652299f + x2) * std::abs (x + 0.814642734961073f * x * ax));
}
} // namespace

void applyActivation (Activation activation, float* values, int count) noexcept
{
    // Each case works in place over count values. LeakyReLU and LeakyHardtanh use slope 0.01
    // beyond their bends, so LeakyHardtanh maps 3 to 1.02; Hardswish maps 1 to 4/6, about 0.667;
    // Softsign maps 1 to 0.5.
    switch (activation)
    {
        case Activation::Tanh:
            inFours (values, count, [] (const Eigen::Array4f& x) -> Eigen::Array4f { return x.tanh(); });
            break;
        case Activation::Hardtanh:
            for (int i = 0; i < count; ++i)
                values[i] = std::min (1.0f, std::max (-1.0f, values[i]));
            break;
        case Activation::Fasttanh:
            for (int i = 0; i < count; ++i)
                values[i] = fastTanh (values[i]);
            break;
        case Activation::ReLU:
            for (int i = 0; i < count; ++i)
                values[i] = values[i] > 0.0f ? values[i] : 0.0f;
            break;
        case Activation::LeakyReLU:
            for (int i = 0; i < count; ++i)
                values[i] = values[i] > 0.0f ? values[i] : 0.01f * values[i];
            break;
        case Activation::Sigmoid: applySigmoid (values, count); break;
        case Activation::SiLU:
            inFours (values, count,
                     [] (const Eigen::Array4f& x) -> Eigen::Array4f { return x * (1.0f / (1.0f + (-x).exp())); });
            break;
        case Activation::Hardswish:
            for (int i = 0; i < count; ++i)
                values[i] = values[i] * std::min (6.0f, std::max (0.0f, values[i] + 3.0f)) / 6.0f;
            break;
        case Activation::LeakyHardtanh:
            for (int i = 0; i < count; ++i)
            {
                const float v = values[i];
                values[i] = v < -1.0f ? -1.0f + 0.01f * (v + 1.0f) : (v > 1.0f ? 1.0f + 0.01f * (v - 1.0f) : v);
            }
            break;
        case Activation::Softsign:
            for (int i = 0; i < count; ++i)
                values[i] = values[i] / (1.0f + std::abs (values[i]));
            break;
    }
}

//==============================================================================
// Matrix kernel: an AVX2 build of the same code where the processor has it (same
// arithmetic, no contraction, so the same results).

namespace
{
using ProductFunction = void (*) (float*, int, const float*, int, int, const float*, int, int);
// __builtin_cpu_supports is a GCC and Clang builtin that tests the running processor; the choice
// is made once, when productFunction is initialised during static initialisation.
ProductFunction chooseProduct()
{
    return __builtin_cpu_supports ("avx2") ? accumulateProductAvx2 : accumulateProductGeneric;
}
const ProductFunction productFunction = chooseProduct();
} // namespace

// Callers fill Y first (bias or zeros, through fillColumns) and use this to add W times X: W
// column-major with rows rows and depth columns, X depth rows by n columns at stride ldx, Y rows
// by n at stride ldy.
void accumulateProduct (float* Y, int ldy, const float* W, int rows, int depth, const float* X, int ldx, int n) noexcept
{
    productFunction (Y, ldy, W, rows, depth, X, ldx, n);
}

//==============================================================================
// Model

void Model::prepare (int newMaxChunk)
{
    // maxChunk is at least 1. allocate must come before resetState, which clears the histories it
    // sizes, and both before prewarm, which runs processChunk on them.
    maxChunk = std::max (1, newMaxChunk);
    zeros.assign ((size_t) maxChunk, 0.0f);
    scratch.assign ((size_t) maxChunk, 0.0f);
    allocate (maxChunk);
    resetState();
    if (prewarmOnPrepare)
        prewarm();
}

void Model::prewarm()
{
    // Silence runs in whole chunks, so the count is rounded up: 1025 samples with chunk 256 run 5
    // chunks, 1280 samples; a count of 0 runs none.
    const int64_t count = getPrewarmSamples();
    for (int64_t done = 0; done < count; done += maxChunk)
        processChunk (zeros.data(), scratch.data(), maxChunk);
}

void Model::process (const float* input, float* output, int n) noexcept
{
    // maxChunk stays 0 until prepare has run, so an unprepared model gives silence.
    if (maxChunk <= 0)
    {
        std::fill (output, output + n, 0.0f);
        return;
    }
    // Example: n = 600 with maxChunk 256 runs chunks of 256, 256 and 88.
    for (int done = 0; done < n;)
    {
        const int m = std::min (maxChunk, n - done);
        processChunk (input + done, output + done, m);
        done += m;
    }
    // One non-finite output anywhere zeroes the whole block and resets the state, so the bad value
    // cannot stay on in histories or recurrent state.
    bool finite = true;
    for (int i = 0; i < n; ++i)
        finite = finite && std::isfinite (output[i]);
    if (! finite)
    {
        resetState();
        std::fill (output, output + n, 0.0f);
    }
}

//==============================================================================
// Shared parts

namespace
{
// Reads the flat weight list front to back.
class WeightReader
{
public:
    // Holds a reference: the vector must outlive the reader.
    explicit WeightReader (const std::vector<float>& w) : weights (w) {}

    float next()
    {
        // Running out throws invalid_argument rather than reading past the end.
        if (position >= weights.size())
            throw std::invalid_argument ("Too few weights for the model's configuration");
        return weights[position++];
    }
    std::vector<float> take (size_t count)
    {
        // count is compared with what remains, so position + count is never formed before the
        // check and cannot overflow.
        if (count > weights.size() - position)
            throw std::invalid_argument ("Too few weights for the model's configuration");
        std::vector<float> result (weights.begin() + (ptrdiff_t) position,
                                   weights.begin() + (ptrdiff_t) (position + count));
        position += count;
        return result;
    }
    // A matrix stored out-major (row-major), returned column-major.
    std::vector<float> dense (int rows, int cols)
    {
        // Example: 2 rows and 3 columns read as a00 a01 a02 a10 a11 a12 put a00 at 0, a10 at 1 and
        // a01 at 2.
        std::vector<float> result ((size_t) rows * (size_t) cols);
        for (int o = 0; o < rows; ++o)
            for (int i = 0; i < cols; ++i)
                result[(size_t) i * (size_t) rows + (size_t) o] = next();
        return result;
    }
    void finish() const
    {
        // Left-over weights are an error, just as too few are.
        if (position != weights.size())
            throw std::invalid_argument ("Too many weights for the model's configuration");
    }
    size_t position = 0;

private:
    const std::vector<float>& weights;
};

// Conv weights (out, in, K) with the tap fastest, split at row `split` into two sets of K
// column-major matrices (tap-major): top (split x in) and bottom ((out - split) x in).
void readConv (WeightReader& reader, int out, int in, int K, int split, std::vector<float>& top,
               std::vector<float>& bottom)
{
    // Tap k of row o and input i lands at k x rows x in + i x rows + o in its half. With split
    // equal to out, as ConvNet passes, every row goes to top and bottom stays empty.
    const int rowsTop = split, rowsBottom = out - split;
    top.assign ((size_t) K * (size_t) rowsTop * (size_t) in, 0.0f);
    bottom.assign ((size_t) K * (size_t) rowsBottom * (size_t) in, 0.0f);
    for (int o = 0; o < out; ++o)
        for (int i = 0; i < in; ++i)
            for (int k = 0; k < K; ++k)
            {
                const float w = reader.next();
                if (o < split)
                    top[(size_t) k * rowsTop * in + (size_t) i * rowsTop + o] = w;
                else
                    bottom[(size_t) k * rowsBottom * in + (size_t) i * rowsBottom + (o - split)] = w;
            }
}

// The input of one layer over its look-back and the current chunk, column-major
// (channels x time), rewound to the start when the chunk would not fit.
class History
{
public:
    void setSize (int numChannels, int lookbackSamples, int maxChunk)
    {
        channels = numChannels;
        lookback = lookbackSamples;
        // The space past the look-back holds at least one chunk, so a chunk always fits after a
        // rewind. Example: look-back 1024 and chunk 256 give capacity 2048.
        capacity = lookback + std::max (maxChunk, std::max (lookback, 64));
        data.assign ((size_t) channels * (size_t) capacity, 0.0f);
        // Starting at lookback makes at(-lookback) valid from the first chunk, reading zeros.
        position = lookback;
    }
    void clear() noexcept
    {
        std::fill (data.begin(), data.end(), 0.0f);
        position = lookback;
    }
    void beginChunk (int n) noexcept
    {
        // When the chunk would run past capacity, the last lookback columns are moved to the
        // front. Example: capacity 2048, look-back 1024, position 2048, chunk 256: columns 1024 to
        // 2047 move to 0 to 1023 and position becomes 1024.
        if (position + n > capacity)
        {
            std::memmove (data.data(), data.data() + (size_t) (position - lookback) * (size_t) channels,
                          sizeof (float) * (size_t) lookback * (size_t) channels);
            position = lookback;
        }
    }
    // Column t of the current chunk; t down to -lookback reaches into the past.
    float* at (int t) noexcept { return data.data() + (ptrdiff_t) (position + t) * channels; }
    // Must follow every read of the chunk, since it moves the origin that at counts from.
    void endChunk (int n) noexcept { position += n; }

private:
    int channels = 0, lookback = 0, capacity = 0, position = 0;
    std::vector<float> data;
};

// Rounds up to a multiple of four: 13 gives 16, 16 stays 16, 1 gives 4.
int padToFour (int count)
{
    return (count + 3) & ~3;
}

// A column-major rows x cols matrix (starting at `offset` in source) inside a zero
// paddedRows x paddedCols one.
std::vector<float> padded (const std::vector<float>& source, int rows, int cols, int paddedRows, int paddedCols,
                           size_t offset = 0)
{
    // Rows and columns beyond the source stay zero.
    std::vector<float> result ((size_t) paddedRows * (size_t) paddedCols, 0.0f);
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            result[(size_t) c * paddedRows + r] = source[offset + (size_t) c * rows + r];
    return result;
}

// rows is also the column stride; a null bias gives zero columns.
void fillColumns (float* Y, int rows, const float* bias, int n) noexcept
{
    for (int t = 0; t < n; ++t)
        if (bias != nullptr)
            std::memcpy (Y + (size_t) t * rows, bias, sizeof (float) * (size_t) rows);
        else
            std::memset (Y + (size_t) t * rows, 0, sizeof (float) * (size_t) rows);
}

//==============================================================================
// Channel counts are padded to whole groups of four rows (zero weights, so padded rows never
// reach a real one), which keeps small models on the vector paths of the matrix kernel. Each
// real output is summed in the same order as without the padding.
class WaveNet : public Model
{
public:
    // Weights are read in file order: per array the rechannel matrix, then per layer the dilated
    // convolution, its bias, the mixin and the 1x1 mix with its bias, then the head and optional
    // head bias; one head scale ends the list. waveNetWeightCount counts in this same order.
    WaveNet (const std::vector<LayerArrayConfig>& configs, const std::vector<float>& weights)
    {
        WeightReader reader (weights);
        int previousRows = 1; // rows of the array's input: the raw input for the first array
        for (auto& config : configs)
        {
            Array array;
            array.config = config;
            const int C = config.channels, Z = config.gated ? 2 * C : C;
            const int P = padToFour (C), H = padToFour (config.headSize);
            array.rows = P;
            array.headRows = H;
            array.inputRows = previousRows;
            // Padded to previousRows columns because later arrays read the previous array's
            // residual with its P padded rows; the extra columns carry zero weights.
            array.rechannel = padded (reader.dense (C, config.inputSize), C, config.inputSize, P, previousRows);
            for (int d : config.dilations)
            {
                Layer layer;
                layer.dilation = d;
                std::vector<float> top, bottom;
                // Split at C: the first C output rows are the filter half, the rest the gate half,
                // which is empty when ungated.
                readConv (reader, Z, C, config.kernelSize, C, top, bottom);
                for (int k = 0; k < config.kernelSize; ++k)
                {
                    // Each tap of top is a C x C block, hence the offset k x C x C.
                    auto tap = padded (top, C, C, P, P, (size_t) k * C * C);
                    layer.convTop.insert (layer.convTop.end(), tap.begin(), tap.end());
                    if (config.gated)
                    {
                        auto gateTap = padded (bottom, C, C, P, P, (size_t) k * C * C);
                        layer.convBottom.insert (layer.convBottom.end(), gateTap.begin(), gateTap.end());
                    }
                }
                // The first C biases belong to the filter half, the next C to the gate half.
                auto bias = reader.take ((size_t) Z);
                layer.biasTop = padded (bias, C, 1, P, 1);
                if (config.gated)
                    layer.biasBottom = padded (bias, C, 1, P, 1, (size_t) C);
                auto mixin = reader.dense (Z, config.conditionSize);
                // The mixin (Z x Cc, column-major) in its two halves.
                std::vector<float> mixTop ((size_t) C * config.conditionSize),
                    mixBottom ((size_t) (Z - C) * config.conditionSize);
                // The mixin is split by output row the same way as the convolution.
                for (int i = 0; i < config.conditionSize; ++i)
                    for (int o = 0; o < Z; ++o)
                    {
                        const float w = mixin[(size_t) i * Z + o];
                        if (o < C)
                            mixTop[(size_t) i * C + o] = w;
                        else
                            mixBottom[(size_t) i * (Z - C) + (o - C)] = w;
                    }
                layer.mixTop = padded (mixTop, C, config.conditionSize, P, config.conditionSize);
                if (config.gated)
                    layer.mixBottom = padded (mixBottom, C, config.conditionSize, P, config.conditionSize);
                layer.mix = padded (reader.dense (C, C), C, C, P, P);
                layer.mixBias = padded (reader.take ((size_t) C), C, 1, P, 1);
                array.layers.push_back (std::move (layer));
            }
            array.head = padded (reader.dense (config.headSize, C), config.headSize, C, H, P);
            if (config.headBias)
                array.headBias = padded (reader.take ((size_t) config.headSize), config.headSize, 1, H, 1);
            arrays.push_back (std::move (array));
            previousRows = P;
        }
        // The head scale is the very last weight.
        headScale = reader.next();
        reader.finish();

        receptiveField = 1;
        for (auto& a : arrays)
            for (auto& l : a.layers)
                receptiveField += (int64_t) (a.config.kernelSize - 1) * l.dilation;
    }

    // Pre-warm is one receptive field of silence.
    int getPrewarmSamples() const override { return (int) receptiveField; }

protected:
    void allocate (int maxChunk) override
    {
        for (auto& a : arrays)
        {
            const int P = a.rows;
            // Each layer's history holds P channels and looks back (kernel - 1) x dilation
            // samples.
            for (auto& l : a.layers)
                l.history.setSize (P, (a.config.kernelSize - 1) * l.dilation, maxChunk);
            a.zTop.assign ((size_t) P * maxChunk, 0.0f);
            a.zBottom.assign ((size_t) P * maxChunk, 0.0f);
            a.headSum.assign ((size_t) P * maxChunk, 0.0f);
            a.residual.assign ((size_t) P * maxChunk, 0.0f);
            a.headOut.assign ((size_t) a.headRows * maxChunk, 0.0f);
        }
    }

    void resetState() noexcept override
    {
        for (auto& a : arrays)
            for (auto& l : a.layers)
                l.history.clear();
    }

    void processChunk (const float* input, float* output, int n) noexcept override
    {
        const float* v = input;
        const float* previousHead = nullptr;

        for (size_t ai = 0; ai < arrays.size(); ++ai)
        {
            auto& a = arrays[ai];
            const auto& cfg = a.config;
            const int P = a.rows, K = cfg.kernelSize, Cc = cfg.conditionSize;
            const int size = P * n;
            const bool lastArray = ai + 1 == arrays.size();

            // All histories are rewound before the chunk is written, since each layer writes its
            // output into the next layer's history at column 0.
            for (auto& l : a.layers)
                l.history.beginChunk (n);

            // The rechannelled input is the first layer's input, written straight into its
            // history.
            float* x0 = a.layers[0].history.at (0);
            fillColumns (x0, P, nullptr, n);
            accumulateProduct (x0, P, a.rechannel.data(), P, a.inputRows, v, a.inputRows, n);

            float* s = a.headSum.data();
            // The head sum starts from the previous array's head output; copying P x n floats fits
            // because the chain check makes this array's channels equal the previous head size, so
            // both pad to the same row count.
            if (previousHead != nullptr)
                std::memcpy (s, previousHead, sizeof (float) * (size_t) size);
            else
                std::memset (s, 0, sizeof (float) * (size_t) size);

            for (size_t li = 0; li < a.layers.size(); ++li)
            {
                auto& l = a.layers[li];
                float* zTop = a.zTop.data();
                float* zBottom = a.zBottom.data();

                fillColumns (zTop, P, l.biasTop.data(), n);
                // Tap k reads (K - 1 - k) x dilation samples back, so the last tap reads the
                // current sample. Example: kernel 3, dilation 2 reads t - 4, t - 2 and t.
                for (int k = 0; k < K; ++k)
                    accumulateProduct (zTop, P, l.convTop.data() + (size_t) k * P * P, P, P,
                                       l.history.at (-(K - 1 - k) * l.dilation), P, n);
                // The mixin always reads the raw chunk input (one condition channel, stride 1),
                // not the array's own input v.
                accumulateProduct (zTop, P, l.mixTop.data(), P, Cc, input, 1, n);
                applyActivation (cfg.activation, zTop, size);

                if (cfg.gated)
                {
                    fillColumns (zBottom, P, l.biasBottom.data(), n);
                    for (int k = 0; k < K; ++k)
                        accumulateProduct (zBottom, P, l.convBottom.data() + (size_t) k * P * P, P, P,
                                           l.history.at (-(K - 1 - k) * l.dilation), P, n);
                    accumulateProduct (zBottom, P, l.mixBottom.data(), P, Cc, input, 1, n);
                    // Gating: the filter output is multiplied element by element by the sigmoid of
                    // the gate half.
                    applySigmoid (zBottom, size);
                    for (int i = 0; i < size; ++i)
                        zTop[i] *= zBottom[i];
                }

                // Every layer adds its activated (and gated) output to the head sum.
                for (int i = 0; i < size; ++i)
                    s[i] += zTop[i];

                const bool lastLayer = li + 1 == a.layers.size();
                if (lastArray && lastLayer)
                    continue; // the final residual feeds nothing

                // residual: x + (P g + p)
                float* r = zBottom;
                // r reuses zBottom, whose gate values are no longer needed.
                fillColumns (r, P, l.mixBias.data(), n);
                accumulateProduct (r, P, l.mix.data(), P, P, zTop, P, n);
                const float* x = l.history.at (0);
                // The last layer of an array writes into residual, which becomes the next array's
                // input v; other layers write into the next layer's history at column 0.
                float* next = lastLayer ? a.residual.data() : a.layers[li + 1].history.at (0);
                for (int i = 0; i < size; ++i)
                    next[i] = x[i] + r[i];
            }

            const int H = a.headRows;
            float* h = a.headOut.data();
            fillColumns (h, H, cfg.headBias ? a.headBias.data() : nullptr, n);
            // The head maps the summed layer outputs to headRows rows.
            accumulateProduct (h, H, a.head.data(), H, P, s, P, n);

            // Histories advance only after every layer has read its look-back for this chunk.
            for (auto& l : a.layers)
                l.history.endChunk (n);

            previousHead = h;
            v = a.residual.data();
        }

        // Only row 0 of the last head output is real; it is read at stride headRows and scaled.
        const int ld = arrays.back().headRows;
        for (int t = 0; t < n; ++t)
            output[t] = headScale * previousHead[t * ld];
    }

private:
    // convTop holds K padded P x P taps one after another; the Bottom fields stay empty when
    // ungated.
    struct Layer
    {
        int dilation = 1;
        std::vector<float> convTop, convBottom, biasTop, biasBottom, mixTop, mixBottom, mix, mixBias;
        History history;
    };
    // zTop, zBottom, headSum and residual are P x maxChunk and headOut headRows x maxChunk, all
    // sized in allocate.
    struct Array
    {
        LayerArrayConfig config;
        int rows = 4, headRows = 4, inputRows = 1; // padded channels, head size and input rows
        std::vector<float> rechannel, head, headBias;
        std::vector<Layer> layers;
        std::vector<float> zTop, zBottom, headSum, residual, headOut;
    };
    std::vector<Array> arrays;
    float headScale = 1.0f;
    int64_t receptiveField = 1;
};

//==============================================================================
// Each layer works on its hidden vector padded to whole groups of four (zero weights, so the
// padding stays zero), with the gates ordered i, f, o, g: one sigmoid over three gates and
// every step a whole-vector array operation. Sums run in the file's column order.
class Lstm : public Model
{
public:
    Lstm (int numLayers, int inputSize, int hiddenSize, const std::vector<float>& weights)
        : hidden (hiddenSize),
          padded ((hiddenSize + 3) & ~3)
    {
        WeightReader reader (weights);
        const int H = hiddenSize, P = padded;
        // Slot per file gate, so that i, f and o occupy rows 0 to 3P and take one sigmoid, and g
        // comes last. Example: hidden 5 (P 8), file row 12 is gate g, unit 2, stored at row 3 x 8
        // + 2 = 26.
        static constexpr int slotOfGate[4] = { 0, 1, 3, 2 }; // i, f, g, o in the file
        for (int i = 0; i < numLayers; ++i)
        {
            Layer layer;
            layer.inputs = i == 0 ? inputSize : hiddenSize;
            // Later layers read the previous layer's padded h, so they take P input columns; the
            // padding columns carry zero weights.
            layer.inputColumns = i == 0 ? inputSize : P;
            layer.columns = layer.inputColumns + P;
            const int rows = 4 * P;
            layer.weights = Eigen::ArrayXf::Zero ((Eigen::Index) rows * layer.columns);
            for (int r = 0; r < 4 * H; ++r)
            {
                const int row = slotOfGate[r / H] * P + r % H;
                for (int c = 0; c < layer.inputs + H; ++c)
                {
                    // The file lists input columns then hidden columns; hidden column c lands
                    // after inputColumns.
                    const int column = c < layer.inputs ? c : layer.inputColumns + (c - layer.inputs);
                    layer.weights[(Eigen::Index) column * rows + row] = reader.next();
                }
            }
            layer.bias = Eigen::ArrayXf::Zero (rows);
            for (int r = 0; r < 4 * H; ++r)
                layer.bias[slotOfGate[r / H] * P + r % H] = reader.next();
            // h0 and c0 come from the file and are the state that resetState restores.
            layer.h0 = Eigen::ArrayXf::Zero (P);
            layer.c0 = Eigen::ArrayXf::Zero (P);
            for (int j = 0; j < H; ++j)
                layer.h0[j] = reader.next();
            for (int j = 0; j < H; ++j)
                layer.c0[j] = reader.next();
            layer.h = layer.h0;
            layer.c = layer.c0;
            layer.z = Eigen::ArrayXf::Zero (rows);
            layer.xh = Eigen::ArrayXf::Zero (layer.columns);
            layers.push_back (std::move (layer));
        }
        headWeights = Eigen::ArrayXf::Zero (P);
        for (int j = 0; j < H; ++j)
            headWeights[j] = reader.next();
        headBias = reader.next();
        reader.finish();
    }

    int getPrewarmSamples() const override
    {
        // Example: 48000 Hz gives 24000 samples; the count is capped at 1e7, and a rate of -1
        // gives 1.
        const double count = std::floor (0.5 * expectedSampleRate);
        return count > 0.0 ? (int) std::min (count, 1.0e7) : 1;
    }

protected:
    // Nothing depends on the chunk size: every buffer was sized in the constructor.
    void allocate (int) override {}

    void resetState() noexcept override
    {
        for (auto& l : layers)
        {
            l.h = l.h0;
            l.c = l.c0;
        }
    }

    void processChunk (const float* input, float* output, int n) noexcept override
    {
        // Common padded sizes get fixed-size code; any other size runs the dynamic version.
        switch (padded)
        {
            case 4: run<4> (input, output, n); break;
            case 8: run<8> (input, output, n); break;
            case 12: run<12> (input, output, n); break;
            case 16: run<16> (input, output, n); break;
            case 32: run<32> (input, output, n); break;
            default: run<Eigen::Dynamic> (input, output, n); break;
        }
    }

private:
    struct Layer
    {
        int inputs = 1, inputColumns = 1, columns = 2;
        Eigen::ArrayXf weights, bias, h0, c0, h, c, z, xh;
    };

    // Fixed is the padded hidden size when it is one of the common ones (the vectors are then
    // of fixed length and unrolled), else Eigen::Dynamic. Everything works in place in the
    // layer's own arrays: nothing is allocated.
    template <int Fixed>
    void run (const float* input, float* output, int n) noexcept
    {
        // G covers all four gates, S the three sigmoid gates.
        constexpr int G = Fixed == Eigen::Dynamic ? Eigen::Dynamic : 4 * Fixed;
        constexpr int S = Fixed == Eigen::Dynamic ? Eigen::Dynamic : 3 * Fixed;
        using Gates = Eigen::Array<float, G, 1>;
        using Vec = Eigen::Array<float, Fixed, 1>;
        const Eigen::Index P = padded, rows = 4 * P;
        for (int t = 0; t < n; ++t)
        {
            // e starts at the input sample and then points at each layer's h, the input of the
            // next layer.
            const float* e = input + t;
            for (auto& l : layers)
            {
                Eigen::Map<Gates> z (l.z.data(), rows);
                z = Eigen::Map<const Gates> (l.bias.data(), rows);
                // padded is at least 4, so this branch takes exactly the hidden sizes 1 to 4.
                if (P <= 4)
                {
                    // A few columns of one or two vectors: inline.
                    const float* w = l.weights.data();
                    for (int c = 0; c < l.inputColumns; ++c)
                        z += Eigen::Map<const Gates> (w + c * rows, rows) * e[c];
                    w += l.inputColumns * rows;
                    for (Eigen::Index c = 0; c < P; ++c)
                        z += Eigen::Map<const Gates> (w + c * rows, rows) * l.h[c];
                }
                else
                {
                    // The matrix kernel (wider vectors where the processor has them), same order.
                    std::copy (e, e + l.inputColumns, l.xh.data());
                    // xh holds the input followed by h, matching the column order of the weights.
                    std::copy (l.h.data(), l.h.data() + P, l.xh.data() + l.inputColumns);
                    accumulateProduct (l.z.data(), (int) rows, l.weights.data(), (int) rows, l.columns, l.xh.data(),
                                       l.columns, 1);
                }
                auto sigmoids = z.template segment<S> (0, 3 * P);
                // Padded rows have zero weights and bias, so their gates are 0.5 and g is 0; c
                // there stays 0.5 x 0 + 0.5 x 0 = 0 and h stays 0.
                sigmoids = 1.0f / (1.0f + (-sigmoids).exp());
                auto g = z.template segment<Fixed> (3 * P, P);
                g = g.tanh();
                Eigen::Map<Vec> c (l.c.data(), P), h (l.h.data(), P);
                // c = f x c + i x g, then h = o x tanh(c), with slot 0 i, 1 f, 2 o and 3 g.
                c = z.template segment<Fixed> (P, P) * c + z.template segment<Fixed> (0, P) * g;
                h = z.template segment<Fixed> (2 * P, P) * c.tanh();
                e = l.h.data();
            }
            // The head reads only the first hidden entries of the last layer's h.
            float y = headBias;
            for (int j = 0; j < hidden; ++j)
                y += headWeights[j] * e[j];
            output[t] = y;
        }
    }

    int hidden, padded;
    std::vector<Layer> layers;
    Eigen::ArrayXf headWeights;
    float headBias = 0.0f;
};

//==============================================================================
class ConvNet : public Model
{
public:
    // Weights per block: a kernel-2 convolution (channels out, 1 input for the first block and
    // channels after), then either a bias or batch-norm mean, variance, scale, shift and epsilon;
    // channels head weights and one bias end the list, as convNetWeightCount counts.
    ConvNet (int channels, const std::vector<int>& dilations, bool batchnorm, Activation act,
             const std::vector<float>& weights)
        : C (channels),
          P (padToFour (channels)),
          activation (act)
    {
        WeightReader reader (weights);
        for (size_t b = 0; b < dilations.size(); ++b)
        {
            Block block;
            const int in = b == 0 ? 1 : C;
            block.inputs = b == 0 ? 1 : P;
            block.dilation = dilations[b];
            std::vector<float> conv, unused;
            // Split equal to out sends every row to conv; unused stays empty.
            readConv (reader, C, in, 2, C, conv, unused);
            for (int k = 0; k < 2; ++k)
            {
                // Tap k of conv is a C x in block at offset k x C x in, padded to P rows and
                // block.inputs columns.
                auto tap = padded (conv, C, in, P, block.inputs, (size_t) k * C * in);
                block.conv.insert (block.conv.end(), tap.begin(), tap.end());
            }
            if (! batchnorm)
                block.bias = padded (reader.take ((size_t) C), C, 1, P, 1);
            else
            {
                auto mean = reader.take ((size_t) C), var = reader.take ((size_t) C);
                auto gamma = reader.take ((size_t) C), beta = reader.take ((size_t) C);
                const float eps = reader.next();
                block.scale.assign ((size_t) P, 0.0f);
                block.loc.assign ((size_t) P, 0.0f);
                for (int i = 0; i < C; ++i)
                {
                    // Batch norm is folded into one scale and offset per channel. Example: gamma
                    // 2, variance 3, epsilon 1, mean 0.5, beta 0 give scale 1 and offset -0.5. An
                    // eps + var of zero gives an infinite scale and one below zero a NaN, both
                    // refused.
                    block.scale[(size_t) i] = gamma[(size_t) i] / std::sqrt (eps + var[(size_t) i]);
                    block.loc[(size_t) i] = beta[(size_t) i] - block.scale[(size_t) i] * mean[(size_t) i];
                    if (! std::isfinite (block.scale[(size_t) i]) || ! std::isfinite (block.loc[(size_t) i]))
                        throw std::invalid_argument ("Batch normalisation with a variance of zero or below");
                }
            }
            blocks.push_back (std::move (block));
        }
        headWeights = reader.take ((size_t) C);
        headBias = reader.next();
        reader.finish();
        receptiveField = 1;
        for (int d : dilations)
            receptiveField += d;
    }

    int getPrewarmSamples() const override { return (int) receptiveField; }

protected:
    void allocate (int maxChunk) override
    {
        // Each block's history holds its input channels and looks back its dilation, the reach of
        // a kernel-2 tap.
        for (auto& b : blocks)
            b.history.setSize (b.inputs, b.dilation, maxChunk);
        z.assign ((size_t) P * maxChunk, 0.0f);
    }

    void resetState() noexcept override
    {
        for (auto& b : blocks)
            b.history.clear();
    }

    void processChunk (const float* input, float* output, int n) noexcept override
    {
        for (auto& b : blocks)
            b.history.beginChunk (n);
        // Block 0's history takes the raw input as its one row.
        std::copy (input, input + n, blocks[0].history.at (0));

        for (size_t bi = 0; bi < blocks.size(); ++bi)
        {
            auto& b = blocks[bi];
            float* y = z.data();
            fillColumns (y, P, b.bias.empty() ? nullptr : b.bias.data(), n);
            const int in = b.inputs;
            // Tap 0 reads dilation samples back, tap 1 the current sample.
            accumulateProduct (y, P, b.conv.data(), P, in, b.history.at (-b.dilation), in, n);
            accumulateProduct (y, P, b.conv.data() + (size_t) P * in, P, in, b.history.at (0), in, n);
            // Padded rows have scale and offset 0, so they come out 0 here.
            if (! b.scale.empty())
                for (int t = 0; t < n; ++t)
                    for (int i = 0; i < P; ++i)
                        y[t * P + i] = b.scale[(size_t) i] * y[t * P + i] + b.loc[(size_t) i];
            applyActivation (activation, y, P * n);
            // Each block's output becomes the next block's input; after the last block z holds the
            // final activations.
            if (bi + 1 < blocks.size())
                std::copy (y, y + (size_t) P * n, blocks[bi + 1].history.at (0));
        }

        for (int t = 0; t < n; ++t)
        {
            float out = headBias;
            // The head reads only the C real channels.
            for (int i = 0; i < C; ++i)
                out += headWeights[(size_t) i] * z[(size_t) t * P + i];
            output[t] = out;
        }
        // Advanced only after all blocks have read this chunk.
        for (auto& b : blocks)
            b.history.endChunk (n);
    }

private:
    struct Block
    {
        int inputs = 1, dilation = 1;
        std::vector<float> conv, bias, scale, loc;
        History history;
    };
    int C, P; // channels, and channels padded to whole groups of four
    Activation activation;
    std::vector<Block> blocks;
    std::vector<float> z, headWeights;
    float headBias = 0.0f;
    int64_t receptiveField = 1;
};

//==============================================================================
class Linear : public Model
{
public:
    Linear (int receptiveField, bool hasBias, const std::vector<float>& weights) : taps (receptiveField)
    {
        WeightReader reader (weights);
        auto h = reader.take ((size_t) taps);
        // Reversed so that h[j] multiplies the sample j steps after the oldest: file weights a, b,
        // c give y = c x[t-2] + b x[t-1] + a x[t], the first file weight on the current sample.
        reversed.assign (h.rbegin(), h.rend());
        if (hasBias)
            bias = reader.next();
        reader.finish();
    }

    // Output depends only on the history, which resetState clears, so no pre-warm is needed.
    int getPrewarmSamples() const override { return 0; }

protected:
    // Look-back is taps - 1; a single tap needs none.
    void allocate (int maxChunk) override { history.setSize (1, taps - 1, maxChunk); }
    void resetState() noexcept override { history.clear(); }

    void processChunk (const float* input, float* output, int n) noexcept override
    {
        history.beginChunk (n);
        std::copy (input, input + n, history.at (0));
        // Eight outputs at a time, each summed in the same order as alone.
        using Four = Eigen::Array4f;
        const float* h = reversed.data();
        int t = 0;
        // Two groups of four consecutive outputs; each lane adds its terms in the same j order as
        // the scalar loop below, so both paths give the same results.
        for (; t + 8 <= n; t += 8)
        {
            // x is the oldest sample that output t needs.
            const float* x = history.at (t - (taps - 1));
            Four a = Four::Constant (bias), b = a;
            for (int j = 0; j < taps; ++j)
            {
                const Four w = Four::Constant (h[j]);
                a += w * Eigen::Map<const Four> (x + j);
                b += w * Eigen::Map<const Four> (x + j + 4);
            }
            Eigen::Map<Four> (output + t) = a;
            Eigen::Map<Four> (output + t + 4) = b;
        }
        for (; t < n; ++t)
        {
            const float* x = history.at (t - (taps - 1));
            float y = bias;
            for (int j = 0; j < taps; ++j)
                y += h[j] * x[j];
            output[t] = y;
        }
        history.endChunk (n);
    }

private:
    int taps;
    std::vector<float> reversed;
    float bias = 0.0f;
    History history;
};

void requireCount (const std::vector<float>& weights, int64_t expected)
{
    if ((int64_t) weights.size() != expected)
        throw std::invalid_argument ("Weight count mismatch: the configuration needs " + std::to_string (expected)
                                     + " weights, the file has " + std::to_string (weights.size()));
}
} // namespace

//==============================================================================
int64_t waveNetWeightCount (const std::vector<LayerArrayConfig>& arrays)
{
    // Starts at 1 for the head scale. Example: one ungated array with input 1, channels 2, kernel
    // 2, one dilation, condition 1 and head 1 with bias gives 1 + 2 + (8 + 2 + 2 + 4 + 2) + 2 + 1
    // = 24.
    int64_t total = 1;
    for (auto& a : arrays)
    {
        const int64_t C = a.channels, Z = a.gated ? 2 * C : C, L = (int64_t) a.dilations.size();
        total += C * a.inputSize + L * (Z * C * a.kernelSize + Z + Z * a.conditionSize + C * C + C)
                 + (int64_t) a.headSize * C + (a.headBias ? a.headSize : 0);
    }
    return total;
}

int64_t lstmWeightCount (int numLayers, int inputSize, int hiddenSize)
{
    const int64_t H = hiddenSize;
    // H + 1 for the head; each layer adds its gate matrix plus 4H biases and H each of initial h
    // and c. Example: one layer, input 1, hidden 2 gives 3 + 24 + 12 = 39.
    int64_t total = H + 1;
    for (int l = 0; l < numLayers; ++l)
        total += 4 * H * ((l == 0 ? inputSize : H) + H) + 6 * H;
    return total;
}

int64_t convNetWeightCount (int channels, int numDilations, bool batchnorm)
{
    const int64_t C = channels, D = numDilations;
    // With no blocks only the head is counted; makeConvNet refuses empty dilations before
    // counting.
    if (D == 0)
        return C + 1;
    // The first block has 2C (one input, two taps), each later block 2C x C, each block C biases
    // or 4C + 1 batch-norm values, then C + 1 for the head. Example: channels 2, two blocks, no
    // batch norm gives 4 + 8 + 4 + 3 = 19.
    return 2 * C + (D - 1) * 2 * C * C + D * (batchnorm ? 4 * C + 1 : C) + C + 1;
}

int64_t linearWeightCount (int receptiveField, bool bias)
{
    return (int64_t) receptiveField + (bias ? 1 : 0);
}

std::unique_ptr<Model> makeWaveNet (const std::vector<LayerArrayConfig>& arrays, const std::vector<float>& weights)
{
    if (arrays.empty())
        throw std::invalid_argument ("A WaveNet needs at least one layer array");
    // The chain rule is checked here as well as in the loader, so it holds for any caller of the
    // factory.
    for (size_t a = 0; a < arrays.size(); ++a)
        if (a == 0 ? arrays[a].inputSize != 1
                   : arrays[a].inputSize != arrays[a - 1].channels || arrays[a].channels != arrays[a - 1].headSize)
            throw std::invalid_argument ("The layer arrays of a WaveNet do not chain");
    // Runs before construction, so a wrong count gets a message with both numbers rather than the
    // reader's shorter one.
    requireCount (weights, waveNetWeightCount (arrays));
    return std::make_unique<WaveNet> (arrays, weights);
}

std::unique_ptr<Model> makeLstm (int numLayers, int inputSize, int hiddenSize, const std::vector<float>& weights)
{
    requireCount (weights, lstmWeightCount (numLayers, inputSize, hiddenSize));
    return std::make_unique<Lstm> (numLayers, inputSize, hiddenSize, weights);
}

std::unique_ptr<Model> makeConvNet (int channels, const std::vector<int>& dilations, bool batchnorm,
                                    Activation activation, const std::vector<float>& weights)
{
    // An empty dilation list is refused before counting.
    if (dilations.empty())
        throw std::invalid_argument ("A ConvNet needs at least one dilation");
    requireCount (weights, convNetWeightCount (channels, (int) dilations.size(), batchnorm));
    return std::make_unique<ConvNet> (channels, dilations, batchnorm, activation, weights);
}

std::unique_ptr<Model> makeLinear (int receptiveField, bool bias, const std::vector<float>& weights)
{
    requireCount (weights, linearWeightCount (receptiveField, bias));
    return std::make_unique<Linear> (receptiveField, bias, weights);
}
} // namespace NeuralEngine

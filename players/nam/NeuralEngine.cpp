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
    static const struct
    {
        const char* name;
        Activation activation;
    } names[] = {
        { "Tanh", Activation::Tanh },           { "Hardtanh", Activation::Hardtanh },
        { "Fasttanh", Activation::Fasttanh },   { "ReLU", Activation::ReLU },
        { "LeakyReLU", Activation::LeakyReLU }, { "Sigmoid", Activation::Sigmoid },
        { "SiLU", Activation::SiLU },           { "Hardswish", Activation::Hardswish },
        { "PReLU", Activation::LeakyReLU },     { "LeakyHardtanh", Activation::LeakyHardtanh },
        { "LeakyHardTanh", Activation::LeakyHardtanh }, { "Softsign", Activation::Softsign },
    };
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
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Four x = Eigen::Map<const Four> (values + i);
        Eigen::Map<Four> (values + i) = f (x);
    }
    if (i < count)
    {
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
        case Activation::Sigmoid:
            applySigmoid (values, count);
            break;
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
ProductFunction chooseProduct()
{
    return __builtin_cpu_supports ("avx2") ? accumulateProductAvx2 : accumulateProductGeneric;
}
const ProductFunction productFunction = chooseProduct();
} // namespace

void accumulateProduct (float* Y, int ldy, const float* W, int rows, int depth, const float* X, int ldx, int n) noexcept
{
    productFunction (Y, ldy, W, rows, depth, X, ldx, n);
}

//==============================================================================
// Model

void Model::prepare (int newMaxChunk)
{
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
    const int64_t count = getPrewarmSamples();
    for (int64_t done = 0; done < count; done += maxChunk)
        processChunk (zeros.data(), scratch.data(), maxChunk);
}

void Model::process (const float* input, float* output, int n) noexcept
{
    if (maxChunk <= 0)
    {
        std::fill (output, output + n, 0.0f);
        return;
    }
    for (int done = 0; done < n;)
    {
        const int m = std::min (maxChunk, n - done);
        processChunk (input + done, output + done, m);
        done += m;
    }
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
    explicit WeightReader (const std::vector<float>& w) : weights (w) {}

    float next()
    {
        if (position >= weights.size())
            throw std::invalid_argument ("Too few weights for the model's configuration");
        return weights[position++];
    }
    std::vector<float> take (size_t count)
    {
        if (count > weights.size() - position)
            throw std::invalid_argument ("Too few weights for the model's configuration");
        std::vector<float> result (weights.begin() + (ptrdiff_t) position, weights.begin() + (ptrdiff_t) (position + count));
        position += count;
        return result;
    }
    // A matrix stored out-major (row-major), returned column-major.
    std::vector<float> dense (int rows, int cols)
    {
        std::vector<float> result ((size_t) rows * (size_t) cols);
        for (int o = 0; o < rows; ++o)
            for (int i = 0; i < cols; ++i)
                result[(size_t) i * (size_t) rows + (size_t) o] = next();
        return result;
    }
    // Convolution weights stored (out, in, tap) with the tap fastest; returned as one
    // column-major (rows x in) matrix per tap for output rows [firstRow, firstRow + rows)
    // of each; the caller reads the other rows through a second view of the same block.
    void finish() const
    {
        if (position != weights.size())
            throw std::invalid_argument ("Too many weights for the model's configuration");
    }
    size_t position = 0;

private:
    const std::vector<float>& weights;
};

// Conv weights (out, in, K) with the tap fastest, split at row `split` into two sets of K
// column-major matrices (tap-major): top (split x in) and bottom ((out - split) x in).
void readConv (WeightReader& reader, int out, int in, int K, int split, std::vector<float>& top, std::vector<float>& bottom)
{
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
        capacity = lookback + std::max (maxChunk, std::max (lookback, 64));
        data.assign ((size_t) channels * (size_t) capacity, 0.0f);
        position = lookback;
    }
    void clear() noexcept
    {
        std::fill (data.begin(), data.end(), 0.0f);
        position = lookback;
    }
    void beginChunk (int n) noexcept
    {
        if (position + n > capacity)
        {
            std::memmove (data.data(), data.data() + (size_t) (position - lookback) * (size_t) channels,
                          sizeof (float) * (size_t) lookback * (size_t) channels);
            position = lookback;
        }
    }
    // Column t of the current chunk; t down to -lookback reaches into the past.
    float* at (int t) noexcept { return data.data() + (ptrdiff_t) (position + t) * channels; }
    void endChunk (int n) noexcept { position += n; }

private:
    int channels = 0, lookback = 0, capacity = 0, position = 0;
    std::vector<float> data;
};

void fillColumns (float* Y, int rows, const float* bias, int n) noexcept
{
    for (int t = 0; t < n; ++t)
        if (bias != nullptr)
            std::memcpy (Y + (size_t) t * rows, bias, sizeof (float) * (size_t) rows);
        else
            std::memset (Y + (size_t) t * rows, 0, sizeof (float) * (size_t) rows);
}

//==============================================================================
class WaveNet : public Model
{
public:
    WaveNet (const std::vector<LayerArrayConfig>& configs, const std::vector<float>& weights)
    {
        WeightReader reader (weights);
        for (auto& config : configs)
        {
            Array array;
            array.config = config;
            const int C = config.channels, Z = config.gated ? 2 * C : C;
            array.rechannel = reader.dense (C, config.inputSize);
            for (int d : config.dilations)
            {
                Layer layer;
                layer.dilation = d;
                readConv (reader, Z, C, config.kernelSize, C, layer.convTop, layer.convBottom);
                auto bias = reader.take ((size_t) Z);
                layer.biasTop.assign (bias.begin(), bias.begin() + C);
                layer.biasBottom.assign (bias.begin() + C, bias.end());
                auto mixin = reader.dense (Z, config.conditionSize);
                // Split the mixin (Z x Cc, column-major) into its two halves.
                layer.mixTop.resize ((size_t) C * (size_t) config.conditionSize);
                layer.mixBottom.resize ((size_t) (Z - C) * (size_t) config.conditionSize);
                for (int i = 0; i < config.conditionSize; ++i)
                    for (int o = 0; o < Z; ++o)
                    {
                        const float w = mixin[(size_t) i * Z + o];
                        if (o < C)
                            layer.mixTop[(size_t) i * C + o] = w;
                        else
                            layer.mixBottom[(size_t) i * (Z - C) + (o - C)] = w;
                    }
                layer.mix = reader.dense (C, C);
                layer.mixBias = reader.take ((size_t) C);
                array.layers.push_back (std::move (layer));
            }
            array.head = reader.dense (config.headSize, C);
            if (config.headBias)
                array.headBias = reader.take ((size_t) config.headSize);
            arrays.push_back (std::move (array));
        }
        headScale = reader.next();
        reader.finish();

        receptiveField = 1;
        for (auto& a : arrays)
            for (auto& l : a.layers)
                receptiveField += (int64_t) (a.config.kernelSize - 1) * l.dilation;
    }

    int getPrewarmSamples() const override { return (int) receptiveField; }

protected:
    void allocate (int maxChunk) override
    {
        for (auto& a : arrays)
        {
            const int C = a.config.channels;
            for (auto& l : a.layers)
                l.history.setSize (C, (a.config.kernelSize - 1) * l.dilation, maxChunk);
            a.zTop.assign ((size_t) C * maxChunk, 0.0f);
            a.zBottom.assign ((size_t) C * maxChunk, 0.0f);
            a.headSum.assign ((size_t) C * maxChunk, 0.0f);
            a.residual.assign ((size_t) C * maxChunk, 0.0f);
            a.headOut.assign ((size_t) a.config.headSize * maxChunk, 0.0f);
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
        int ldv = 1;
        const float* previousHead = nullptr;

        for (size_t ai = 0; ai < arrays.size(); ++ai)
        {
            auto& a = arrays[ai];
            const auto& cfg = a.config;
            const int C = cfg.channels, K = cfg.kernelSize, Cc = cfg.conditionSize;
            const bool lastArray = ai + 1 == arrays.size();

            for (auto& l : a.layers)
                l.history.beginChunk (n);

            float* x0 = a.layers[0].history.at (0);
            fillColumns (x0, C, nullptr, n);
            accumulateProduct (x0, C, a.rechannel.data(), C, cfg.inputSize, v, ldv, n);

            float* s = a.headSum.data();
            if (previousHead != nullptr)
                std::memcpy (s, previousHead, sizeof (float) * (size_t) C * n);
            else
                std::memset (s, 0, sizeof (float) * (size_t) C * n);

            for (size_t li = 0; li < a.layers.size(); ++li)
            {
                auto& l = a.layers[li];
                float* zTop = a.zTop.data();
                float* zBottom = a.zBottom.data();

                fillColumns (zTop, C, l.biasTop.data(), n);
                for (int k = 0; k < K; ++k)
                    accumulateProduct (zTop, C, l.convTop.data() + (size_t) k * C * C, C, C,
                                       l.history.at (-(K - 1 - k) * l.dilation), C, n);
                accumulateProduct (zTop, C, l.mixTop.data(), C, Cc, input, 1, n);
                applyActivation (cfg.activation, zTop, C * n);

                if (cfg.gated)
                {
                    fillColumns (zBottom, C, l.biasBottom.data(), n);
                    for (int k = 0; k < K; ++k)
                        accumulateProduct (zBottom, C, l.convBottom.data() + (size_t) k * C * C, C, C,
                                           l.history.at (-(K - 1 - k) * l.dilation), C, n);
                    accumulateProduct (zBottom, C, l.mixBottom.data(), C, Cc, input, 1, n);
                    applySigmoid (zBottom, C * n);
                    for (int i = 0; i < C * n; ++i)
                        zTop[i] *= zBottom[i];
                }

                for (int i = 0; i < C * n; ++i)
                    s[i] += zTop[i];

                const bool lastLayer = li + 1 == a.layers.size();
                if (lastArray && lastLayer)
                    continue; // the final residual feeds nothing

                // residual: x + (P g + p)
                float* r = zBottom;
                fillColumns (r, C, l.mixBias.data(), n);
                accumulateProduct (r, C, l.mix.data(), C, C, zTop, C, n);
                const float* x = l.history.at (0);
                float* next = lastLayer ? a.residual.data() : a.layers[li + 1].history.at (0);
                for (int i = 0; i < C * n; ++i)
                    next[i] = x[i] + r[i];
            }

            const int H = cfg.headSize;
            float* h = a.headOut.data();
            fillColumns (h, H, cfg.headBias ? a.headBias.data() : nullptr, n);
            accumulateProduct (h, H, a.head.data(), H, C, s, C, n);

            for (auto& l : a.layers)
                l.history.endChunk (n);

            previousHead = h;
            v = a.residual.data();
            ldv = C;
        }

        for (int t = 0; t < n; ++t)
            output[t] = headScale * previousHead[t];
    }

private:
    struct Layer
    {
        int dilation = 1;
        std::vector<float> convTop, convBottom, biasTop, biasBottom, mixTop, mixBottom, mix, mixBias;
        History history;
    };
    struct Array
    {
        LayerArrayConfig config;
        std::vector<float> rechannel, head, headBias;
        std::vector<Layer> layers;
        std::vector<float> zTop, zBottom, headSum, residual, headOut;
    };
    std::vector<Array> arrays;
    float headScale = 1.0f;
    int64_t receptiveField = 1;
};

//==============================================================================
class Lstm : public Model
{
public:
    Lstm (int numLayers, int inputSize, int hiddenSize, const std::vector<float>& weights) : hidden (hiddenSize)
    {
        WeightReader reader (weights);
        for (int i = 0; i < numLayers; ++i)
        {
            Layer layer;
            layer.inputs = i == 0 ? inputSize : hiddenSize;
            layer.weights = reader.dense (4 * hiddenSize, layer.inputs + hiddenSize);
            layer.bias = reader.take ((size_t) 4 * hiddenSize);
            layer.h0 = reader.take ((size_t) hiddenSize);
            layer.c0 = reader.take ((size_t) hiddenSize);
            layer.h = layer.h0;
            layer.c = layer.c0;
            layer.xh.assign ((size_t) (layer.inputs + hiddenSize), 0.0f);
            layer.z.assign ((size_t) 4 * hiddenSize, 0.0f);
            layers.push_back (std::move (layer));
        }
        headWeights = reader.take ((size_t) hiddenSize);
        headBias = reader.next();
        reader.finish();
        tanhC.assign ((size_t) hiddenSize, 0.0f);
    }

    int getPrewarmSamples() const override
    {
        const double count = std::floor (0.5 * expectedSampleRate);
        return count > 0.0 ? (int) std::min (count, 1.0e7) : 1;
    }

protected:
    void allocate (int) override {}

    void resetState() noexcept override
    {
        for (auto& l : layers)
        {
            std::copy (l.h0.begin(), l.h0.end(), l.h.begin());
            std::copy (l.c0.begin(), l.c0.end(), l.c.begin());
        }
    }

    void processChunk (const float* input, float* output, int n) noexcept override
    {
        const int H = hidden;
        for (int t = 0; t < n; ++t)
        {
            const float* e = input + t;
            for (auto& l : layers)
            {
                std::copy (e, e + l.inputs, l.xh.begin());
                std::copy (l.h.begin(), l.h.end(), l.xh.begin() + l.inputs);
                float* z = l.z.data();
                std::copy (l.bias.begin(), l.bias.end(), z);
                accumulateProduct (z, 4 * H, l.weights.data(), 4 * H, l.inputs + H, l.xh.data(), l.inputs + H, 1);
                applySigmoid (z, 2 * H);                     // i, f
                applyActivation (Activation::Tanh, z + 2 * H, H); // g
                applySigmoid (z + 3 * H, H);                 // o
                for (int j = 0; j < H; ++j)
                    l.c[(size_t) j] = z[H + j] * l.c[(size_t) j] + z[j] * z[2 * H + j];
                std::copy (l.c.begin(), l.c.end(), tanhC.begin());
                applyActivation (Activation::Tanh, tanhC.data(), H);
                for (int j = 0; j < H; ++j)
                    l.h[(size_t) j] = z[3 * H + j] * tanhC[(size_t) j];
                e = l.h.data();
            }
            float y = headBias;
            for (int j = 0; j < H; ++j)
                y += headWeights[(size_t) j] * e[j];
            output[t] = y;
        }
    }

private:
    struct Layer
    {
        int inputs = 1;
        std::vector<float> weights, bias, h0, c0, h, c, xh, z;
    };
    int hidden;
    std::vector<Layer> layers;
    std::vector<float> headWeights, tanhC;
    float headBias = 0.0f;
};

//==============================================================================
class ConvNet : public Model
{
public:
    ConvNet (int channels, const std::vector<int>& dilations, bool batchnorm, Activation act, const std::vector<float>& weights)
        : C (channels), activation (act)
    {
        WeightReader reader (weights);
        for (size_t b = 0; b < dilations.size(); ++b)
        {
            Block block;
            block.inputs = b == 0 ? 1 : C;
            block.dilation = dilations[b];
            std::vector<float> unused;
            readConv (reader, C, block.inputs, 2, C, block.conv, unused);
            if (! batchnorm)
                block.bias = reader.take ((size_t) C);
            else
            {
                auto mean = reader.take ((size_t) C), var = reader.take ((size_t) C);
                auto gamma = reader.take ((size_t) C), beta = reader.take ((size_t) C);
                const float eps = reader.next();
                block.scale.resize ((size_t) C);
                block.loc.resize ((size_t) C);
                for (int i = 0; i < C; ++i)
                {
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
        for (auto& b : blocks)
            b.history.setSize (b.inputs, b.dilation, maxChunk);
        z.assign ((size_t) C * maxChunk, 0.0f);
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
        std::copy (input, input + n, blocks[0].history.at (0));

        for (size_t bi = 0; bi < blocks.size(); ++bi)
        {
            auto& b = blocks[bi];
            float* y = z.data();
            fillColumns (y, C, b.bias.empty() ? nullptr : b.bias.data(), n);
            const int in = b.inputs;
            accumulateProduct (y, C, b.conv.data(), C, in, b.history.at (-b.dilation), in, n);
            accumulateProduct (y, C, b.conv.data() + (size_t) C * in, C, in, b.history.at (0), in, n);
            if (! b.scale.empty())
                for (int t = 0; t < n; ++t)
                    for (int i = 0; i < C; ++i)
                        y[t * C + i] = b.scale[(size_t) i] * y[t * C + i] + b.loc[(size_t) i];
            applyActivation (activation, y, C * n);
            if (bi + 1 < blocks.size())
                std::copy (y, y + (size_t) C * n, blocks[bi + 1].history.at (0));
        }

        for (int t = 0; t < n; ++t)
        {
            float out = headBias;
            for (int i = 0; i < C; ++i)
                out += headWeights[(size_t) i] * z[(size_t) t * C + i];
            output[t] = out;
        }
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
    int C;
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
        reversed.assign (h.rbegin(), h.rend());
        if (hasBias)
            bias = reader.next();
        reader.finish();
    }

    int getPrewarmSamples() const override { return 0; }

protected:
    void allocate (int maxChunk) override { history.setSize (1, taps - 1, maxChunk); }
    void resetState() noexcept override { history.clear(); }

    void processChunk (const float* input, float* output, int n) noexcept override
    {
        history.beginChunk (n);
        std::copy (input, input + n, history.at (0));
        for (int t = 0; t < n; ++t)
        {
            const float* x = history.at (t - (taps - 1));
            float y = bias;
            for (int j = 0; j < taps; ++j)
                y += reversed[(size_t) j] * x[j];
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
    int64_t total = H + 1;
    for (int l = 0; l < numLayers; ++l)
        total += 4 * H * ((l == 0 ? inputSize : H) + H) + 6 * H;
    return total;
}

int64_t convNetWeightCount (int channels, int numDilations, bool batchnorm)
{
    const int64_t C = channels, D = numDilations;
    if (D == 0)
        return C + 1;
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
    requireCount (weights, waveNetWeightCount (arrays));
    return std::make_unique<WaveNet> (arrays, weights);
}

std::unique_ptr<Model> makeLstm (int numLayers, int inputSize, int hiddenSize, const std::vector<float>& weights)
{
    requireCount (weights, lstmWeightCount (numLayers, inputSize, hiddenSize));
    return std::make_unique<Lstm> (numLayers, inputSize, hiddenSize, weights);
}

std::unique_ptr<Model> makeConvNet (int channels, const std::vector<int>& dilations, bool batchnorm, Activation activation,
                                    const std::vector<float>& weights)
{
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

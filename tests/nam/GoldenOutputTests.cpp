// The engine's outputs for models of every architecture and activation, built from seeded
// weights, against the outputs recorded in data/golden-outputs.f32 (kept so that faster code
// paths are held to the same results). RIG_NAM_WRITE_GOLDEN=<file> records them anew.
#include "players/nam/NeuralEngine.h"
#include "tests/nam/NamTestKit.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
using NeuralEngine::Activation;
using NeuralEngine::LayerArrayConfig;

// Samples per case. The golden file holds the cases back to back, case c at [c*4800, (c+1)*4800).
constexpr int goldenLength = 4800;

// Weights in [-scale, scale) from a 32-bit LCG: the same on every platform.
std::vector<float> seededWeights (int64_t count, uint32_t seed, float scale)
{
    std::vector<float> weights ((size_t) count);
    for (auto& w : weights)
    {
        // Unsigned arithmetic wraps modulo 2^32 in C++, so the sequence is the same on every
        // compiler.
        seed = 1664525u * seed + 1013904223u;
        // The top 24 bits of the state divided by 2^24 give [0, 1), which is mapped to [-1, 1) and
        // scaled. A state of 0 gives exactly -scale.
        w = scale * (2.0f * (float) (seed >> 8) / 16777216.0f - 1.0f);
    }
    return weights;
}

std::unique_ptr<NeuralEngine::Model> waveNet (std::vector<LayerArrayConfig> arrays, uint32_t seed)
{
    // The weight count comes from the configuration itself, so the list always has the length
    // makeWaveNet expects.
    return NeuralEngine::makeWaveNet (arrays, seededWeights (NeuralEngine::waveNetWeightCount (arrays), seed, 0.4f));
}

std::unique_ptr<NeuralEngine::Model> smallWaveNet (Activation activation, bool gated, uint32_t seed)
{
    std::vector<LayerArrayConfig> arrays (2);
    // The two arrays hold opposite values of `gated` in the same field, so exactly one of them is
    // gated.
    arrays[0] = { 1, 1, 2, 3, 3, { 1, 2 }, activation, gated, false };
    arrays[1] = { 3, 1, 1, 2, 2, { 4, 1 }, activation, ! gated, true };
    return waveNet (arrays, seed);
}

std::unique_ptr<NeuralEngine::Model> lstm (int layers, int hidden, uint32_t seed)
{
    // One input channel; weights are drawn from [-0.6, 0.6).
    auto model = NeuralEngine::makeLstm (layers, 1, hidden,
                                         seededWeights (NeuralEngine::lstmWeightCount (layers, 1, hidden), seed, 0.6f));
    model->expectedSampleRate = 48000.0;
    return model;
}

struct GoldenCase
{
    std::string name;
    // A factory rather than a model, so every run of the case builds a fresh model with no earlier
    // state.
    std::function<std::unique_ptr<NeuralEngine::Model>()> make;
};

std::vector<GoldenCase> goldenCases()
{
    // The order of this list, and of the generated cases appended after it, is the layout of
    // golden-outputs.f32. Reordering or inserting cases shifts every later slice. There are 9
    // fixed cases plus 20 generated, 29 in total.
    std::vector<GoldenCase> cases {
        { "LSTM 1x3", [] { return lstm (1, 3, 11); } },
        { "LSTM 2x8", [] { return lstm (2, 8, 12); } },
        { "LSTM 1x16", [] { return lstm (1, 16, 13); } },
        { "LSTM 3x5", [] { return lstm (3, 5, 14); } },
        { "WaveNet standard",
          []
          {
              std::vector<int> d { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
              std::vector<LayerArrayConfig> arrays (2);
              arrays[0] = { 1, 1, 8, 16, 3, d, Activation::Tanh, false, false };
              arrays[1] = { 16, 1, 1, 8, 3, d, Activation::Tanh, false, true };
              return NeuralEngine::makeWaveNet (arrays,
                                                seededWeights (NeuralEngine::waveNetWeightCount (arrays), 15, 0.2f));
          } },
        { "WaveNet 6/4 gated",
          []
          {
              std::vector<LayerArrayConfig> arrays (2);
              arrays[0] = { 1, 1, 4, 6, 3, { 1, 2, 4, 8 }, Activation::Tanh, true, false };
              arrays[1] = { 6, 1, 1, 4, 3, { 1, 2, 4, 8 }, Activation::Tanh, true, true };
              return waveNet (arrays, 16);
          } },
        { "ConvNet 8 batchnorm Tanh",
          []
          {
              const std::vector<int> d { 1, 2, 4, 8, 16, 32 };
              auto w = seededWeights (NeuralEngine::convNetWeightCount (8, 6, true), 17, 0.5f);
              // Per block: conv (8 x in x 2), mean, variance, gamma, beta (8 each), eps.
              size_t at = 0;
              for (size_t b = 0; b < d.size(); ++b)
              {
                  // Skips block b's conv weights (1 input channel for the first block, 8 after)
                  // and its 8 means, landing on the variances.
                  at += (size_t) 8 * (b == 0 ? 1 : 8) * 2 + 8;
                  for (size_t i = 0; i < 8; ++i)
                      w[at + i] = 0.5f + std::abs (w[at + i]);
                  // Skips variance, gamma and beta, 8 each, to the block's single eps, which is
                  // set to 1e-5. For block 0 the variances sit at 24 to 31 and eps at 48.
                  at += 8 * 3;
                  w[at] = 1.0e-5f;
                  at += 1;
              }
              return NeuralEngine::makeConvNet (8, d, true, Activation::Tanh, w);
          } },
        { "ConvNet 3 bias Hardtanh",
          []
          {
              const std::vector<int> d { 1, 2, 4 };
              return NeuralEngine::makeConvNet (3, d, false, Activation::Hardtanh,
                                                seededWeights (NeuralEngine::convNetWeightCount (3, 3, false), 18,
                                                               0.8f));
          } },
        { "Linear 64", [] { return NeuralEngine::makeLinear (64, true, seededWeights (65, 19, 0.2f)); } },
    };
    const std::pair<const char*, Activation> activations[] = {
        { "Tanh", Activation::Tanh },
        { "Hardtanh", Activation::Hardtanh },
        { "Fasttanh", Activation::Fasttanh },
        { "ReLU", Activation::ReLU },
        { "LeakyReLU", Activation::LeakyReLU },
        { "Sigmoid", Activation::Sigmoid },
        { "SiLU", Activation::SiLU },
        { "Hardswish", Activation::Hardswish },
        { "LeakyHardtanh", Activation::LeakyHardtanh },
        { "Softsign", Activation::Softsign },
    };
    // Seeds 100 to 119 give each of the 20 small WaveNets its own weights.
    uint32_t seed = 100;
    for (auto& [name, activation] : activations)
        for (bool gated : { false, true })
        {
            // Copied into plain locals because a structured binding cannot be captured by a lambda
            // before C++20.
            const auto a = activation;
            const uint32_t s = seed++;
            cases.push_back ({ std::string ("WaveNet 3/2 ") + name + (gated ? " gated first" : " gated second"),
                               [a, gated, s] { return smallWaveNet (a, gated, s); } });
        }
    return cases;
}

// The first goldenLength samples of the reference input, doubled so the models leave their
// linear ranges; blocks of varied length.
std::vector<float> runCase (const GoldenCase& c)
{
    auto input = namtest::readFloats ("input-48k.f32");
    input.resize (goldenLength);
    for (auto& x : input)
        x *= 2.0f;
    auto model = c.make();
    // Called before the first process, with a size of 256.
    model->prepare (256);
    std::vector<float> output (input.size());
    // The sizes cycle 64, 1, 200, 37, 512 (814 per cycle). 4800 samples is five full cycles
    // (4070), then 64, 1, 200, 37, and a final call of 428 instead of 512.
    const int blocks[] = { 64, 1, 200, 37, 512 };
    for (size_t start = 0, b = 0; start < input.size(); ++b)
    {
        const int n = (int) std::min ((size_t) blocks[b % 5], input.size() - start);
        model->process (input.data() + start, output.data() + start, n);
        start += (size_t) n;
    }
    return output;
}

TEST (EngineGolden, OutputsMatchTheRecordedOnes)
{
    const auto cases = goldenCases();
    std::vector<float> all;
    for (auto& c : cases)
    {
        const auto output = runCase (c);
        all.insert (all.end(), output.begin(), output.end());
    }

    // When the variable names a file, the raw floats of all cases are written there and the
    // comparison is skipped.
    if (const char* target = std::getenv ("RIG_NAM_WRITE_GOLDEN"))
    {
        juce::File (target).replaceWithData (all.data(), all.size() * sizeof (float));
        GTEST_SKIP() << "recorded " << cases.size() << " cases into " << target;
    }

    const auto golden = namtest::readFloats ("golden-outputs.f32");
    // The recorded file must hold exactly 29 cases of 4800 samples; otherwise the slices below
    // would not line up.
    ASSERT_EQ (golden.size(), all.size());
    for (size_t c = 0; c < cases.size(); ++c)
    {
        float worst = 0.0f, peak = 0.0f;
        for (size_t i = c * goldenLength; i < (c + 1) * goldenLength; ++i)
        {
            worst = std::max (worst, std::abs (all[i] - golden[i]));
            peak = std::max (peak, std::abs (golden[i]));
        }
        EXPECT_LT (worst, 1.0e-5f) << cases[c].name;
        // A case whose reference is nearly silent would match almost any output, so each slice
        // must peak above 1e-3.
        EXPECT_GT (peak, 1.0e-3f) << cases[c].name << " is not silent";
    }
}
} // namespace

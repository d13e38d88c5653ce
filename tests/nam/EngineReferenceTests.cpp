// The engine against the reference outputs in data/: every architecture, pre-warm on and off,
// several block lengths.
#include "players/nam/ModelFileLoader.h"
#include "tests/nam/NamTestKit.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// One row of the parameterised suite: the stem of a .nam file in the data folder, plus the
// reference output files it is compared against.
struct Reference
{
    const char* model;
    const char* prewarmed; // reference with pre-warm
    const char* cold;      // reference of a cold start, or null when none was recorded
};

// Seven models. Only the two-layer LSTM has a recorded cold-start reference. The others check the
// cold start against the pre-warmed reference once the receptive field has passed.
const Reference references[] = {
    { "synth_wavenet_gated", "synth_wavenet_gated-ref.f32", nullptr },
    { "synth_wavenet_acts", "synth_wavenet_acts-ref.f32", nullptr },
    { "synth_convnet_bn", "synth_convnet_bn-ref.f32", nullptr },
    { "synth_convnet_hardtanh", "synth_convnet_hardtanh-ref.f32", nullptr },
    { "synth_linear", "synth_linear-ref.f32", nullptr },
    { "synth_linear_long", "synth_linear_long-ref.f32", nullptr },
    { "synth_lstm_2layer", "synth_lstm_2layer-ref.f32", "synth_lstm_2layer-ref-noprewarm.f32" },
};

// Streams the input through the model in consecutive calls of `block` samples, with a shorter last
// call. For example, 48000 samples at block 37 is 1297 calls of 37 (47989 samples) and one of 11.
// Model state carries over between calls.
std::vector<float> run (NeuralEngine::Model& model, const std::vector<float>& input, int block)
{
    std::vector<float> output (input.size());
    for (size_t start = 0; start < input.size(); start += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, input.size() - start);
        model.process (input.data() + start, output.data() + start, n);
    }
    return output;
}

// Largest absolute difference from index `from` to the end of `a`; `b` must be at least as long as
// `a`. The result is 0 when `from` is at or past the end.
float maxDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from = 0)
{
    float worst = 0.0f;
    for (size_t i = from; i < a.size(); ++i)
        worst = std::max (worst, std::abs (a[i] - b[i]));
    return worst;
}

class EngineReference : public ::testing::TestWithParam<Reference>
{};

TEST_P (EngineReference, MatchesWithAndWithoutPrewarm)
{
    const auto& ref = GetParam();
    const auto input = namtest::readFloats ("input-48k.f32");
    const auto expected = namtest::readFloats (ref.prewarmed);
    // Both the input and the pre-warmed reference must hold exactly 48000 samples, or the
    // comparisons below would index past `expected`.
    ASSERT_EQ (input.size(), 48000u);
    ASSERT_EQ (expected.size(), 48000u);

    const auto data =
        ModelFileLoader::readModelFile (namtest::dataFolder().getChildFile (juce::String (ref.model) + ".nam"));

    // Pre-warmed in blocks of 64 as the reference was made.
    auto model = ModelFileLoader::buildModel (data);
    const auto output = run (*model, input, 64);
    EXPECT_LT (maxDifference (output, expected), 1.0e-5f) << ref.model;

    // Other block lengths and chunk sizes cut the signal differently and give the same bits.
    const std::vector<float> start (input.begin(), input.begin() + 6000);
    for (int block : { 1, 37, 512 })
    {
        ModelFileLoader::BuildOptions options;
        // A maxChunk of 100 is below 512, so those calls are split internally. The 256 used for
        // block lengths 1 and 37 is above the block length, so those calls are not split.
        options.maxChunk = block == 512 ? 100 : 256;
        auto other = ModelFileLoader::buildModel (data, options);
        const auto part = run (*other, start, block);
        EXPECT_TRUE (std::equal (part.begin(), part.end(), output.begin()))
            << ref.model << ": the output depends on the block length " << block;
    }

    // Cold start.
    ModelFileLoader::BuildOptions cold;
    cold.prewarm = false;
    auto coldModel = ModelFileLoader::buildModel (data, cold);
    const auto coldOutput = run (*coldModel, input, 64);
    if (ref.cold != nullptr)
    {
        const auto expectedCold = namtest::readFloats (ref.cold);
        EXPECT_LT (maxDifference (coldOutput, expectedCold), 1.0e-5f) << ref.model;
        // The two recorded references must also differ by more than 1e-3, so this model's cold
        // start really differs from its pre-warmed one.
        EXPECT_GT (maxDifference (expectedCold, expected), 1.0e-3f) << "pre-warm is visible in this model";
    }
    else
    {
        // Without a recorded cold reference: once the receptive field has passed, the cold
        // model's output is the pre-warmed one.
        const size_t field = (size_t) coldModel->getPrewarmSamples();
        EXPECT_LT (maxDifference (coldOutput, expected, field), 1.0e-5f) << ref.model;
        // With a field of 0 or 1 sample there is nothing for pre-warm to change, so the difference
        // check only runs above that.
        if (field > 1)
            EXPECT_GT (maxDifference (coldOutput, expected), 1.0e-4f) << "pre-warm is visible in this model";
    }
}

// Each instance is named after its model stem, e.g.
// Data/EngineReference.MatchesWithAndWithoutPrewarm/synth_linear.
INSTANTIATE_TEST_SUITE_P (Data, EngineReference, ::testing::ValuesIn (references),
                          [] (const auto& info) { return std::string (info.param.model); });

TEST (EngineActivations, TanhAndSigmoidAreWithinAFewUlps)
{
    std::vector<float> x;
    // The step is 2^-9, and every multiple of it up to 20 is exact in float. So the loop adds
    // without rounding and visits 20481 points from -20 to 20 inclusive.
    for (float v = -20.0f; v <= 20.0f; v += 0.001953125f)
        x.push_back (v);
    auto t = x, s = x;
    NeuralEngine::applyActivation (NeuralEngine::Activation::Tanh, t.data(), (int) t.size());
    NeuralEngine::applySigmoid (s.data(), (int) s.size());
    double worstT = 0.0, worstS = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        // Errors are measured in double against std::tanh and the logistic formula 1/(1+e^-x).
        worstT = std::max (worstT, std::abs ((double) t[i] - std::tanh ((double) x[i])));
        worstS = std::max (worstS, std::abs ((double) s[i] - 1.0 / (1.0 + std::exp (-(double) x[i]))));
    }
    // A few float ulps; the fast approximations some engines offer are off by 5e-3.
    EXPECT_LT (worstT, 1.0e-6);
    EXPECT_LT (worstS, 1.0e-6);
}

TEST (EngineRealTime, ProcessAllocatesNothingAndNonFiniteInputDoesNotStick)
{
    // One model each of WaveNet, LSTM, ConvNet with batchnorm and Linear.
    for (auto* name : { "synth_wavenet_gated", "synth_lstm_2layer", "synth_convnet_bn", "synth_linear" })
    {
        auto model = ModelFileLoader::buildModel (
            ModelFileLoader::readModelFile (namtest::dataFolder().getChildFile (juce::String (name) + ".nam")));
        std::vector<float> in (700, 0.1f), out (700);
        {
            // The counter's count must stay zero across both a 700-sample call and a 3-sample
            // call.
            testkit::AllocationCounter counter;
            model->process (in.data(), out.data(), 700);
            model->process (in.data(), out.data(), 3);
            EXPECT_EQ (counter.count(), 0) << name;
        }
        // A single NaN at index 5 of a 64-sample call. All 700 entries of `out` are then checked,
        // the 636 untouched since the previous call included.
        in[5] = std::numeric_limits<float>::quiet_NaN();
        model->process (in.data(), out.data(), 64);
        for (float y : out)
            EXPECT_TRUE (std::isfinite (y)) << name;
        in[5] = 0.1f;
        // After the NaN is replaced, twenty more full calls must still give only finite output, so
        // the NaN must not persist in the model's state.
        for (int i = 0; i < 20; ++i)
            model->process (in.data(), out.data(), 700);
        for (float y : out)
            EXPECT_TRUE (std::isfinite (y)) << name;
    }
}
} // namespace

#include "players/nam/NeuralKernels.h"
#include <random>

namespace
{
TEST (EngineKernel, EveryInstructionSetGivesTheSameBits)
{
    // __builtin_cpu_supports is a GCC/Clang builtin that queries the running CPU. Without AVX2 the
    // AVX2 kernel is not called.
    if (! __builtin_cpu_supports ("avx2"))
        GTEST_SKIP() << "no AVX2 here";
    // A fixed seed makes W, X and Y the same on every run.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> spread (-1.0f, 1.0f);
    // The row counts (1 to 33) and sample counts (1, 3, 8, 13) include values that are not
    // multiples of 4 or 8.
    for (int rows : { 1, 3, 4, 8, 12, 16, 24, 32, 33 })
        for (int n : { 1, 3, 8, 13 })
        {
            // ldx is 19 against a depth of 17, so each column of X has two trailing values that
            // must not enter the product.
            const int depth = 17, ldx = 19;
            // W stores entry (r, j) at j*rows + r. X holds n columns with a stride of ldx. Y holds
            // n columns of `rows` values.
            std::vector<float> W ((size_t) rows * depth), X ((size_t) ldx * n), Y ((size_t) rows * n);
            for (auto* v : { &W, &X, &Y })
                for (auto& x : *v)
                    x = spread (random);
            // Both kernels add into copies of the same random Y, so they accumulate onto it rather
            // than overwrite it.
            auto a = Y, b = Y;
            NeuralEngine::accumulateProductGeneric (a.data(), rows, W.data(), rows, depth, X.data(), ldx, n);
            NeuralEngine::accumulateProductAvx2 (b.data(), rows, W.data(), rows, depth, X.data(), ldx, n);
            EXPECT_EQ (a, b) << rows << " rows, " << n << " samples";
            // And the kernel computes the product.
            for (int t = 0; t < n; ++t)
                for (int r = 0; r < rows; ++r)
                {
                    // Double-precision reference: Y[t][r] plus the sum over j of W[j][r]*X[t][j],
                    // allowed within 1e-5.
                    double sum = Y[(size_t) t * rows + r];
                    for (int j = 0; j < depth; ++j)
                        sum += (double) W[(size_t) j * rows + r] * X[(size_t) t * ldx + j];
                    EXPECT_NEAR (a[(size_t) t * rows + r], sum, 1.0e-5);
                }
        }
}
} // namespace

namespace
{
TEST (EngineActivations, NamesAndFormulas)
{
    using NeuralEngine::Activation;
    struct Case
    {
        const char* name;
        float x, expected;
    };
    // Expected values traced by hand. LeakyReLU(-2) = -0.02, a negative slope of 0.01.
    // LeakyHardtanh(3) = 1 + 0.01*(3-1) = 1.02. Softsign(3) = 3/(1+3) = 0.75. Hardswish(1) =
    // 1*(1+3)/6. Both "LeakyHardtanh" and "LeakyHardTanh" spellings must be accepted.
    const Case cases[] = {
        { "ReLU", -2.0f, 0.0f },           { "ReLU", 1.5f, 1.5f },
        { "LeakyReLU", -2.0f, -0.02f },    { "PReLU", -2.0f, -0.02f },
        { "Hardtanh", 3.0f, 1.0f },        { "Hardtanh", -0.5f, -0.5f },
        { "LeakyHardtanh", 3.0f, 1.02f },  { "LeakyHardTanh", -3.0f, -1.02f },
        { "Softsign", 3.0f, 0.75f },       { "Hardswish", 1.0f, 4.0f / 6.0f },
        { "Hardswish", -4.0f, 0.0f },      { "SiLU", 1.0f, 0.7310586f },
        { "Sigmoid", 0.0f, 0.5f },         { "Tanh", 0.5f, 0.46211716f },
        { "Fasttanh", 0.5f, 0.46211716f }, // within its own error
    };
    for (auto& c : cases)
    {
        Activation a;
        ASSERT_TRUE (NeuralEngine::activationFromName (c.name, a)) << c.name;
        float v = c.x;
        NeuralEngine::applyActivation (a, &v, 1);
        // Fasttanh is allowed 6e-3, while every other activation must land within 1e-6.
        EXPECT_NEAR (v, c.expected, std::string (c.name) == "Fasttanh" ? 6.0e-3f : 1.0e-6f) << c.name << " " << c.x;
    }
    Activation a;
    // Name lookup is case-sensitive ("tanh" is refused), and "Swish" is not accepted.
    EXPECT_FALSE (NeuralEngine::activationFromName ("tanh", a));
    EXPECT_FALSE (NeuralEngine::activationFromName ("Swish", a));
}
} // namespace

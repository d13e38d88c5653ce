// The transient shaper: identity at 0, depth gains, the algorithm table and rate changes.
#include "cabinet/Impact.h"
#include <gtest/gtest.h>

using ModellingDSP::Impact;

namespace
{
// The first half has peaks of ±0.8 and the second half ±0.05: a loud burst followed by a quiet
// tail.
std::vector<float> burst (int n)
{
    std::vector<float> v ((size_t) n);
    juce::Random random (3);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = (random.nextFloat() - 0.5f) * (i < n / 2 ? 1.6f : 0.1f);
    return v;
}
} // namespace

TEST (Impact, ZeroIsTheIdentityAndDepthLowersTheGain)
{
    Impact impact;
    impact.prepare (48000.0f);
    impact.setParameter (Impact::Setting::amount, 0.0f);
    for (float x : burst (2000))
        ASSERT_EQ (impact.processSample (x), x);

    // Each row gives the setting, the amount it must become (0.08 per unit) and the gain that
    // follows. Deeper settings give lower gains.
    const std::tuple<float, float, float> depths[] = { { 1.0f, 0.08f, 0.8810f }, { 1.5f, 0.12f, 0.8270f } };
    for (auto [value, amount, gain] : depths)
    {
        impact.setParameter (Impact::Setting::amount, value);
        // Settings are only applied by deliverSettings, so the getters are read after it.
        impact.deliverSettings();
        EXPECT_FLOAT_EQ (impact.getAmount(), amount);
        EXPECT_NEAR (impact.getGain(), gain, 5.0e-5f);
    }
}

TEST (Impact, AlgorithmTableAt44100)
{
    // Each row gives the algorithm index, detector mode, attack coefficient and release
    // coefficient. Rows 1 and 2, and rows 4 and 5, share coefficients and differ only in the
    // detector.
    const std::tuple<int, int, float, float> rows[] = {
        { 0, 0, 0.3726f, 0.9676f }, { 1, 2, 0.0107f, 0.8597f }, { 2, 0, 0.0107f, 0.8597f },
        { 3, 0, 0.9951f, 0.9988f }, { 4, 2, 0.9777f, 0.9946f }, { 5, 0, 0.9777f, 0.9946f },
    };
    Impact impact;
    impact.prepare (44100.0f);
    for (auto [row, detector, attack, release] : rows)
    {
        impact.setParameter (Impact::Setting::algorithm, (float) row);
        impact.deliverSettings();
        EXPECT_EQ (impact.getEnvelope().mode, detector) << row;
        EXPECT_NEAR (impact.getEnvelope().attackCoeff, attack, 1.0e-4f) << row;
        EXPECT_NEAR (impact.getEnvelope().releaseCoeff, release, 1.0e-4f) << row;
    }
    // The RMS coefficient is the same for every row, so it is checked once after the loop.
    EXPECT_NEAR (impact.getEnvelope().rmsCoeff, 0.01415f, 1.0e-5f);

    // A number outside the table is kept but leaves the follower as it was.
    impact.setParameter (Impact::Setting::algorithm, 7.0f);
    impact.deliverSettings();
    EXPECT_EQ (impact.getAlgorithm(), 7);
    // 0.9777 is row 5's attack coefficient, the last one set before 7.
    EXPECT_NEAR (impact.getEnvelope().attackCoeff, 0.9777f, 1.0e-4f);

    // Another rate keeps the times: the coefficients are computed again.
    impact.setParameter (Impact::Setting::algorithm, 0.0f);
    impact.prepare (96000.0f);
    // Algorithm 0 is set without deliverSettings, and prepare picks it up. At 44100 the same
    // formula gives exp(−0.4353/0.441) ≈ 0.3726, row 0's attack. At 96000 the divisor becomes
    // 0.96.
    EXPECT_NEAR (impact.getEnvelope().attackCoeff, std::exp (-0.43533394f / (0.01f * 0.001f * 96000.0f)), 1.0e-6f);
}

TEST (Impact, SilenceStaysSilentAndTheAddedTermIsBounded)
{
    // A fresh shaper per row, at the deepest amount tested above.
    for (int row = 0; row < 6; ++row)
    {
        Impact impact;
        impact.prepare (44100.0f);
        impact.setParameter (Impact::Setting::amount, 1.5f);
        impact.setParameter (Impact::Setting::algorithm, (float) row);
        for (int i = 0; i < 500; ++i)
            ASSERT_EQ (impact.processSample (0.0f), 0.0f);
        for (float x : burst (4000))
        {
            const float y = impact.processSample (x);
            // Dividing the output by the gain must leave a term added to the input that is at most
            // 1 in size.
            ASSERT_LE (std::abs (y / impact.getGain() - x), 1.0f + 1.0e-5f) << row;
        }
    }
}

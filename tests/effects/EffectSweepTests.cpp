// Every clipping pedal with every knob at 0, 5 and 10, every switch state and every
// oversampling choice on a plucked test signal (peak about 0.5): finite output below a bound.
#include "tests/amps/AmpSweep.h"
#include "gear/effects/EffectGearFactory.h"

namespace
{
using amptest::AmpSweepCase;

AmpSweepCase effect (const char* id, float peakLimit)
{
    return { id, { {} }, peakLimit, [] (const juce::String& modelId) { return createEffectGear (modelId); } };
}

// Bounds for a 0.5-peak input. The Plaskett's +16 dB boost after a clipper of unit level and
// the BRUMHAL Boost's input gain of 169 without a clipper give the two higher bounds.
const std::vector<AmpSweepCase> sweepCases {
    effect ("Ossiter", 1.5f),          effect ("OssiterX", 1.5f),          effect ("Yallower", 1.5f),
    effect ("Dorrit", 1.5f),           effect ("Quorrel", 1.5f),           effect ("Gaddle", 1.5f),
    effect ("ScorrinDrive", 1.5f),     effect ("Plaskett", 7.0f),          effect ("Gimbral1", 1.5f),
    effect ("TollickDistortion", 1.5f), effect ("BRUMHALDistortion", 1.5f), effect ("BRUMHALOverdrive", 1.5f),
    effect ("BRUMHALBoost", 3.0f),
};

class EffectSweep : public ::testing::TestWithParam<AmpSweepCase> {};
} // namespace

TEST_P (EffectSweep, OutputStaysFiniteAndBounded)
{
    const auto& sweep = GetParam();
    const auto result = amptest::runSweep (sweep);
    EXPECT_TRUE (result.failure.isEmpty()) << result.failure;
    EXPECT_LT (result.peak, sweep.peakLimit) << "loudest at " << result.worst;
    EXPECT_EQ (result.configurations, 3 * 6);
    std::cout << "[ peak     ] " << sweep.modelId << ": " << result.peak << " at " << result.worst << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Effects, EffectSweep, ::testing::ValuesIn (sweepCases),
                          [] (const ::testing::TestParamInfo<AmpSweepCase>& info)
                          {
                              return juce::String (info.param.modelId).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
                          });

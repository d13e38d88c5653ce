// The delays and the reverb with every knob at 0, 5 and 10 (the division knobs at their ends),
// at 44.1, 48 and 96 kHz: finite output below a bound.
#include "tests/amps/AmpSweep.h"
#include "gear/effects/EffectGearFactory.h"

namespace
{
using amptest::AmpSweepCase;

// Bounds for a 0.5-peak input: feedback 0.99 over the taps' sum with both extra taps at full
// level and the tone's top boost of 2 let the delays' echoes build up well above the input.
std::vector<AmpSweepCase> sweepCases()
{
    std::vector<AmpSweepCase> cases;
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& [id, limit] : std::vector<std::pair<const char*, float>> { { "Spindrel", 20.0f },
                                                                                    { "SpindrelTS", 20.0f },
                                                                                    { "Delay", 20.0f },
                                                                                    { "DelayTS", 20.0f },
                                                                                    { "KVVerb", 4.0f } })
            cases.push_back (
                { id, { {} }, limit, [] (const juce::String& modelId) { return createEffectGear (modelId); }, rate });
    return cases;
}

class DelayReverbSweep : public ::testing::TestWithParam<AmpSweepCase>
{};
} // namespace

TEST_P (DelayReverbSweep, OutputStaysFiniteAndBounded)
{
    const auto& sweep = GetParam();
    const auto result = amptest::runSweep (sweep);
    EXPECT_TRUE (result.failure.isEmpty()) << result.failure;
    EXPECT_LT (result.peak, sweep.peakLimit) << "loudest at " << result.worst;
    EXPECT_EQ (result.configurations, 3 * 6);
    std::cout << "[ peak     ] " << sweep.modelId << " at " << sweep.rate << ": " << result.peak << " at "
              << result.worst << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Effects, DelayReverbSweep, ::testing::ValuesIn (sweepCases()),
                          [] (const ::testing::TestParamInfo<AmpSweepCase>& info)
                          {
                              return (juce::String (info.param.modelId)
                                          .retainCharacters (
                                              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                      + "_" + juce::String ((int) info.param.rate))
                                  .toStdString();
                          });

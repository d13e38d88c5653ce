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

// Bounds for a 0.5-peak input. Higher bounds follow from the gear's own gains: the Plaskett's
// +16 dB boost after a clipper of unit level, the BRUMHAL Boost's input gain of 169 without a
// clipper, the rack compressors' +24 dB output level, the Brossel's +10 dB output on ten bands at
// +10 dB, the Z-IV's ten bands at +12 dB, and the Evrand, whose five bands all sit at 22 kHz with
// +16 dB each when every knob is at its top (+80 dB next to the Nyquist frequency).
const std::vector<AmpSweepCase> sweepCases {
    effect ("Ossiter", 1.5f),
    effect ("OssiterX", 1.5f),
    effect ("Yallower", 1.5f),
    effect ("Dorrit", 1.5f),
    effect ("Quorrel", 1.5f),
    effect ("Gaddle", 1.5f),
    effect ("ScorrinDrive", 1.5f),
    effect ("Plaskett", 7.0f),
    effect ("Gimbral1", 1.5f),
    effect ("TollickDistortion", 1.5f),
    effect ("BRUMHALDistortion", 1.5f),
    effect ("BRUMHALOverdrive", 1.5f),
    effect ("BRUMHALBoost", 3.0f),
    effect ("Plevin", 4.0f),
    effect ("Hoxley", 1.5f),
    effect ("Compressor", 10.0f),
    effect ("CompressorRed", 10.0f),
    effect ("TremoloVossel", 1.5f),
    effect ("ChorusMurrin", 1.5f),
    effect ("Chorus", 1.5f),
    effect ("Wah", 10.0f),
    effect ("Berrimac", 10.0f),
    effect ("Tumbrel", 1.5f),
    effect ("TheGate", 1.5f),
    effect ("Dunmarrow", 4.0f),
    effect ("Brossel", 40.0f),
    effect ("Z-IV", 25.0f),
    effect ("Evrand", 400.0f),
};

class EffectSweep : public ::testing::TestWithParam<AmpSweepCase>
{};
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
                              return juce::String (info.param.modelId)
                                  .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                  .toStdString();
                          });

// Every amp with every knob at 0, 5 and 10, every switch state, channel and oversampling
// choice: the output stays finite and bounded. Later amps add their rows to the table.
#include "tests/amps/AmpSweep.h"

namespace
{
using amptest::AmpSweepCase;

const std::vector<AmpSweepCase> sweepCases {
    { "_Torbek", { { { "ch", 1.0f } }, { { "ch", 0.0f } } }, 8.0f },
    { "Carvash", { { { "channel", 0.0f } }, { { "channel", 1.0f } }, { { "channel", 2.0f } } }, 8.0f },
    { "Grallow", { { { "channel", 1.0f } }, { { "channel", 0.0f } } }, 8.0f },
    { "Thrennic", { { { "channel", 1.0f } }, { { "channel", 0.0f } } }, 8.0f },
    { "Seltharn", { { { "channel", 1.0f } }, { { "channel", 0.0f } } }, 8.0f },
    { "Ammerlin", { { { "channel", 0.0f } }, { { "channel", 1.0f } }, { { "channel", 2.0f } } }, 8.0f },
    { "Kettrix",
      { { { "cl", 0.0f }, { "cr", 0.0f }, { "ld", 0.0f }, { "ld", 1.0f } },
        { { "ld", 0.0f }, { "cl", 0.0f }, { "cr", 0.0f }, { "cr", 1.0f } },
        { { "ld", 0.0f }, { "cr", 0.0f }, { "cl", 0.0f }, { "cl", 1.0f } } },
      8.0f },
    { "QuenlowHaldrun", { {} }, 8.0f },
    { "Pindlewick",
      { { { "boost", 0.0f }, { "chan", 0.0f } }, { { "chan", 1.0f } }, { { "chan", 1.0f }, { "boost", 1.0f } } },
      12.0f },
    { "Sybrand", { { { "channel", 0.0f } }, { { "channel", 1.0f } }, { { "channel", 2.0f } } }, 8.0f },
    { "Yolvek", { { { "b", 0.0f }, { "a", 1.0f } }, { { "a", 0.0f }, { "b", 1.0f } } }, 8.0f },
    // The Brindor's clean channel has no power stage and a large output gain: with its gain and
    // tone knobs all at 10 it plays about 36 dB above its input.
    { "Brindor", { { { "clean", 0.0f }, { "crunch", 1.0f } }, { { "crunch", 0.0f }, { "clean", 1.0f } } }, 48.0f },
    { "Vaylith", { { { "channel", 0.0f } }, { { "channel", 1.0f } } }, 8.0f },
    { "Zentor", { { { "channel", 0.0f } }, { { "channel", 1.0f } } }, 8.0f },
};

class AmpSweep : public ::testing::TestWithParam<AmpSweepCase>
{};
} // namespace

TEST_P (AmpSweep, OutputStaysFiniteAndBounded)
{
    const auto& sweep = GetParam();
    const auto result = amptest::runSweep (sweep);
    EXPECT_TRUE (result.failure.isEmpty()) << result.failure;
    EXPECT_LT (result.peak, sweep.peakLimit) << "loudest at " << result.worst;
    EXPECT_EQ (result.configurations, 3 * (int) sweep.channels.size() * 6);
    std::cout << "[ peak     ] " << sweep.modelId << ": " << result.peak << " at " << result.worst << std::endl;
}

INSTANTIATE_TEST_SUITE_P (Amps, AmpSweep, ::testing::ValuesIn (sweepCases),
                          [] (const ::testing::TestParamInfo<AmpSweepCase>& info)
                          {
                              auto name = juce::String (info.param.modelId)
                                              .retainCharacters (
                                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
                              return name.toStdString();
                          });

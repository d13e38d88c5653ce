// Every gear the factory knows (its model ids and the collection's): a burst of NaN, infinities or the largest floats,
// on one channel or both, with oversampling off and at its highest: 100 ms after the burst the gear's output is finite
// and sounds as an untouched twin's does.
#include "cabinet/CabLoader.h"
#include "cabinet/IRLoader.h"
#include "core/GearFactory.h"
#include "gear/collection/CollectionModels.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
// Checks that each gear the factory can build recovers from a burst of NaN, infinities or
// ±FLT_MAX. Two copies of the same gear, `hit` and `twin`, are prepared alike and fed the same
// tone through `playBoth`, which also advances the shared `position` and applies the shared `os`.
// The test first plays until both copies report their background work settled. Then, for each
// oversampling choice, burst kind and channel spread, it plays 15 clean blocks, one block whose
// samples only `hit` gets spoiled, and 14 more. The last 4 of those are compared by summed RMS
// against `twin`.
constexpr double rate = 48000.0;
// 480 samples at 48 kHz is also one period of the 100 Hz tone, so every block holds exactly one
// cycle.
constexpr int blockSize = 480; // 10 ms

void play (GearProcessor& gear, juce::AudioBuffer<float>& buffer, int os)
{
    gear.setOversampling (os); // as the slot does before every block
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    gear.process (context);
}

// A steady 100 Hz tone with two harmonics, peak about 0.5.
void fillTone (juce::AudioBuffer<float>& buffer, long& position)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i, ++position)
    {
        // Taking `position % 480` keeps the phase argument small and exact however long the test
        // runs; 480 samples per cycle at 48 kHz gives 100 Hz.
        const double phase = 2.0 * juce::MathConstants<double>::pi * (double) (position % 480) / 480.0;
        const auto v = (float) (0.3 * std::sin (phase) + 0.15 * std::sin (2.0 * phase) + 0.08 * std::sin (3.0 * phase));
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, v);
    }
}

// True once the gear's background work (cabinet loads and rebuilds, responses on their way
// to the audio thread) is done.
bool settled (GearProcessor& gear)
{
    // A cab loader counts as settled only when its loads are done, neither model flag is raised
    // and its convolver's pending length is negative.
    if (auto* cab = dynamic_cast<CabLoaderProcessor*> (&gear))
    {
        auto& m = cab->internal.model;
        return cab->internal.waitForLoads (0) && ! m.changed.load() && ! m.pending.load()
               && m.convolver.getPendingLength() < 0;
    }
    // An IR loader also needs a nonzero engine response length, so a response must have reached
    // the engine, not just left the queue.
    if (auto* ir = dynamic_cast<IRLoaderProcessor*> (&gear))
        return ir->processor.convolver.getPendingLength() < 0 && ir->processor.convolver.getEngineResponseLength() > 0;
    return true;
}

enum class Burst { nan, inf, largest };
struct BurstCase
{
    Burst kind;
    bool bothChannels;
    int os;
};

juce::String describe (const BurstCase& c)
{
    // Indexed by the enum's value, so this order must follow `Burst`'s.
    const char* kinds[] = { "NaN", "inf", "+-FLT_MAX" };
    return juce::String (kinds[(int) c.kind]) + (c.bothChannels ? " on both channels" : " on channel 0")
           + ", oversampling " + juce::String (c.os);
}

float burstSample (Burst kind, int i)
{
    switch (kind)
    {
        case Burst::nan: return std::numeric_limits<float>::quiet_NaN();
        case Burst::inf:
            // Even indices give +inf and odd give -inf. Since the burst passes `i + ch`, channel 1
            // gets the opposite sign at the same sample.
            return i % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        case Burst::largest: return i % 2 == 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    }
    return 0.0f;
}

class GearBurst : public ::testing::TestWithParam<juce::String>
{};
} // namespace

TEST_P (GearBurst, SoundReturnsWithin100MsOfANonFiniteOrHugeBurst)
{
    // `twin` never receives a burst and serves as the reference for how `hit` should sound.
    auto hit = createGear (GetParam()), twin = createGear (GetParam());
    ASSERT_NE (hit, nullptr);
    ASSERT_NE (twin, nullptr);

    juce::AudioBuffer<float> buffer (2, blockSize), twinBuffer (2, blockSize);
    long position = 0;
    int os = 0;
    // The twin's copy is taken before `spoil` runs, so both gears get identical input apart from
    // the spoiled samples.
    auto playBoth = [&] (const std::function<void (juce::AudioBuffer<float>&)>& spoil = {})
    {
        fillTone (buffer, position);
        twinBuffer.makeCopyOf (buffer);
        if (spoil)
            spoil (buffer);
        play (*hit, buffer, os);
        play (*twin, twinBuffer, os);
    };

    for (auto* gear : { hit.get(), twin.get() })
        gear->prepare ({ rate, (juce::uint32) blockSize, 2 });
    // Blocks keep playing while waiting, since the settled checks also depend on work reaching the
    // processing side.
    ASSERT_TRUE (testkit::pumpUntil (
        [&]
        {
            playBoth();
            return settled (*hit) && settled (*twin);
        },
        30000))
        << "background work never finished";

    const int recovery = 10; // blocks: 100 ms
    for (int osChoice : { 0, 2 })
        for (auto kind : { Burst::nan, Burst::inf, Burst::largest })
            for (bool both : { false, true })
            {
                const BurstCase c { kind, both, osChoice };
                SCOPED_TRACE (describe (c));
                os = osChoice;
                // These blocks let a change of `os` from the previous case pass before the burst.
                for (int b = 0; b < 15; ++b) // 150 ms at this oversampling
                    playBoth();

                playBoth (
                    [&] (juce::AudioBuffer<float>& block)
                    {
                        // The burst covers samples 100 to 163, 64 samples in the middle of one
                        // block.
                        for (int i = 100; i < 164; ++i)
                            for (int ch = 0; ch < (both ? 2 : 1); ++ch)
                                block.setSample (ch, i, burstSample (kind, i + ch));
                    });

                double after[2] {}, expected[2] {};
                bool finite = true;
                // With `recovery` 10, blocks 0 to 9 (100 ms) are skipped and blocks 10 to 13 are
                // measured.
                for (int b = 0; b < recovery + 4; ++b)
                {
                    playBoth();
                    if (b < recovery)
                        continue;
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        for (int i = 0; i < blockSize; ++i)
                            finite = finite && std::isfinite (buffer.getSample (ch, i));
                        // The RMS of the 4 measured blocks is summed here, which is why the
                        // failure message divides by 4 to show a mean.
                        after[ch] += buffer.getRMSLevel (ch, 0, blockSize);
                        expected[ch] += twinBuffer.getRMSLevel (ch, 0, blockSize);
                    }
                }
                EXPECT_TRUE (finite) << "non-finite output from 100 ms after the burst";
                for (int ch = 0; ch < 2; ++ch)
                    if (expected[ch] > 1.0e-4)
                        EXPECT_GT (after[ch], 0.5 * expected[ch])
                            << "channel " << ch << " after the burst " << after[ch] / 4 << ", without it "
                            << expected[ch] / 4;
            }
}

INSTANTIATE_TEST_SUITE_P (Gear, GearBurst,
                          ::testing::ValuesIn (
                              []
                              {
                                  // The parameters are the built-in model ids plus the
                                  // collection's display names for both values of its flag.
                                  auto ids = getBuiltInModelIds();
                                  ids.addArray (Collection::displayNames (false));
                                  ids.addArray (Collection::displayNames (true));
                                  return std::vector<juce::String> (ids.begin(), ids.end());
                              }()),
                          [] (const ::testing::TestParamInfo<juce::String>& info)
                          {
                              // Only ASCII letters and digits are kept, since GoogleTest accepts
                              // only those characters (and underscores) in parameter names.
                              return info.param
                                  .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                  .toStdString();
                          });

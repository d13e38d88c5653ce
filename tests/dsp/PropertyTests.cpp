// Properties every block keeps over its settings' ranges: finite output for finite input,
// silence (after the block's tail) for silence, no denormal arithmetic once settled, no
// allocation while processing.
#include "dsp/Filter.h"
#include "dsp/Tube.h"
#include "dsp/PowerAmp.h"
#include "dsp/ToneStack.h"
#include "dsp/InputCap.h"
#include "dsp/DriveClipper.h"
#include "dsp/Shaping.h"
#include "dsp/Dynamics.h"
#include "dsp/Modulation.h"
#include "dsp/SimpleDelay.h"
#include "dsp/Octave.h"
#include "dsp/Equalising.h"
#include "DspTestHelpers.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <xmmintrin.h>

using namespace ModellingDSP::KorvaneDSP;

namespace
{
// One setting of a block: the index passed to setParameter and the bounds its random value is
// drawn from; integer ranges are rounded after the draw, so { 2, 0, 13, true } gives a whole
// number from 0 to 13.
struct Range
{
    int index;
    float low, high;
    bool integer = false;
};

struct BlockCase
{
    const char* name;
    // Called afresh for each build, so every draw and every test starts from a new block with no
    // state left by earlier runs.
    std::function<std::unique_ptr<SingleSampleProcess>()> make;
    // Only listed indexes are set by the tests; any other parameter keeps the value the block was
    // made with.
    std::vector<Range> ranges;
    double tailSeconds; // silence after which the output must have died away
};

// A factory for blocks that a default constructor makes; Filter needs constructor arguments and
// has its own lambda below.
template <typename T>
std::function<std::unique_ptr<SingleSampleProcess>()> maker()
{
    return [] { return std::make_unique<T>(); };
}

const std::vector<BlockCase>& blockCases()
{
    // Built on the first call as a function-local static and shared by the fixture, caseName and
    // the instantiation, which all address entries by their position in this vector.
    static const std::vector<BlockCase> cases = {
        { "Filter",
          [] { return std::make_unique<Filter> (FilterType::lowPass, 1000.0f, 0.7f, 0.0f); },
          { { 0, 20, 20000 }, { 1, 0.1f, 10 }, { 2, 0, 13, true }, { 3, -24, 24 } },
          1.0 },
        { "OnePoleLP", maker<OnePoleLP>(), { { 0, 5, 20000 } }, 1.0 },
        { "OnePoleHP", maker<OnePoleHP>(), { { 0, 5, 20000 } }, 1.0 },
        { "DCBlocker", maker<DCBlocker>(), {}, 1.0 },
        { "Tube",
          maker<Tube>(),
          { { 0, 0, 3 },
            { 1, 0.5f, 3 },
            { 2, 1.5f, 6 },
            { 3, -3, -0.5f },
            { 4, 0.2f, 4 },
            { 5, 1, 50 },
            { 6, 0.3f, 2 },
            { 7, 0, 1 },
            { 8, 10, 22000 },
            { 9, 1, 10 },
            { 10, 0.5f, 40 },
            { 11, 0.5f, 4 },
            { 12, 0, 2, true },
            { 13, 40, 400 },
            { 14, 1000, 20000 },
            { 15, -0.5f, 0.5f },
            { 16, 0.5f, 2 },
            { 17, 0, 3, true } },
          3.0 },
        { "PowerAmp",
          maker<PowerAmp>(),
          { { 0, 0, 1, true },  { 1, 0.5f, 10 },   { 2, 0.1f, 2 },     { 3, 0, 1 },        { 4, 0, 1 },
            { 5, 0, 0.5f },     { 6, 0, 2, true }, { 7, 0.3f, 2 },     { 8, 500, 5000 },   { 9, 0, 12 },
            { 10, 0.3f, 2 },    { 11, 50, 200 },   { 12, 0, 12 },      { 13, 0, 1 },       { 14, 0, 2, true },
            { 16, 0, 40 },      { 17, 50, 300 },   { 18, 0, 1 },       { 19, 0.3f, 1 },    { 20, 1, 3 },
            { 21, 1, 30 },      { 22, 0.2f, 2 },   { 23, 1, 6 },       { 24, 0.5f, 2 },    { 25, 0.5f, 2 },
            { 26, 0, 1, true }, { 27, 0, 2 },      { 28, 40, 400 },    { 29, 0, 1, true }, { 30, 50, 500 },
            { 31, 0, 1 },       { 32, 0.3f, 1 },   { 33, 0, 3, true }, { 34, 0, 0.5f },    { 35, 1, 10 },
            { 36, 0, 1, true } },
          3.0 },
        { "PowerAmpSingle",
          maker<PowerAmpSingle>(),
          { { 0, 0, 12 },
            { 1, 0, 1 },
            { 2, 0, 1 },
            { 3, 10, 200 },
            { 4, 0, 1, true },
            { 5, 2000, 16000 },
            { 6, 50, 500 },
            { 7, 0, 12 },
            { 8, 0, 12 },
            { 9, 0, 1 },
            { 10, 0.5f, 2 },
            { 11, 0, 1 },
            { 12, 0, 1 } },
          2.0 },
        { "ToneStack",
          maker<ToneStack>(),
          { { 0, 0, 1 },
            { 1, 0, 1 },
            { 2, 0, 1 },
            { 3, 500, 3000 },
            { 4, 2, 50 },
            { 5, 100, 600 },
            { 6, 100, 600 },
            { 7, 0.3f, 1 },
            { 8, 0.3f, 1 },
            { 9, 0, 1 },
            { 10, 0, 1 },
            { 11, 0, 1 },
            { 12, 0, 1 },
            { 13, 0, 1 },
            { 14, 0, 1 },
            { 15, 0, 1 },
            { 16, 0, 1, true },
            { 17, 0, 1, true },
            { 18, 0, 1, true } },
          2.0 },
        { "InputCap",
          maker<InputCap>(),
          { { 0, 100, 5000 },
            { 1, 0.3f, 2 },
            { 2, 0, 1, true },
            { 3, 0, 3, true },
            { 4, 0, 100 },
            { 5, 0.5f, 2 },
            { 6, 10, 1000 },
            { 7, 0, 1 } },
          1.0 },
        { "YallowerDistortion",
          maker<YallowerDistortion>(),
          { { 0, 0, 100 },
            { 1, 0, 2 },
            { 2, -1, 1 },
            { 3, 0, 1 },
            { 4, 0, 1 },
            { 5, 0, 2 },
            { 6, 1, 50 },
            { 7, 0, 2 },
            { 8, 0, 2 },
            { 9, 0, 3, true },
            { 10, 500, 22000 } },
          3.0 },
        { "PostBias", maker<PostBias>(), { { 0, 0, 2 } }, 0.1 },
        { "Scratcher", maker<Scratcher>(), { { 0, 200, 5000 }, { 1, 0, 2 }, { 2, 0, 1, true } }, 1.0 },
        { "SimpleToneControl", maker<SimpleToneControl>(), { { 0, 0, 1 } }, 1.0 },
        { "AnalogCompressor",
          maker<AnalogCompressor>(),
          { { 0, -60, 0 },
            { 1, 1, 30 },
            { 2, 0.05f, 50 },
            { 3, 10, 1000 },
            { 4, 0, 50 },
            { 5, 0, 20 },
            { 6, 0, 3, true },
            { 7, 0, 2, true },
            { 8, 0, 3, true },
            { 9, 0, 100 } },
          1.0 },
        { "SampleGate", maker<SampleGate>(), { { 0, 0.1f, 20 }, { 1, 10, 500 }, { 2, -80, 0 }, { 3, 0, 100 } }, 1.0 },
        { "Tremolo", maker<Tremolo>(), { { 0, 0, 1 }, { 1, 0, 1 }, { 2, 0, 1 } }, 0.1 },
        { "Chorus",
          maker<Chorus>(),
          { { 0, 0.5f, 20 },
            { 1, 0, 18 },
            { 2, 0, 1 },
            { 3, 0, 1 },
            { 4, 0, 0.4f },
            { 5, 0, 40 },
            { 6, 0, 1 },
            { 7, 0, 0.8f },
            { 8, 0, 1 } },
          2.0 },
        { "SimpleDelay",
          maker<SimpleDelay>(),
          { { 0, 0, 1000 },
            { 1, 0, 1000 },
            { 2, 0, 1000 },
            { 3, 0, 1 },
            { 4, 0, 1 },
            { 5, 0, 10 },
            { 6, 0, 0.5f },
            { 7, 0, 1 },
            { 8, 500, 4000 },
            { 9, 0, 1 } },
          16.0 },
        { "DunmarrowSingle", maker<DunmarrowSingle>(), { { 0, 0, 1 }, { 1, 0, 10 }, { 2, 0, 10 }, { 3, 0, 10 } }, 2.0 },
        { "ProportionalQ", maker<ProportionalQ>(), { { 0, 30, 16000 }, { 1, -15, 15 }, { 2, 0, 1, true } }, 1.0 },
        { "LowHigh", maker<LowHigh>(), { { 0, 0, 1 }, { 1, 0, 1 }, { 2, 100, 2000 }, { 3, 100, 2000 } }, 1.0 },
    };
    // Returned by reference, so the fixture's block() reads the same vector each time without
    // copying the factories.
    return cases;
}

class BlockProperties : public testing::TestWithParam<size_t>
{
protected:
    // GetParam is the index supplied by testing::Range in the instantiation, from 0 to
    // blockCases().size() - 1.
    const BlockCase& block() const { return blockCases()[GetParam()]; }

    // A block at a rate with one random draw of its settings.
    std::unique_ptr<SingleSampleProcess> build (float rate, std::mt19937& rng) const
    {
        auto b = block().make();
        // The rate is given before any setting, so every setParameter below acts on a prepared
        // block.
        b->prepare (rate);
        for (const auto& r : block().ranges)
        {
            // uniform_real_distribution draws from [low, high); with rounding the top value can
            // still come out, e.g. 12.7 becomes 13 for the Filter's index 2.
            std::uniform_real_distribution<float> dist (r.low, r.high);
            float v = dist (rng);
            if (r.integer)
                v = std::round (v);
            b->setParameter (r.index, v);
        }
        return b;
    }

    // Reads the denormal sticky flag, bit 1, of the SSE MXCSR register; it stays set from the
    // first denormal operand until it is cleared.
    static bool denormalFlagRaised() { return (_mm_getcsr() & 0x0002) != 0; }
    // Clears the six sticky exception flags, bits 0 to 5, and leaves the rounding and flush modes
    // as they were, so a later denormalFlagRaised sees only operations done after this call.
    static void clearFlags() { _mm_setcsr (_mm_getcsr() & ~0x003Fu); }
};

std::string caseName (const testing::TestParamInfo<size_t>& info)
{
    // Gives each instance its block's name as a suffix, e.g.
    // AllBlocks/BlockProperties.FiniteOutputAndSilenceAfterTail/Filter, instead of a number.
    return blockCases()[info.param].name;
}
} // namespace

TEST_P (BlockProperties, FiniteOutputAndSilenceAfterTail)
{
    // The seed differs per block but is fixed, so a failing draw repeats on every run; this one
    // generator feeds all eight builds, two rates by four draws.
    std::mt19937 rng (1234u + (unsigned) GetParam());
    for (float rate : { 44100.0f, 96000.0f })
    {
        for (int draw = 0; draw < 4; ++draw)
        {
            // The settings are random, so the block, rate and draw are attached to any failure
            // below to make it reproducible.
            SCOPED_TRACE (testing::Message() << block().name << " at " << rate << ", draw " << draw);
            auto b = build (rate, rng);

            // A quarter second of noise, e.g. 11025 samples at 44100 Hz, seeded by the draw
            // number.
            const auto in = dsptest::noise ((int) (rate * 0.25f), 1.0f, (unsigned) draw + 7u);
            for (float x : in)
            {
                const float y = b->processSample (x);
                // ASSERT ends this test at the first non-finite sample instead of reporting every
                // later one.
                ASSERT_TRUE (std::isfinite (y));
            }
            // A 0.1 s sine burst follows the noise, e.g. 4410 samples at 44100 Hz, before the
            // silence starts.
            for (float x : dsptest::sine ((int) (rate * 0.1f), 3000.0, rate, 4.0f))
                ASSERT_TRUE (std::isfinite (b->processSample (x)));

            // The tail scales with the rate: SimpleDelay's 16 s is 705600 silent samples at 44100
            // Hz and 1536000 at 96000 Hz.
            const int tail = (int) (rate * block().tailSeconds);
            for (int i = 0; i < tail; ++i)
                ASSERT_TRUE (std::isfinite (b->processSample (0.0f)));

            float residue = 0.0f;
            // The flags are cleared only after the tail, so the denormal check covers just the 50
            // ms window measured below.
            clearFlags();
            for (int i = 0; i < (int) (rate * 0.05f); ++i)
                residue = std::max (residue, std::abs (b->processSample (0.0f)));
            // The loudest sample in the window, not the last one, must stay under 1e-4, about -80
            // dBFS.
            EXPECT_LT (residue, 1.0e-4f);
            EXPECT_FALSE (denormalFlagRaised()) << "arithmetic on denormal values in silence";
        }
    }
}

TEST_P (BlockProperties, ProcessingAndSettingDoNotAllocate)
{
    std::mt19937 rng (99u + (unsigned) GetParam());
    // One random draw at 48000 Hz, a rate the other tests do not use.
    auto b = build (48000.0f, rng);
    // One sample is processed before the counter is created, so any work done on the first call is
    // not counted.
    b->processSample (0.0f);
    const auto in = dsptest::noise (4800, 0.5f);
    // Counts the allocations made while it exists, so only the three rounds below are measured.
    testkit::AllocationCounter counter;
    for (int round = 0; round < 3; ++round)
    {
        for (const auto& r : block().ranges)
            b->setParameter (r.index, r.integer ? r.low : (r.low + r.high) * 0.5f);
        for (float x : in)
            b->processSample (x);
    }
    // Zero across all three rounds of settings and 4800 samples each.
    EXPECT_EQ (counter.count(), 0);
}

TEST_P (BlockProperties, UnlistedIndexesAreHarmless)
{
    // No random draw here: the block keeps the settings it was made with.
    auto b = block().make();
    b->prepare (44100.0f);
    // Out-of-range indexes: negative, 37 (one past 36, the highest index any case lists), a large
    // value and INT_MAX.
    for (int index : { -1, 37, 1000, std::numeric_limits<int>::max() })
        b->setParameter (index, 1.0f);
    // The by-name overload of setParameter is exercised too, with a name that matches no
    // parameter.
    b->setParameter ("no such name", 1.0f);
    for (float x : dsptest::noise (1000, 0.5f))
        ASSERT_TRUE (std::isfinite (b->processSample (x)));
}

// One instance per entry of blockCases, for indexes 0 to size - 1, each named by caseName.
INSTANTIATE_TEST_SUITE_P (AllBlocks, BlockProperties, testing::Range ((size_t) 0, blockCases().size()), caseName);

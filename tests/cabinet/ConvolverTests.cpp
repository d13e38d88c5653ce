// The impulse-response convolver: silence before a load, length limits, resampling, the
// hand-over to the audio thread and the shared background loader.
#include "cabinet/IRConvolver.h"
#include "dsp/PrePostConvolution.h"
#include "dsp/Resample.h"
#include "tests/cabinet/CabinetTestKit.h"
#include "tests/testkit/TestKit.h"
#include <thread>

namespace
{
// Uniform noise in [−0.5, 0.5) from a seed. The same seed always gives the same block, so two
// copies can be pushed through different engines and compared.
juce::AudioBuffer<float> noiseBlock (int channels, int length, juce::uint32 seed)
{
    juce::Random random ((juce::int64) seed);
    juce::AudioBuffer<float> b (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            b.setSample (c, i, random.nextFloat() - 0.5f);
    return b;
}

void run (IRConvolver& convolver, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    convolver.process (juce::dsp::ProcessContextReplacing<float> (block));
}

juce::dsp::ProcessSpec specAt (double rate, int block = 128, int channels = 2)
{
    return { rate, (juce::uint32) block, (juce::uint32) channels };
}

// A plain engine, loaded and prepared the same way, as the reference output.
struct Reference
{
    // A plain juce::dsp::Convolution, loaded as a mono, untrimmed response and normalised or not,
    // then prepared. Tests compare the convolver's output against its output.
    Reference (juce::AudioBuffer<float> response, double rate, bool normalise, const juce::dsp::ProcessSpec& spec)
    {
        engine.loadImpulseResponse (std::move (response), rate, juce::dsp::Convolution::Stereo::no,
                                    juce::dsp::Convolution::Trim::no,
                                    normalise ? juce::dsp::Convolution::Normalise::yes
                                              : juce::dsp::Convolution::Normalise::no);
        engine.prepare (spec);
    }
    void run (juce::AudioBuffer<float>& buffer)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        engine.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    juce::dsp::Convolution engine;
};

// Returns the largest absolute difference over a's channels and samples, after scaling a by
// scaleA. Callers pass the reference as a, scaled by the gain the convolver is expected to add.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float scaleA = 1.0f)
{
    float largest = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) * scaleA - b.getSample (c, i)));
    return largest;
}

// Processes blocks until the engine holds a response of that length (the loader builds it).
bool runUntilEngineLength (IRConvolver& convolver, int length)
{
    juce::AudioBuffer<float> buffer (2, 128);
    // The buffer is cleared before each pass. The result says whether the engine reached the given
    // length while pumpUntil kept running blocks.
    return testkit::pumpUntil (
        [&]
        {
            buffer.clear();
            run (convolver, buffer);
            return convolver.getEngineResponseLength() == length;
        });
}
} // namespace

TEST (IRConvolver, SilentBeforeAnyLoadAndAfterRefusedLoads)
{
    IRConvolver convolver (200.0f);
    convolver.prepare (specAt (48000.0));
    // The refused loads are an empty buffer, a zero rate, 7999 Hz, bytes that are not audio and an
    // endless device file. After all of them nothing is loaded.
    convolver.loadResponse (juce::AudioBuffer<float> (1, 0), 48000.0); // empty
    convolver.loadResponse (cabtest::response (1, 100), 0.0);          // no rate
    convolver.loadResponse (cabtest::response (1, 100), 7999.0);       // below the bounds
    convolver.loadFromMemory ("not audio", 9, 0);
    convolver.loadFile ("/dev/zero", 0);
    EXPECT_FALSE (convolver.isLoaded());

    auto buffer = noiseBlock (2, 128, 1);
    run (convolver, buffer);
    // With nothing loaded, processing writes zeros over the noise.
    EXPECT_EQ (buffer.getMagnitude (0, 128), 0.0f);
}

TEST (IRConvolver, LengthLimitIsTakenAtTheResponsesOwnRate)
{
    struct Case
    {
        float limitMs;
        double rate;
        int length;
        int kept;
    };
    // The kept length is limitMs × rate / 1000 at the response's own rate. At 200 ms that is 9600
    // at 48 kHz and 8820 at 44.1 kHz. A 4800-sample response is kept whole, and −1 and 0 mean no
    // limit.
    const Case cases[] = {
        { 200.0f, 48000.0, 48000, 9600 }, { 200.0f, 44100.0, 44100, 8820 }, { 200.0f, 48000.0, 4800, 4800 },
        { -1.0f, 48000.0, 48000, 48000 }, { 0.0f, 44100.0, 20000, 20000 },
    };
    for (const auto& c : cases)
    {
        IRConvolver convolver (c.limitMs);
        convolver.prepare (specAt (c.rate));
        convolver.loadResponse (cabtest::response (1, c.length), c.rate);
        ASSERT_TRUE (convolver.isLoaded());
        EXPECT_EQ (convolver.getEngineResponseLength(), c.kept) << c.limitMs << " ms at " << c.rate;
        double storedRate = 0.0;
        EXPECT_EQ (convolver.getStoredResponse (storedRate).getNumSamples(), c.length); // stored as given
        EXPECT_EQ (storedRate, c.rate);
    }
}

TEST (IRConvolver, MemoryLoadsAreCutOrPaddedToTheRequestedLength)
{
    IRConvolver convolver (-1.0f);
    convolver.prepare (specAt (44100.0));
    const auto file = cabtest::wav (cabtest::response (1, 1000), 44100.0);
    // A 1000-sample file is asked for at 2048 samples. The stored copy is padded with zeros from
    // sample 1000 on, and the engine gets all 2048.
    convolver.loadFromMemory (file.getData(), file.getSize(), 2048);
    double rate = 0.0;
    const auto stored = convolver.getStoredResponse (rate);
    ASSERT_EQ (stored.getNumSamples(), 2048);
    EXPECT_EQ (rate, 44100.0);
    EXPECT_GT (stored.getMagnitude (0, 0, 1000), 0.0f);
    EXPECT_EQ (stored.getMagnitude (0, 1000, 1048), 0.0f);
    EXPECT_EQ (convolver.getEngineResponseLength(), 2048);
}

TEST (IRConvolver, ResponseAtAnotherRateIsResampledAndScaled)
{
    const auto spec = specAt (44100.0);
    const auto source = cabtest::response (2, 4800);

    IRConvolver convolver (-1.0f);
    convolver.prepare (spec);
    convolver.loadResponse (source, 48000.0);
    EXPECT_EQ (convolver.getEngineResponseLength(), 4800 * 44100 / 48000); // 4410, one channel

    Reference reference (resampleAudioBuffer (source, 48000.0f, 44100.0f), 44100.0, true, spec);
    // The reference gets the response resampled to 44.1 kHz and is scaled by sqrt(48000/44100).
    // The convolver's output must match that scaled reference to within 1e-5.
    const float factor = std::sqrt (48000.0f / 44100.0f);
    EXPECT_NEAR (factor, 1.0433f, 1.0e-4f);
    for (int b = 0; b < 8; ++b)
    {
        auto ours = noiseBlock (2, 128, (juce::uint32) b);
        auto theirs = ours;
        run (convolver, ours);
        reference.run (theirs);
        ASSERT_LT (largestDifference (theirs, ours, factor), 1.0e-5f) << "block " << b;
    }
}

TEST (IRConvolver, OutputGainsFollowTheTwoSwitches)
{
    const auto spec = specAt (48000.0);
    const auto source = cabtest::response (1, 600);
    for (const bool normalise : { false, true })
        for (const bool doubled : { false, true })
        {
            // All four switch settings are tried. doubleOutput must double the output exactly, and
            // normalise is passed through to the engine just as the reference uses it.
            IRConvolver convolver (-1.0f);
            convolver.normalise = normalise;
            convolver.doubleOutput = doubled;
            convolver.prepare (spec);
            convolver.loadResponse (source, 48000.0);
            Reference reference (source, 48000.0, normalise, spec);
            auto ours = noiseBlock (2, 128, 3);
            auto theirs = ours;
            run (convolver, ours);
            reference.run (theirs);
            // Same rate: the rate factor is exactly 1.
            EXPECT_EQ (largestDifference (theirs, ours, doubled ? 2.0f : 1.0f), 0.0f) << normalise << doubled;
        }
}

TEST (IRConvolver, LatestOfTwoLoadsWaitsAndTheAudioThreadTakesItOverWithoutAllocating)
{
    IRConvolver convolver (-1.0f);
    convolver.prepare (specAt (48000.0));
    convolver.loadResponse (cabtest::response (1, 300), 48000.0);
    // A value of −1 means nothing is waiting.
    EXPECT_EQ (convolver.getPendingLength(), -1); // the first load went straight to the engine
    EXPECT_EQ (convolver.getEngineResponseLength(), 300);

    convolver.loadResponse (cabtest::response (1, 700), 48000.0);
    convolver.loadResponse (cabtest::response (1, 900), 48000.0);
    // Two loads arrive before any block. Only the latest, 900 samples, waits, and the 700-sample
    // one is dropped.
    EXPECT_EQ (convolver.getPendingLength(), 900);

    auto buffer = noiseBlock (2, 128, 4);
    {
        // Allocations are counted within this scope. The block that takes over the waiting
        // response must allocate nothing.
        testkit::AllocationCounter allocations;
        run (convolver, buffer);
        EXPECT_EQ (allocations.count(), 0);
    }
    // Nothing waits after that block. The engine still needs further blocks before it reaches 900
    // samples.
    EXPECT_EQ (convolver.getPendingLength(), -1);
    EXPECT_TRUE (runUntilEngineLength (convolver, 900));

    // Blocks while the engine changes over (and after) allocate nothing either.
    convolver.loadResponse (cabtest::response (1, 500), 48000.0);
    testkit::AllocationCounter allocations;
    // A fresh load is followed by 200 blocks that cover the whole change-over. None of them may
    // allocate.
    for (int i = 0; i < 200; ++i)
        run (convolver, buffer);
    EXPECT_EQ (allocations.count(), 0);
}

TEST (IRConvolver, RateChangeReloadsTheStoredResponse)
{
    IRConvolver convolver (-1.0f);
    convolver.prepare (specAt (44100.0));
    convolver.loadResponse (cabtest::response (1, 4410), 44100.0);
    EXPECT_EQ (convolver.getEngineResponseLength(), 4410);

    convolver.prepare (specAt (48000.0));
    EXPECT_TRUE (convolver.isLoaded());
    EXPECT_EQ (convolver.getEngineResponseLength(), 4800); // from the stored response, not the engine's copy
    double rate = 0.0;
    EXPECT_EQ (convolver.getStoredResponse (rate).getNumSamples(), 4410);
    EXPECT_EQ (rate, 44100.0);

    // Going back to 44.1 kHz restores the original 4410 samples, and the output is not silent.
    convolver.prepare (specAt (44100.0)); // back at the response's own rate: the stored response as it is
    EXPECT_EQ (convolver.getEngineResponseLength(), 4410);
    auto buffer = noiseBlock (2, 128, 5);
    run (convolver, buffer);
    EXPECT_GT (buffer.getMagnitude (0, 128), 0.0f);
}

TEST (IRConvolver, DeviceRateRoundTripsSoundAsADirectPrepare)
{
    struct Case
    {
        double responseRate;
        std::vector<double> trip;
    };
    // Preparing through a chain of rates must give the same length and output, within 1e-6, as
    // preparing once at the last rate. Each prepare has to work from the stored response, not from
    // the previous resample.
    const Case cases[] = {
        { 44100.0, { 44100.0, 48000.0, 44100.0 } },
        { 48000.0, { 44100.0, 48000.0 } },
        { 48000.0, { 48000.0, 96000.0, 44100.0, 48000.0 } },
    };
    for (const auto& c : cases)
    {
        IRConvolver tripped (-1.0f);
        tripped.prepare (specAt (c.trip.front()));
        tripped.loadResponse (cabtest::response (1, 4000), c.responseRate);
        for (size_t i = 1; i < c.trip.size(); ++i)
            tripped.prepare (specAt (c.trip[i]));

        IRConvolver direct (-1.0f);
        direct.prepare (specAt (c.trip.back()));
        direct.loadResponse (cabtest::response (1, 4000), c.responseRate);
        EXPECT_EQ (tripped.getEngineResponseLength(), direct.getEngineResponseLength())
            << c.responseRate << " to " << c.trip.back();

        for (int b = 0; b < 40; ++b)
        {
            auto ours = noiseBlock (2, 128, (juce::uint32) (300 + b));
            auto theirs = ours;
            run (tripped, ours);
            run (direct, theirs);
            ASSERT_LT (largestDifference (theirs, ours), 1.0e-6f)
                << c.responseRate << " to " << c.trip.back() << ", block " << b;
        }
    }
}

TEST (IRConvolver, NonFiniteInputNeverSticks)
{
    IRConvolver convolver (200.0f);
    convolver.prepare (specAt (48000.0));
    convolver.loadResponse (cabtest::response (1, 2000), 48000.0);
    auto buffer = noiseBlock (2, 128, 6);
    // A NaN and an infinity go into one block. All of the next 40 blocks must be finite, so the
    // bad values must not linger in the convolution's history.
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 20, std::numeric_limits<float>::infinity());
    run (convolver, buffer);
    for (int b = 0; b < 40; ++b)
    {
        auto next = noiseBlock (2, 128, (juce::uint32) (100 + b));
        run (convolver, next);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 128; ++i)
                ASSERT_TRUE (std::isfinite (next.getSample (c, i))) << "block " << b;
    }
}

TEST (IRConvolver, LoadsFromAnotherThreadWhilePlaying)
{
    IRConvolver convolver (200.0f);
    convolver.prepare (specAt (48000.0));
    convolver.loadResponse (cabtest::response (1, 1000), 48000.0);

    std::atomic<bool> done { false };
    // While a second thread makes 40 loads alternating between 48 kHz and 44.1 kHz, this thread
    // keeps processing blocks until the loads end.
    std::thread loader (
        [&]
        {
            for (int i = 0; i < 40; ++i)
                convolver.loadResponse (cabtest::response (1, 200 + 50 * i), i % 2 == 0 ? 48000.0 : 44100.0);
            done = true;
        });
    auto buffer = noiseBlock (2, 128, 7);
    while (! done)
        run (convolver, buffer);
    loader.join();
    // The last load has 200 + 50 × 39 = 2150 samples at 44.1 kHz. At 48 kHz that becomes 2150 ×
    // 48000 / 44100, about 2340.14, which is cut to 2340.
    const int last = (int) ((200 + 50 * 39) * 48000.0 / 44100.0);
    EXPECT_TRUE (runUntilEngineLength (convolver, last));
}

TEST (SharedConvolutionLoader, EveryEngineUsesOneBackgroundThread)
{
    // Counts the entries in /proc/self/task, which is the process's thread list on Linux.
    const auto threads = []
    { return juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false).size(); };
    const int before = threads();

    std::vector<std::unique_ptr<IRConvolver>> convolvers;
    std::vector<std::unique_ptr<PrePostConvolution>> characters;
    std::vector<float> table ((size_t) PrePostConvolution::tableLength, 0.0f);
    // The table holds a unit impulse at index 0 and another at index 1024, and zeros elsewhere.
    table[0] = table[1024] = 1.0f;
    for (int i = 0; i < 5; ++i)
    {
        convolvers.push_back (std::make_unique<IRConvolver> (200.0f));
        convolvers.back()->prepare (specAt (48000.0));
        convolvers.back()->loadResponse (cabtest::response (1, 500), 48000.0);
        characters.push_back (std::make_unique<PrePostConvolution> (table.data()));
        characters.back()->prepare (specAt (48000.0));
    }
    // Ten engines (twenty with the character convolutions) started at most one thread.
    EXPECT_LE (threads() - before, 1);
    // Both handles give the same queue, so they refer to one shared loader.
    EXPECT_EQ (&SharedConvolutionLoaderHandle()->queue, &SharedConvolutionLoaderHandle()->queue);
}

TEST (SharedConvolutionLoader, CharacterConvolutionSoundsAsWithItsOwnLoader)
{
    std::vector<float> table ((size_t) PrePostConvolution::tableLength);
    juce::Random random (9);
    for (auto& v : table)
        v = (random.nextFloat() - 0.5f) * 0.2f;
    const auto spec = specAt (48000.0, 256);

    PrePostConvolution character (table.data(), 700);
    character.prepare (spec);

    // The same two responses in engines with loaders of their own.
    juce::AudioBuffer<float> first (1, 700), second (1, 1024);
    first.copyFrom (0, 0, table.data(), 700);
    second.copyFrom (0, 0, table.data() + 1024, 1024);
    // The references take the first 700 table values as the pre response and 1024 values from
    // index 1024 as the post response. Both are resampled from 44.1 kHz to 48 kHz.
    Reference pre (resampleAudioBuffer (first, 44100.0f, 48000.0f), 48000.0, false, spec);
    Reference post (resampleAudioBuffer (second, 44100.0f, 48000.0f), 48000.0, false, spec);

    for (int b = 0; b < 6; ++b)
    {
        auto ours = noiseBlock (2, 256, (juce::uint32) (20 + b));
        auto theirs = ours;
        juce::dsp::AudioBlock<float> block (ours);
        character.processPre (juce::dsp::ProcessContextReplacing<float> (block), 1.0f);
        character.processPost (juce::dsp::ProcessContextReplacing<float> (block), 1.0f);
        pre.run (theirs);
        // The reference runs pre, then × getRateScale(), then post, then × getRateScale() × 0.425.
        // Exact equality is required, so the character convolution must take the same steps in the
        // same order.
        juce::dsp::AudioBlock<float> (theirs).multiplyBy (character.getRateScale());
        post.run (theirs);
        juce::dsp::AudioBlock<float> (theirs).multiplyBy (character.getRateScale()).multiplyBy (0.425f);
        ASSERT_EQ (largestDifference (theirs, ours), 0.0f) << "block " << b;
    }
}

// A hand-over is pending until the engine has built the new response and cross-faded to it:
// the blocks right after that play the new response alone.
TEST (IRConvolver, PendingWorkLastsUntilTheEngineHasCrossedOver)
{
    const auto spec = specAt (48000.0, 128, 2);
    IRConvolver convolver (-1.0f);
    convolver.normalise = false;
    convolver.prepare (spec);
    convolver.loadResponse (cabtest::response (1, 300), 48000.0);
    EXPECT_FALSE (convolver.getPendingWork().any()) << "the first load goes straight into the engine";

    auto second = cabtest::response (1, 900);
    Reference reference (second, 48000.0, false, spec);
    convolver.loadResponse (second, 48000.0);
    auto work = convolver.getPendingWork();
    // Right after the second load the new response waits for audio blocks, and no off-thread work
    // is reported yet.
    EXPECT_TRUE (work.awaitingBlocks);
    EXPECT_FALSE (work.offAudioThread);

    int blocks = 0;
    juce::uint32 seed = 1;
    // Blocks run, up to 1000, until nothing is waiting any more. The reference is fed the same
    // input all along, so its state stays in step.
    for (; convolver.getPendingWork().awaitingBlocks && blocks < 1000; ++blocks)
    {
        auto buffer = noiseBlock (2, 128, seed++);
        auto copy = buffer;
        run (convolver, buffer);
        reference.run (copy);
    }
    // One block hands over, the next takes over, the fade lasts 50 ms (2400 samples).
    EXPECT_EQ (blocks, 1 + (2400 + 127) / 128);
    EXPECT_EQ (convolver.getEngineResponseLength(), 900);
    for (int i = 0; i < 4; ++i)
    {
        auto buffer = noiseBlock (2, 128, seed++);
        auto copy = buffer;
        run (convolver, buffer);
        reference.run (copy);
        // Once the fade is over, the output matches the new response alone to within 1e-4.
        EXPECT_LT (largestDifference (copy, buffer), 1.0e-4f) << "block " << i;
    }
    EXPECT_FALSE (convolver.getPendingWork().any());
}

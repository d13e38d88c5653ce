// The "NAMPlayer" gear: signal path, model rates, loudness, tone, hand-over and state.
#include "core/GearFactory.h"
#include "players/NAMPlayer.h"
#include "tests/nam/NamTestKit.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>
#include <cmath>
#include <thread>

namespace
{
// y = gain * x: a one-tap Linear model, optionally with rate and loudness.
std::string identityModel (const std::string& extra = {}, float gain = 1.0f)
{
    // std::to_string writes 0.5 as 0.500000, and one tap with no bias gives y[t] = gain * x[t];
    // extra follows the weights array directly, so it must start with a comma.
    return namtest::modelText ("Linear", "{\"receptive_field\": 1, \"bias\": false}", "[" + std::to_string (gain) + "]",
                               extra);
}

// writeTemp makes a new folder on each call, so a reused name such as rate.nam still gives a new
// path.
juce::File identityFile (const std::string& name, const std::string& extra = {}, float gain = 1.0f)
{
    return namtest::writeTemp (name, identityModel (extra, gain));
}

// Processes its one buffer in place through a player prepared for the given rate, block length and
// channel count.
struct Rig
{
    NAMPlayerProcessor gear;
    juce::AudioBuffer<float> buffer;

    explicit Rig (double rate = 48000.0, int block = 128, int channels = 2)
    {
        gear.prepare ({ rate, (juce::uint32) block, (juce::uint32) channels });
        buffer.setSize (channels, block);
    }

    // One block of a 220 Hz sine (0.25) starting at sample `start`; returns the block.
    juce::AudioBuffer<float>& run (int start = 0, int channels = -1)
    {
        // Resizing keeps no contents and avoids reallocating, so shrinking to one channel reuses
        // the memory; the sine below overwrites every sample anyway.
        if (channels > 0)
            buffer.setSize (channels, buffer.getNumSamples(), false, false, true);
        // The phase is taken at 48 kHz whatever rate the rig was prepared with, so each sample
        // equals input (start + i).
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.25f * (float) std::sin (2.0 * M_PI * 220.0 * (start + i) / 48000.0));
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        gear.process (context);
        return buffer;
    }

    // Takes a plain value, such as -6 for level or 10 for bass, and converts it to the 0 to 1
    // range before notifying.
    void set (const juce::String& id, float value)
    {
        auto* p = gear.getParameterManager()->valueTreeState.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }
};

// 220 Hz at 48 kHz with a peak of 0.25: one period is about 218 samples.
float input (int n)
{
    return 0.25f * (float) std::sin (2.0 * M_PI * 220.0 * n / 48000.0);
}

TEST (NAMPlayer, FreshGearPassesTheInputAndOnlyLevelActs)
{
    Rig rig;
    EXPECT_EQ (rig.gear.getName(), "NAM Player");
    EXPECT_EQ (rig.gear.player.statusText, "No File Loaded");
    auto& out = rig.run();
    for (int i = 0; i < 128; ++i)
        ASSERT_NEAR (out.getSample (0, i), input (i), 1.0e-6f);

    // Without a model, gain leaves the signal alone.
    rig.set ("gain", 20.0f);
    rig.run (128);
    EXPECT_NEAR (rig.run (256).getSample (1, 5), input (256 + 5), 1.0e-6f);

    rig.set ("level", -6.0f);
    // Thirty blocks, 3840 samples or 80 ms, let any smoothing of the level settle before the
    // check.
    for (int b = 0; b < 30; ++b)
        rig.run (128 * b);
    // -6 dB is a factor of 10^(-6/20), about 0.501.
    EXPECT_NEAR (rig.run (0).getSample (0, 40), input (40) * std::pow (10.0f, -6.0f / 20.0f), 1.0e-5f);
}

TEST (NAMPlayer, ModelsRunAtTheirOwnRateAndUnknownRatesAt48k)
{
    struct Case
    {
        const char* extra;
        float rate;
    };
    // Without sample_rate the model is expected to run at 48000; every stated rate, 43999
    // included, is expected to be used as given.
    const Case cases[] = { { "", 48000.0f },
                           { ", \"sample_rate\": 43999", 43999.0f },
                           { ", \"sample_rate\": 44000", 44000.0f },
                           { ", \"sample_rate\": 22050", 22050.0f },
                           { ", \"sample_rate\": 96000", 96000.0f } };
    Rig rig;
    for (auto& c : cases)
    {
        ASSERT_TRUE (rig.gear.player.loadModelFile (identityFile ("rate.nam", c.extra))) << rig.gear.player.lastError;
        rig.run();
        EXPECT_EQ (rig.gear.player.modelRateInUse.load(), c.rate) << c.extra;
        // The rate is cast to int, so 43999 reads as sample rate : 43999.
        EXPECT_EQ (rig.gear.player.infoLines[2], "sample rate : " + juce::String ((int) c.rate));
        // Frees the pair this load replaced before the next load replaces the model again.
        rig.gear.player.collectRetired();
    }

    // At the device rate the model runs directly: the identity model gives the input back at once.
    ASSERT_TRUE (rig.gear.player.loadModelFile (identityFile ("direct.nam", ", \"sample_rate\": 48000")));
    auto& out = rig.run();
    for (int i = 0; i < 128; ++i)
        ASSERT_NEAR (out.getSample (0, i), input (i), 1.0e-6f);
}

TEST (NAMPlayer, ResampledModelGivesTheDelayedSignal)
{
    // Forty blocks of 100 give the 4000 output samples the delay search needs.
    Rig rig (48000.0, 100);
    ASSERT_TRUE (rig.gear.player.loadModelFile (identityFile ("r.nam", ", \"sample_rate\": 44100")));
    std::vector<float> out;
    for (int b = 0; b < 40; ++b)
    {
        auto& block = rig.run (b * 100);
        for (int i = 0; i < 100; ++i)
            out.push_back (block.getSample (0, i));
    }
    // Find the delay and check the shape after it.
    int bestDelay = 0;
    float bestError = 1.0f;
    // Keeps the delay from 0 to 199 whose worst error over samples 1000 to 3999 is smallest; the
    // opening samples are left out of the comparison.
    for (int d = 0; d < 200; ++d)
    {
        float worst = 0.0f;
        for (int i = 1000; i < 4000; ++i)
            worst = std::max (worst, std::abs (out[(size_t) i] - input (i - d)));
        if (worst < bestError)
        {
            bestError = worst;
            bestDelay = d;
        }
    }
    // A worst error under 2e-3 against a 0.25 peak means the shape survives; a delay above 0 shows
    // that the resampled path adds latency.
    EXPECT_LT (bestError, 2.0e-3f) << "delay " << bestDelay;
    EXPECT_GT (bestDelay, 0);
}

TEST (NAMPlayer, LoudnessNormalisesTowardsMinus18AndAbsurdValuesAreClamped)
{
    using P = NAMPlayer::NAMPlayerInternalProcessor;
    // The gain is 10^((-18 - loudness) / 20): -24 gives +6 dB, while 82 would need -100 dB and is
    // held at -40 dB, and -1e300 is held at +40 dB.
    EXPECT_FLOAT_EQ (P::normalisationGain (-18.0), 1.0f);
    EXPECT_NEAR (20.0f * std::log10 (P::normalisationGain (-24.0)), 6.0f, 1.0e-4f);
    EXPECT_NEAR (20.0f * std::log10 (P::normalisationGain (82.0)), -40.0f, 1.0e-4f);
    EXPECT_NEAR (20.0f * std::log10 (P::normalisationGain (-1.0e300)), 40.0f, 1.0e-4f);

    Rig rig;
    // A loudness of -24 should lift the very first block by 6 dB, a factor of about 1.995.
    ASSERT_TRUE (rig.gear.player.loadModelFile (
        identityFile ("loud.nam", ", \"sample_rate\": 48000, \"metadata\": {\"loudness\": -24}")));
    auto& out = rig.run();
    EXPECT_NEAR (out.getSample (0, 50), input (50) * std::pow (10.0f, 6.0f / 20.0f), 1.0e-5f);
}

TEST (NAMPlayer, ToneAtFiveIsTheIdentityAndBassAloneDoublesTheLows)
{
    Rig rig;
    ASSERT_TRUE (rig.gear.player.loadModelFile (identityFile ("t.nam", ", \"sample_rate\": 48000")));
    auto& out = rig.run();
    for (int i = 0; i < 128; ++i)
        ASSERT_NEAR (out.getSample (1, i), input (i), 1.0e-6f);

    // Bass at 10 with mid and treble at 0: a constant input should settle at twice its value.
    rig.set ("bass", 10.0f);
    rig.set ("mid", 0.0f);
    rig.set ("treble", 0.0f);
    // A constant settles to twice its value.
    for (int b = 0; b < 100; ++b)
    {
        // Processing replaced the buffer's contents, so each block is refilled with 0.1 on both
        // channels.
        rig.buffer.clear();
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (rig.buffer.getWritePointer (ch), 0.1f, 128);
        juce::dsp::AudioBlock<float> block (rig.buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rig.gear.process (context);
    }
    // After 100 blocks (12800 samples), 0.1 doubled is 0.2.
    EXPECT_NEAR (rig.buffer.getSample (0, 127), 0.2f, 1.0e-3f);
}

TEST (NAMPlayer, MonoBlocksRunOnlyTheLeftModel)
{
    Rig rig (48000.0, 128, 1);
    // Gain 0.5 at 44.1 kHz, a rate other than the device's.
    ASSERT_TRUE (rig.gear.player.loadModelFile (identityFile ("m.nam", ", \"sample_rate\": 44100", 0.5f)));
    auto& out = rig.run (0, 1);
    // rightModelBlocks counts the blocks that ran the right model; a one-channel block leaves it
    // at 0.
    EXPECT_EQ (rig.gear.player.rightModelBlocks.load(), 0);
    EXPECT_EQ (out.getNumChannels(), 1);
    // A two-channel block, more channels than were prepared, runs the right model once.
    rig.run (0, 2);
    EXPECT_EQ (rig.gear.player.rightModelBlocks.load(), 1);
}

// One signal on both channels runs the left model alone once the crossover is done; two
// signals run both models, each channel giving its own model's output.
TEST (NAMPlayer, OneSignalOnBothChannelsRunsOneModel)
{
    Rig rig (48000.0, 128);
    auto& player = rig.gear.player;
    // y = 0.5 x[t] + 0.25 x[t-1]
    ASSERT_TRUE (
        player.loadModelFile (namtest::writeTemp ("two.nam", namtest::tinyLinear (", \"sample_rate\": 48000"))));
    // 48000 / 20 / 128 is 18 in integer division, so crossover is 20 blocks and switchAt is 40 *
    // 128 = 5120.
    const int crossover = 48000 / 20 / 128 + 2; // blocks of the 50 ms crossover, and a margin
    const int switchAt = (crossover + 20) * 128;
    // The second signal leaves the first one without a jump when it starts.
    auto right = [switchAt] (int t)
    {
        // The 1234 Hz sine starts at phase 0, so the second signal begins at zero with no step.
        return input (t)
               + (t < switchAt ? 0.0f : 0.3f * (float) std::sin (2.0 * M_PI * 1234.0 * (t - switchAt) / 48000.0));
    };
    auto playBlock = [&] (int b, bool twoSignals) -> juce::AudioBuffer<float>&
    {
        for (int i = 0; i < 128; ++i)
        {
            const int t = b * 128 + i;
            rig.buffer.setSample (0, i, input (t));
            rig.buffer.setSample (1, i, twoSignals ? right (t) : input (t));
        }
        juce::dsp::AudioBlock<float> block (rig.buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rig.gear.process (context);
        return rig.buffer;
    };

    int b = 0;
    // Identical channels are played until the initial crossover has finished.
    for (; b < crossover; ++b)
        playBlock (b, false);
    // This is the baseline: the next 20 identical blocks must not raise this count.
    const int afterCrossover = player.rightModelBlocks.load();
    for (int i = 0; i < 20; ++i, ++b)
    {
        auto& out = playBlock (b, false);
        // Channel 1 must equal channel 0 bit for bit.
        for (int j = 0; j < 128; ++j)
            ASSERT_EQ (out.getSample (1, j), out.getSample (0, j));
    }
    EXPECT_EQ (player.rightModelBlocks.load(), afterCrossover) << "the right model ran for a copy of the left signal";
    // b is already one past the last block, so that block's sample 100 is at time b * 128 - 28.
    EXPECT_NEAR (rig.buffer.getSample (0, 100), 0.5f * input (b * 128 - 28) + 0.25f * input (b * 128 - 29), 1.0e-6f);

    // The second signal arrives: the right model runs again and the right channel crosses over
    // to its own output without a jump.
    ASSERT_EQ (b * 128, switchAt);
    // Starting from the last right sample lets the first new sample's step count too.
    float previousRight = rig.buffer.getSample (1, 127);
    float largestStep = 0.0f;
    for (int i = 0; i < crossover; ++i, ++b)
    {
        auto& out = playBlock (b, true);
        for (int j = 0; j < 128; ++j)
        {
            largestStep = std::max (largestStep, std::abs (out.getSample (1, j) - previousRight));
            previousRight = out.getSample (1, j);
        }
    }
    // The right model should run in at least 19 of the 20 crossover blocks.
    EXPECT_GT (player.rightModelBlocks.load(), afterCrossover + crossover - 2);
    EXPECT_LT (largestStep, 0.06f) << "steps of the signals themselves stay below 0.045";
    auto& out = playBlock (b, true);
    // One block later, each channel must match the two-tap formula applied to its own signal.
    for (int j = 1; j < 128; ++j)
    {
        const int t = b * 128 + j;
        ASSERT_NEAR (out.getSample (1, j), 0.5f * right (t) + 0.25f * right (t - 1), 1.0e-6f) << j;
        ASSERT_NEAR (out.getSample (0, j), 0.5f * input (t) + 0.25f * input (t - 1), 1.0e-6f) << j;
    }
}

TEST (NAMPlayer, ReplacedModelsAreFreedOffTheAudioThreadAndProcessAllocatesNothing)
{
    Rig rig (44100.0, 128);
    auto& player = rig.gear.player;
    ASSERT_TRUE (player.loadModelFile (namtest::dataFolder().getChildFile ("synth_wavenet_gated.nam")));
    rig.run();
    ASSERT_TRUE (player.loadModelFile (namtest::dataFolder().getChildFile ("synth_lstm_2layer.nam")));
    {
        // No allocation is allowed in a stereo block, nor in the mono block after it, whose buffer
        // shrinks in place.
        testkit::AllocationCounter counter;
        rig.run();
        rig.run (128, 1);
        EXPECT_EQ (counter.count(), 0);
    }
    EXPECT_TRUE (player.hasRetiredPair()) << "the replaced pair waits for the message thread";
    // Called directly here; the case where the timer collects the pair comes at the end.
    player.collectRetired();
    EXPECT_FALSE (player.hasRetiredPair());

    // Two loads without a block between them: the first staged pair is freed at once.
    ASSERT_TRUE (player.loadModelFile (namtest::dataFolder().getChildFile ("synth_linear.nam")));
    ASSERT_TRUE (player.loadModelFile (namtest::dataFolder().getChildFile ("synth_convnet_bn.nam")));
    rig.run();
    // Only the second of the two loads plays, and the status shows its file name without the
    // extension.
    EXPECT_EQ (player.statusText, "synth_convnet_bn");

    // The timer collects the retired pair by itself.
    EXPECT_TRUE (testkit::pumpUntil ([&] { return ! player.hasRetiredPair(); }));
}

TEST (NAMPlayer, ABrokenFileChangesNothingShownOrHeard)
{
    Rig rig;
    auto& player = rig.gear.player;
    const auto good = identityFile ("good.nam", ", \"sample_rate\": 48000", 0.5f);
    ASSERT_TRUE (player.loadModelFile (good));
    rig.run();
    // The first 30 characters stop inside the JSON, so parsing fails.
    const auto bad = namtest::writeTemp ("bad.nam", identityModel().substr (0, 30));
    EXPECT_FALSE (player.loadModelFile (bad));
    EXPECT_FALSE (player.lastError.isEmpty());
    EXPECT_EQ (player.statusText, "good");
    EXPECT_EQ (player.filename, good.getFullPathName());
    // The output still carries the 0.5 gain of the good model.
    EXPECT_NEAR (rig.run().getSample (0, 10), 0.5f * input (10), 1.0e-6f);

    const auto refused = namtest::writeTemp (
        "new.nam",
        namtest::modelText ("Linear", "{\"receptive_field\": 1, \"bias\": false, \"implementation\": \"x\"}", "[1]"));
    // An implementation key in the config is refused, and the error names that key.
    EXPECT_FALSE (player.loadModelFile (refused));
    EXPECT_TRUE (player.lastError.contains ("implementation"));
    EXPECT_EQ (player.statusText, "good");
}

TEST (NAMPlayer, StateStoresTheFileAndRestoresIt)
{
    const auto file = identityFile ("restored.nam", ", \"sample_rate\": 44000", 0.5f);
    juce::String state;
    {
        Rig rig;
        ASSERT_TRUE (rig.gear.player.loadModelFile (file));
        // The loaded path goes into the value tree, which is carried as XML to a new rig whose
        // loadFileState loads the file again.
        rig.gear.saveFileState();
        state = rig.gear.getParameterManager()->valueTreeState.state.toXmlString();
    }
    Rig restored;
    restored.gear.getParameterManager()->valueTreeState.replaceState (juce::ValueTree::fromXml (state));
    restored.gear.loadFileState();
    auto& player = restored.gear.player;
    EXPECT_TRUE (player.restoredFromState);
    EXPECT_EQ (player.statusText, "restored");
    EXPECT_EQ (player.infoLines.joinIntoString ("|"), "version : 0.5.4|architecture : Linear|sample rate : 44000");

    // A file that has gone, or one that does not load (a partial copy): nothing loads, the name
    // is kept for the next save.
    const auto broken = namtest::writeTemp ("partial.nam", identityModel().substr (0, 30)).getFullPathName();
    for (const auto& kept : { file.getSiblingFile ("gone.nam").getFullPathName(), broken })
    {
        SCOPED_TRACE (kept);
        // Each case builds a fresh rig with only the filename property set.
        Rig missing;
        missing.gear.getParameterManager()->valueTreeState.state.setProperty ("filename", kept, nullptr);
        missing.gear.loadFileState();
        EXPECT_EQ (missing.gear.player.statusText, "No File Loaded");
        EXPECT_FALSE (missing.gear.player.active.load());
        // With filename cleared, saving must bring the kept path back.
        missing.gear.getParameterManager()->valueTreeState.state.setProperty ("filename", "", nullptr);
        missing.gear.saveFileState();
        EXPECT_EQ (missing.gear.getParameterManager()->valueTreeState.state["filename"].toString(), kept);
    }
}

TEST (NAMPlayer, TheFactoryBuildsIt)
{
    auto gear = createGear ("NAMPlayer");
    ASSERT_NE (dynamic_cast<NAMPlayerProcessor*> (gear.get()), nullptr);
    EXPECT_EQ (gear->getDisplayName(), "NAM Player");
    EXPECT_TRUE (gear->getLayoutXml().contains ("AmpPanel"));
}

TEST (ResamplingContainer, FixedLatencyWhateverTheBlockLengths)
{
    auto runWith = [] (std::initializer_list<int> blocks)
    {
        // Prepared with 44100, 48000 and at most 512 samples per block; the callback copies its
        // input, so only the resampling changes the signal.
        NeuralEngine::ResamplingContainer r;
        r.prepare (44100.0, 48000.0, 512);
        std::vector<float> out;
        int t = 0;
        for (int round = 0; round < 20; ++round)
            for (int n : blocks)
            {
                std::vector<float> in ((size_t) n), o ((size_t) n);
                for (int i = 0; i < n; ++i)
                    in[(size_t) i] = (float) std::sin (2.0 * M_PI * 1000.0 * (t + i) / 44100.0);
                // Both pointers share one buffer, and the channel count passed is 1.
                const float* ins[2] = { in.data(), in.data() };
                float* outs[2] = { o.data(), o.data() };
                r.process (ins, outs, 1, n,
                           [] (const float* const* a, float* const* b, int k) { std::copy (a[0], a[0] + k, b[0]); });
                out.insert (out.end(), o.begin(), o.end());
                t += n;
            }
        return std::make_pair (out, r.getLatency());
    };
    // Blocks of 64 are compared against 1, 511, 37 and 3 repeated; the latency and every common
    // sample must agree.
    const auto [a, latency] = runWith ({ 64 });
    const auto [b, latencyB] = runWith ({ 1, 511, 37, 3 });
    ASSERT_EQ (latency, latencyB);
    const size_t common = std::min (a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        ASSERT_NEAR (a[i], b[i], 1.0e-6f) << i;
    // Past the first 200 samples, the output is the input sine delayed by the reported latency.
    for (size_t i = 200; i < common; ++i)
        ASSERT_NEAR (a[i], (float) std::sin (2.0 * M_PI * 1000.0 * ((double) i - latency) / 44100.0), 2.0e-3f) << i;
}
} // namespace

namespace
{
TEST (NAMPlayer, ViewIsMadeOnlyOnTheMessageThreadAndNeverAfterItWasDeleted)
{
    // Other tests in this program may have set the maker: start without one, restore it after.
    const auto savedMaker = NAMPlayerProcessor::viewMaker();
    NAMPlayerProcessor::viewMaker() = nullptr;
    NAMPlayerProcessor gear;
    EXPECT_EQ (gear.getCustomEditor(), nullptr) << "no view maker set";

    int made = 0;
    NAMPlayerProcessor::viewMaker() = [&made] (NAMPlayer::NAMPlayerInternalProcessor&) -> juce::Component*
    {
        ++made;
        return new juce::Component();
    };
    // The view is made once, and a second call returns the same view.
    auto* view = gear.getCustomEditor();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (gear.getCustomEditor(), view);

    juce::Component* fromOtherThread = view;
    // Called from another thread, getCustomEditor must return null instead of making a view.
    std::thread ([&] { fromOtherThread = gear.getCustomEditor(); }).join();
    EXPECT_EQ (fromOtherThread, nullptr);

    // After customEditorDeleted the test deletes the view itself and no new view is made, so made
    // stays at 1.
    gear.customEditorDeleted();
    delete view; // the slot owns it now
    EXPECT_EQ (gear.getCustomEditor(), nullptr);
    EXPECT_EQ (made, 1);
    NAMPlayerProcessor::viewMaker() = savedMaker;
}
} // namespace

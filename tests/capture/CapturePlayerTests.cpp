// The capture engine: the knob laws, the change of captures and real-time behaviour.
#include "players/capture/CapturePlayer.h"
#include "base/FileFaults.h"
#include "tests/capture/CaptureTestKit.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>

using namespace ProfilingPlayer;

namespace
{
// Holds a holder and one stereo buffer that is reused for every block, so repeated `run` calls
// build a continuous signal. Passing prepare = false leaves the holder unprepared, to test a load
// that arrives before `prepare`.
struct HolderRig
{
    ProfilePlayerHolder holder;
    juce::AudioBuffer<float> buffer;
    // The absolute sample index of the next block. `sine` uses it, so the wave has no phase jump
    // between blocks.
    int position = 0;

    HolderRig (double rate, int block, bool prepare = true) : buffer (2, block)
    {
        if (prepare)
            holder.prepare ({ rate, (juce::uint32) block, 2 });
    }

    juce::AudioBuffer<float>& run()
    {
        // The buffer is refilled before each block, so the output of the last block never feeds
        // the next one.
        capturetest::sine (buffer, position);
        position += buffer.getNumSamples();
        juce::dsp::AudioBlock<float> block (buffer);
        holder.process (juce::dsp::ProcessContextReplacing<float> (block));
        return buffer;
    }

    // Loads an in-memory capture image. The description and picture filled in by the load are
    // thrown away.
    void load (const juce::MemoryBlock& image)
    {
        DescriptionHolder d;
        juce::Image picture;
        holder.loadFromMemory (nullptr, image, d, picture, {});
    }

    // Blocks until the change has ended; returns the samples it took from the first block on.
    int runChange (int limit = 100000)
    {
        // The count grows by whole blocks, so the result is always a multiple of the block size,
        // e.g. 19200 = 150 blocks of 128. The limit stops the loop if a change never ends.
        int samples = 0;
        while (holder.isInTransition() && samples < limit)
        {
            run();
            samples += buffer.getNumSamples();
        }
        return samples;
    }
};
} // namespace

TEST (CaptureEngine, MasterLaw)
{
    ModellingDSP::KorvaneDSP::AmpStageSettings s;
    s.ownerValues[CaptureFormat::powerampMax] = 12.0f;
    s.ownerValues[CaptureFormat::powerampInit] = 0.5f;
    // Master at 1.0 with powerampMax 12 dB: the expected drive 3.98 is 10^(12/20), and post is
    // 0.5.
    const auto top = MasterLaw::of (s, 1.0f);
    EXPECT_NEAR (top.drive, 3.98f, 0.005f);
    EXPECT_NEAR (top.post, 0.50f, 0.005f);
    EXPECT_FLOAT_EQ (top.toneOnlyLevel, 2.0f);
    // Below the knee, set by powerampInit 0.5, the expected drive is 0.5 and post is unity.
    const auto low = MasterLaw::of (s, 0.25f);
    EXPECT_FLOAT_EQ (low.drive, 0.5f);
    EXPECT_FLOAT_EQ (low.post, 1.0f);
    // The knee is clamped to 0.1..0.9.
    s.ownerValues[CaptureFormat::powerampInit] = 0.0f;
    // With powerampInit 0 the knee is raised to 0.1, so master 0.05 is still below it and gets the
    // low drive of 0.5.
    EXPECT_FLOAT_EQ (MasterLaw::of (s, 0.05f).drive, 0.5f);
}

TEST (CaptureEngine, FirstLoadWithoutPrepareFadesOver8820Samples)
{
    // The holder is not prepared here. The load must prepare it itself at 44100 Hz.
    HolderRig rig (44100.0, 441, false);
    rig.load (capturetest::make());
    EXPECT_TRUE (rig.holder.isPrepared());
    // 8820 samples is 0.2 s at 44100 Hz.
    EXPECT_EQ (rig.holder.getFadeLength(), 8820);
    EXPECT_EQ (rig.holder.getState(), 1);
}

TEST (CaptureEngine, ChangeAt48kTakes19200SamplesAndTheSwapBlockIsSilent)
{
    HolderRig rig (48000.0, 128);
    // 9600 samples is 0.2 s at 48000 Hz, the same fade time as at 44100.
    EXPECT_EQ (rig.holder.getFadeLength(), 9600);
    EXPECT_FLOAT_EQ (capturetest::peak (rig.run()), 0.0f); // nothing loaded: silence
    rig.load (capturetest::make());

    // Until and including the block with the swap, everything is silent.
    int silentBlocks = 0;
    // The loop counts the silent blocks until the holder leaves state 1.
    while (rig.holder.getState() == 1)
    {
        EXPECT_FLOAT_EQ (capturetest::peak (rig.run()), 0.0f);
        ++silentBlocks;
    }
    // 9600 / 128 = 75 blocks exactly, so the block with the swap is the last silent one.
    EXPECT_EQ (silentBlocks, 75); // 9600 / 128
    rig.runChange();
    EXPECT_GT (capturetest::peak (rig.run()), 0.01f);
    EXPECT_FLOAT_EQ (rig.holder.getFadeGain(), 1.0f);

    // A change from a running capture at full gain: fade-out plus fade-in.
    rig.load (capturetest::make());
    // The capture is already playing at full gain, so the change is one fade-out of 9600 plus one
    // fade-in of 9600 = 19200 samples.
    EXPECT_EQ (rig.runChange(), 19200);
}

TEST (CaptureEngine, LevelStartsWhereTheKnobStarts)
{
    ProfilePlayerHolder holder;
    // With no capture loaded, the level starts at +6 dB, which is a gain of about 1.995.
    EXPECT_FLOAT_EQ (holder.getLevelDb(), 6.0f);
    EXPECT_NEAR (holder.getLevelGain(), std::pow (10.0f, 6.0f / 20.0f), 1.0e-6f);
    holder.setLevelDb (-12.0f);
    // -12 dB gives 10^(-12/20), about 0.251.
    EXPECT_NEAR (holder.getLevelGain(), 0.251f, 0.001f);
    holder.setLevelDb (-120.0f);
    // At -120 dB the test expects a gain of exactly zero, not about 1e-6.
    EXPECT_EQ (holder.getLevelGain(), 0.0f);
}

TEST (CaptureEngine, FileWithoutMagicIntoAFreshStandbyPlaysTheDryInputAtTheLevel)
{
    HolderRig rig (48000.0, 128);
    juce::MemoryBlock bad (capturetest::make());
    // Changing the first byte spoils the file's magic, so the reader must refuse the image.
    static_cast<char*> (bad.getData())[0] = 'X';
    const auto file = capturetest::writeFile (testkit::freshFolder ("nomagic").getChildFile ("bad.KVSnapshot"), bad);
    rig.holder.loadSnapshotFile (nullptr, file, {});
    EXPECT_TRUE (rig.holder.getLastError().isNotEmpty());
    rig.runChange();
    juce::AudioBuffer<float> expected (2, 128);
    // The expected output is the dry input sine at the same absolute position, scaled by the
    // current level gain.
    capturetest::sine (expected, rig.position);
    const auto& out = rig.run();
    for (int i = 0; i < 128; ++i)
        EXPECT_NEAR (out.getSample (0, i), expected.getSample (0, i) * rig.holder.getLevelGain(), 1.0e-6f);

    // A file that does not open still starts a change.
    rig.holder.loadSnapshotFile (nullptr, file.getSiblingFile ("missing.KVSnapshot"), {});
    EXPECT_TRUE (rig.holder.isInTransition());
}

TEST (CaptureEngine, KnobMovesWaitForTheChangeToEnd)
{
    HolderRig rig (48000.0, 128);
    rig.load (capturetest::make());
    rig.runChange();
    rig.load (capturetest::make());
    rig.run();
    // The knob is moved while the second change is still running.
    rig.holder.setToneKnob (ProfilePlayerHolder::gain, 10.0f);
    const auto& stages = rig.holder.getPlayer (0).getGainStages();
    const float before = stages.stages[0].drive;
    rig.run();
    // `stages` is a reference into player 0. During the change its drive must not take the new
    // knob value.
    EXPECT_EQ (stages.stages[0].drive, before);
    rig.runChange();
    rig.run();
    rig.run();
    // After the change, the queued knob reaches the new player: a gain of 10 is stored as 1.0.
    EXPECT_EQ (rig.holder.getPlayer (0).getGainStages().stages[0].gainKnob, 1.0f);
    EXPECT_FLOAT_EQ (rig.holder.getPublished (ProfilePlayerHolder::gain), 1.0f);
}

TEST (CaptureEngine, LoadDuringAFadeOutWaitsForTheSwap)
{
    HolderRig rig (48000.0, 128);
    rig.load (capturetest::make());
    rig.runChange();

    const auto folder = testkit::freshFolder ("overlap");
    capturetest::Spec a, b;
    a.settings = { { "maxGain", "11" } };
    b.settings = { { "maxGain", "33" } };
    const auto fileA = capturetest::writeFile (folder.getChildFile ("a.KVSnapshot"), capturetest::make (a));
    const auto fileB = capturetest::writeFile (folder.getChildFile ("b.KVSnapshot"), capturetest::make (b));
    // File a is loaded straight after a finished change, so the holder starts fading out.
    rig.holder.loadSnapshotFile (nullptr, fileA, {});
    rig.run();
    // File b arrives before the swap for a has happened, so it is kept as a waiting load and does
    // not restart the change.
    rig.holder.loadSnapshotFile (nullptr, fileB, {});
    EXPECT_TRUE (rig.holder.hasWaitingLoad());
    // The incoming player still holds a.
    EXPECT_FLOAT_EQ (rig.holder.getPlayer (1).getSettings().maxGainDb, 11.0f);
    // Blocks are run only while the holder is in state 2 and b is still waiting. The predicate
    // returns true as soon as either of these stops.
    ASSERT_TRUE (testkit::pumpUntil (
        [&]
        {
            if (rig.holder.getState() != 2 || ! rig.holder.hasWaitingLoad())
                return true;
            rig.run();
            return false;
        },
        20000));
    // Player 0 plays a after the swap. b is loaded only once that change has ended.
    EXPECT_FLOAT_EQ (rig.holder.getPlayer (0).getSettings().maxGainDb, 11.0f);
    rig.runChange();
    EXPECT_FLOAT_EQ (rig.holder.getPlayer (0).getSettings().maxGainDb, 33.0f);
}

TEST (CaptureEngine, ProcessingAcrossACaptureChangeAllocatesNothingAndStaysFinite)
{
    // Both oversampling 0 and 2 run the same change.
    for (int oversampling : { 0, 2 })
    {
        HolderRig rig (48000.0, 128);
        rig.holder.setOversampling (oversampling);
        rig.load (capturetest::make());
        rig.runChange();
        rig.load (capturetest::make());
        long allocations = 0;
        bool finite = true;
        // 200 blocks of 128 is 25600 samples, more than the 19200 a change takes, so the change
        // must have ended by the last block.
        for (int b = 0; b < 200; ++b)
        {
            // At block 50 the master knob is moved in the middle of the change. This also covers a
            // queued knob change in the allocation count.
            if (b == 50)
                rig.holder.setToneKnob (ProfilePlayerHolder::master, 9.0f);
            // Each block's allocations are counted only around `run`, so setup and knob calls are
            // not counted.
            testkit::AllocationCounter counter;
            rig.run();
            allocations += counter.count();
            finite = finite && capturetest::finite (rig.buffer);
        }
        EXPECT_EQ (allocations, 0) << oversampling;
        EXPECT_TRUE (finite);
        EXPECT_FALSE (rig.holder.isInTransition());
    }
}

TEST (CaptureEngine, NonFiniteInputDoesNotStick)
{
    HolderRig rig (48000.0, 128);
    rig.load (capturetest::make());
    rig.runChange();
    // The NaN is written into the output of the previous block and processed without a new sine,
    // so the bad sample reaches the player directly.
    rig.buffer.setSample (0, 5, std::numeric_limits<float>::quiet_NaN());
    juce::dsp::AudioBlock<float> block (rig.buffer);
    rig.holder.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_TRUE (capturetest::finite (rig.buffer));
    // The next clean block must also be finite, so no filter state keeps the NaN.
    EXPECT_TRUE (capturetest::finite (rig.run()));
}

TEST (CaptureEngine, APlayerDrivenDirectlyPlaysACaptureFromMemory)
{
    // The shape a capture-based amp uses: one player, no holder, its own knobs.
    ProfilePlayer player;
    player.prepare ({ 48000.0, 128, 2 });
    DescriptionHolder d;
    juce::Image picture;
    std::vector<float> reported;
    capturetest::Spec spec;
    spec.settings = {
        { "initialGainPosition", "0.3" }, { "powerampInit", "0.6" }, { "bpos", "0.2" }, { "hasPoweramp", "yes" }
    };
    // The callback receives the knob positions read from the capture's settings.
    const auto error = readSnapshotFromMemory (
        capturetest::make (spec), d, picture, player,
        [&reported] (float g, float b, float m, float t, float master) {
            reported = { g, b, m, t, master };
        },
        false);
    EXPECT_TRUE (error.isEmpty()) << error;
    EXPECT_TRUE (picture.isValid());
    EXPECT_EQ (d.name, "Test");
    ASSERT_EQ (reported.size(), 5u);
    // The settings are on a 0..1 scale and the knobs report ×10: initialGainPosition 0.3 gives 3,
    // bpos 0.2 gives 2 and powerampInit 0.6 gives master 6.
    EXPECT_FLOAT_EQ (reported[0], 3.0f);
    EXPECT_FLOAT_EQ (reported[1], 2.0f);
    EXPECT_FLOAT_EQ (reported[4], 6.0f);
    juce::AudioBuffer<float> buffer (2, 128);
    float loudest = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        // `b * 128` keeps the sine continuous across the 20 blocks.
        capturetest::sine (buffer, b * 128);
        juce::dsp::AudioBlock<float> block (buffer);
        player.process (juce::dsp::ProcessContextReplacing<float> (block));
        EXPECT_TRUE (capturetest::finite (buffer));
        loudest = std::max (loudest, capturetest::peak (buffer));
    }
    EXPECT_GT (loudest, 0.001f);
}

TEST (CaptureEngine, KernelValuesBeyondTheBoundAreRefusedAndHostileSettingsPlayFinite)
{
    const float most = std::numeric_limits<float>::max();
    struct Case
    {
        const char* what;
        std::vector<float> pre, post;
        bool loads;
    };
    // Kernel values beyond ±1000 are refused, even when finite. Exactly ±1000 loads.
    const Case cases[] = {
        { "pre -FLT_MAX", { 1.0f, -most, 0.5f }, { 1.0f }, false },
        { "post -FLT_MAX", { 1.0f }, { 0.5f, 0.25f, -most }, false },
        { "pre 1e30", { 1.0e30f }, { 1.0f }, false },
        { "post just beyond", { 1.0f }, { 1000.5f }, false },
        { "at the bound", { -1000.0f, 0.5f }, { 1000.0f }, true },
    };
    for (const auto& c : cases)
    {
        ProfilePlayer player;
        player.prepare ({ 48000.0, 128, 2 });
        capturetest::Spec spec;
        spec.pre = c.pre;
        spec.post = c.post;
        // `make` cuts `post` to the length of `pre`. Padding `pre` to the longer length keeps
        // every post tap, including the bad one at index 2.
        spec.pre.resize (std::max (c.pre.size(), c.post.size()), 0.0f);
        DescriptionHolder d;
        juce::Image picture;
        const auto error = readSnapshotFromMemory (capturetest::make (spec), d, picture, player, {}, true);
        EXPECT_EQ (error.isEmpty(), c.loads) << c.what << ": " << error;
        EXPECT_EQ (player.isLoaded(), c.loads) << c.what;
        if (! c.loads)
            EXPECT_EQ (error, FileFaults::cutShort) << c.what;
    }

    // Finite settings of absurd size: the player plays, and its output stays finite.
    for (const char* value : { "3e38", "-3e38", "1e30" })
    {
        ProfilePlayer player;
        player.prepare ({ 48000.0, 128, 2 });
        capturetest::Spec spec;
        // Each numeric setting is given the same huge value, with the power amp and cap sections
        // enabled, so that their computations also see it.
        spec.settings = { { "compensation", value }, { "maxGain", value },   { "inputTrimDB", value },
                          { "powerampMax", value },  { "hasPoweramp", "1" }, { "capEnabled", "1" },
                          { "capFreq", value } };
        DescriptionHolder d;
        juce::Image picture;
        EXPECT_TRUE (readSnapshotFromMemory (capturetest::make (spec), d, picture, player, {}, true).isEmpty());
        juce::AudioBuffer<float> buffer (2, 128);
        bool finite = true;
        for (int b = 0; b < 20; ++b)
        {
            capturetest::sine (buffer, b * 128);
            juce::dsp::AudioBlock<float> block (buffer);
            player.process (juce::dsp::ProcessContextReplacing<float> (block));
            finite = finite && capturetest::finite (buffer);
        }
        EXPECT_TRUE (finite) << value;
    }
}

// The plate reverb engine and the KV-Verb: line lengths and taps, lines that stay inside their
// stores at every rate and size, the blend, pre-delay and size mappings, and a size that
// depends on the size value only.
#include "tests/effects/EffectTestKit.h"
#include "tests/testkit/TestKit.h"
#include "gear/effects/KVVerb.h"

using ModellingDSP::KorvaneDSP::ReverbEngine;

namespace
{
using amptest::set;

// Compares a line's length and tap starts with the expected ones; the tap count is asserted first,
// so a wrong count stops the check before tapStart is indexed past the expected list, and the
// default empty list means the line must have no taps.
void expectLine (const ReverbEngine::Line& line, int length, std::vector<int> taps = {})
{
    EXPECT_EQ (line.length, length);
    ASSERT_EQ (line.numTaps, (int) taps.size());
    for (size_t i = 0; i < taps.size(); ++i)
        EXPECT_EQ (line.tapStart[i], taps[i]) << "tap " << i;
}

// Every position of every line lies inside the line (and so inside its store).
void expectInside (const ReverbEngine& engine)
{
    // A zero-length line still holds one slot, as the one-sample delay of a zero length below
    // shows, so the bound is at least 1 and a zero-length line must keep its write position and
    // every tap at 0.
    auto check = [] (const ReverbEngine::Line& line, const char* what)
    {
        EXPECT_LE (line.length, ReverbEngine::lineCapacity) << what;
        const int end = std::max (line.length, 1);
        EXPECT_LT (line.write, end) << what;
        for (int t = 0; t < line.numTaps; ++t)
        {
            EXPECT_LT (line.taps[(size_t) t], end) << what << " tap " << t;
            EXPECT_LT (line.tapStart[(size_t) t], end) << what << " tap start " << t;
        }
    };
    // Walks every line of the engine: the pre-delay, four diffusers, and for each of the two sides
    // four tank lines and one early line.
    check (engine.getPreDelayLine(), "pre-delay");
    for (int i = 0; i < 4; ++i)
        check (engine.getDiffuser (i), "diffuser");
    for (int side = 0; side < 2; ++side)
    {
        for (int e = 0; e < 4; ++e)
            check (engine.getTankLine (side, e), "tank");
        check (engine.getEarlyLine (side), "early");
    }
}

// Feeds seeded noise in [-0.5, 0.5) in whole blocks of 512 until at least `samples` have run, so
// the count rounds up; 20000 gives 40 blocks, 20480 samples.
void processNoise (ReverbEngine& engine, int samples, int channels = 2, int seed = 1)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, 512);
    for (int done = 0; done < samples; done += 512)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        // The block wraps the buffer, so the engine processes it in place.
        juce::dsp::AudioBlock<float> block (buffer);
        engine.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}

// Plays the same noise through gear and returns both channels.
std::vector<float> playNoise (GearProcessor& gear, int blocks, int seed = 7)
{
    // A fixed seed gives two gears the same input. The output is laid out block by block, left
    // then right, so block b's left sample i sits at b*512+i and its right one at b*512+256+i.
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (2, 256);
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        amptest::processBlock (gear, buffer);
        for (int ch = 0; ch < 2; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + 256);
    }
    return out;
}
} // namespace

// Lengths, tap starts and filter coefficients that the default settings give at 44100 Hz.
TEST (ReverbEngine, LengthsAndTapsAt44100)
{
    ReverbEngine engine;
    engine.prepare (44100.0);
    EXPECT_FLOAT_EQ (engine.getTankScale(), 0.4f);

    expectLine (engine.getDiffuser (0), 211);
    expectLine (engine.getDiffuser (1), 158);
    expectLine (engine.getDiffuser (2), 560);
    expectLine (engine.getDiffuser (3), 410);
    expectLine (engine.getTankLine (0, 0), 105);
    expectLine (engine.getTankLine (0, 1), 2646, { 1181, 194, 2134 });
    expectLine (engine.getTankLine (0, 2), 1058, { 105, 723 });
    expectLine (engine.getTankLine (0, 3), 2116, { 635, 1569 });
    expectLine (engine.getTankLine (1, 0), 529);
    expectLine (engine.getTankLine (1, 1), 2469, { 156, 1746, 0 });
    expectLine (engine.getTankLine (1, 2), 1569, { 546, 194 });
    expectLine (engine.getTankLine (1, 3), 1940, { 1181, 72 });
    expectLine (engine.getEarlyLine (0), 3924, { 965, 1561, 1715, 1825, 3051, 0 });
    expectLine (engine.getEarlyLine (1), 3042, { 145, 802, 833, 939, 1900, 0 });
    // With default settings the pre-delay line has zero length.
    expectLine (engine.getPreDelayLine(), 0);

    EXPECT_NEAR (engine.getBandwidthFilter (0).f, 0.6302f, 1.0e-4f);
    EXPECT_NEAR (engine.getDampingFilter (1).f, 0.6639f, 1.0e-4f);
}

// With length 10, delayStep returns the sample written 10 steps earlier (input 1 comes out at step
// 11), and a tap with start s reads the one written 10 - 1 - s steps earlier, so starts 9, 6 and 0
// read 0, 3 and 9 steps back, with zeros until the restarted store has filled that far.
TEST (ReverbEngine, TapReadsTheSampleWrittenLengthMinusOneMinusStartEarlier)
{
    ReverbEngine::Line line;
    line.setLength (10);
    line.setTaps ({ 9.0, 6.0, 0.0 });
    line.restart();
    for (int n = 1; n <= 25; ++n)
    {
        const float out = line.delayStep ((float) n);
        EXPECT_EQ (out, n > 10 ? (float) (n - 10) : 0.0f);
        EXPECT_EQ (line.tap (0), (float) n);                      // p = L - 1: the current one
        EXPECT_EQ (line.tap (1), n > 3 ? (float) (n - 3) : 0.0f); // 10 - 1 - 6
        EXPECT_EQ (line.tap (2), n > 9 ? (float) (n - 9) : 0.0f);
    }
    // A zero length delays by one sample.
    ReverbEngine::Line shortest;
    // Input 3 gives 0 and comes out one step later, when 4 goes in.
    shortest.setLength (0);
    shortest.restart();
    EXPECT_EQ (shortest.delayStep (3.0f), 0.0f);
    EXPECT_EQ (shortest.delayStep (4.0f), 3.0f);
}

// A clear (the network's restart, which an early-scale change makes on the audio thread)
// empties what any length since the last clear reached, not the whole store, and a line
// lengthened after a clear still reads zeros beyond the cleared part.
TEST (ReverbEngine, ClearEmptiesWhatTheLineUsedSinceTheLastClear)
{
    // The line is filled with 1s over a length of 3000 before being shortened and cleared.
    ReverbEngine::Line line;
    line.setLength (3000);
    line.restart();
    for (int n = 0; n < 3000; ++n)
        line.delayStep (1.0f);
    // Shortening leaves the written samples in the store, and dirtyLength still records 3000, the
    // furthest length used since the last clear.
    line.setLength (500); // the store keeps 3000 written samples
    EXPECT_EQ (line.dirtyLength, 3000);
    line.clear();
    // After the clear, dirtyLength is the current length again.
    EXPECT_EQ (line.dirtyLength, 500);

    // Lengthened to 4000, the output stays zero for all 4000 steps, and tap start 2999 reads 4000
    // - 1 - 2999 = 1000 steps back, so it must show 0 until step 1000 and the new 2s from then on;
    // any 1 left from before the clear would break it.
    line.setLength (4000);
    line.setTaps ({ 0.0, 2999.0 });
    line.restart();
    for (int n = 0; n < 4000; ++n)
    {
        ASSERT_EQ (line.delayStep (2.0f), 0.0f) << n;
        ASSERT_EQ (line.tap (1), n >= 1000 ? 2.0f : 0.0f) << n;
    }
}

// Lines are set to their longest (size 1, pre-delay 100) before prepare at each rate, then checked
// after shrinking and after growing again.
TEST (ReverbEngine, LinesStayInsideAtEveryRateSizeAndPreDelay)
{
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        ReverbEngine engine;
        engine.setParameter (ReverbEngine::Setting::size, 1.0f);
        engine.setParameter (ReverbEngine::Setting::preDelay, 100.0f);
        engine.prepare (rate);
        expectInside (engine);
        // Pre-delay 100 is 0.3 s of samples, capped at 96000: 13230 at 44100 and 57600 at 192000.
        EXPECT_EQ (engine.getPreDelayLine().length, std::min (96000, (int) (0.3f * (float) rate)));

        // Long lines filled past the lengths the next size gives, then shrunk by the ramp.
        processNoise (engine, 20000);
        engine.setParameter (ReverbEngine::Setting::size, 0.1f);
        engine.setParameter (ReverbEngine::Setting::preDelay, 1.0f);
        // 0.2 s plus 1024 samples (9844 at 44100, run as 20 blocks of 512), after which the test
        // requires the size ramp to have ended.
        processNoise (engine, (int) (0.2 * rate) + 1024);
        EXPECT_FALSE (engine.isSizeRamping());
        expectInside (engine);
        engine.setParameter (ReverbEngine::Setting::size, 1.0f);
        // Grown back to size 1 and checked after 3000 samples, which may be inside the ramp.
        processNoise (engine, 3000);
        expectInside (engine);
    }
}

TEST (ReverbEngine, DecayAndAllPassCoefficient)
{
    ReverbEngine engine;
    engine.setParameter (ReverbEngine::Setting::decay, 0.9f);
    engine.deliverSettings();
    EXPECT_FLOAT_EQ (engine.getAllPass2Coefficient(), 0.5f);
    engine.setParameter (ReverbEngine::Setting::decay, 0.0f);
    engine.deliverSettings();
    EXPECT_FLOAT_EQ (engine.getAllPass2Coefficient(), 0.25f);
}

// Default blend 0.1 gives wet and dry gains 0.156 and 0.988, whose squares sum to about 1.
TEST (KVVerb, KnobMappings)
{
    auto gear = effecttest::make<KVVerbProcessor> ("KVVerb");
    auto& engine = gear->getEngine();
    gear->prepare ({ 44100.0, 256, 2 });

    // Defaults: blend 50 is a wet share of 0.1.
    EXPECT_NEAR (engine.getBlend(), 0.1f, 1.0e-4f);
    EXPECT_NEAR (engine.getWetGain(), 0.156f, 5.0e-4f);
    EXPECT_NEAR (engine.getDryGain(), 0.988f, 5.0e-4f);
    EXPECT_NEAR (engine.getDecay(), 0.225f, 1.0e-6f);

    set (*gear, "predelay", 100.0f);
    set (*gear, "decay", 100.0f);
    set (*gear, "width", 30.0f);
    engine.deliverSettings();
    // Knob predelay 100 is 0.3 s at 44100, 13230 samples, the same length the engine test expects
    // for its pre-delay 100.
    EXPECT_EQ (engine.getPreDelayLine().length, 13230);
    EXPECT_NEAR (engine.getDecay(), 0.9f, 1.0e-6f);
    EXPECT_FLOAT_EQ (engine.getAllPass2Coefficient(), 0.5f);
    EXPECT_NEAR (engine.getWidth(), 0.3f, 1.0e-6f);

    // sizeFor holds 0.1 up to a knob value of 10 and gives 0.98 at 100.
    EXPECT_FLOAT_EQ (KVVerbProcessor::sizeFor (0.0f), 0.1f);
    EXPECT_FLOAT_EQ (KVVerbProcessor::sizeFor (10.0f), 0.1f);
    EXPECT_FLOAT_EQ (KVVerbProcessor::sizeFor (100.0f), 0.98f);
    EXPECT_EQ (KVVerbProcessor::blendFor (0.0f), 0.0f);
    EXPECT_EQ (KVVerbProcessor::blendFor (100.0f), 1.0f);
}

TEST (KVVerb, BlendEnds)
{
    // Blend 0 returns the input bit for bit; blend 100 the wet signal only.
    auto dry = effecttest::make ("KVVerb");
    set (*dry, "blend", 0.0f);
    dry->prepare ({ 44100.0, 256, 2 });
    juce::Random random (3);
    juce::AudioBuffer<float> buffer (2, 256);
    for (int b = 0; b < 50; ++b)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, random.nextFloat() - 0.5f);
        // The input is copied before processing so blend 0 can be checked bit for bit.
        juce::AudioBuffer<float> input (buffer);
        amptest::processBlock (*dry, buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
    }

    // Wet only: the first sample has not reached the tank's taps yet.
    auto wet = effecttest::make ("KVVerb");
    set (*wet, "blend", 100.0f);
    wet->prepare ({ 44100.0, 256, 2 });
    buffer.clear();
    // A unit impulse on both channels; with blend 100 no dry signal reaches the first output
    // sample.
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    amptest::processBlock (*wet, buffer);
    EXPECT_EQ (buffer.getSample (0, 0), 0.0f);
    float tail = 0.0f;
    // Each later block is cleared after its peak is taken, so what follows is the reverb's own
    // tail, which must pass 1e-3 somewhere within 40 blocks.
    for (int b = 0; b < 40; ++b)
    {
        amptest::processBlock (*wet, buffer);
        tail = std::max (tail, buffer.getMagnitude (0, 256));
        buffer.clear();
    }
    EXPECT_GT (tail, 1.0e-3f);
}

TEST (KVVerb, WidthZeroSendsTheSumToBothChannels)
{
    auto gear = effecttest::make ("KVVerb");
    set (*gear, "width", 0.0f);
    gear->prepare ({ 48000.0, 256, 2 });
    const auto out = playNoise (*gear, 20);
    // Compares each block's left sample with the right one 256 places on.
    for (size_t b = 0; b < 20; ++b)
        for (size_t i = 0; i < 256; ++i)
            ASSERT_FLOAT_EQ (out[b * 512 + i], out[b * 512 + 256 + i]);
}

TEST (KVVerb, InertParametersLeaveTheSoundAlone)
{
    auto a = effecttest::make ("KVVerb");
    auto b = effecttest::make ("KVVerb");
    // Only b gets these values; seed 7 in both playNoise calls gives both gears the same input, so
    // any effect of these settings shows as a difference.
    for (const auto& [id, value] : std::vector<std::pair<const char*, float>> { { "level", 9.0f },
                                                                                { "pol1", -1.5f },
                                                                                { "pol2", 3.0f },
                                                                                { "pol3", 1.0f },
                                                                                { "dn", 0.9f },
                                                                                { "df", 500.0f },
                                                                                { "bf", 300.0f } })
        set (*b, id, value);
    a->prepare ({ 44100.0, 256, 2 });
    b->prepare ({ 44100.0, 256, 2 });
    EXPECT_EQ (playNoise (*a, 40), playNoise (*b, 40));
}

TEST (KVVerb, SizeDependsOnTheValueNotOnTheOrderOfSettings)
{
    // The defaults as built; size moved away and back after prepare; size moved before
    // prepare: the same values give the same tank and, restarted, the same sound.
    auto asBuilt = effecttest::make<KVVerbProcessor> ("KVVerb");
    auto movedPlaying = effecttest::make<KVVerbProcessor> ("KVVerb");
    // movedEarly goes to 90 and back to 40 before prepare; movedPlaying goes through 75 to 40
    // while playing and is prepared again; asBuilt keeps its defaults.
    auto movedEarly = effecttest::make<KVVerbProcessor> ("KVVerb");

    set (*movedEarly, "size", 90.0f);
    set (*movedEarly, "size", 40.0f);
    for (auto* g : { asBuilt.get(), movedPlaying.get(), movedEarly.get() })
        g->prepare ({ 44100.0, 256, 2 });

    for (float size : { 75.0f, 40.0f })
    {
        set (*movedPlaying, "size", size);
        playNoise (*movedPlaying, 40, 11);
    }
    movedPlaying->prepare ({ 44100.0, 256, 2 });

    // Tank scale is 0.95 * sizeFor(size) + 0.05; the test expects all three gears to land on the
    // value for knob 40.
    const float expected = (float) (0.95 * (double) KVVerbProcessor::sizeFor (40.0f) + 0.05);
    for (auto* g : { asBuilt.get(), movedPlaying.get(), movedEarly.get() })
    {
        EXPECT_FLOAT_EQ (g->getEngine().getTankScale(), expected);
        for (int side = 0; side < 2; ++side)
            for (int e = 0; e < 4; ++e)
                EXPECT_EQ (g->getEngine().getTankLine (side, e).length,
                           asBuilt->getEngine().getTankLine (side, e).length);
    }
    const auto reference = playNoise (*asBuilt, 60);
    // Each gear has been prepared last, so with the same seed the outputs must match sample for
    // sample.
    EXPECT_EQ (playNoise (*movedPlaying, 60), reference);
    EXPECT_EQ (playNoise (*movedEarly, 60), reference);

    // A size ramp ends exactly at its target's scale.
    set (*asBuilt, "size", 100.0f);
    playNoise (*asBuilt, 40);
    // Knob 100 gives sizeFor 0.98, so the ramp must stop exactly at 0.95 * 0.98 + 0.05 = 0.981.
    EXPECT_FLOAT_EQ (asBuilt->getEngine().getTankScale(), (float) (0.95 * (double) 0.98f + 0.05));
}

// Maximum decay and blend 100 leave the reverb's feedback as the whole output, so a NaN or
// infinity kept inside the network would show in every later block.
TEST (KVVerb, NonFiniteInputDoesNotStickAndProcessingAllocatesNothing)
{
    auto gear = effecttest::make ("KVVerb");
    set (*gear, "decay", 100.0f);
    set (*gear, "blend", 100.0f);
    gear->prepare ({ 48000.0, 256, 2 });
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 4, -std::numeric_limits<float>::infinity());
    amptest::processBlock (*gear, buffer);

    juce::Array<juce::RangedAudioParameter*> params;
    for (const auto& pid : gear->getParameterManager()->parameterIds)
        if (pid != "power")
            params.add (amptest::parameter (*gear, pid));
    amptest::TestSignal signal (48000.0);
    // The counter starts after the parameter list is built, so only allocations during the 300
    // processed blocks and parameter changes are counted.
    testkit::AllocationCounter counter;
    for (int b = 0; b < 300; ++b)
    {
        // Cycles through every parameter but power, one per block, setting a normalised value
        // (b*7)%11/10 that covers 0 to 1 in steps of 0.1; block 2 gives 14 % 11 = 3, so 0.3.
        params[b % params.size()]->setValueNotifyingHost ((float) ((b * 7) % 11) / 10.0f);
        signal.fill (buffer);
        amptest::processBlock (*gear, buffer);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << b;
    }
    EXPECT_EQ (counter.count(), 0);
}

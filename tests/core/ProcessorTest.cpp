/*
 * Exercises Vessimov2AudioProcessor end to end: its parameter set and listeners, its bus layouts,
 * the audio road (routing, cab section mix, smoothed volumes, meters and tempo), the calibrator,
 * settings file reading, cabinet scan shutdown and pending work. Rig installs the test gear,
 * builds and prepares a processor at a chosen rate, block size and channel counts, then switches
 * the amp off. set takes values in a parameter's own units and converts them to normalised, and
 * run fills each channel with a constant and processes one block. out reads the block's last
 * sample, where ramps and followers have gone furthest. Test gear such as "Test:x1" is put into
 * slots by name, and gearIn finds the TestGear a slot plays.
 */
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "base/DataFolders.h"
#include "tests/core/TestGear.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/TestKit.h"

namespace
{
struct Rig
{
    explicit Rig (double rate = 44100.0, int block = 512, int ins = 2, int outs = 2) : blockSize (block)
    {
        // Installed before the processor is made; the destructor clears the extra gear maker
        // again, so later tests start without it.
        installTestGear();
        processor = std::make_unique<Vessimov2AudioProcessor>();
        processor->setPlayConfigDetails (ins, outs, rate, block);
        processor->prepareToPlay (rate, block);
        // The buffer has as many channels as the wider bus, so the mono-in, stereo-out rig gets 2.
        buffer.setSize (juce::jmax (ins, outs), block);
        // The road's tests hear the chain without the default amp.
        set ("amp", 0.0f);
    }

    ~Rig() { setExtraGearMaker (nullptr); }

    void set (const char* id, float value)
    {
        auto* p = processor->parameters.valueTreeState.getParameter (id);
        // A fatal assertion here returns from set only, not from the calling test; the streamed id
        // names the missing parameter in the failure.
        ASSERT_NE (p, nullptr) << id;
        // value is in the parameter's own units (dB, routing mode, percent), for example −6 for
        // outVolume, converted to the 0 to 1 form before setting.
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Fills the buffer with constants per channel and runs one block.
    void run (float left, float right)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            buffer.setSample (0, i, left);
            // A one-channel buffer writes the left value only.
            if (buffer.getNumChannels() > 1)
                buffer.setSample (1, i, right);
        }
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    float out (int ch) const { return buffer.getSample (ch, buffer.getNumSamples() - 1); }

    // Null when the slot plays no TestGear.
    TestGear* gearIn (Vessimov2::Vessimo& slot) { return dynamic_cast<TestGear*> (slot.getPlayingGear()); }

    int blockSize;
    std::unique_ptr<Vessimov2AudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
};
} // namespace

TEST (Processor, ParameterSetAndFreshState)
{
    Rig rig;
    auto& p = *rig.processor;
    const juce::StringArray expected { "inVolume", "outVolume", "gate", "doubleTracker", "routing",
                                       "amp",      "pre",       "post", "cab",           "cabmix" };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (p.parameters.parameterIds[i], expected[i]);
    EXPECT_EQ (p.parameters.parameterIds.size(), 28);
    EXPECT_EQ (p.parameters.valueTreeState.state.getType().toString(), "Vessimov2");
    EXPECT_EQ (p.getName(), "Rigmora");
    EXPECT_EQ (p.routing.load(), 3); // input 1 to both speakers
    EXPECT_EQ (p.parameters.valueTreeState.getRawParameterValue ("routing")->load(), 3.0f);
    // A cabmix of 0, the middle of its range, gives a mix of 0.5.
    EXPECT_FLOAT_EQ (p.cabSection.mix.load(), 0.5f);
    EXPECT_TRUE (p.ampSlot.isFilled());
    EXPECT_TRUE (p.cabSlots[0]->isFilled());
    EXPECT_FALSE (p.preSlots[0]->isFilled());
}

TEST (Processor, ParameterListenerTable)
{
    Rig rig;
    auto& p = *rig.processor;
    // cabmix from −100 to 100 maps linearly onto a mix from 0 to 1: −100 gives 0, 0 gives 0.5 and
    // 100 gives 1.
    rig.set ("cabmix", -100.0f);
    EXPECT_FLOAT_EQ (p.cabSection.mix.load(), 0.0f);
    rig.set ("cabmix", 100.0f);
    EXPECT_FLOAT_EQ (p.cabSection.mix.load(), 1.0f);
    rig.set ("cabmix", 0.0f);
    EXPECT_FLOAT_EQ (p.cabSection.mix.load(), 0.5f);
    // The routing value 2.9 is truncated to mode 2. The amp counts as on only at exactly 1, so
    // 0.999 leaves it off.
    p.parameterChanged ("routing", 2.9f);
    EXPECT_EQ (p.routing.load(), 2);
    p.parameterChanged ("amp", 0.999f);
    EXPECT_FALSE (p.ampOn.load());
    p.parameterChanged ("amp", 1.0f);
    EXPECT_TRUE (p.ampOn.load());
    p.parameterChanged ("doubleTracker", 1.0f);
    EXPECT_TRUE (p.doubleTrackerOn.load());
}

TEST (Processor, BusLayouts)
{
    Vessimov2AudioProcessor p;
    using CS = juce::AudioChannelSet;
    auto layout = [] (CS in, CS out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };
    // Mono or stereo in with mono or stereo out are all accepted except stereo in to mono out.
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::mono(), CS::mono())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::mono(), CS::stereo())));
    EXPECT_TRUE (p.checkBusesLayoutSupported (layout (CS::stereo(), CS::stereo())));
    EXPECT_FALSE (p.checkBusesLayoutSupported (layout (CS::stereo(), CS::mono())));
}

TEST (AudioRoad, RoutingModes)
{
    struct Case
    {
        int mode;
        float left, right;
        int chainChannels;
    };
    // The input is 0.5 left and 0.25 right, and the chain is pre slot 0 playing Test:x1 with the
    // cab section off. Worked through: modes 0 and 1 send input 1 or input 2 to both outputs
    // through a one-channel chain; mode 2 keeps each side; modes 3 and 4 send input 1 or input 2
    // to both outputs through two channels. chainChannels is the channel count the gear last saw.
    const Case cases[] = {
        { 0, 0.5f, 0.5f, 1 }, { 1, 0.25f, 0.25f, 1 }, { 2, 0.5f, 0.25f, 2 },
        { 3, 0.5f, 0.5f, 2 }, { 4, 0.25f, 0.25f, 2 },
    };
    for (auto& c : cases)
    {
        Rig rig;
        rig.set ("cab", 0.0f);
        rig.set ("routing", (float) c.mode);
        rig.processor->preSlots[0]->setGear ("Test:x1", nullptr, false);
        rig.run (0.5f, 0.25f);
        EXPECT_FLOAT_EQ (rig.out (0), c.left) << "mode " << c.mode;
        EXPECT_FLOAT_EQ (rig.out (1), c.right) << "mode " << c.mode;
        auto* gear = rig.gearIn (*rig.processor->preSlots[0]);
        ASSERT_NE (gear, nullptr);
        EXPECT_EQ (gear->lastChannels.load(), c.chainChannels) << "mode " << c.mode;
    }
}

TEST (AudioRoad, StandaloneMonoInputForcesModeThree)
{
    // The standalone wrapper with one input forces mode 3 even though routing is set to 0, so the
    // mono input reaches both outputs. The next-plugin type is reset once the rig exists.
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    Rig rig (44100.0, 256, 1, 2);
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    rig.set ("cab", 0.0f);
    rig.set ("routing", 0.0f);
    rig.run (0.5f, 0.0f);
    EXPECT_EQ (rig.processor->routing.load(), 3);
    EXPECT_FLOAT_EQ (rig.out (0), 0.5f);
    EXPECT_FLOAT_EQ (rig.out (1), 0.5f);
}

TEST (AudioRoad, CabSectionMix)
{
    struct Case
    {
        bool on0, on1;
        float mix;
        float expected;
    };
    // Slot 0 multiplies by 1, slot 1 by 3; input 0.1 is doubled before and after the mix.
    const Case cases[] = {
        { true, true, -100.0f, 0.4f }, { true, true, 100.0f, 1.2f }, { true, true, 0.0f, 0.8f },
        { true, false, 0.0f, 0.4f },   { false, true, 0.0f, 1.2f },  { false, false, 0.0f, 0.2f },
    };
    // Worked through the expected values: with both slots on, a mix of −100 takes slot 0 alone
    // (0.4), 100 takes slot 1 alone (1.2), and 0 weights them equally (0.8). With one slot off,
    // the other plays alone whatever the mix, and with both off the result is 0.2.
    for (auto& c : cases)
    {
        Rig rig;
        auto& p = *rig.processor;
        p.cabSlots[0]->setGear ("Test:x1", nullptr, false);
        p.cabSlots[1]->setGear ("Test:x3", nullptr, false);
        rig.set ("cabmix", c.mix);
        for (int j = 0; j < 2; ++j)
        {
            auto* gear = dynamic_cast<TestGear*> (p.cabSlots[j]->getNewestGear());
            auto* power = gear->parameters.valueTreeState.getParameter ("power");
            // Each cab slot's newest gear has its own power parameter, which decides whether that
            // slot is on.
            power->setValueNotifyingHost ((j == 0 ? c.on0 : c.on1) ? 1.0f : 0.0f);
        }
        // The slots' isOn flags follow the power change asynchronously, so the test pumps until
        // both match before playing.
        testkit::pumpUntil ([&] { return p.cabSlots[0]->isOn.load() == c.on0 && p.cabSlots[1]->isOn.load() == c.on1; });
        rig.run (0.1f, 0.1f);
        EXPECT_NEAR (rig.out (0), c.expected, 1e-6f) << c.on0 << c.on1 << " mix " << c.mix;
    }
}

TEST (AudioRoad, CabSectionOffPassesBlock)
{
    Rig rig;
    // With the cab section off and stereo routing, each input passes through unchanged.
    rig.set ("cab", 0.0f);
    rig.set ("routing", 2.0f); // stereo
    rig.run (0.3f, 0.2f);
    EXPECT_FLOAT_EQ (rig.out (0), 0.3f);
    EXPECT_FLOAT_EQ (rig.out (1), 0.2f);
}

TEST (AudioRoad, OutputVolumeIsSmoothed)
{
    Rig rig (44100.0, 441);
    rig.set ("cab", 0.0f);
    // Playing one block first means the later volume change ramps instead of jumping.
    rig.run (1.0f, 1.0f); // playing: a change ramps
    rig.set ("outVolume", -6.0f);
    rig.run (1.0f, 1.0f);
    const float target = juce::Decibels::decibelsToGain (-6.0f);
    // 8820-sample ramp: after one 441-sample block the gain has moved by about 1/20.
    EXPECT_NEAR (rig.out (0), 1.0f + (target - 1.0f) * 441.0f / 8820.0f, 1e-3f);
    // Twenty more blocks of 441 samples cover the full 8820-sample ramp, so the output reaches the
    // target.
    for (int i = 0; i < 20; ++i)
        rig.run (1.0f, 1.0f);
    EXPECT_NEAR (rig.out (0), target, 1e-5f);
}

// A state loaded after a prepare and before the first block plays at its input and output
// volumes from the first sample on; loaded while playing, it ramps to them.
TEST (AudioRoad, AStateLoadedBeforeTheFirstBlockTakesItsVolumesAtOnce)
{
    juce::MemoryBlock state; // input 4 dB and output 2 dB up, amp and cab section off
    {
        Rig source;
        source.set ("cab", 0.0f);
        source.set ("inVolume", 4.0f);
        source.set ("outVolume", 2.0f);
        source.processor->getStateInformation (state);
    }
    // 4 dB in plus 2 dB out make 6 dB through a chain with the amp and cab section off.
    const float statesGain = juce::Decibels::decibelsToGain (6.0f);
    struct Case
    {
        const char* when;
        bool playFirst, prepareAgain;
        float firstGain;
    };
    // Worked through: a state loaded before the first block gives the first sample the full 6 dB.
    // Loaded while playing, the first sample still has a gain of 1 as the ramp starts. A new
    // prepare after playing counts as before the first block again.
    const Case cases[] = {
        { "before the first block", false, false, statesGain },
        { "while playing", true, false, 1.0f },
        { "after playing and a new prepare", true, true, statesGain },
    };
    for (const auto& c : cases)
    {
        Rig rig (44100.0, 441);
        rig.set ("cab", 0.0f);
        if (c.playFirst)
            rig.run (0.25f, 0.25f);
        if (c.prepareAgain)
            rig.processor->prepareToPlay (44100.0, 441);
        rig.processor->setStateInformation (state.getData(), (int) state.getSize());
        rig.run (0.25f, 0.25f);
        EXPECT_NEAR (rig.buffer.getSample (0, 0), 0.25f * c.firstGain, 1.0e-3f) << c.when;
        EXPECT_NEAR (rig.buffer.getSample (1, 0), 0.25f * c.firstGain, 1.0e-3f) << c.when;
        for (int i = 0; i < 20; ++i) // past the 0.2 s ramp
            rig.run (0.25f, 0.25f);
        EXPECT_NEAR (rig.out (0), 0.25f * statesGain, 1.0e-4f) << c.when;
    }
}

TEST (AudioRoad, MetersFollowTheEnvelope)
{
    Rig rig (48000.0, 480);
    auto& p = *rig.processor;
    rig.set ("cab", 0.0f);
    rig.run (0.5f, 0.5f);
    // One block of constant 0.5 brings both meters to 0.5.
    EXPECT_NEAR (p.inputLevel.load(), 0.5f, 1e-6f);
    EXPECT_NEAR (p.outputLevel.load(), 0.5f, 1e-6f);
    rig.run (0.0f, 0.0f);
    // The per-sample release factor for 30 ms at 48 kHz; after 480 silent samples the level is 0.5
    // times that factor to the power of 480.
    const float decay = std::exp (-0.43533394f / (0.03f * 48000.0f));
    EXPECT_NEAR (p.inputLevel.load(), 0.5f * std::pow (decay, 480.0f), 1e-4f);
}

// The block form of the meters' follower gives, to the bit, the per-sample one: each mode,
// with hold and linear release, on one channel and on the mean of two.
TEST (AudioRoad, MeterBlockMatchesPerSampleFollower)
{
    // A fixed seed makes the signal repeatable. The swell switches the amplitude between 1 and
    // 0.05 every 250 samples, so attack, hold and release all take place.
    juce::Random random (3);
    std::vector<float> l (2000), r (2000);
    for (size_t i = 0; i < l.size(); ++i)
    {
        const float swell = (i / 250) % 2 == 0 ? 1.0f : 0.05f;
        l[i] = (random.nextFloat() * 2.0f - 1.0f) * swell;
        r[i] = (random.nextFloat() * 2.0f - 1.0f) * swell;
    }

    for (int mode = 0; mode <= 3; ++mode)
        for (bool linear : { false, true })
            for (bool twoChannels : { false, true })
            {
                EnvelopeFollower block, perSample;
                for (auto* f : { &block, &perSample })
                {
                    f->mode = mode;
                    f->linearRelease = linear;
                    f->attackMs = 1.0f;
                    f->holdMs = 2.0f;
                    f->releaseMs = 30.0f;
                    f->sampleRate = 48000.0f;
                    f->recomputeCoefficients();
                    f->recomputeRmsCoefficient();
                }
                // Blocks of 128 samples; 2000 is 15 × 128 plus 80, so the last block is 80 samples
                // long.
                for (int start = 0; start < 2000; start += 128)
                {
                    const int n = std::min (128, 2000 - start);
                    // With a null second channel processMean follows channel one only; with two
                    // channels it follows their mean, matching the per-sample input below.
                    const float value =
                        block.processMean (l.data() + start, twoChannels ? r.data() + start : nullptr, n);
                    float expected = 0.0f;
                    for (int i = start; i < start + n; ++i)
                        expected =
                            perSample.process (twoChannels ? (l[(size_t) i] + r[(size_t) i]) * 0.5f : l[(size_t) i]);
                    // Exact equality rather than a tolerance; the hold counter and RMS state must
                    // also match after every block, so the block form leaves the same state behind
                    // as the per-sample one.
                    ASSERT_EQ (value, expected) << "mode " << mode << " block at " << start;
                    ASSERT_EQ (block.holdCounter, perSample.holdCounter);
                    ASSERT_EQ (block.rmsState, perSample.rmsState);
                }
            }
}

TEST (AudioRoad, TempoGoesToPreAndPostSlotsOnly)
{
    Rig rig;
    auto& p = *rig.processor;
    // The amp is switched on so its slot plays. The tempo of 90 must reach the pre and post gear,
    // while the amp gear still reports 120.
    rig.set ("amp", 1.0f);
    p.bpm = 90;
    p.preSlots[2]->setGear ("Test:x1", nullptr, false);
    p.postSlots[1]->setGear ("Test:x1", nullptr, false);
    p.ampSlot.setGear ("Test:x1", nullptr, false);
    rig.run (0.1f, 0.1f);
    EXPECT_EQ (p.preSlots[2]->getPlayingGear()->bpm.load(), 90);
    EXPECT_EQ (p.postSlots[1]->getPlayingGear()->bpm.load(), 90);
    EXPECT_EQ (p.ampSlot.getPlayingGear()->bpm.load(), 120);
}

TEST (Calibrator, SineAtMinus20SetsMinus8)
{
    Rig rig (44100.0, 512);
    auto& p = *rig.processor;
    p.calibrator.start();
    // A sine whose RMS is −20 dB has a peak of that RMS times √2.
    const float amplitude = juce::Decibels::decibelsToGain (-20.0f) * std::sqrt (2.0f);
    juce::MidiBuffer midi;
    double phase = 0.0;
    // Stops early once the calibrator finishes; the block count only bounds a run that never does.
    for (int block = 0; block < 16 * 44 && ! p.calibrator.finished.load(); ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            const float s = amplitude * (float) std::sin (phase);
            // 441 Hz at 44.1 kHz is exactly 100 samples per cycle.
            phase += 2.0 * juce::MathConstants<double>::pi * 441.0 / 44100.0;
            rig.buffer.setSample (0, i, s);
            rig.buffer.setSample (1, i, s);
        }
        p.processBlock (rig.buffer, midi);
    }
    ASSERT_TRUE (p.calibrator.finished.load());
    EXPECT_FALSE (p.calibrator.armed.load());
    EXPECT_NEAR (p.calibrator.average.load(), -20.0f, 0.01f);
    auto* in = p.parameters.valueTreeState.getParameter ("inVolume");
    // A measured −20 dB average leaves the input volume at −8 dB.
    EXPECT_NEAR (in->convertFrom0to1 (in->getValue()), -8.0f, 0.02f);
}

// The calibrator measures the input the guitar is plugged into: the one the routing plays, in
// stereo whichever carries the signal; a silent second input does not lower the reading.
TEST (Calibrator, MeasuresTheInputThatCarriesTheSignal)
{
    struct Case
    {
        int mode;
        bool left, right; // the inputs that carry the sine at -20 dB RMS
        float expectedDb; // the first window's level; 0: no window accepted
    };
    // Worked through: in mode 3 only input 1 counts, so a sine on the right input alone gives no
    // accepted window. In stereo mode 2 the reading is −20 dB whichever input carries the sine,
    // and still −20 with both, not lower. Modes 0 and 4 and mode 1 read the input they route.
    const Case cases[] = {
        { 3, true, false, -20.0f }, { 2, true, false, -20.0f }, { 2, false, true, -20.0f }, { 2, true, true, -20.0f },
        { 0, true, false, -20.0f }, { 4, false, true, -20.0f }, { 1, false, true, -20.0f }, { 3, false, true, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("mode " + std::to_string (c.mode) + (c.left ? " left" : "") + (c.right ? " right" : ""));
        Rig rig (44100.0, 512);
        auto& p = *rig.processor;
        rig.set ("routing", (float) c.mode);
        p.calibrator.start();
        const float amplitude = juce::Decibels::decibelsToGain (-20.0f) * std::sqrt (2.0f);
        // Enough blocks to fill one measurement window, plus two more.
        const int blocks = p.calibrator.window.getNumSamples() / 512 + 2;
        juce::MidiBuffer midi;
        double phase = 0.0;
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < 512; ++i)
            {
                const float s = amplitude * (float) std::sin (phase);
                phase += 2.0 * juce::MathConstants<double>::pi * 441.0 / 44100.0;
                rig.buffer.setSample (0, i, c.left ? s : 0.0f);
                rig.buffer.setSample (1, i, c.right ? s : 0.0f);
            }
            p.processBlock (rig.buffer, midi);
        }
        if (c.expectedDb == 0.0f)
            EXPECT_EQ (p.calibrator.accepted.load(), 0);
        else
        {
            ASSERT_EQ (p.calibrator.accepted.load(), 1);
            EXPECT_NEAR (p.calibrator.results[0], c.expectedDb, 0.05f);
        }
    }
}

TEST (Calibrator, SilenceNeverFinishesAndLoudInputClamps)
{
    Vessimov2AudioProcessor p;
    Calibrator& c = p.calibrator;
    // Preparing at 1000 Hz keeps the sample counts small; 100000 silent samples never produce an
    // accepted window.
    c.prepare (1000.0);
    c.start();
    for (int i = 0; i < 100000; ++i)
        c.process (0.0f);
    EXPECT_FALSE (c.finished.load());
    EXPECT_EQ (c.accepted.load(), 0);

    c.start();
    const float level = juce::Decibels::decibelsToGain (-60.0f);
    // A constant −60 dB input finishes within the loop's bound. The adjustment stops at 32 and the
    // input volume at 26 instead of following the full shortfall.
    for (int i = 0; i < 17 * 500 && ! c.finished.load(); ++i)
        c.process (level);
    ASSERT_TRUE (c.finished.load());
    EXPECT_NEAR (c.adjustment.load(), 32.0f, 0.01f);
    auto* in = p.parameters.valueTreeState.getParameter ("inVolume");
    EXPECT_NEAR (in->convertFrom0to1 (in->getValue()), 26.0f, 1e-3f);
}

TEST (Processor, AmpInfoSwitchesCabSectionOnce)
{
    Rig rig;
    auto& p = *rig.processor;
    int changes = 0;
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int& n;
        explicit Counter (int& c) : n (c) {}
        void parameterValueChanged (int, float) override { ++n; }
        void parameterGestureChanged (int, bool) override {}
    } counter (changes);
    auto* cab = p.parameters.valueTreeState.getParameter ("cab");
    cab->addListener (&counter);
    // isHead false switches the cab section off. Repeating it, or sending info without isHead,
    // changes nothing, so one change is counted; isHead true then switches it back on once.
    p.onAmpInfo ({ { "isHead", false } });
    EXPECT_FALSE (p.cabOn.load());
    p.onAmpInfo ({ { "isHead", false } });
    p.onAmpInfo ({ { "other", 1 } });
    EXPECT_EQ (changes, 1);
    p.onAmpInfo ({ { "isHead", true } });
    p.onAmpInfo ({ { "isHead", true } });
    EXPECT_TRUE (p.cabOn.load());
    EXPECT_EQ (changes, 2);
    cab->removeListener (&counter);
}

TEST (Processor, SecondPrepareInstallsNoDefaultGearAgain)
{
    Rig rig;
    auto& p = *rig.processor;
    p.ampSlot.setGear ("Test:x2", nullptr, false);
    // A second prepare keeps the chosen Test:x2 instead of installing the default amp again, and
    // prepares it at the new rate of 48000.
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (p.ampSlot.getNewestGear()->getName(), "Test:x2");
    EXPECT_EQ (dynamic_cast<TestGear*> (p.ampSlot.getNewestGear())->preparedRate, 48000.0);
}

TEST (Settings, BadFilesLeaveDefaults)
{
    auto file = Vessimov2AudioProcessor::getSettingsFile();
    juce::MemoryOutputStream hostile;
    hostile.writeString ("settings");
    hostile.writeCompressedInt (0);
    hostile.writeCompressedInt (0x7fffffff); // absurd child count
    juce::MemoryOutputStream foreign;
    juce::ValueTree ("other").writeToStream (foreign);
    juce::MemoryOutputStream good;
    juce::ValueTree ("settings")
        .setProperty ("width", 1000, nullptr)
        .setProperty ("height", 562, nullptr)
        .writeToStream (good);
    const juce::MemoryBlock truncated (good.getData(), good.getDataSize() / 2);

    // Empty data, an absurd child count, a tree of another type, half a valid stream and plain
    // garbage must each leave an empty tree of type "settings".
    const std::vector<juce::MemoryBlock> bad {
        {}, hostile.getMemoryBlock(), foreign.getMemoryBlock(), truncated, juce::MemoryBlock ("garbage\0\xff\x85", 11)
    };
    for (auto& data : bad)
    {
        file.replaceWithData (data.getData(), data.getSize());
        Vessimov2AudioProcessor p;
        EXPECT_TRUE (p.settings.hasType ("settings"));
        EXPECT_EQ (p.settings.getNumProperties(), 0);
    }

    // The good file's width is read, and the height set by one processor is on file for the next
    // processor to read.
    file.replaceWithData (good.getData(), good.getDataSize());
    {
        Vessimov2AudioProcessor p;
        EXPECT_EQ ((int) p.settings["width"], 1000);
        p.settings.setProperty ("height", 600, nullptr);
    }
    Vessimov2AudioProcessor reread;
    EXPECT_EQ ((int) reread.settings["height"], 600);
}

TEST (Processor, DestructionStopsTheCabinetScan)
{
    // Many cabinet files keep the scan busy while the processor goes away.
    auto folder = juce::File (getSharedDataFolder() + "/Cabs/");
    folder.createDirectory();
    // 300 cabinet files keep the scan busy.
    for (int i = 0; i < 300; ++i)
    {
        juce::MemoryOutputStream out;
        out.writeString ("<Cab3D name=\"Cab " + juce::String (i) + "\"/>");
        folder.getChildFile ("cab" + juce::String (i) + ".kvcabnew").replaceWithData (out.getData(), out.getDataSize());
    }
    for (int round = 0; round < 5; ++round)
    {
        // Each processor is destroyed right after construction, while its scan may still be
        // running.
        auto p = std::make_unique<Vessimov2AudioProcessor>();
        p.reset(); // must not touch freed lists
    }
    Vessimov2AudioProcessor complete;
    ASSERT_TRUE (testkit::pumpUntil ([&] { return complete.cabListReady.load(); }, 20000));
    // All 300 files are listed once a processor is allowed to finish its scan.
    EXPECT_EQ (complete.cabList.size(), 300);
    EXPECT_EQ (complete.cabList[0].packName, "none");
    folder.deleteRecursively();
}

// The pending-work query covers the default rig's cab slots from their swap to the end of their
// cabinets' rebuild, hand-over and fade-in: once settled, an impulse comes out convolved by the
// cabinet from the first sample on, and nothing is pending afterwards.
TEST (Processor, PendingWorkLastsUntilTheCabSlotsPlayTheirCabinets)
{
    Vessimov2AudioProcessor processor;
    processor.setPlayConfigDetails (2, 2, 48000.0, 256);
    processor.prepareToPlay (48000.0, 256);
    // Right after prepare, the default gear's swaps are still waiting for audio blocks.
    auto work = processor.getPendingWork();
    EXPECT_TRUE (work.awaitingBlocks) << "the default gear's swaps wait for the first block";
    EXPECT_TRUE (processor.hasPendingWork());

    // Runs the processor until no work is pending; both cab slots then play the Cab Loader.
    ASSERT_TRUE (testkit::settle (processor));
    EXPECT_FALSE (processor.hasPendingWork());
    for (auto* slot : processor.cabSlots)
    {
        ASSERT_NE (slot->getPlayingGear(), nullptr);
        EXPECT_EQ (slot->getPlayingGear()->getName(), "Cab Loader");
    }

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    buffer.clear();
    buffer.setSample (0, 0, 0.5f);
    buffer.setSample (1, 0, 0.5f);
    processor.processBlock (buffer, midi);
    // A 0.5 impulse at sample 0 already comes out convolved in the first block.
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 1.0e-3f);
    // The cabinet's response runs on past the first block.
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, 0, 256), 1.0e-5f);
    EXPECT_FALSE (processor.hasPendingWork());

    // A cab section switched off leaves its slots' block work out; work on other threads counts.
    auto* cab = processor.parameters.valueTreeState.getParameter ("cab");
    cab->setValueNotifyingHost (0.0f);
    processor.cabSlots[0]->setGear ("CabLoader", nullptr, false);
    // With the cab section off, swapping a cab slot's gear does not set awaitingBlocks; switching
    // the section back on makes that swap count.
    EXPECT_FALSE (processor.getPendingWork().awaitingBlocks);
    cab->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (processor.getPendingWork().awaitingBlocks);
    ASSERT_TRUE (testkit::settle (processor));

    // So does a cab slot switched off (its gear's power), which the cab section skips.
    auto& slot = *processor.cabSlots[1];
    slot.setGear ("CabLoader", nullptr, false);
    // The slot's power lives in its gear's own parameter manager, not in the processor's.
    auto* power = slot.getNewestGear()->getParameterManager()->valueTreeState.getParameter ("power");
    power->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return ! slot.isOn.load(); }));
    EXPECT_FALSE (processor.getPendingWork().awaitingBlocks);
    ASSERT_TRUE (testkit::settle (processor));
    power->setValueNotifyingHost (1.0f);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return slot.isOn.load(); }));
    EXPECT_TRUE (processor.getPendingWork().awaitingBlocks);
    ASSERT_TRUE (testkit::settle (processor));
    // After settling, the slot plays its newest gear.
    EXPECT_EQ (slot.getPlayingGear(), slot.getNewestGear());
}

// A cab slot switched back on is pending work from the change on (the value tree its on-flag
// once followed catches up on a timer): settled right after, the slot plays its own cabinet at
// once, with the microphone chosen while it was off, as a rig whose slot stayed on does.
TEST (Processor, ACabSlotSwitchedBackOnPlaysItsCabinetOnceSettled)
{
    constexpr int blockSize = 256, blocks = 8;
    constexpr float chosenMic = 4.0f;
    // Records the impulse response of the default rig with the amp off. With the flag set, cab
    // slot 1 is switched off before the microphone changes and back on afterwards; without it, the
    // slot stays on throughout.
    auto impulseResponse = [] (bool offWhileTheMicChanges)
    {
        Vessimov2AudioProcessor processor;
        processor.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        processor.parameters.valueTreeState.getParameter ("amp")->setValueNotifyingHost (0.0f);
        EXPECT_TRUE (testkit::settle (processor));

        auto& slot = *processor.cabSlots[1];
        auto& parameters = slot.getNewestGear()->getParameterManager()->valueTreeState;
        auto* power = parameters.getParameter ("power");
        auto* mic = parameters.getParameter ("mic");
        if (offWhileTheMicChanges)
        {
            power->setValueNotifyingHost (0.0f);
            EXPECT_TRUE (testkit::pumpUntil ([&] { return ! slot.isOn.load(); }));
            EXPECT_TRUE (testkit::settle (processor));
        }
        mic->setValueNotifyingHost (mic->convertTo0to1 (chosenMic));
        power->setValueNotifyingHost (1.0f);
        EXPECT_TRUE (processor.getPendingWork().awaitingBlocks);
        EXPECT_TRUE (testkit::settle (processor));

        juce::AudioBuffer<float> out (2, blockSize * blocks), buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            if (b == 0)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, 0, 0.5f);
            processor.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                out.copyFrom (ch, b * blockSize, buffer, ch, 0, blockSize);
        }
        return out;
    };

    // The two responses must agree to within 1e-4 of the louder one's peak, so switching the slot
    // back on leaves no trace once settled.
    const auto switched = impulseResponse (true), stayedOn = impulseResponse (false);
    const float level = stayedOn.getMagnitude (0, 0, stayedOn.getNumSamples());
    ASSERT_GT (level, 1.0e-3f);
    float difference = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < stayedOn.getNumSamples(); ++i)
            difference = std::max (difference, std::abs (switched.getSample (ch, i) - stayedOn.getSample (ch, i)));
    EXPECT_LT (difference, 1.0e-4f * level);
}

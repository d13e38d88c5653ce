/*
 * Tests the slot's gear lifecycle and the processor's audio path. setGear stages the newest gear,
 * and the slot only swaps it in as the playing gear at the start of the next process call. The
 * slot tests cover that swap, standby gear replaced before it plays, the keep-settings store, text
 * state round trips and rejects, the power flag, and gear changes made while another thread runs
 * process. The AudioThread tests drive a whole Vessimov2AudioProcessor. They check that
 * processBlock makes no allocations and that a host automation parameter reaches the gear bound to
 * it.
 */
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "tests/core/TestGear.h"
#include "tests/testkit/TestKit.h"
#include <limits>
#include <thread>

namespace
{
struct SlotFixture : ::testing::Test
{
    SlotFixture() { installTestGear(); }
    ~SlotFixture() override { setExtraGearMaker (nullptr); }

    // Processes the fixture's 2x64 buffer in place, so a test can read the gear's effect straight
    // from buffer.
    void runBlock (Vessimov2::Vessimo& slot)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> ctx (block);
        slot.process (ctx);
    }

    juce::ThreadPool pool { 1 };
    juce::AudioBuffer<float> buffer { 2, 64 };
};

// Returns null for gear that is not TestGear; gainOf and setGain dereference the result unchecked,
// so they are only for test gear.
TestGear* asTest (GearProcessor* g)
{
    return dynamic_cast<TestGear*> (g);
}
float gainOf (GearProcessor* g)
{
    auto* p = asTest (g)->parameters.valueTreeState.getParameter ("gain");
    // Converts the normalised 0..1 value back to the 0..10 range, e.g. 0.5 reads as 5.
    return p->convertFrom0to1 (p->getValue());
}
void setGain (GearProcessor* g, float v)
{
    auto* p = asTest (g)->parameters.valueTreeState.getParameter ("gain");
    p->setValueNotifyingHost (p->convertTo0to1 (v));
}
} // namespace

TEST_F (SlotFixture, FreshSlotPlaysEmptyGear)
{
    Vessimov2::Vessimo slot (&pool, true);
    // A new slot already plays the empty gear, but it has no panel, state text or gear type yet.
    EXPECT_EQ (slot.getPlayingGear()->getName(), "None");
    EXPECT_FALSE (slot.panelBuilt);
    EXPECT_EQ (slot.getState(), "");
    EXPECT_EQ (slot.getGearType(), "");
}

TEST_F (SlotFixture, SwapHappensOnTheNextBlock)
{
    Vessimov2::Vessimo slot (&pool, true);
    slot.setGear ("Test:x2", nullptr, false);
    EXPECT_EQ (slot.getNewestGear()->getName(), "Test:x2");
    // The request only sets the newest gear; the old gear keeps playing until a block runs.
    EXPECT_EQ (slot.getPlayingGear()->getName(), "None");
    auto* outgoing = slot.getPlayingGear();
    juce::ignoreUnused (outgoing);
    buffer.clear();
    // A unit impulse at sample 0: after the block, Test:x2 must have doubled it to 2.0, which
    // proves the new gear processed that very block.
    buffer.setSample (0, 0, 1.0f);
    runBlock (slot);
    EXPECT_EQ (slot.getPlayingGear()->getName(), "Test:x2");
    EXPECT_FLOAT_EQ (buffer.getSample (0, 0), 2.0f);
    EXPECT_FALSE (slot.isSwapPending());
}

TEST_F (SlotFixture, StandbyReplacedBeforeSwapNeverPlays)
{
    Vessimov2::Vessimo slot (&pool, true);
    slot.setGear ("Test:x2", nullptr, false);
    auto* first = asTest (slot.getNewestGear());
    // Replaces the standby before any block runs.
    slot.setGear ("Test:x3", nullptr, false);
    runBlock (slot);
    EXPECT_EQ (slot.getPlayingGear()->getName(), "Test:x3");
    // The first standby was dropped without ever being processed, and the slot counts it as the
    // one replaced gear.
    EXPECT_EQ (first->processed.load(), 0);
    EXPECT_EQ (slot.getReplacedGearCount(), 1);
}

TEST_F (SlotFixture, OutgoingGearIsDeactivated)
{
    Vessimov2::Vessimo slot (&pool, true);
    slot.setGear ("Test:x2", nullptr, false);
    runBlock (slot);
    auto* playing = asTest (slot.getPlayingGear());
    slot.setGear ("Test:x3", nullptr, false);
    runBlock (slot);
    // The outgoing Test:x2 received exactly one deactivate call when Test:x3 took over.
    EXPECT_EQ (playing->deactivated.load(), 1);
}

// With keep-settings on, each gear type's state is stored when it leaves and reused when it
// returns. Trace: x2 is set to 7.5, x3 starts at its default of 5, and back on x2 the 7.5 returns;
// x3's state is stored too.
TEST_F (SlotFixture, KeepSettingsBringsGearBackAsItLeft)
{
    Vessimov2::Vessimo slot (&pool, true);
    slot.setGear ("Test:x2", nullptr, true);
    setGain (slot.getNewestGear(), 7.5f);
    slot.setGear ("Test:x3", nullptr, true);
    EXPECT_FLOAT_EQ (gainOf (slot.getNewestGear()), 5.0f);
    setGain (slot.getNewestGear(), 1.0f);
    slot.setGear ("Test:x2", nullptr, true);
    EXPECT_FLOAT_EQ (gainOf (slot.getNewestGear()), 7.5f);
    EXPECT_TRUE (slot.keptStates.contains ("Test:x3"));
}

TEST_F (SlotFixture, NonFiniteParameterIsKeptAndSavedAsItsDefault)
{
    Vessimov2::Vessimo slot (&pool, true);
    slot.setGear ("Test:x2", nullptr, true);
    // A NaN passes the parameter's range unchanged (an infinity is clamped to a bound).
    for (int round = 0; round < 2; ++round)
    {
        asTest (slot.getNewestGear())
            ->parameters.valueTreeState.getParameter ("gain")
            ->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        slot.setGear ("Test:x3", nullptr, true);
        // The kept text may not contain nan or inf, and restoring it must give gain its default of
        // 5.
        const auto kept = slot.keptStates["Test:x2"].toString();
        EXPECT_FALSE (kept.containsIgnoreCase ("nan") || kept.containsIgnoreCase ("inf")) << kept;
        slot.setGear ("Test:x2", nullptr, true);
        EXPECT_FLOAT_EQ (gainOf (slot.getNewestGear()), 5.0f);
        const auto saved = slot.getState();
        EXPECT_FALSE (saved.containsIgnoreCase ("nan") || saved.containsIgnoreCase ("inf")) << saved;
    }
}

TEST_F (SlotFixture, StateRoundTrip)
{
    Vessimov2::Vessimo slot (&pool, true);
    slot.setGear ("Test:x2", nullptr, false);
    setGain (slot.getNewestGear(), 3.0f);
    // Binds gain to automation slot 4, which must survive the round trip along with gain 3 and
    // oversampling 2.
    asTest (slot.getNewestGear())->parameters.setAutomationSlot ({ "gain", 4 });
    slot.oversampling = 2;
    const auto text = slot.getState();
    EXPECT_TRUE (text.contains ("Test:x2"));

    Vessimov2::Vessimo other (&pool, true);
    other.setFromState (text);
    EXPECT_EQ (other.getGearType(), "Test:x2");
    EXPECT_FLOAT_EQ (gainOf (other.getNewestGear()), 3.0f);
    EXPECT_EQ (asTest (other.getNewestGear())->parameters.getNumberForId ("gain"), 4);
    EXPECT_EQ (other.oversampling.load(), 2);

    // Empty or non-XML text must leave the slot as it was, so the gear type is still Test:x2.
    other.setFromState ("");
    other.setFromState ("not xml at all");
    EXPECT_EQ (other.getGearType(), "Test:x2");
}

TEST_F (SlotFixture, PowerParameterDrivesOnFlag)
{
    Vessimov2::Vessimo slot (&pool, false);
    slot.setGear ("Test:x2", nullptr, false);
    auto* power = asTest (slot.getNewestGear())->parameters.valueTreeState.getParameter ("power");
    power->setValueNotifyingHost (0.0f);
    // isOn follows the power parameter asynchronously, hence the pumping instead of an immediate
    // check.
    EXPECT_TRUE (testkit::pumpUntil ([&] { return ! slot.isOn.load(); }));
    power->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (testkit::pumpUntil ([&] { return slot.isOn.load(); }));
    // Gear without a power parameter leaves the flag where it was.
    power->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return ! slot.isOn.load(); }));
    slot.setGear ("none", nullptr, false);
    testkit::drainMessages();
    EXPECT_FALSE (slot.isOn.load());
}

TEST_F (SlotFixture, GearChangesUnderLoadAreSafe)
{
    // The message thread changes gear while another thread plays the slot.
    Vessimov2::Vessimo slot (&pool, true);
    std::atomic<bool> stop { false };
    std::atomic<long> blocks { 0 };
    // The audio thread loops over blocks while this thread issues gear changes, so swaps race
    // against process.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> local (2, 32);
            while (! stop.load())
            {
                local.clear();
                juce::dsp::AudioBlock<float> block (local);
                juce::dsp::ProcessContextReplacing<float> ctx (block);
                slot.process (ctx);
                ++blocks;
            }
        });

    // 3000 changes alternating between x2 and x3; only the newest gear has to end up playing.
    const int changes = 3000;
    for (int i = 0; i < changes; ++i)
        slot.setGear (i % 2 == 0 ? "Test:x2" : "Test:x3", nullptr, false);
    const auto last = slot.getNewestGear();
    // The last request must be served: no swap is lost.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    // Waits up to 5000 ms for the audio thread to swap in the final request.
    while (slot.getPlayingGear() != last && juce::Time::getMillisecondCounter() < deadline)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_EQ (slot.getPlayingGear(), last);
    // Confirms the audio thread really ran blocks, so the swap was not skipped.
    EXPECT_GT (blocks.load(), 0);
}

// Switches on extra processing paths before counting: test gear in pre slot 0 and post slot 4, the
// double tracker, the tuner and the calibrator. Test:x1 multiplies by 1, so the gear leaves the
// signal unchanged.
TEST (AudioThread, ProcessBlockAllocatesNothing)
{
    installTestGear();
    Vessimov2AudioProcessor p;
    p.setPlayConfigDetails (2, 2, 48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    p.preSlots[0]->setGear ("Test:x1", nullptr, false);
    p.postSlots[4]->setGear ("Test:x1", nullptr, false);
    auto* dt = p.parameters.valueTreeState.getParameter ("doubleTracker");
    dt->setValueNotifyingHost (1.0f);
    p.pitchDetector.tunerOn = true;
    p.calibrator.start();

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The fixed seed gives repeatable input, with samples in [-0.25, 0.25).
    juce::Random random (1);
    auto fill = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
    };
    fill();
    // This first block performs the gear swap and is kept out of the count.
    p.processBlock (buffer, midi); // swaps in the new gear

    long allocations = 0;
    for (int block = 0; block < 400; ++block)
    {
        fill();
        // A fresh counter for each block; the 400 block counts are summed and must total 0.
        testkit::AllocationCounter counter;
        p.processBlock (buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
    setExtraGearMaker (nullptr);
}

TEST (AudioThread, AutomationReachesTheGearsSlot)
{
    installTestGear();
    Vessimov2AudioProcessor p;
    p.prepareToPlay (44100.0, 128);
    p.preSlots[1]->setGear ("Test:x1", nullptr, false);
    auto* gear = asTest (p.preSlots[1]->getNewestGear());
    // Binds gain to automation slot 10.
    gear->parameters.setAutomationSlot ({ "gain", 10 });
    auto* a18 = p.parameters.valueTreeState.getParameter ("Automation18");
    a18->setValueNotifyingHost (1.0f);
    // Automation18 is not bound to any gain slot here, so gain keeps its default of 5.
    EXPECT_FLOAT_EQ (gainOf (gear), 5.0f);
    auto* a10 = p.parameters.valueTreeState.getParameter ("Automation10");
    a10->setValueNotifyingHost (0.2f);
    // Worked number: 0.2 on Automation10 maps onto gain's 0..10 range as 0.2 * 10 = 2. The check
    // runs straight after the call without pumping messages.
    EXPECT_NEAR (gainOf (gear), 2.0f, 1e-5f);
    setExtraGearMaker (nullptr);
}

/*
 * Checks the parameter manager, which builds a juce::AudioProcessorValueTreeState from an XML
 * parameter document, appends eighteen automation parameters, and maps parameter ids to automation
 * slots that round-trip through a semicolon-separated text form. Fixture builds a fresh manager
 * over an empty owner for each document, and param looks a parameter up by id in that manager's
 * state. Changes made on other threads reach listeners and the state tree only when the message
 * thread is woken through MessageWaker. MessageWaker coalesces many posts into one wake per client
 * and tolerates detaching during a dispatch. The empty BlankFXProcessor's defaults and
 * pass-through are covered as well.
 */
#include <gtest/gtest.h>
#include "base/ParameterManager.h"
#include "base/GearProcessor.h"
#include "base/MessageWaker.h"
#include "tests/testkit/TestKit.h"
#include <thread>

namespace
{
struct Owner : ModellingDSP::ProcessorBase
{};

// owner is declared before manager, so it is built first and is already alive when the manager's
// initialiser takes it by reference.
struct Fixture
{
    explicit Fixture (const char* doc) : manager (owner, "TestSet", doc) {}
    Owner owner;
    KorvaneBase::ParameterManager manager;

    juce::RangedAudioParameter* param (const char* id) { return manager.valueTreeState.getParameter (id); }
};
} // namespace

TEST (ParameterDocument, AttributeDefaultsAndTypes)
{
    // The element name is matched without regard to case (PARAMETER counts), and other element
    // names are skipped. A bool type makes no parameter, yet its id is still listed.
    Fixture f (R"(<Parameters>
        <parameter id="plain"/>
        <PARAMETER id="count" type="int" min="0" max="4" default="2.7" label="Count"/>
        <parameter id="odd" type="bool" label="Odd"/>
        <other id="skipped"/>
        <parameter id="vol" min="-70" max="26" default="0" centre="0"/>
      </Parameters>)");

    // Document order, then the eighteen automation parameters.
    ASSERT_EQ (f.manager.parameterIds.size(), 4 + 18);
    // Ids keep document order.
    EXPECT_EQ (f.manager.parameterIds[0], "plain");
    EXPECT_EQ (f.manager.parameterIds[1], "count");
    EXPECT_EQ (f.manager.parameterIds[2], "odd"); // listed, though no parameter is made
    EXPECT_EQ (f.manager.parameterLabels[1], "Count");
    EXPECT_EQ (f.param ("odd"), nullptr);
    EXPECT_EQ (f.param ("skipped"), nullptr);

    auto* plain = dynamic_cast<juce::AudioParameterFloat*> (f.param ("plain"));
    ASSERT_NE (plain, nullptr);
    // A parameter without a label has an empty name.
    EXPECT_EQ (plain->getName (100), "");
    // With no attributes the range is 0 to 1 with a step of 0.01 and a default of 0.
    EXPECT_FLOAT_EQ (plain->range.start, 0.0f);
    EXPECT_FLOAT_EQ (plain->range.end, 1.0f);
    EXPECT_FLOAT_EQ (plain->range.interval, 0.01f);
    EXPECT_FLOAT_EQ (plain->get(), 0.0f);

    auto* count = dynamic_cast<juce::AudioParameterInt*> (f.param ("count"));
    ASSERT_NE (count, nullptr);
    EXPECT_EQ (count->getRange().getStart(), 0);
    EXPECT_EQ (count->getRange().getEnd(), 4);
    EXPECT_EQ (count->get(), 2); // 2.7 truncates

    auto* vol = dynamic_cast<juce::AudioParameterFloat*> (f.param ("vol"));
    ASSERT_NE (vol, nullptr);
    // The centre attribute sets the skew so that the normalised midpoint maps to the centre: skew
    // is ln 0.5 over ln((centre − min) / (max − min)), here ln 0.5 over ln(70 / 96). So 0.5 maps
    // to about 0 dB.
    EXPECT_FLOAT_EQ (vol->range.skew, -0.6931472f / std::log (70.0f / 96.0f));
    EXPECT_NEAR (vol->range.convertFrom0to1 (0.5f), 0.0f, 1e-3f);

    for (int i = 1; i <= 18; ++i)
    {
        const auto id = "Automation" + juce::String (i);
        // The four document ids fill indices 0 to 3, so Automation1 sits at index 4.
        EXPECT_EQ (f.manager.parameterIds[3 + i], id);
        EXPECT_EQ (f.manager.parameterLabels[3 + i], "Automation " + juce::String (i));
        auto* a = dynamic_cast<juce::AudioParameterFloat*> (f.param (id.toRawUTF8()));
        ASSERT_NE (a, nullptr);
        EXPECT_FLOAT_EQ (a->range.start, 0.0f);
        EXPECT_FLOAT_EQ (a->range.end, 1.0f);
        EXPECT_FLOAT_EQ (a->get(), 0.0f);
    }
}

TEST (ParameterDocument, DefaultsOutsideTheirRangeAreClamped)
{
    // A default above the range (3.02 against a maximum of 1) lands on 1, and an int default below
    // it (−3 against a minimum of 1) lands on 1.
    Fixture f (R"(<Parameters><parameter id="test2" min="0" max="1" default="3.02"/>
                  <parameter id="low" type="int" min="1" max="4" default="-3"/></Parameters>)");
    EXPECT_FLOAT_EQ (dynamic_cast<juce::AudioParameterFloat*> (f.param ("test2"))->get(), 1.0f);
    EXPECT_EQ (dynamic_cast<juce::AudioParameterInt*> (f.param ("low"))->get(), 1);
}

TEST (ParameterDocument, UnreadableDocumentStillHasAutomation)
{
    // An unparseable document still produces the eighteen automation ids and nothing else.
    Fixture f ("<not xml");
    EXPECT_EQ (f.manager.parameterIds.size(), 18);
}

TEST (AutomationSlots, AssignReplaceAndText)
{
    Fixture f (R"(<Parameters><parameter id="gain" max="10"/><parameter id="bass" max="10"/></Parameters>)");
    auto& m = f.manager;
    // With no entries the text form is empty.
    EXPECT_EQ (m.getAutomationDataText(), "");
    m.setAutomationSlot ({ "gain", 3 });
    // Assigning an id again replaces its slot instead of adding an entry, so one entry remains, on
    // slot 5.
    m.setAutomationSlot ({ "gain", 5 });
    EXPECT_EQ (m.getAutomationSlots().size(), 1);
    EXPECT_EQ (m.getNumberForId ("gain"), 5);
    m.setAutomationSlot ({ "gain", 0 }); // "Remove Automation" keeps the entry
    // The text alternates id and slot, separated by semicolons, in the order the entries were
    // added.
    EXPECT_EQ (m.getAutomationDataText(), "gain;0");
    m.setAutomationSlot ({ "gain", 3 });
    m.setAutomationSlot ({ "bass", 0 });
    EXPECT_EQ (m.getAutomationDataText(), "gain;3;bass;0");
    // An id with no entry reports slot 0.
    EXPECT_EQ (m.getNumberForId ("treble"), 0);
}

TEST (AutomationSlots, TextFormsAreRead)
{
    struct Case
    {
        const char* text;
        const char* gain;
        const char* bass;
    };
    // Worked through: a trailing empty slot token or a missing one both give bass slot 0, a single
    // pair leaves bass with no entry, and empty text gives no entries at all.
    const Case cases[] = {
        { "gain;3;bass;", "3", "0" },
        { "gain;3;bass", "3", "0" }, // odd token count: last id gets 0
        { "gain;7", "7", "none" },
        { "", "none", "none" },
    };
    for (auto& c : cases)
    {
        Fixture f (R"(<Parameters><parameter id="gain" max="10"/><parameter id="bass" max="10"/></Parameters>)");
        f.manager.setAutomationDataFromText (c.text);
        auto slots = f.manager.getAutomationSlots();
        // Returns "none" when no entry names the id, which tells an absent entry apart from one on
        // slot 0.
        auto find = [&] (const char* id) -> juce::String
        {
            for (auto& e : slots)
                if (e.parameterId == id)
                    return juce::String (e.slot);
            return "none";
        };
        EXPECT_EQ (find ("gain"), c.gain) << c.text;
        EXPECT_EQ (find ("bass"), c.bass) << c.text;
    }
}

TEST (AutomationSlots, LongIdsSurviveTheTextForm)
{
    Fixture f (R"(<Parameters><parameter id="aVeryLongParameterIdentifierIndeed" max="10"/></Parameters>)");
    // The long id and slot 12 written as text by one manager are read back intact by another.
    f.manager.setAutomationSlot ({ "aVeryLongParameterIdentifierIndeed", 12 });
    Fixture g (R"(<Parameters><parameter id="aVeryLongParameterIdentifierIndeed" max="10"/></Parameters>)");
    g.manager.setAutomationDataFromText (f.manager.getAutomationDataText());
    EXPECT_EQ (g.manager.getNumberForId ("aVeryLongParameterIdentifierIndeed"), 12);
}

TEST (AutomationSlots, ValueReachesOnlyItsSlot)
{
    Fixture f (
        R"(<Parameters><parameter id="gain" max="10" interval="0"/><parameter id="bass" max="10" default="1"/></Parameters>)");
    f.manager.setAutomationSlot ({ "gain", 10 });
    f.manager.setAutomationSlot ({ "bass", 18 });
    // Slot 10 moves only gain, to half of 0 to 10, which is 5. bass, on slot 18, keeps its default
    // of 1 until its own slot is driven.
    f.manager.setAutomationValue (10, 0.5f);
    EXPECT_NEAR (f.param ("gain")->convertFrom0to1 (f.param ("gain")->getValue()), 5.0f, 1e-5f);
    EXPECT_NEAR (f.param ("bass")->convertFrom0to1 (f.param ("bass")->getValue()), 1.0f, 1e-5f);
    f.manager.setAutomationValue (18, 1.0f);
    EXPECT_NEAR (f.param ("bass")->convertFrom0to1 (f.param ("bass")->getValue()), 10.0f, 1e-5f);
    f.manager.setAutomationValue (7, 1.0f); // nobody on slot 7
    EXPECT_NEAR (f.param ("gain")->convertFrom0to1 (f.param ("gain")->getValue()), 5.0f, 1e-5f);
}

TEST (GearBase, EmptyGearAndDefaults)
{
    // The blank effect is named "None" and returns no parameter manager, yet it has its own
    // parameter list starting with power. It has one input and one output bus, and process leaves
    // the block unchanged, so the 0.25 sample survives.
    BlankFXProcessor blank;
    EXPECT_EQ (blank.getName(), "None");
    EXPECT_EQ (blank.getDisplayName(), "None");
    EXPECT_EQ (blank.getParameterManager(), nullptr);
    EXPECT_EQ (blank.parameters.parameterIds[0], "power");
    blank.setBpm (97);
    EXPECT_EQ (blank.bpm.load(), 97);
    EXPECT_EQ (blank.getCustomEditor(), nullptr);
    EXPECT_EQ (blank.getBusCount (true), 1);
    EXPECT_EQ (blank.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (blank.getBus (false, 0)->getName(), "Output");

    juce::AudioBuffer<float> buffer (2, 16);
    buffer.setSample (0, 3, 0.25f);
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> ctx (block);
    blank.process (ctx);
    EXPECT_EQ (buffer.getSample (0, 3), 0.25f);
}

TEST (ParameterManager, ChangesFromAnotherThreadReachListenersWithoutATimer)
{
    Fixture f (R"(<Parameters><parameter id="gain" min="0" max="10" default="5"/></Parameters>)");
    struct Listener : juce::AudioProcessorParameter::Listener
    {
        std::atomic<int> heard { 0 };
        void parameterValueChanged (int, float) override { ++heard; }
        void parameterGestureChanged (int, bool) override {}
    } listener;
    auto* gain = f.param ("gain");
    ASSERT_NE (gain, nullptr);
    gain->addListener (&listener);

    // The other thread only flags the change; the message thread is woken for it.
    std::thread audio ([&] { f.manager.setValueFromAnyThread (*gain, 0.8f); });
    audio.join();
    // Nothing has been heard right after the join; the listener is called only once the message
    // thread is pumped, and pumpUntil waits for that single call.
    EXPECT_EQ (listener.heard.load(), 0);
    EXPECT_TRUE (testkit::pumpUntil ([&] { return listener.heard.load() == 1; }));
    EXPECT_NEAR (gain->getValue(), 0.8f, 1e-6f);
    gain->removeListener (&listener);
}

TEST (ParameterManager, StateTreeFollowsChangesWithoutJucePolling)
{
    Fixture f (R"(<Parameters><parameter id="gain" min="0" max="10" default="5"/></Parameters>)");
    auto& state = f.manager.valueTreeState;
    auto* gain = f.param ("gain");
    ASSERT_NE (gain, nullptr);
    // JUCE's tree polls its parameters on a timer of its own (a private base); here it rests.
    EXPECT_FALSE (((juce::Timer&) state).isTimerRunning());

    // Reads gain's stored value from the state tree child whose id property is "gain".
    auto treeValue = [&] { return (float) state.state.getChildWithProperty ("id", "gain")["value"]; };
    const auto shown = state.getParameterAsValue ("gain"); // as a settings row refers to it
    EXPECT_FLOAT_EQ (treeValue(), 5.0f);

    struct Case
    {
        const char* how;
        std::function<void (float)> set;
        bool notifies; // the deferred form tells the tree only on the message thread
    };
    const Case cases[] = {
        { "message thread, notifying", [&] (float v) { gain->setValueNotifyingHost (v); }, true },
        { "other thread, notifying", [&] (float v) { std::thread ([&] { gain->setValueNotifyingHost (v); }).join(); },
          true },
        { "other thread, deferred",
          [&] (float v) { std::thread ([&] { f.manager.setValueFromAnyThread (*gain, v); }).join(); }, false },
    };
    // Each case adds 0.2, so the three cases set 0.3, 0.5 and 0.7 normalised. Each differs from
    // the one before, so a tree left stale by a case would fail the check.
    float normalised = 0.1f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.how);
        normalised += 0.2f;
        c.set (normalised);
        const float expected = gain->convertFrom0to1 (normalised);
        // One wake of the message thread brings the tree and the values read from it along.
        KorvaneBase::MessageWaker::dispatchPending();
        EXPECT_FLOAT_EQ (treeValue(), expected);
        EXPECT_FLOAT_EQ ((float) shown.getValue(), expected);
        // After the dispatch no tree flush is left queued.
        EXPECT_FALSE (f.manager.isTreeFlushPending());

        // A saved state sees a notified change at once, before any wake (copyState writes it first).
        c.set (0.05f);
        // The deferred case skips this check, because the tree hears that change only on the
        // message thread.
        if (c.notifies)
            EXPECT_FLOAT_EQ ((float) state.copyState().getChildWithProperty ("id", "gain")["value"],
                             gain->convertFrom0to1 (0.05f));
        // Flushes the 0.05 change so the next case starts from a settled tree.
        KorvaneBase::MessageWaker::dispatchPending();
    }
    // The tree's own timer is still not running after every case, so the updates came through the
    // waker and not through polling.
    EXPECT_FALSE (((juce::Timer&) state).isTimerRunning());
}

TEST (MessageWaker, PostsFromAnyThreadWakeEveryAttachedClientOncePerWake)
{
    struct Client : KorvaneBase::MessageWaker::Client
    {
        int wakes = 0;
        void handleWake() override { ++wakes; }
    } a, b;
    KorvaneBase::MessageWaker::attach (a);
    KorvaneBase::MessageWaker::attach (b);
    // Clears any wake left pending from earlier work; the counters are then reset so only this
    // test's posts count.
    KorvaneBase::MessageWaker::dispatchPending();
    a.wakes = b.wakes = 0;

    std::thread other (
        []
        {
            // A hundred posts from one other thread, all made before the message thread runs.
            for (int i = 0; i < 100; ++i)
                KorvaneBase::MessageWaker::post();
        });
    other.join();
    EXPECT_TRUE (testkit::pumpUntil ([&] { return a.wakes > 0 && b.wakes > 0; }));
    // A hundred posts before the message thread looked: one wake.
    EXPECT_EQ (a.wakes, 1);

    // A client detached from inside another's wake is not called after it.
    struct Detacher : KorvaneBase::MessageWaker::Client
    {
        KorvaneBase::MessageWaker::Client* victim = nullptr;
        void handleWake() override { KorvaneBase::MessageWaker::detach (*victim); }
    } detacher;
    // a and b are removed so that only b and the detacher take part below.
    KorvaneBase::MessageWaker::detach (a);
    KorvaneBase::MessageWaker::detach (b);
    detacher.victim = &b;
    // The list runs from its newest client: the detacher goes first.
    KorvaneBase::MessageWaker::attach (b);
    KorvaneBase::MessageWaker::attach (detacher);
    b.wakes = 0;
    KorvaneBase::MessageWaker::post();
    KorvaneBase::MessageWaker::dispatchPending();
    // b is never called, because the detacher removes it during the same dispatch, before b's
    // turn.
    EXPECT_EQ (b.wakes, 0);
    // Leaves no client from this test attached.
    KorvaneBase::MessageWaker::detach (detacher);
}

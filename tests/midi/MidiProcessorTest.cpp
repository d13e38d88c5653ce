/*
 * Tests the MIDI path of a prepared processor: how controller, bank select and program change
 * messages move mapped parameters, drive MIDI learn and queue scene loads, and that processBlock
 * allocates nothing while doing this work. The fixture empties both ini files before it builds the
 * processor, so no saved map carries over, and it records every scene load the manager passes to
 * onSceneLoad. send hands messages straight to processMidi, with no audio. Scene loads run on the
 * message thread, so tests pump it before counting loads.
 */
#include <gtest/gtest.h>
#include "core/PluginProcessor.h"
#include "tests/testkit/TestKit.h"

namespace
{
struct MidiFixture : ::testing::Test
{
    MidiFixture()
    {
        MidiManager::getMidiIniFile().replaceWithText ("");
        MidiManager::getScenesIniFile().replaceWithText ("");
        // Built after the files are emptied, so its MidiManager starts with an empty map and an
        // empty scene list.
        processor = std::make_unique<Vessimov2AudioProcessor>();
        processor->prepareToPlay (44100.0, 64);
        midiManager().onSceneLoad = [this] (const juce::File& f) { loadedScenes.add (f); };
    }
    ~MidiFixture() override
    {
        // The processor is destroyed before the files are deleted, so anything it writes on the
        // way out is removed as well.
        processor.reset();
        MidiManager::getMidiIniFile().deleteFile();
        MidiManager::getScenesIniFile().deleteFile();
    }

    MidiManager& midiManager() { return processor->midiManager; }

    void send (std::initializer_list<juce::MidiMessage> messages)
    {
        juce::MidiBuffer buffer;
        // Events go at consecutive sample positions, so the buffer keeps them in the order given.
        int position = 0;
        for (auto& m : messages)
            buffer.addEvent (m, position++);
        processor->midiProcessor.processMidi (buffer, midiManager(), processor->parameters, processor->presetManager,
                                              44100.0f, 64);
    }

    static juce::MidiMessage cc (int controller, int value)
    {
        return juce::MidiMessage::controllerEvent (1, controller, value);
    }
    static juce::MidiMessage program (int number) { return juce::MidiMessage::programChange (1, number); }

    // Reads the normalised 0..1 value, which is the scale mapped controllers set.
    float normalised (const char* id) { return processor->parameters.valueTreeState.getParameter (id)->getValue(); }
    void map (const char* label, int number) { midiManager().setControllerForParameter (label, number); }

    std::unique_ptr<Vessimov2AudioProcessor> processor;
    juce::Array<juce::File> loadedScenes;
};
} // namespace

TEST (MidiNumbers, ProgramNumbersJoinTheDecimalTexts)
{
    struct Case
    {
        int msb, lsb, program, number;
    };
    // The number joins the decimal texts of bank MSB, bank LSB and program, dropping parts that
    // are zero at the front. So 1,0,5 gives "1"+"0"+"5" = 105, 0,10,0 gives "10"+"0" = 100, and
    // 0,0,5 gives 5.
    const Case cases[] = {
        { 1, 0, 5, 105 }, { 0, 0, 5, 5 },    { 2, 12, 7, 2127 },           { 1, 2, 3, 123 },
        { 0, 0, 0, 0 },   { 0, 10, 0, 100 }, { 127, 127, 127, 127127127 },
    };
    for (auto& c : cases)
        EXPECT_EQ (MidiProcessor::programNumber (c.msb, c.lsb, c.program), c.number)
            << c.msb << " " << c.lsb << " " << c.program;
}

TEST_F (MidiFixture, BankSelectSetsTheBanksOnly)
{
    // Controllers 0 and 32 are mapped as well, to show that bank select messages never reach the
    // parameters mapped to them.
    map ("Amp Power", 105);
    map ("Pre Section Power", 0);
    map ("Post Section Power", 32);

    send ({ program (5) }); // fresh: banks 1 and 0 give 105
    // The program change on 105 drives Amp Power to 0.
    EXPECT_EQ (normalised ("amp"), 0.0f);
    midiManager().startLearn ("Routing");
    // Bank select to 0 and 0 leaves the parameters on 0 and 32 at 1 and uses up no armed learn.
    // learnTarget still holds 4, which is Routing's index.
    send ({ cc (0, 0), cc (32, 0) });
    EXPECT_EQ (normalised ("pre"), 1.0f);
    EXPECT_EQ (normalised ("post"), 1.0f);
    EXPECT_EQ (midiManager().learnTarget.load(), 4); // controllers 0 and 32 are never learned
    send ({ program (5) });
    // With both banks now 0, program 5 gives number 5, and the armed learn stores it for Routing.
    EXPECT_EQ (midiManager().midiNumbers.get (4, 0), 5);
}

TEST_F (MidiFixture, ControllersSetAndProgramChangesToggle)
{
    map ("Automation 1", 20);
    map ("Automation 2", 20);
    // One controller can drive several parameters. Value 127 gives 1 and value 64 gives 64/127.
    send ({ cc (20, 127) });
    EXPECT_EQ (normalised ("Automation1"), 1.0f);
    EXPECT_EQ (normalised ("Automation2"), 1.0f);
    send ({ cc (20, 64) });
    EXPECT_FLOAT_EQ (normalised ("Automation1"), 64.0f / 127.0f);

    // Both banks set to 0, so program 20 gives number 20.
    send ({ cc (0, 0), cc (32, 0) });
    send ({ program (20) }); // 64/127 is not 0: becomes 0
    EXPECT_EQ (normalised ("Automation1"), 0.0f);
    send ({ program (20) });
    EXPECT_EQ (normalised ("Automation1"), 1.0f);
    // Any value other than 0 counts as on, so the next toggle takes 0.5 to 0.
    processor->parameters.valueTreeState.getParameter ("Automation1")->setValueNotifyingHost (0.5f);
    send ({ program (20) });
    EXPECT_EQ (normalised ("Automation1"), 0.0f);

    // Other messages and unmapped numbers change nothing.
    send ({ juce::MidiMessage::noteOn (1, 20, 1.0f), juce::MidiMessage::pitchWheel (1, 100), cc (21, 99) });
    EXPECT_EQ (normalised ("Automation1"), 0.0f);
}

TEST_F (MidiFixture, LearnedNumbersActAtOnce)
{
    midiManager().startLearn ("Cab Mix");
    // The learning message takes effect at once: Cab Mix is mapped to 22 and is also set to 1 by
    // the value 127.
    send ({ cc (22, 127) });
    EXPECT_EQ (midiManager().midiNumbers.get (9, 0), 22);
    EXPECT_EQ (normalised ("cabmix"), 1.0f);
    midiManager().serveSceneRequests(); // no scene yet: nothing to load

    // A scene learning a number a parameter uses stays armed; nothing loads; the parameter moves.
    auto file = testkit::freshFolder ("midi").getChildFile ("Scene.kvpreset");
    file.create();
    const MidiScene scene { file, -1 };
    midiManager().scenes.add (scene);
    midiManager().scenes.add ({ file, 22 });
    midiManager().startSceneLearn (scene);
    send ({ cc (22, 0) });
    midiManager().serveSceneRequests();
    EXPECT_EQ (midiManager().learnTarget.load(), -2);
    EXPECT_TRUE (loadedScenes.isEmpty());
    EXPECT_EQ (normalised ("cabmix"), 0.0f);

    // A free number is learned and loads the scene with the same message.
    send ({ cc (23, 5) });
    EXPECT_EQ (midiManager().learnTarget.load(), -1);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return loadedScenes.size() == 1; }));
    EXPECT_EQ (midiManager().getSceneNumber (scene), 23);
}

TEST_F (MidiFixture, EveryMessageOfASceneNumberLoadsIt)
{
    auto file = testkit::freshFolder ("midi").getChildFile ("Scene.kvpreset");
    file.create();
    midiManager().scenes.add ({ file, 30 });
    send ({ cc (30, 1) });
    send ({ cc (30, 100), cc (31, 100) });
    // cc 30 loads the scene whatever its value, and cc 31 loads nothing.
    ASSERT_TRUE (testkit::pumpUntil ([&] { return loadedScenes.size() == 2; }));
    // Draining the message loop afterwards checks that no third load turns up late.
    testkit::drainMessages();
    EXPECT_EQ (loadedScenes.size(), 2);
}

TEST_F (MidiFixture, AudioThreadWorkAllocatesNothing)
{
    map ("Automation 4", 20);
    map ("Routing", 21);
    auto file = testkit::freshFolder ("midi").getChildFile ("Scene.kvpreset");
    file.create();
    midiManager().scenes.add ({ file, 30 });
    midiManager().onSceneLoad = nullptr;

    juce::MidiBuffer buffer;
    // One block holds bank select, a program change, mapped controllers, a scene controller and a
    // SysEx message, so every kind of message this file tests passes through processBlock.
    buffer.addEvent (cc (0, 2), 0);
    buffer.addEvent (cc (32, 12), 1);
    buffer.addEvent (program (7), 2);
    buffer.addEvent (cc (20, 90), 3);
    buffer.addEvent (cc (21, 30), 4);
    buffer.addEvent (cc (30, 1), 5);
    buffer.addEvent (juce::MidiMessage::createSysExMessage ("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a", 10), 6);
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();

    long allocations = 0;
    for (int i = 0; i < 50; ++i)
    {
        // Learning is armed outside the counted span, switching targets each time, so every block
        // does learn work.
        midiManager().startLearn (i % 2 == 0 ? "Automation 5" : "Gate Threshold");
        // Only allocations during processBlock are counted.
        testkit::AllocationCounter counter;
        processor->processBlock (audio, buffer);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
}

TEST (MidiScenes, SceneLoadAppliesTheStateAndDiesWithTheProcessor)
{
    // A preset with another name and routing, bound to controller 40.
    auto source = std::make_unique<Vessimov2AudioProcessor>();
    auto* routing = source->parameters.valueTreeState.getParameter ("routing");
    // Routing is set to 0 so that the scene's effect can be seen after the load.
    routing->setValueNotifyingHost (routing->convertTo0to1 (0.0f));
    auto file = testkit::freshFolder ("midi").getChildFile ("Clean Scene.kvpreset");
    ASSERT_TRUE (source->presetManager.savePresetFile (file));
    source.reset();

    auto processor = std::make_unique<Vessimov2AudioProcessor>();
    processor->prepareToPlay (44100.0, 64);
    processor->midiManager.scenes.add ({ file, 40 });
    juce::AudioBuffer<float> audio (2, 64);
    audio.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 40, 127), 0);
    processor->processBlock (audio, midi);
    // Straight after the block the preset is not loaded yet, because the load waits for the
    // message thread.
    EXPECT_EQ (processor->presetManager.presetName, "PRESETS");
    ASSERT_TRUE (testkit::pumpUntil ([&] { return processor->presetManager.presetName == "Clean Scene"; }));
    EXPECT_EQ (processor->routing.load(), 0);

    // A request still queued when the processor goes is never served.
    processor->processBlock (audio, midi);
    processor.reset();
    testkit::drainMessages();
    // There is no fixture here, so the test removes the ini files itself.
    MidiManager::getMidiIniFile().deleteFile();
    MidiManager::getScenesIniFile().deleteFile();
}

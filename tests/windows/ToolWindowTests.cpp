/*
 * Tests the tuner, calibrator, module settings list and file dialog windows by driving each
 * directly, through its timer, buttons, values and the FakeUser hooks, with no real dialogs. Each
 * test builds its window at a fixed size and checks texts, child bounds and the state behind the
 * window. The calibrator tests read and set the calibrator's atomics the way the audio thread
 * would. The FakeUser in each test that needs one catches every chooser request, queued answer and
 * open-folder call while it lives.
 */
#include "tests/windows/WindowsKit.h"

using namespace windows;

TEST (Tuner, NotesFrequenciesAndTheSmoothedNeedle)
{
    std::atomic<float> frequency { 440.0f };
    std::atomic<bool> enabled { true };
    TunerGUI tuner (frequency, enabled);
    tuner.setSize (340, 340);
    tuner.updateReading();
    EXPECT_EQ (tuner.noteText(), "A4");
    EXPECT_EQ (TunerGUI::frequencyText (440.0f), "440.0 Hz");
    // At 1000 Hz and above the text switches to kHz with two decimals, so 1234.5 shows as 1.23.
    EXPECT_EQ (TunerGUI::frequencyText (1234.5f), "1.23 Khz");
    // 999.94 rounds to 999.9 and stays below 1000, so it is still shown in Hz.
    EXPECT_EQ (TunerGUI::frequencyText (999.94f), "999.9 Hz");
    EXPECT_EQ (tuner.referenceSelector.getBounds(), juce::Rectangle<int> (130, 274, 80, 30));

    frequency = 446.0f;
    for (int i = 0; i < 62; ++i)
        tuner.updateReading();
    // The needle is smoothed, so it takes repeated readings to approach 1200·log2(446/440) ≈ 23.45
    // cents.
    EXPECT_NEAR (tuner.displayedCents, 1200.0f * std::log2 (446.0f / 440.0f), 0.05f);

    // Below the lowest C, and no pitch: no note.
    frequency = -1.0f;
    tuner.updateReading();
    EXPECT_EQ (tuner.noteText(), "");

    // Disabled: the timer leaves the reading alone.
    frequency = 220.0f;
    enabled = false;
    // While disabled, the timer does not call updateReading, so the empty note from the pitchless
    // reading stays.
    tuner.timerCallback();
    EXPECT_EQ (tuner.noteText(), "");
    enabled = true;
    tuner.timerCallback();
    EXPECT_EQ (tuner.noteText(), "A3");

    // A synchronous notification makes the selector change referencePitch at once, before the next
    // reading.
    tuner.referenceSelector.setSelectedId (2, juce::sendNotificationSync);
    frequency = 432.0f;
    tuner.updateReading();
    EXPECT_EQ (tuner.referencePitch, 432.0f);
    // With the reference at 432 Hz, a 432 Hz input reads as A4.
    EXPECT_EQ (tuner.noteText(), "A4");

    // 0.8 falls exactly in the middle of colourRange.
    EXPECT_NEAR (tuner.colourRange.convertTo0to1 (0.8f), 0.5f, 1.0e-3f);
}

TEST (Calibrator, ThreeStatesAndProgressAsAFraction)
{
    Rig rig;
    auto& calibrator = rig.processor->calibrator;
    CalibratorGUI gui (calibrator);
    gui.setSize (400, 280);
    EXPECT_EQ (gui.calibrateButton.getBounds(), juce::Rectangle<int> (310, 245, 82, 27));
    EXPECT_EQ (gui.resetButton.getBounds(), juce::Rectangle<int> (6, 245, 82, 27));
    EXPECT_TRUE (gui.stateText().startsWith ("Input Gain Calibrator\n\n\n1) Turn your guitar volume pot to max"));

    gui.calibrateButton.triggerClick();
    testkit::drainMessages();
    EXPECT_TRUE (calibrator.armed.load());
    EXPECT_EQ (gui.stateText(), "Calibrating ...\n\n\nCurrent average is -100.00 dB");
    // Half the windows accepted fill half the bar, whose full width is the window minus 20 px:
    // (400 − 20) / 2 = 190.
    calibrator.accepted = Calibrator::windowCount / 2;
    EXPECT_EQ (gui.progressWidth(), (400 - 20) / 2);
    calibrator.average = -28.79f;
    EXPECT_EQ (gui.stateText(), "Calibrating ...\n\n\nCurrent average is -28.79 dB");
    // The snapshot is taken at the −28.79 dB average set just above.
    gallery::savePicture (gallery::snapshot (gui), "window-calibrator-measuring");

    calibrator.finished = true;
    calibrator.armed = false;
    calibrator.average = -12.5f;
    calibrator.adjustment = 3.25f;
    EXPECT_EQ (gui.stateText(), "Calibrated ...\n\nCalibrated level is -12.50 dB\n\nLevel adjustment is 3.25 dB\n\n");
    gallery::savePicture (gallery::snapshot (gui), "window-calibrator-done");

    // Once finished, reset clears the state at once, so the progress bar returns to 0.
    gui.resetButton.triggerClick();
    testkit::drainMessages();
    EXPECT_FALSE (calibrator.finished.load());
    EXPECT_TRUE (gui.stateText().startsWith ("Input Gain Calibrator"));
    EXPECT_EQ (gui.progressWidth(), 0);
}

TEST (Calibrator, ResetWhileMeasuringStartsOverOnTheAudioThread)
{
    Rig rig;
    auto& c = rig.processor->calibrator;
    c.start();
    const int window = c.window.getNumSamples();
    for (int i = 0; i < 2 * window; ++i)
        c.process (0.5f); // the audio thread's part
    ASSERT_EQ (c.accepted.load(), 2);

    // reset while armed is only a request: accepted keeps its count until the next process call.
    c.reset(); // measuring: only a request, the measurement goes on from the start
    EXPECT_TRUE (c.armed.load());
    EXPECT_EQ (c.accepted.load(), 2);
    // The first sample after the request clears accepted to 0 and average to −100 dB, and
    // measuring stays armed.
    c.process (0.5f);
    EXPECT_EQ (c.accepted.load(), 0);
    EXPECT_EQ (c.average.load(), -100.0f);
    EXPECT_TRUE (c.armed.load());

    // This many samples is enough for every window to be accepted, so the calibrator finishes and
    // disarms.
    for (int i = 0; i < (Calibrator::windowCount + 1) * window + 1; ++i)
        c.process (0.5f);
    ASSERT_TRUE (c.finished.load());
    EXPECT_FALSE (c.armed.load());
    c.start(); // done: cleared at once and armed again
    EXPECT_FALSE (c.finished.load());
    EXPECT_EQ (c.accepted.load(), 0);
    EXPECT_TRUE (c.armed.load());
}

TEST (ModuleSettings, RowsFollowTheRecordsAndBindTheirValues)
{
    ParameterListComponent list;
    list.setSize (550, 330);
    SettingsPanelGroup empty;
    list.setItems (empty);
    // An empty list still leaves the container 40 px high.
    EXPECT_EQ (list.container.getHeight(), 40);

    juce::Value level (50.0), mode (1);
    SettingsPanelGroup group;
    ModuleSettings label;
    label.type = "Label";
    label.text = "Power Amp";
    group.add (label);
    ModuleSettings slider;
    slider.type = "Slider";
    slider.text = "Level";
    slider.value.referTo (level);
    slider.maximum = 200.0;
    slider.defaultValue = 100.0f;
    slider.interval = 1.0f;
    group.add (slider);
    ModuleSettings bogus;
    bogus.type = "slider"; // not a kind: skipped
    group.add (bogus);
    ModuleSettings option;
    option.type = "Option";
    option.options = { "Normal", "Beta" };
    option.value.referTo (mode);
    group.add (option);
    list.setItems (group);

    // setItems takes the records out of the group and leaves it empty.
    EXPECT_TRUE (group.isEmpty());
    ASSERT_EQ (list.items.size(), 3);
    // Rows are 40 px apart from y = 2, with a 2 px inset on each side, so each is 546 wide; three
    // rows give 3·40 + 40 = 160.
    EXPECT_EQ (list.items[0]->getY(), 2);
    EXPECT_EQ (list.items[1]->getY(), 42);
    EXPECT_EQ (list.items[2]->getBounds(), juce::Rectangle<int> (2, 82, 546, 36));
    EXPECT_EQ (list.container.getHeight(), 160);

    // The slider is the row's first child, and it is bound both ways to the level Value.
    auto* s = dynamic_cast<juce::Slider*> (list.items[1]->getChildComponent (0));
    ASSERT_NE (s, nullptr);
    EXPECT_EQ (s->getValue(), 50.0);
    s->setValue (120.0);
    EXPECT_EQ ((double) level.getValue(), 120.0);
    level = 30.0;
    EXPECT_EQ (s->getValue(), 30.0);

    auto* second = dynamic_cast<juce::ToggleButton*> (list.items[2]->getChildComponent (1));
    auto* first = dynamic_cast<juce::ToggleButton*> (list.items[2]->getChildComponent (0));
    ASSERT_NE (first, nullptr);
    // Mode 1 selects the second option, so the second toggle starts on.
    EXPECT_TRUE (second->getToggleState());
    first->triggerClick();
    testkit::drainMessages();
    EXPECT_EQ ((int) mode.getValue(), 0);
}

TEST (FileDialogs, DataSubFoldersAndAnswersWithoutADialog)
{
    for (auto [path, name] : { std::pair { getMidiFolder(), "Midi" }, std::pair { getSceneFolder(), "Scene" } })
    {
        EXPECT_TRUE (path.endsWith ("/"));
        EXPECT_EQ (path, getUserDataFolder() + name + "/");
        EXPECT_TRUE (juce::File (path).isDirectory());
    }

    FakeUser user;
    juce::StringArray got;
    // No answer is queued, so the fake user cancels and the callback never runs.
    chooseFileToSave ("Save Midi Preset", getMidiFolder(), "*.kvmidi", [&got] (juce::String p) { got.add (p); });
    EXPECT_TRUE (got.isEmpty()); // cancelled: nothing called
    user.answers.add ("/tmp/x.kvmidi");
    chooseFileToOpen ("Load Midi Preset", getMidiFolder(), "*.kvmidi", [&got] (juce::String p) { got.add (p); });
    EXPECT_EQ (got, juce::StringArray { "/tmp/x.kvmidi" });
    // Each request is recorded as title|folder|patterns|save or open.
    EXPECT_EQ (user.requests[0], "Save Midi Preset|" + getMidiFolder() + "|*.kvmidi|save");

    // A folder that does not exist is not handed to the file manager.
    EXPECT_FALSE (UiHooks::openFolder (juce::File ("/no/such/folder")));
    EXPECT_TRUE (user.opened.isEmpty());
}

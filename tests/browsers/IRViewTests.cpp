// The impulse-response loader's panel: layout, drops, the 200 ms state copy, the name
// following the gear, the browser's arrows and a dropped response playing.
#include "cabinet/AudioDecode.h"
#include "cabinet/IRLoaderView.h"
#include "base/DataFolders.h"
#include "toolkit/FileChoosers.h"
#include "toolkit/NativeTheme.h"
#include "tests/browsers/BrowserKit.h"
#include "tests/testkit/TestKit.h"

using namespace browsers;

namespace
{
// The view's default look is set for the rig's whole life and undone last. The gear is prepared at
// 48 kHz with 256-sample blocks and two channels. The view's size of 449 by 392 is the size the
// layout test's rectangles depend on.
struct IRRig
{
    IRRig()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&theme);
        UserFolderList::listFileFor ("UserIRFolders.xml").deleteFile();
        gear = std::make_unique<IRLoaderProcessor>();
        gear->prepare ({ 48000.0, 256, 2 });
        view = dynamic_cast<IRLoaderComponent*> (gear->getCustomEditor());
        if (view != nullptr)
            view->setBounds (0, 0, 449, 392);
        dir = testkit::freshFolder ("irdrop");
    }

    // The gear is told its editor is gone before the view is deleted, and the gear goes before the
    // look it was drawn with.
    ~IRRig()
    {
        if (view != nullptr)
        {
            gear->customEditorDeleted();
            delete view;
        }
        gear.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // The state's response: its rate and samples.
    juce::AudioBuffer<float> stored (int& rate) const
    {
        // Decodes the response copy held in the state; the rate comes back through the argument.
        rate = 0;
        return decodeAudioFromMemory (gear->processor.fileData.getData(), gear->processor.fileData.getSize(), rate);
    }

    NativeGUI::NativeTheme theme;
    std::unique_ptr<IRLoaderProcessor> gear;
    IRLoaderComponent* view = nullptr;
    juce::File dir;
};
} // namespace

TEST (IRLoaderView, IsTheGearsPanelMadeOnceAndLaidOut)
{
    IRRig rig;
    ASSERT_NE (rig.view, nullptr);
    EXPECT_EQ (rig.gear->getCustomEditor(), rig.view) << "made once";
    auto& v = *rig.view;
    EXPECT_EQ (v.nameButton.caption, "Default");
    EXPECT_EQ (v.folderBrowser.caption, "Factory IRs");
    EXPECT_EQ (v.fileBrowser.currentFolder, getSharedDataFolder() + "/IRs/");
    EXPECT_EQ (v.fileBrowser.extension, ".wav");
    // These rectangles hold for the 449 by 392 size set by the rig.
    EXPECT_EQ (v.folderBrowser.getBounds(), juce::Rectangle<int> (10, 10, 212, 28));
    EXPECT_EQ (v.phaseButton.getBounds(), juce::Rectangle<int> (415, 10, 24, 28));
    EXPECT_EQ (v.algorithmBox.getBounds(), juce::Rectangle<int> (321, 10, 90, 28));
    EXPECT_EQ (v.fileBrowser.getBounds(), juce::Rectangle<int> (10, 40, 429, 232));
    EXPECT_EQ (v.knobArea, juce::Rectangle<int> (2, 270, 445, 78));
    EXPECT_EQ (v.highPassKnob.getBounds(), juce::Rectangle<int> (23, 284, 47, 51));
    EXPECT_EQ (v.levelKnob.getBounds(), juce::Rectangle<int> (379, 284, 47, 51));
    EXPECT_EQ (v.levelLabel.getBounds(), juce::Rectangle<int> (379, 327, 47, 26));
    EXPECT_EQ (v.fileBrowser.nextButton.getBounds(), juce::Rectangle<int> (415, 354, 24, 28));
    EXPECT_EQ (v.fileBrowser.previousButton.getBounds(), juce::Rectangle<int> (387, 354, 24, 28));
    EXPECT_EQ (v.nameButton.getBounds(), juce::Rectangle<int> (10, 354, 373, 28));
    EXPECT_EQ (v.fileBrowser.nextButton.getParentComponent(), rig.view);
    EXPECT_EQ (v.algorithmBox.getNumItems(), 6);
    EXPECT_EQ (v.panKnob.arcMode, 1);
    EXPECT_EQ (v.lowPassKnob.arcMode, 2);

    // Tiny sizes give no negative sizes.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (12, 30), juce::Point<int> (40, 170) })
    {
        // Each child is checked after every resize.
        v.setSize (size.x, size.y);
        for (auto* child : v.getChildren())
            EXPECT_TRUE (child->getWidth() >= 0 && child->getHeight() >= 0);
    }

    // The controls move the gear's parameters.
    auto& state = rig.gear->processor.parameters.valueTreeState;
    // Item id 4 stores 3, one below the id.
    v.algorithmBox.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ ((int) state.getRawParameterValue ("impactalgo")->load(), 3);
    v.phaseButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ ((int) state.getRawParameterValue ("phase")->load(), 1);
    v.panKnob.setValue (-50.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (state.getRawParameterValue ("pan")->load(), -50.0f);

    // Asked off the message thread a gear gives none.
    IRLoaderProcessor other;
    juce::Component* offThread = rig.view;
    std::thread ([&] { offThread = other.getCustomEditor(); }).join();
    EXPECT_EQ (offThread, nullptr);
}

TEST (IRLoaderView, DropsLoadTheFirstWavAnyCaseAndAddFolders)
{
    IRRig rig;
    ASSERT_NE (rig.view, nullptr);
    auto& v = *rig.view;
    const auto ir = response (1, 4800);
    for (auto name : { "First.wav", "Second.wav", "Third.wav", "Loud.WAV" })
        writeAudio (rig.dir.getChildFile (name), ir, 48000.0);
    writeAudio (rig.dir.getChildFile ("Other.aif"), ir, 48000.0, true);

    v.fileDragEnter ({ "x" }, 1, 1);
    EXPECT_TRUE (v.dragOver);
    v.fileDragExit ({ "x" });
    EXPECT_FALSE (v.dragOver);

    struct Case
    {
        const char* what;
        juce::StringArray names;
        const char* expectedName;
        const char* told = ""; // the message box a file that does not load brings
    };
    // Only the first dropped path counts: "Second" wins over "First", and an aif in front leaves
    // "Loud" loaded even though a wav follows. A missing file brings a message; a relative path is
    // skipped without one.
    const Case cases[] = {
        { "three wavs: the first only", { "Second.wav", "First.wav", "Third.wav" }, "Second" },
        { "capital extension", { "Loud.WAV" }, "Loud" },
        { "aiff ignored", { "Other.aif", "First.wav" }, "Loud" },
        { "missing file refused",
          { "Gone.wav" },
          "Loud",
          "IR Not Loaded|\"Gone.wav\" was not loaded:\nIt is not there." },
        { "relative path ignored", { "" }, "Loud" },
    };
    juce::StringArray told;
    // Messages are collected instead of shown, and the default shower is put back after the loop.
    UiHooks::setMessageBoxShower ([&told] (UiHooks::MessageBoxRequest r) { told.add (r.title + "|" + r.text); });
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        told.clear();
        juce::StringArray paths;
        for (const auto& n : c.names)
            paths.add (n.isEmpty() ? juce::String ("relative.wav") : rig.dir.getChildFile (n).getFullPathName());
        v.fileDragEnter (paths, 1, 1);
        v.filesDropped (paths, 1, 1);
        EXPECT_FALSE (v.dragOver);
        EXPECT_EQ (rig.gear->processor.fileName, c.expectedName);
        EXPECT_EQ (v.nameButton.caption, c.expectedName);
        EXPECT_EQ (told.joinIntoString ("\n"), c.told);
    }
    UiHooks::setMessageBoxShower (nullptr);
    // The dropped files' folder is open. Loud.WAV loads when dropped, but the browser lists ".wav"
    // exactly.
    EXPECT_EQ (v.fileBrowser.currentFolder, rig.dir.getFullPathName());
    EXPECT_EQ (v.fileBrowser.files.size(), 3) << "\".wav\" exactly, as the browser lists";

    // The dropped file's row is selected: the arrows go on from it.
    v.filesDropped ({ rig.dir.getChildFile ("Second.wav").getFullPathName() }, 1, 1);
    // The items list holds one row more than the files (an empty folder still shows one), so
    // Second.wav, the second file, is row 2.
    EXPECT_TRUE (v.fileBrowser.items[2]->selected);
    EXPECT_EQ (v.fileBrowser.items[2]->file.getFileName(), "Second.wav");
    // Next goes on from the selected row to Third, and the folder caption becomes the folder's
    // name.
    v.fileBrowser.nextButton.onClick();
    EXPECT_EQ (rig.gear->processor.fileName, "Third");
    EXPECT_EQ (v.folderBrowser.caption, rig.dir.getFileName());

    // A folder, even one without responses, opens and becomes a user folder.
    const auto empty = rig.dir.getChildFile ("Empty.d");
    empty.createDirectory();
    // The first path is a folder, so it opens, its name loses its last extension in the caption,
    // and it is added to the user list. The response already loaded stays.
    v.filesDropped ({ empty.getFullPathName(), rig.dir.getFullPathName() }, 1, 1);
    EXPECT_EQ (v.fileBrowser.currentFolder, empty.getFullPathName());
    EXPECT_EQ (v.fileBrowser.items.size(), 1);
    EXPECT_EQ (v.folderBrowser.caption, "Empty");
    EXPECT_EQ (UserFolderList::read (v.folderBrowser.listFile), (juce::Array<juce::File> { empty }));
    EXPECT_EQ (rig.gear->processor.fileName, "Third");
}

TEST (IRLoaderView, StateKeepsTheFirst200MsAndTheConvolverTheWholeResponse)
{
    IRRig rig;
    ASSERT_NE (rig.view, nullptr);
    auto& v = *rig.view;

    // 50 ms at 48 kHz: 9600 samples kept, the last 7200 silent; the convolver gets 2400.
    const auto shortIr = response (1, 2400);
    const auto shortFile = rig.dir.getChildFile ("Short.wav");
    writeAudio (shortFile, shortIr, 48000.0);
    // The state keeps 200 ms: 0.2 × 48000 = 9600 samples, so 2400 from the file and 7200 of
    // silence after them.
    v.filesDropped ({ shortFile.getFullPathName() }, 0, 0);
    int rate = 0;
    auto kept = rig.stored (rate);
    EXPECT_EQ (rate, 48000);
    ASSERT_EQ (kept.getNumSamples(), 9600);
    ASSERT_EQ (kept.getNumChannels(), 1);
    for (int i = 0; i < 2400; ++i)
        ASSERT_EQ (kept.getSample (0, i), shortIr.getSample (0, i)) << i;
    EXPECT_EQ (kept.getMagnitude (0, 2400, 7200), 0.0f);
    double convolverRate = 0.0;
    EXPECT_EQ (rig.gear->processor.convolver.getStoredResponse (convolverRate).getNumSamples(), 2400);
    EXPECT_EQ (convolverRate, 48000.0);

    // 2 s stereo at 44.1 kHz: both channels' first 8820 samples.
    const auto longIr = response (2, 88200);
    const auto longFile = rig.dir.getChildFile ("Long Stereo.wav");
    writeAudio (longFile, longIr, 44100.0);
    v.filesDropped ({ longFile.getFullPathName() }, 0, 0);
    kept = rig.stored (rate);
    EXPECT_EQ (rate, 44100);
    ASSERT_EQ (kept.getNumChannels(), 2);
    // 0.2 × 44100 = 8820. Every 97th sample is compared on both channels.
    ASSERT_EQ (kept.getNumSamples(), IRLoaderComponent::storedLength (44100));
    EXPECT_EQ (kept.getNumSamples(), 8820);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8820; i += 97)
            ASSERT_EQ (kept.getSample (c, i), longIr.getSample (c, i));
    // The convolver is given the whole file (it plays only its first 200 ms).
    EXPECT_EQ (rig.gear->processor.convolver.getStoredResponse (convolverRate).getNumSamples(), 88200);
    EXPECT_EQ (v.nameButton.caption, "Long Stereo");

    // The gear's state carries it and loads again.
    rig.gear->saveFileState();
    IRLoaderProcessor restored;
    restored.processor.parameters.valueTreeState.state.copyPropertiesFrom (
        rig.gear->processor.parameters.valueTreeState.state, nullptr);
    restored.loadFileState();
    EXPECT_EQ (restored.processor.fileName, "Long Stereo");
    EXPECT_EQ (restored.processor.fileData, rig.gear->processor.fileData);

    // A ".wav" that no reader takes changes nothing and, dropped, says why.
    const auto bad = rig.dir.getChildFile ("Broken.wav");
    // A header with no readable data, so loadFile fails and nothing changes; dropped, it brings
    // the "cut short or damaged" message.
    bad.replaceWithText ("RIFF....WAVEjunk");
    const auto before = rig.gear->processor.fileData;
    EXPECT_FALSE (v.loadFile (bad));
    juce::StringArray told;
    UiHooks::setMessageBoxShower ([&told] (UiHooks::MessageBoxRequest r) { told.add (r.title + "|" + r.text); });
    v.filesDropped ({ bad.getFullPathName() }, 0, 0);
    UiHooks::setMessageBoxShower (nullptr);
    EXPECT_EQ (told.joinIntoString ("\n"),
               "IR Not Loaded|\"Broken.wav\" was not loaded:\nThe file is cut short or damaged.");
    EXPECT_EQ (rig.gear->processor.fileData, before);
    EXPECT_EQ (rig.gear->processor.fileName, "Long Stereo");
    EXPECT_EQ (v.nameButton.caption, "Long Stereo");
}

TEST (IRLoaderView, ArrowsStepThroughTheFolderAndTheNameFollowsTheGear)
{
    IRRig rig;
    ASSERT_NE (rig.view, nullptr);
    auto& v = *rig.view;
    rig.dir.getChildFile ("Sub").createDirectory();
    for (auto name : { "b.wav", "a.wav" })
        writeAudio (rig.dir.getChildFile (name), response (1, 480), 48000.0);
    // Works as a choice from the folder menu: both browsers move to the folder, and the folder
    // menu is marked for rebuilding.
    v.folderBrowser.notifyFolderChosen (rig.dir.getFullPathName());
    EXPECT_EQ (v.fileBrowser.currentFolder, rig.dir.getFullPathName());
    EXPECT_EQ (v.folderBrowser.currentFolder, rig.dir.getFullPathName());
    EXPECT_FALSE (v.folderBrowser.menuBuilt);

    // The rows are the folder first, then a and b in name order; a folder row is selected without
    // loading anything.
    v.fileBrowser.nextButton.onClick(); // the folder "Sub": selected only
    EXPECT_EQ (rig.gear->processor.fileName, "Default");
    v.fileBrowser.nextButton.onClick();
    EXPECT_EQ (rig.gear->processor.fileName, "a");
    v.fileBrowser.nextButton.onClick();
    EXPECT_EQ (rig.gear->processor.fileName, "b");
    v.fileBrowser.previousButton.onClick();
    EXPECT_EQ (rig.gear->processor.fileName, "a");

    // A restored state's name reaches the button within a timer tick.
    rig.gear->processor.fileName = "Restored";
    EXPECT_TRUE (testkit::pumpUntil ([&] { return v.nameButton.caption == "Restored"; }));
    EXPECT_EQ (v.shownName, "Restored");
}

TEST (IRLoaderView, ADroppedResponsePlays)
{
    IRRig rig;
    ASSERT_NE (rig.view, nullptr);
    // A response that delays by 300 samples.
    juce::AudioBuffer<float> delay (1, 1000);
    delay.clear();
    delay.setSample (0, 300, 1.0f);
    const auto file = rig.dir.getChildFile ("Delay.wav");
    writeAudio (file, delay, 48000.0);
    rig.view->filesDropped ({ file.getFullPathName() }, 0, 0);
    ASSERT_EQ (rig.gear->processor.fileName, "Delay");

    // Blocks run until the new response is in (the engine loads in the background), then an
    // impulse comes out 300 samples later.
    juce::AudioBuffer<float> buffer (2, 256);
    // One 256-sample stereo block, with an impulse at sample 0 of both channels when asked.
    auto run = [&] (bool impulse)
    {
        buffer.clear();
        if (impulse)
            buffer.setSample (0, 0, 1.0f), buffer.setSample (1, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        rig.gear->process (context);
    };
    // Polled until nothing is pending and the engine holds the 1000-sample response.
    EXPECT_TRUE (testkit::pumpUntil (
        [&]
        {
            run (false);
            return rig.gear->processor.convolver.getPendingLength() < 0
                   && rig.gear->processor.convolver.getEngineResponseLength() == 1000;
        }));
    // Twenty more silent blocks before the impulse is sent.
    for (int i = 0; i < 20; ++i)
        run (false);
    run (true);
    // The delay of 300 is longer than the 256-sample block, so the block with the impulse comes
    // out silent.
    EXPECT_LT (buffer.getMagnitude (0, 0, 256), 1.0e-4f);
    run (false);
    int peakAt = -1;
    float peak = 0.0f;
    for (int i = 0; i < 256; ++i)
        if (std::abs (buffer.getSample (0, i)) > peak)
            peak = std::abs (buffer.getSample (0, i)), peakAt = i;
    // The next block begins at sample 256, so the peak lands at 300 − 256 = 44.
    EXPECT_EQ (peakAt, 300 - 256);
    EXPECT_GT (peak, 0.1f);
}

// The neural model player's view: folder list file, drops, metadata lines, refused files,
// a dropped model playing, and a screenshot.
#include "toolkit/NativeTheme.h"
#include "players/NAMPlayerView.h"
#include "players/PlayerGearFactory.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace NAMPlayer;

namespace
{
// Resolves the reference models relative to this source file, going from tests/packs to
// tests/nam/data.
juce::File namData()
{
    return juce::File (__FILE__).getParentDirectory().getSiblingFile ("nam").getChildFile ("data");
}
} // namespace

TEST (NAMFolderList, WritesCrLfReadsEitherLineEndAndIgnoresForeignRoots)
{
    const auto dir = testkit::freshFolder ("namlist");
    const auto file = dir.getChildFile ("UserNAMFolders.xml");
    const juce::Array<juce::File> folders { dir.getChildFile ("Amps.v2"), dir.getChildFile ("Other") };
    ASSERT_TRUE (UserFolderList::write (file, folders));
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // Line ends must be CRLF only: removing every CRLF leaves no bare newline.
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_FALSE (text.replace ("\r\n", "").contains ("\n"));
    // The name attribute for Amps.v2 is Amps, with the text after the last dot dropped.
    EXPECT_TRUE (text.contains ("name=\"Amps\""));
    EXPECT_EQ (UserFolderList::read (file), folders);

    // The same file with plain LF line ends must read back the same.
    file.replaceWithText (text.replace ("\r\n", "\n"), false, false, nullptr);
    EXPECT_EQ (UserFolderList::read (file), folders);

    // A root other than Folders yields nothing, even with an IR child; inside Folders, only IR
    // elements count.
    file.replaceWithText ("<Other><IR path=\"/x\"/></Other>");
    EXPECT_TRUE (UserFolderList::read (file).isEmpty());
    file.replaceWithText ("<Folders><Skip path=\"/y\"/><IR path=\"/x\"/></Folders>");
    EXPECT_EQ (UserFolderList::read (file), (juce::Array<juce::File> { juce::File ("/x") }));
    file.replaceWithText ("garbage");
    EXPECT_TRUE (UserFolderList::read (file).isEmpty());
}

TEST (NAMMetadata, LinesFollowTheDisplayRules)
{
    const auto meta =
        nlohmann::json::parse (R"({"loudness": -20.5, "input_gain": 3, "gain": 1, "tone_type": "high_gain",
        "date": {"year": 2024}, "training": {"epochs": 10, "update_date": {"d": 1}}, "list": [1, 2], "name": null})");
    juce::StringArray lines;
    NAMPlayerComponent::formatModelMetadata (lines, meta);
    // nlohmann's default object keeps its keys sorted, so the lines follow key order: date, gain
    // and input_gain give nothing, loudness gives normalized, underscores become spaces, null and
    // arrays print as JSON, and training nests its own keys with update_date dropped.
    EXPECT_EQ (lines, (juce::StringArray { "list : [1,2]", "normalized", "name : null", "tone type : high gain",
                                           "training", "epochs : 10" }));
    juce::StringArray none;
    // Metadata that is not an object adds no lines.
    NAMPlayerComponent::formatModelMetadata (none, nlohmann::json::array ({ 1, 2 }));
    EXPECT_TRUE (none.isEmpty());
}

TEST (NAMView, DropsLoadPlayAndRefuseWithAMessage)
{
    NativeGUI::NativeTheme theme;
    // The theme is the default look and feel while the gear and view exist, and it is reset once
    // the block has destroyed them.
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);
    {
        auto gear = createPlayerGear ("NAMPlayer");
        auto* nam = dynamic_cast<NAMPlayerProcessor*> (gear.get());
        ASSERT_NE (nam, nullptr);
        nam->prepare ({ 48000.0, 256, 2 });
        auto* view = dynamic_cast<NAMPlayerComponent*> (gear->getCustomEditor());
        ASSERT_NE (view, nullptr);
        view->setBounds (0, 0, 922, 518);
        EXPECT_EQ (view->modelCaption.caption, "No File Loaded");
        // With no model loaded, the list holds ten lines, starting with a warning.
        EXPECT_EQ (view->metadataList.items.size(), 10);
        EXPECT_EQ (view->metadataList.items[0], "Warning! Warning! Warning!");
        // At 922 by 518, the layout must land on these exact rectangles.
        EXPECT_EQ (view->frameArea, juce::Rectangle<int> (8, 64, 906, 378));
        EXPECT_EQ (view->metadataList.getBounds(), juce::Rectangle<int> (654, 94, 248, 336));
        EXPECT_EQ (view->folderButton.getBounds(), juce::Rectangle<int> (18, 74, 614, 30));

        // A model with metadata, its extension in capitals.
        const auto dir = testkit::freshFolder ("namdrop").getChildFile ("My Models");
        // The folder name has a space; next to the model with a capital .NAM extension go a file
        // with an unknown architecture and a file of another type.
        dir.createDirectory();
        auto json =
            nlohmann::json::parse (namData().getChildFile ("synth_linear.nam").loadFileAsString().toStdString());
        json["metadata"] = nlohmann::json::parse (
            R"({"loudness": -18.0, "gain": 5, "modeled_by": "test_rig", "date": {"year": 2024}})");
        const auto model = dir.getChildFile ("Crunch_One.NAM");
        model.replaceWithText (juce::String (json.dump()));
        dir.getChildFile ("broken.nam").replaceWithText ("{\"version\": \"0.5.4\", \"architecture\": \"Nope\"}");
        dir.getChildFile ("notes.wav").replaceWithText ("x");

        view->fileDragEnter ({ model.getFullPathName() }, 5, 5);
        EXPECT_TRUE (view->dragOver);
        // A two-file drop loads the model, and the checks below expect no error to be shown for
        // the broken second file.
        view->filesDropped ({ model.getFullPathName(), dir.getChildFile ("broken.nam").getFullPathName() }, 5, 5);
        EXPECT_FALSE (view->dragOver);
        EXPECT_EQ (nam->player.filename, model.getFullPathName());
        EXPECT_EQ (view->modelCaption.caption, "Crunch_One");
        EXPECT_EQ (view->fileBrowser.currentFolder, dir.getFullPathName()) << "the dropped file's folder is shown";
        EXPECT_EQ (view->fileBrowser.files, (juce::Array<juce::File> { dir.getChildFile ("broken.nam") }))
            << ".nam files only, the extension matched exactly as the browser does";
        EXPECT_TRUE (view->metadataList.items.contains ("architecture : Linear"));
        EXPECT_TRUE (view->metadataList.items.contains ("normalized"));
        // Underscores in keys and values become spaces; gain and date stay hidden, and loudness
        // shows as normalized.
        EXPECT_TRUE (view->metadataList.items.contains ("modeled by : test rig"));
        EXPECT_FALSE (view->metadataList.items.joinIntoString ("|").contains ("gain"));
        EXPECT_FALSE (view->metadataList.items.contains ("date"));
        EXPECT_FALSE (view->errorLabel.isVisible());

        // The dropped model plays.
        juce::AudioBuffer<float> buffer (2, 256);
        float peak = 0.0f;
        // Forty blocks of a 0.3 peak sine at 0.05 radians per sample (about 382 Hz at 48 kHz) go
        // to both channels; the peak must be audible and finite.
        for (int block = 0; block < 40; ++block)
        {
            // The comma operator runs both setSample calls for each i within one loop body.
            for (int i = 0; i < 256; ++i)
                buffer.setSample (0, i, 0.3f * std::sin ((float) (block * 256 + i) * 0.05f)),
                    buffer.setSample (1, i, buffer.getSample (0, i));
            juce::dsp::AudioBlock<float> audio (buffer);
            juce::dsp::ProcessContextReplacing<float> context (audio);
            gear->process (context);
            peak = juce::jmax (peak, buffer.getMagnitude (0, 256));
        }
        EXPECT_TRUE (nam->player.active.load());
        EXPECT_GT (peak, 1.0e-3f);
        EXPECT_TRUE (std::isfinite (peak));

        // Screenshots go to a screenshots folder beside the test program.
        const auto shots = testkit::programFile().getParentDirectory().getChildFile ("screenshots");
        shots.createDirectory();
        auto save = [&] (const juce::String& name)
        {
            const auto image = view->createComponentSnapshot (view->getLocalBounds(), true, 1.0f);
            juce::FileOutputStream out (shots.getChildFile (name));
            // FileOutputStream opens an existing file at its end, so moving to 0 and truncating
            // replaces an earlier screenshot.
            out.setPosition (0);
            out.truncate();
            EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
        };
        save ("nam-view.png");

        // A refused file: the player keeps its model and the view says why.
        view->filesDropped ({ dir.getChildFile ("broken.nam").getFullPathName() }, 5, 5);
        // Dropped alone, the broken file leaves the loaded model in place, and the label starts
        // with its quoted name.
        EXPECT_EQ (nam->player.filename, model.getFullPathName());
        EXPECT_TRUE (view->errorLabel.isVisible());
        EXPECT_TRUE (view->errorLabel.getText().startsWith ("Could not load \"broken.nam\""));
        save ("nam-view-refused.png");

        // Anything else is ignored; a folder becomes a user folder.
        view->filesDropped ({ dir.getChildFile ("notes.wav").getFullPathName() }, 5, 5);
        // A .wav drop changes nothing; a folder drop is stored in the folder list file and shown
        // as the button's caption.
        EXPECT_EQ (nam->player.filename, model.getFullPathName());
        view->filesDropped ({ dir.getFullPathName() }, 5, 5);
        EXPECT_EQ (UserFolderList::read (view->folderButton.listFile), (juce::Array<juce::File> { dir }));
        EXPECT_EQ (view->folderButton.caption, "My Models");
        // Once the folder is deleted, a regenerated menu must mark it as missing.
        dir.deleteRecursively();
        view->folderButton.generateMenu();
        bool missingShown = false;
        for (juce::PopupMenu::MenuItemIterator it (view->folderButton.menu); it.next();)
            missingShown |= it.getItem().text == "My Models (missing)";
        EXPECT_TRUE (missingShown);

        // The gear is told first, and then the test deletes the view itself.
        gear->customEditorDeleted();
        delete view;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

namespace
{
// The process ids of this process's children, of every thread.
juce::StringArray childProcesses()
{
    juce::StringArray ids;
    // On Linux, each thread's children file under /proc/self/task lists that thread's child
    // process ids, separated by spaces.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        ids.addTokens (task.getChildFile ("children").loadFileAsString(), " ", "");
    ids.removeEmptyStrings();
    // Sorting lets two calls be compared as arrays.
    ids.sort (false);
    return ids;
}
} // namespace

TEST (NAMView, GetMoreOpensThePageAndLeavesNoChildProcess)
{
    // A stand-in for the desktop's opener, first on the search path, notes the address it got.
    const auto bin = testkit::freshFolder ("nam-opener");
    const auto note = bin.getChildFile ("opened.txt");
    const auto opener = bin.getChildFile ("xdg-open");
    // The script writes to a .part file and renames it, so the note never appears half-written
    // while pumpUntil polls for it.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\necho \"$1\" > \"" + note.getFullPathName() + ".part\" && mv \""
                                             + note.getFullPathName() + ".part\" \"" + note.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));
    struct SearchPath
    {
        const juce::String saved { std::getenv ("PATH") };
        // The destructor puts the saved PATH back, including when an ASSERT leaves the test early.
        ~SearchPath() { setenv ("PATH", saved.toRawUTF8(), 1); }
    } searchPath;
    setenv ("PATH", (bin.getFullPathName() + ":" + searchPath.saved).toRawUTF8(), 1);

    NativeGUI::NativeTheme theme;
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);
    {
        auto gear = createPlayerGear ("NAMPlayer");
        auto* view = dynamic_cast<NAMPlayerComponent*> (gear->getCustomEditor());
        ASSERT_NE (view, nullptr);
        view->setBounds (0, 0, 922, 518);

        const auto before = childProcesses();
        view->getMoreButton.triggerClick();
        testkit::drainMessages();
        // Taken right after the click's messages are handled, so any child still present would
        // show up here.
        EXPECT_EQ (childProcesses(), before) << "no child of ours is left to become a zombie";
        ASSERT_TRUE (testkit::pumpUntil ([&] { return note.existsAsFile(); }));
        // The script received the model page address as its first argument.
        EXPECT_EQ (note.loadFileAsString().trim(), NAMPlayerComponent::modelPageUrl);

        gear->customEditorDeleted();
        delete view;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

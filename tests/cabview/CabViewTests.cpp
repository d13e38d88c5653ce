// The cab loader's panel on its own: microphone drags and their limits, the sound following a
// drag, the microphone list, the response export and dropped files.
#include "cabinet/Cab3DComponent.h"
#include "cabinet/CabLoader.h"
#include "base/DataFolders.h"
#include "base/EditorInterfaces.h"
#include "tests/cabinet/CabinetTestKit.h"
#include "tests/cabloader/CabLoaderTestKit.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/TestKit.h"
#include "toolkit/FileChoosers.h"
#include <thread>
#include <utility>

namespace
{
using cabloadertest::playBlock;
using cabloadertest::set;

// Reads a parameter of the gear by its id, in the units the tests compare against (0 to 1 for x
// and y, an index for mic).
float value (CabLoaderProcessor& gear, const char* id)
{
    return cabloadertest::get (gear, id);
}

// Loads and rebuilds done, then the parameter attachments caught up on the message thread.
bool settle (CabLoaderProcessor& gear)
{
    // The settle runs first and the drain always follows it, even when the settle failed; true
    // only if both succeeded.
    const bool done = cabloadertest::settle (gear);
    return testkit::drainMessages() && done;
}

// The gear's answer to an impulse once the fade-in is over.
juce::AudioBuffer<float> impulseAnswer (CabLoaderProcessor& gear)
{
    // Sixty silent blocks first, so the fade-in is over before the impulse is played.
    juce::AudioBuffer<float> buffer (2, 256);
    for (int b = 0; b < 60; ++b)
    {
        buffer.clear();
        playBlock (gear, buffer);
    }
    // A unit impulse at sample 0 on both channels; only this one 256-sample block is returned, so
    // any tail beyond it is not compared.
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    playBlock (gear, buffer);
    return buffer;
}

// Largest absolute gap on channel 0 only, sample by sample; b must have at least as many samples
// as a.
float difference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float d = 0.0f;
    for (int i = 0; i < a.getNumSamples(); ++i)
        d = juce::jmax (d, std::abs (a.getSample (0, i) - b.getSample (0, i)));
    return d;
}

// A prepared gear with its panel at a cab slot's size.
struct ViewRig
{
    // Prepared at 48 kHz with 256-sample blocks and two channels; the view is nullptr when the
    // gear has none to offer, and tests assert on that before use.
    ViewRig()
    {
        gear->prepare ({ 48000.0, 256, 2 });
        view = dynamic_cast<Cab3DComponent*> (gear->getCustomEditor());
        if (view != nullptr)
            view->setBounds (0, 0, 455, 430);
    }

    // The gear is told first and the view deleted afterwards, so the gear does not keep handing
    // out a pointer to a deleted view.
    ~ViewRig()
    {
        if (view != nullptr)
        {
            gear->customEditorDeleted();
            delete view;
        }
    }

    // Dereferences the view without a check; callers need a non-null view.
    Cab3DMic& mic() { return view->cabBox.mic; }

    // Both the position and the mouse-down position are in the microphone's coordinates, and the
    // clicks count lets the same helper build a double click.
    juce::MouseEvent event (juce::Point<int> inMic, juce::Point<int> downInMic,
                            juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), inMic.toFloat(), mods, 1.0f, 0.0f,
                                 0.0f, 0.0f, 0.0f, &mic(), &mic(), now, downInMic.toFloat(), now, clicks, false);
    }

    // Presses on the microphone's hot point and drags it to each point of the path (in the
    // box's coordinates), as the mouse would.
    void drag (const std::vector<juce::Point<int>>& path)
    {
        // The press lands on the hot point itself; each later point is rebased on the microphone's
        // current position, which changes as the drag moves it.
        const auto grip = mic().getHotPoint() - mic().getPosition();
        mic().mouseDown (event (grip, grip));
        for (auto p : path)
            mic().mouseDrag (event (p - mic().getPosition(), grip));
    }

    // A straight path in small steps from the hot point to the target.
    void dragTo (juce::Point<int> target, int steps = 60)
    {
        // Points are evenly spaced and rounded: from (100, 100) to (160, 130) in 60 steps, step 30
        // is (130, 115).
        const auto from = mic().getHotPoint().toFloat();
        std::vector<juce::Point<int>> path;
        for (int i = 1; i <= steps; ++i)
            path.push_back ((from + (target.toFloat() - from) * ((float) i / (float) steps)).roundToInt());
        drag (path);
    }

    // Maps fractions of the microphone area to box pixels; fractions outside 0 to 1 give points
    // beyond the area, which the limit tests use. With x 10 and width 200, 0.25 gives 60.
    juce::Point<int> areaPoint (float fx, float fy) const
    {
        const auto a = view->cabBox.micArea;
        return { a.getX() + juce::roundToInt (fx * (float) a.getWidth()),
                 a.getY() + juce::roundToInt (fy * (float) a.getHeight()) };
    }

    // The gear is owned here; the view is deleted by hand in the destructor.
    std::unique_ptr<CabLoaderProcessor> gear = std::make_unique<CabLoaderProcessor>();
    Cab3DComponent* view = nullptr;
};

// Stands in for the main editor: it records each install request instead of acting on it, so a
// test can check what a drop passed up.
struct RecordingEditor : public juce::Component, public KorvaneGUI::Widgets::MainEditor
{
    void installFile (const juce::String& path) override { installed.add (path); }
    void handleCommand (int) override {}
    juce::StringArray installed;
};
} // namespace

TEST (CabViewMic, DragMovesTheMicrophoneAndTheSoundFollows)
{
    ViewRig rig;
    ASSERT_NE (rig.view, nullptr);
    ASSERT_TRUE (settle (*rig.gear));
    auto& box = rig.view->cabBox;
    box.refresh();
    EXPECT_TRUE (rig.mic().isVisible());
    EXPECT_FALSE (box.spinner.isVisible());
    // The default cabinet has four speakers.
    EXPECT_EQ (box.speakerCount, 4);
    // Before any drag the microphone sits where its x and y parameters of 0.25 put it.
    EXPECT_LE (rig.mic().getHotPoint().getDistanceFrom (rig.areaPoint (0.25f, 0.25f)), 1.5f)
        << "the microphone sits at its parameters";
    const auto before = impulseAnswer (*rig.gear);

    rig.dragTo (rig.areaPoint (0.75f, 0.6f));
    // One and a half pixels of the area's width expressed as a fraction, matching the rounding of
    // the drag path.
    const float tolerance = 1.5f / (float) box.micArea.getWidth();
    EXPECT_NEAR (value (*rig.gear, "x"), 0.75f, tolerance);
    EXPECT_NEAR (value (*rig.gear, "y"), 0.6f, tolerance);
    EXPECT_NEAR (rig.gear->internal.model.micX.load(), value (*rig.gear, "x"), 1e-6f);
    EXPECT_LE (rig.mic().getHotPoint().getDistanceFrom (rig.areaPoint (0.75f, 0.6f)), 1.5f);

    // The audio thread only posts the rebuild: it allocates nothing, and the model's rebuild
    // thread hands the new response over.
    auto& m = rig.gear->internal.model;
    // The drag only marks the model as changed; the rebuild is posted from the audio blocks that
    // follow.
    EXPECT_TRUE (m.changed.load());
    {
        juce::AudioBuffer<float> buffer (2, 256);
        testkit::AllocationCounter allocations;
        // At most twelve blocks, stopping as soon as the audio thread has taken the change.
        for (int b = 0; b < 12 && m.changed.load(); ++b)
        {
            buffer.clear();
            playBlock (*rig.gear, buffer);
        }
        EXPECT_EQ (allocations.count(), 0);
    }
    EXPECT_FALSE (m.changed.load()) << "a rebuild was posted";
    // pending stays set until the rebuild thread has produced the new response.
    ASSERT_TRUE (testkit::pumpUntil ([&] { return ! m.pending.load(); }, 20000));
    ASSERT_TRUE (settle (*rig.gear));
    // JUCE's engine builds the new response on the shared loader's thread, then crosses over.
    float change = 0.0f;
    // The cross-over happens over later blocks, so the impulse answer is polled until it differs
    // from the one before the drag by more than 1e-3.
    EXPECT_TRUE (testkit::pumpUntil (
        [&]
        {
            change = difference (before, impulseAnswer (*rig.gear));
            return change > 1e-3f;
        },
        20000))
        << change;

    // A double click puts it back; a right click offers the export.
    rig.mic().mouseDoubleClick (rig.event ({ 15, 7 }, { 15, 7 }, {}, 2));
    EXPECT_FLOAT_EQ (value (*rig.gear, "x"), 0.25f);
    EXPECT_FLOAT_EQ (value (*rig.gear, "y"), 0.25f);
    EXPECT_LE (rig.mic().getHotPoint().getDistanceFrom (rig.areaPoint (0.25f, 0.25f)), 1.5f);
    // The menu has exactly one item, the export.
    const auto menu = rig.mic().createMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Save Current Cab/Mic position as IR ...");
    EXPECT_FALSE (items.next());
}

TEST (CabViewMic, DragStaysWithinTheSpeakersOfTheCabinet)
{
    const auto folder = testkit::freshFolder ("cabview-limits");
    struct Case
    {
        int speakers;
        float maxX, maxY; // the farthest place the microphone reaches
    };
    // One speaker reaches only the centre of its cell (0.5, 0.5); two side by side reach x 1;
    // three reach y 1 in a column of two; four reach both corners.
    const Case cases[] = { { 1, 0.5f, 0.5f }, { 2, 1.0f, 0.5f }, { 3, 0.5f, 1.0f }, { 4, 1.0f, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.speakers);
        ViewRig rig;
        const auto file =
            cabtest::writeFile (folder.getChildFile (juce::String (c.speakers) + ".kvcabnew"),
                                CabFiles::writeCabNew (cabtest::cabinet (c.speakers, 600), "Cab", "Cab.kvcab"));
        // Loads a cabinet written with the requested speaker count, so the box's speaker count
        // follows the file.
        rig.gear->loadFactoryCab (file.getFullPathName());
        ASSERT_TRUE (settle (*rig.gear));
        rig.view->cabBox.refresh();
        ASSERT_EQ (rig.view->cabBox.speakerCount, c.speakers);
        int shown = 0;
        // Counts the speaker pictures actually shown.
        for (auto* s : rig.view->cabBox.speakers)
            shown += s->isVisible() ? 1 : 0;
        // Three speakers show the reachable column of two.
        EXPECT_EQ (shown, c.speakers == 3 ? 2 : c.speakers);

        // Far past the bottom-right corner: the microphone stops at the edge of its reach.
        const float step = 3.0f / (float) rig.view->cabBox.micArea.getWidth();
        // A long path far past the corner in 120 steps, so the microphone ends pressed against its
        // limits.
        rig.dragTo (rig.areaPoint (1.4f, 1.4f), 120);
        EXPECT_LE (value (*rig.gear, "x"), c.maxX + 1e-4f);
        EXPECT_LE (value (*rig.gear, "y"), c.maxY + 1e-4f);
        EXPECT_GT (value (*rig.gear, "x"), c.maxX - step);
        EXPECT_GT (value (*rig.gear, "y"), c.maxY - step);

        gallery::savePicture (gallery::snapshot (rig.view->cabBox),
                              "cabview-box-" + juce::String (c.speakers) + "-speakers");

        // Past the left edge x keeps its last value while y still follows the mouse.
        rig.dragTo (rig.areaPoint (0.2f, 0.2f), 40);
        const float x = value (*rig.gear, "x");
        rig.drag ({ rig.areaPoint (-0.3f, 0.1f) });
        EXPECT_FLOAT_EQ (value (*rig.gear, "x"), x);
        EXPECT_NEAR (value (*rig.gear, "y"), 0.1f, step);
    }
}

TEST (CabViewSelector, ArrowsWrapAndTheAngleSwitchesEveryPicture)
{
    ViewRig rig;
    auto& selector = rig.view->micSelector;
    // Eleven microphones, index 1 selected by default.
    ASSERT_EQ (selector.items.size(), 11);
    EXPECT_EQ (selector.selectedIndex, 1) << "the parameter's default";
    EXPECT_TRUE (selector.items[1]->selected);

    // Index 10 is the last item, so the next-button wraps it to 0 and the previous-button wraps 0
    // back to 10.
    set (*rig.gear, "mic", 10.0f);
    EXPECT_EQ (selector.items[selector.selectedIndex]->displayName, "Ribbon 121");
    EXPECT_TRUE (selector.viewport.getViewArea().contains (selector.items[10]->getBounds())) << "scrolled into view";
    rig.view->nextMicButton.triggerClick();
    testkit::drainMessages();
    EXPECT_EQ (value (*rig.gear, "mic"), 0.0f);
    EXPECT_EQ (selector.items[selector.selectedIndex]->displayName, "Dynamic 57V");
    EXPECT_EQ (rig.gear->internal.model.micIndex.load(), 0);
    rig.view->previousMicButton.triggerClick();
    testkit::drainMessages();
    EXPECT_EQ (value (*rig.gear, "mic"), 10.0f);

    // A click on an item chooses it.
    selector.items[4]->mouseDown (rig.event ({}, {}));
    EXPECT_EQ (value (*rig.gear, "mic"), 4.0f);
    EXPECT_TRUE (selector.items[4]->selected);
    EXPECT_FALSE (selector.items[10]->selected);

    // The angle button switches "is45"; the list and the microphone show the angled pictures.
    set (*rig.gear, "mic", 0.0f);
    // Images count as equal when sizes match and every seventh pixel in each direction agrees.
    auto pixels = [] (const juce::Image& a, const juce::Image& b)
    {
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;
        for (int y = 0; y < a.getHeight(); y += 7)
            for (int x = 0; x < a.getWidth(); x += 7)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };
    // Index 0 is the Dynamic 57V, so the microphone should show its straight picture until the
    // angle is switched on.
    const auto angled57 = Cab3DView::embeddedImage ("Dynamic57VAngled.png");
    const auto straight57 = Cab3DView::embeddedImage ("Dynamic57VStraight.png");
    ASSERT_TRUE (angled57.isValid());
    EXPECT_TRUE (pixels (rig.mic().image, straight57));
    rig.view->angleButton.triggerClick();
    testkit::drainMessages();
    EXPECT_EQ (value (*rig.gear, "is45"), 1.0f);
    EXPECT_TRUE (rig.gear->internal.model.angled45.load());
    EXPECT_TRUE (pixels (rig.mic().image, angled57));
    // Every item must switch to its angled picture, named after its base name plus "Angled.png".
    for (auto* item : selector.items)
    {
        EXPECT_TRUE (item->angled);
        EXPECT_TRUE (pixels (item->image, Cab3DView::embeddedImage (item->imageBaseName + "Angled.png")))
            << item->displayName;
    }
    set (*rig.gear, "mic", 2.0f);
    gallery::savePicture (gallery::snapshot (selector), "cabview-selector-angled");
    // Back to the first microphone and the straight angle; item 3 is checked to confirm that the
    // list switched back too.
    set (*rig.gear, "mic", 0.0f);
    rig.view->angleButton.triggerClick();
    testkit::drainMessages();
    EXPECT_TRUE (pixels (rig.mic().image, straight57));
    EXPECT_FALSE (selector.items[3]->angled);
}

TEST (CabViewExport, WritesA200msFloatWavThroughATemporaryFile)
{
    ViewRig rig;
    ASSERT_TRUE (settle (*rig.gear));
    const auto folder = Cab3DView::convertedIRFolder();
    // A trailing slash is added because getFullPathName leaves none and the data-folder path ends
    // in one.
    EXPECT_EQ (folder.getFullPathName() + "/", getUserDataFolder() + "Converted IRs/");
    double rate = 0.0;
    const auto response = rig.gear->internal.model.convolver.getStoredResponse (rate);
    ASSERT_GT (rate, 0.0);

    // Over an existing file: exactly the new WAV is left, and nothing beside it.
    const auto target = folder.getChildFile ("Mic A.wav");
    // An existing file at the target checks that the export overwrites it.
    target.replaceWithText ("old contents");
    ASSERT_TRUE (rig.mic().saveResponseTo (target));
    auto reader = std::unique_ptr<juce::AudioFormatReader> (
        juce::WavAudioFormat().createReaderFor (target.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // The written rate is the response's rate truncated to an integer.
    EXPECT_EQ (reader->sampleRate, (double) (int) rate);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
    // 200 ms at the stored rate: at 48 kHz that is 9600 samples.
    EXPECT_EQ ((int) reader->lengthInSamples, (int) (0.2 * rate)) << "200 ms of the default cabinet";
    juce::AudioBuffer<float> read (1, (int) reader->lengthInSamples);
    reader->read (&read, 0, read.getNumSamples(), 0, true, false);
    // Both sides are 32-bit floats, so the sample must match exactly.
    EXPECT_EQ (read.getSample (0, 10), response.getSample (0, 10));
    // The reader is released before the listing so its open stream has no bearing on it.
    reader.reset();
    EXPECT_EQ (
        folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false).size(), 1);
    // The ".*" pattern matches names starting with a dot, so zero means no hidden temporary file
    // was left beside the WAV.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").size(), 0)
        << "no temporary file left";

    // Failures write nothing and leave no stray file: a target that is a folder, a folder that
    // cannot be made, no response yet.
    juce::MemoryBlock saved;
    // Keeps the target's bytes to check that the failures below leave it unchanged.
    ASSERT_TRUE (target.loadFileAsData (saved));
    const auto sub = folder.getChildFile ("Taken.wav");
    ASSERT_TRUE (sub.createDirectory());
    EXPECT_FALSE (rig.mic().saveResponseTo (sub));
    EXPECT_TRUE (sub.isDirectory());
    // The parent here is an existing file, so the folder for the export cannot be created.
    EXPECT_FALSE (rig.mic().saveResponseTo (target.getChildFile ("inside.wav")));
    juce::MemoryBlock still;
    EXPECT_TRUE (target.loadFileAsData (still) && still == saved);
    // A model that has built nothing has no response to export.
    Cab3DDSP::Cab3DProcessing fresh;
    Cab3DMic unused (fresh);
    EXPECT_FALSE (unused.saveResponseTo (folder.getChildFile ("Empty.wav")));
    // Only "Mic A.wav" and the "Taken.wav" folder remain.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 2);

    // Through the menu: the dialog starts in the folder; a name without extension gets ".wav";
    // a cancelled dialog writes nothing.
    juce::String asked;
    juce::String answer = folder.getChildFile ("Chosen").getFullPathName();
    // The first request is answered with "Chosen" and the answer then cleared with std::exchange,
    // so any later request acts as a cancelled dialog.
    UiHooks::setChooser (
        [&] (UiHooks::ChooserRequest request)
        {
            asked = request.title + "|" + request.initialFolder + "|" + request.patterns;
            if (answer.isNotEmpty())
                request.onChosen (std::exchange (answer, {}));
        });
    const auto menu = rig.mic().createMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    items.getItem().action();
    EXPECT_EQ (asked, "Convert 3D Cab To IR|" + folder.getFullPathName() + "|*.wav");
    // The chosen name had no extension and gets ".wav".
    EXPECT_TRUE (folder.getChildFile ("Chosen.wav").existsAsFile());
    // This second request goes unanswered, so the count stays at three: the two earlier entries
    // and "Chosen.wav".
    rig.mic().chooseFileAndSave();
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 3);
    // The hook is cleared so later tests use the normal chooser.
    UiHooks::setChooser (nullptr);
}

TEST (CabViewDrop, OnlyACabinetPackGoesToTheMainEditor)
{
    ViewRig rig;
    const auto folder = testkit::freshFolder ("cabview-drop");
    const auto pack = folder.getChildFile ("Mine.KVCABPACK");
    pack.replaceWithText ("pack");
    const auto other = folder.getChildFile ("One.kvcab");
    other.replaceWithText ("cab");
    const auto wav = folder.getChildFile ("ir.wav");
    wav.replaceWithText ("ir");

    // Without a main editor above it the view ignores the pack.
    rig.view->filesDropped ({ pack.getFullPathName() }, 1, 1);

    // The editor sits two levels above the view, with the tile between them.
    RecordingEditor editor;
    editor.setSize (500, 500);
    juce::Component tile;
    editor.addAndMakeVisible (tile);
    tile.addAndMakeVisible (rig.view);
    // Interest in a drag covers a WAV as well, even though only a pack is installed.
    EXPECT_TRUE (rig.view->isInterestedInFileDrag ({ wav.getFullPathName() }));
    rig.view->fileDragEnter ({ pack.getFullPathName() }, 1, 1);
    EXPECT_TRUE (rig.view->dragOver);
    rig.view->fileDragExit ({});
    EXPECT_FALSE (rig.view->dragOver);
    // A drop whose first file is not a pack installs nothing, even when a pack follows it; a
    // folder counts as not a pack.
    for (const auto& ignored : { other, wav, folder })
        rig.view->filesDropped ({ ignored.getFullPathName(), pack.getFullPathName() }, 1, 1);
    // A relative path installs nothing.
    rig.view->filesDropped ({ "relative.kvcabpack" }, 1, 1);
    EXPECT_TRUE (editor.installed.isEmpty());

    rig.view->fileDragEnter ({ pack.getFullPathName() }, 1, 1);
    // With the pack first, only the pack is passed up, and the drop clears the highlight.
    rig.view->filesDropped ({ pack.getFullPathName(), other.getFullPathName() }, 1, 1);
    EXPECT_FALSE (rig.view->dragOver);
    EXPECT_EQ (editor.installed, juce::StringArray { pack.getFullPathName() });
    // The view is taken out of the tile so the rig deletes a view with no parent.
    tile.removeChildComponent (rig.view);
}

TEST (CabViewGear, OneViewPerGearMadeOnTheMessageThreadOnly)
{
    CabLoaderProcessor gear;
    // A non-null starting value, so a nullptr afterwards shows that the worker's call really
    // returned nullptr.
    juce::Component* fromOtherThread = reinterpret_cast<juce::Component*> (1);
    std::thread ([&] { fromOtherThread = gear.getCustomEditor(); }).join();
    EXPECT_EQ (fromOtherThread, nullptr);
    auto* view = gear.getCustomEditor();
    ASSERT_NE (dynamic_cast<Cab3DComponent*> (view), nullptr);
    // Later calls hand back the same view rather than making a new one.
    EXPECT_EQ (gear.getCustomEditor(), view);
    // Before the first cabinet the box turns its spinner and hides the microphone.
    auto* cab = static_cast<Cab3DComponent*> (view);
    // The gear was never prepared, so no cabinet is loaded and the box still shows its spinner.
    EXPECT_TRUE (cab->cabBox.spinner.isVisible());
    EXPECT_FALSE (cab->cabBox.mic.isVisible());
    gear.customEditorDeleted();
    delete view;
    // After it is deleted and the gear has been told, no view is handed out.
    EXPECT_EQ (gear.getCustomEditor(), nullptr);
}

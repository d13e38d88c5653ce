// The impulse-response loader's panel in a cab slot of the real editor, at the design size and
// at twice that, and the neural player's panel in the amp slot, saved as pictures
// (tests/screenshots in the build folder) to be looked at.
#include "cabinet/IRLoaderView.h"
#include "editor/PluginEditor.h"
#include "players/NAMPlayerView.h"
#include "tests/browsers/BrowserKit.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/StandaloneRig.h"
#include "tests/testkit/TestKit.h"

using namespace gallery;

namespace
{
// Adds two steps the tests repeat to the standalone editor rig: letting pending work reach the
// editor, and saving a picture of the whole editor under a name.
struct Pictures : testkit::StandaloneEditor
{
    // Plays silence through the rig and then empties the message queue, so gear changes and view
    // switches have reached the editor before anything is checked or shot.
    void settle()
    {
        playSilence (2);
        testkit::drainMessages();
    }

    // Returns the snapshot as well as saving it, so a test can also look at its pixels.
    juce::Image shoot (const juce::String& name)
    {
        auto image = snapshot (*editor);
        savePicture (image, name);
        return image;
    }
};
} // namespace

TEST (BrowserPictures, IRLoaderInACabSlotAtDesignAndDoubleSize)
{
    REQUIRE_DISPLAY();
    Pictures rig;
    ASSERT_NE (rig.editor, nullptr);
    // Three short mono responses at 48 kHz in one folder, so once a drop opens that folder the
    // panel's file browser has rows to show.
    const auto dir = testkit::freshFolder ("irpictures").getChildFile ("My IRs");
    for (auto name : { "Brit 4x12 SM57.wav", "Open Back 2x12.wav", "Small Combo.wav" })
        browsers::writeAudio (dir.getChildFile (name), browsers::response (1, 2400), 48000.0);

    rig.processor->cabSlots[0]->setGear ("IRLoader", nullptr, false);
    rig.settle();
    auto* gear = dynamic_cast<IRLoaderProcessor*> (rig.processor->cabSlots[0]->getNewestGear());
    ASSERT_NE (gear, nullptr);
    auto* view = dynamic_cast<IRLoaderComponent*> (gear->getCustomEditor());
    ASSERT_NE (view, nullptr);
    // The drop loads the file into the gear and opens its folder; the name button shows the file
    // name without its extension.
    view->filesDropped ({ dir.getChildFile ("Open Back 2x12.wav").getFullPathName() }, 0, 0);
    rig.editor->viewController.switchView (2);
    rig.settle();
    // The slot takes the gear's own view on its timer.
    auto* slot = rig.processor->cabSlots[0];
    // The slot lays out the gear's view on its own timer, so this is polled again after every
    // resize.
    auto viewFillsSlot = [&]
    { return view->getParentComponent() == slot && view->getBounds() == slot->getLocalBounds(); };
    EXPECT_TRUE (testkit::pumpUntil (viewFillsSlot));

    EXPECT_EQ (view->getParentComponent(), rig.processor->cabSlots[0]);
    EXPECT_TRUE (view->isVisible());
    EXPECT_EQ (view->getBounds(), rig.processor->cabSlots[0]->getLocalBounds());
    EXPECT_GT (view->getWidth(), 300);
    EXPECT_EQ (view->nameButton.caption, "Open Back 2x12");
    rig.shoot ("ir-loader-in-cab-slot");

    // Twice the 922 by 518 size used for the drag picture below.
    rig.editor->setSize (1844, 1036);
    rig.settle();
    EXPECT_TRUE (testkit::pumpUntil (viewFillsSlot));
    EXPECT_EQ (view->getBounds(), rig.processor->cabSlots[0]->getLocalBounds());
    rig.shoot ("ir-loader-in-cab-slot-2x");

    // The drag overlay.
    rig.editor->setSize (922, 518);
    rig.settle();
    // Entering a drag sets the panel's drag state, which the picture shows; leaving clears it
    // again.
    view->fileDragEnter ({ "x.wav" }, 0, 0);
    rig.shoot ("ir-loader-drag-over");
    view->fileDragExit ({ "x.wav" });
}

TEST (BrowserPictures, NeuralPlayerInTheAmpSlot)
{
    REQUIRE_DISPLAY();
    Pictures rig;
    ASSERT_NE (rig.editor, nullptr);
    const auto dir = testkit::freshFolder ("nampictures").getChildFile ("Captured Amps");
    // One model file beside the tests, copied under three names, with an empty "Cleans"
    // sub-folder, so the browser has folders and files to list.
    const auto source =
        juce::File (__FILE__).getParentDirectory().getSiblingFile ("nam").getChildFile ("data").getChildFile (
            "synth_linear.nam");
    dir.getChildFile ("Cleans").createDirectory();
    for (auto name : { "Plexi Crunch.nam", "Tweed Edge.nam", "Modern High Gain.nam" })
        ASSERT_TRUE (source.copyFileTo (dir.getChildFile (name)));

    rig.processor->ampSlot.setGear ("NAMPlayer", nullptr, false);
    rig.settle();
    auto* gear = rig.processor->ampSlot.getNewestGear();
    ASSERT_NE (gear, nullptr);
    auto* view = dynamic_cast<NAMPlayer::NAMPlayerComponent*> (gear->getCustomEditor());
    ASSERT_NE (view, nullptr);
    view->filesDropped ({ dir.getChildFile ("Tweed Edge.nam").getFullPathName() }, 0, 0);
    rig.editor->viewController.switchView (1);
    rig.settle();
    // The caption is the dropped file's name without its extension.
    EXPECT_EQ (view->modelCaption.caption, "Tweed Edge");
    rig.shoot ("nam-view-in-amp-slot");
}

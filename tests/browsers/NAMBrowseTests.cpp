// The neural model player's view: its file browser over folders of ".nam" files, the arrows
// loading models, the folder button following the browser, and its layout.
#include "base/DataFolders.h"
#include "toolkit/NativeTheme.h"
#include "players/NAMPlayerView.h"
#include "players/PlayerGearFactory.h"
#include "tests/browsers/BrowserKit.h"
#include "tests/testkit/TestKit.h"

using namespace NAMPlayer;

namespace
{
juce::File modelSource()
{
    return juce::File (__FILE__).getParentDirectory().getSiblingFile ("nam").getChildFile ("data").getChildFile (
        "synth_linear.nam");
}
} // namespace

TEST (NAMBrowse, BrowserArrowsAndFolderButtonWorkTogether)
{
    // The theme stays the default look-and-feel for the whole inner block and is reset to nullptr
    // only after that block closes, so the gear and its view are destroyed while the theme is
    // still installed.
    NativeGUI::NativeTheme theme;
    juce::LookAndFeel::setDefaultLookAndFeel (&theme);
    {
        // Removes any saved user folder list so each run starts from the same state; the first
        // expectations assume the factory folder is shown.
        UserFolderList::listFileFor ("UserNAMFolders.xml").deleteFile();
        auto gear = createPlayerGear ("NAMPlayer");
        // The factory name must yield the neural model processor, since the test later reads its
        // player directly.
        auto* nam = dynamic_cast<NAMPlayerProcessor*> (gear.get());
        ASSERT_NE (nam, nullptr);
        nam->prepare ({ 48000.0, 256, 2 });
        auto* view = dynamic_cast<NAMPlayerComponent*> (gear->getCustomEditor());
        ASSERT_NE (view, nullptr);
        // All bounds below are in the view's coordinates at this 922 by 518 size.
        view->setBounds (0, 0, 922, 518);

        // The factory folder at first, the layout of the worked example.
        EXPECT_EQ (view->fileBrowser.currentFolder, getSharedDataFolder() + "/NAMs/");
        EXPECT_EQ (view->fileBrowser.extension, ".nam");
        EXPECT_EQ (view->folderButton.caption, "Factory NAMs");
        // Worked layout: browser right edge 18 + 614 = 632 is the next arrow's right edge (606 +
        // 26); the arrow row starts at y 332 = 106 + 222 + 4.
        EXPECT_EQ (view->fileBrowser.getBounds(), juce::Rectangle<int> (18, 106, 614, 222));
        EXPECT_EQ (view->fileBrowser.nextButton.getBounds(), juce::Rectangle<int> (606, 332, 26, 30));
        // The previous arrow sits 4 pixels left of next, and the model caption ends at 18 + 554 =
        // 572, 4 pixels before it.
        EXPECT_EQ (view->fileBrowser.previousButton.getBounds(), juce::Rectangle<int> (576, 332, 26, 30));
        // The arrows belong to the view, not to the browser, which is why their bounds are in view
        // coordinates.
        EXPECT_EQ (view->fileBrowser.nextButton.getParentComponent(), view);
        EXPECT_EQ (view->modelCaption.getBounds(), juce::Rectangle<int> (18, 332, 554, 30));
        // The metadata area starts 20 pixels right of the browser (632 + 20 = 652), and the
        // get-more button is inset by 4 on each side and ends at its bottom, 74 + 358 = 432.
        EXPECT_EQ (view->metaArea, juce::Rectangle<int> (652, 74, 252, 358));
        EXPECT_EQ (view->getMoreButton.getBounds(), juce::Rectangle<int> (656, 406, 244, 26));
        for (int i = 0; i < 5; ++i)
        {
            // Knobs step 80 pixels apart: x is 142, 222, 302, 382 and 462.
            EXPECT_EQ (view->knobs[(size_t) i].getBounds(), juce::Rectangle<int> (142 + 80 * i, 367, 47, 51));
            EXPECT_EQ (view->labels[(size_t) i].getY(), 410);
        }

        // The folder holds a sub-folder, two models copied B before A, and a text file that the
        // extension filter must leave out.
        const auto dir = testkit::freshFolder ("nambrowse").getChildFile ("Rig Models");
        dir.getChildFile ("Old.v1").createDirectory();
        for (auto name : { "B_model.nam", "A_model.nam" })
            ASSERT_TRUE (modelSource().copyFileTo (dir.getChildFile (name)));
        dir.getChildFile ("readme.txt").replaceWithText ("x");

        // A folder chosen in the menu opens in the browser, which tells the button.
        view->folderButton.notifyFolderChosen (dir.getFullPathName());
        EXPECT_EQ (view->fileBrowser.currentFolder, dir.getFullPathName());
        // The rows are sorted, so A_model is at index 2 and B_model at index 3 whatever the copy
        // order.
        EXPECT_EQ (view->fileBrowser.items.size(), 4) << "parent row, Old.v1, A_model, B_model";
        EXPECT_EQ (view->folderButton.caption, "Rig Models");
        EXPECT_EQ (view->folderButton.currentFolder, dir.getFullPathName());

        // The arrows: a folder is only selected, a model loads as it is reached.
        view->fileBrowser.nextButton.onClick();
        EXPECT_EQ (nam->player.filename, "");
        view->fileBrowser.nextButton.onClick();
        EXPECT_EQ (nam->player.filename, dir.getChildFile ("A_model.nam").getFullPathName());
        EXPECT_EQ (view->modelCaption.caption, "A_model");
        EXPECT_TRUE (view->metadataList.items.contains ("architecture : Linear"));
        view->fileBrowser.nextButton.onClick();
        EXPECT_EQ (nam->player.filename, dir.getChildFile ("B_model.nam").getFullPathName());
        view->fileBrowser.previousButton.onClick();
        EXPECT_EQ (nam->player.filename, dir.getChildFile ("A_model.nam").getFullPathName());

        // A dropped model's row is selected and the arrows go on from it.
        view->filesDropped ({ dir.getChildFile ("B_model.nam").getFullPathName() }, 0, 0);
        EXPECT_TRUE (view->fileBrowser.items[3]->selected);
        view->fileBrowser.previousButton.onClick();
        EXPECT_EQ (nam->player.filename, dir.getChildFile ("A_model.nam").getFullPathName());

        // A double click on the sub-folder enters it; the button follows.
        view->fileBrowser.openEntry (dir.getChildFile ("Old.v1"));
        // The caption drops the text after the last dot of "Old.v1", and the empty folder lists
        // only its parent row.
        EXPECT_EQ (view->folderButton.caption, "Old");
        EXPECT_EQ (view->fileBrowser.items.size(), 1);

        // The model caption follows the player's status within a tick.
        nam->player.statusText = "Elsewhere";
        // The caption is polled rather than notified, so the message loop must be pumped until it
        // matches or pumpUntil gives up.
        EXPECT_TRUE (testkit::pumpUntil ([&] { return view->modelCaption.caption == "Elsewhere"; }));

        // The gear is told its editor is gone before the test deletes the view itself.
        gear->customEditorDeleted();
        delete view;
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

TEST (NAMBrowse, KnobDrawsTheValueArcInTheAccentColour)
{
    NAMKnob knob;
    knob.setRange (0.0, 10.0);
    knob.setSize (47, 51);
    const juce::Colour accent (0xff4e83e1);
    juce::Colour centre;
    auto accentPixels = [&] (double value, int mode)
    {
        // From the checks below: mode 0 draws the arc from the minimum, mode 1 from the centre,
        // and mode 2 up to the maximum.
        knob.arcMode = mode;
        knob.setValue (value, juce::dontSendNotification);
        // The image starts fully transparent, so only what the knob paints can count.
        juce::Image image (juce::Image::ARGB, 47, 51, true);
        {
            juce::Graphics g (image);
            knob.paint (g);
        }
        // The pixel near the middle is kept for the body colour check after the last paint.
        centre = image.getPixelAt (23, 24);
        int n = 0;
        for (int y = 0; y < 51; ++y)
            for (int x = 0; x < 47; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // A pixel counts when it is nearly opaque and its red and blue are each within 30
                // of the accent's; green is not compared.
                n += p.getAlpha() > 200 && std::abs (p.getBlue() - accent.getBlue()) < 30
                     && std::abs (p.getRed() - accent.getRed()) < 30;
            }
        return n;
    };
    const int pointerOnly = accentPixels (0.0, 0); // arc of zero length: the pointer dot alone
    EXPECT_GT (pointerOnly, 0);
    EXPECT_NEAR (accentPixels (5.0, 1), pointerOnly, 4) << "no arc from the centre at the centre";
    EXPECT_GT (accentPixels (10.0, 0), 4 * pointerOnly);
    EXPECT_GT (accentPixels (10.0, 1), 2 * pointerOnly);
    EXPECT_NEAR (accentPixels (10.0, 2), pointerOnly, 4) << "no arc to the maximum at the maximum";
    // Expected body colour: the base grey darkened by 0.4, then its brightness multiplied by 1.09,
    // with a tolerance of 2 on red and blue.
    const auto body = juce::Colour (0xff585858).darker (0.4f).withMultipliedBrightness (1.09f);
    EXPECT_LE (std::abs (centre.getRed() - body.getRed()), 2);
    EXPECT_LE (std::abs (centre.getBlue() - body.getBlue()), 2);
}

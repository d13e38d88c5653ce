// The cab loader's panel inside the real editor: pictures at the design size and at twice
// that, and a dropped cabinet pack reaching the editor's installer.
#include "cabinet/Cab3DComponent.h"
#include "cabinet/CabLoader.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/StandaloneRig.h"
#include "tests/testkit/TestKit.h"

namespace
{
void collectViews (juce::Component& root, juce::Array<Cab3DComponent*>& views)
{
    for (auto* child : root.getChildren())
    {
        if (auto* view = dynamic_cast<Cab3DComponent*> (child))
            views.add (view);
        else
            collectViews (*child, views);
    }
}

Cab3DComponent* findView (juce::Component& root, int index)
{
    juce::Array<Cab3DComponent*> views;
    collectViews (root, views);
    return views[index];
}

struct EditorRig
{
    EditorRig()
    {
        processor = testkit::makeStandaloneProcessor();
        editor.reset (dynamic_cast<Vessimov2AudioProcessorEditor*> (processor->createEditor()));
    }

    ~EditorRig()
    {
        editor.reset();
        processor.reset();
    }

    // Audio blocks (gear swaps, rebuilds) and the panels' timers.
    void settle (int rounds = 6)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int r = 0; r < rounds; ++r)
        {
            for (int b = 0; b < 10; ++b)
            {
                buffer.clear();
                processor->processBlock (buffer, midi);
            }
            testkit::pumpMessages (60);
        }
    }

    std::unique_ptr<Vessimov2AudioProcessor> processor;
    std::unique_ptr<Vessimov2AudioProcessorEditor> editor;
};
} // namespace

TEST (CabViewEditor, CabSlotsShowThePanelAtDesignAndDoubleSize)
{
    REQUIRE_DISPLAY();
    EditorRig rig;
    auto& editor = *rig.editor;
    editor.viewController.switchView (2);
    rig.settle();
    auto* left = findView (editor, 0);
    auto* right = findView (editor, 1);
    ASSERT_NE (left, nullptr);
    ASSERT_NE (right, nullptr);
    EXPECT_TRUE (left->isShowing() || left->isVisible());
    EXPECT_FALSE (left->cabBox.spinner.isVisible()) << "the default cabinet is shown";
    EXPECT_TRUE (left->cabBox.mic.isVisible());

    // Every control lies inside the panel.
    for (auto* child : left->getChildren())
        EXPECT_TRUE (left->getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();

    const auto small = gallery::snapshot (editor);
    gallery::savePicture (small, "cabview-editor-922x518");
    editor.setSize (1844, 1036);
    rig.settle (2);
    const auto large = gallery::snapshot (editor);
    gallery::savePicture (large, "cabview-editor-1844x1036");
    ASSERT_EQ (large.getWidth(), 1844);

    // The panel alone, at both sizes, for a closer look.
    gallery::savePicture (left->createComponentSnapshot (left->getLocalBounds(), true, 1.0f), "cabview-panel");
    gallery::savePicture (left->createComponentSnapshot (left->getLocalBounds(), true, 2.0f), "cabview-panel-2x");
    left->fileDragEnter ({ "/tmp/x.kvcabpack" }, 5, 5);
    gallery::savePicture (left->createComponentSnapshot (left->getLocalBounds(), true, 1.0f), "cabview-panel-drop");
    left->fileDragExit ({});

    // The double-size picture is the design-size one scaled: compare block means of the panel.
    const auto area = editor.getLocalArea (left, left->getLocalBounds());
    const auto areaSmall = area.toFloat() * 0.5f;
    auto mean = [] (const juce::Image& image, juce::Rectangle<int> r)
    {
        double sum = 0.0;
        for (int y = r.getY(); y < r.getBottom(); ++y)
            for (int x = r.getX(); x < r.getRight(); ++x)
                sum += image.getPixelAt (x, y).getPerceivedBrightness();
        return sum / (double) juce::jmax (1, r.getWidth() * r.getHeight());
    };
    EXPECT_NEAR (mean (small, areaSmall.toNearestInt()), mean (large, area), 0.03);
}

TEST (CabViewEditor, DroppedPackReachesTheInstallPath)
{
    EditorRig rig;
    rig.editor->viewController.switchView (2);
    rig.settle (2);
    auto* view = findView (*rig.editor, 0);
    ASSERT_NE (view, nullptr);

    const auto folder = testkit::freshFolder ("cabview-install");
    const auto pack = folder.getChildFile ("Studio Pack.KVCABPACK");
    pack.replaceWithText ("pack bytes");
    const auto cab = folder.getChildFile ("Single.kvcab");
    cab.replaceWithText ("cab");
    view->filesDropped ({ cab.getFullPathName() }, 10, 10);
    view->filesDropped ({ pack.getFullPathName() }, 10, 10);

    const juce::File cabs (getUserDataFolder() + "Cabs/");
    EXPECT_EQ (cabs.getChildFile ("Studio Pack.KVCABPACK").loadFileAsString(), "pack bytes");
    EXPECT_FALSE (cabs.getChildFile ("Single.kvcab").exists());
}

// The cab loader's panel inside the real editor: pictures at the design size and at twice
// that, and a dropped cabinet pack reaching the editor's installer.
#include "cabinet/Cab3DComponent.h"
#include "cabinet/CabLoader.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/StandaloneRig.h"
#include "base/MessageWaker.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/TestKit.h"

namespace
{
// Walks the tree depth first in child order and stops descending at each Cab3DComponent it finds,
// so panels nested inside another panel are never collected; the resulting order decides which
// index counts as the left and right slot.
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

// juce::Array's operator[] returns nullptr for an index past the end, so a slot that has not been
// built yet gives nullptr instead of failing, which settle and the tests check for.
Cab3DComponent* findView (juce::Component& root, int index)
{
    juce::Array<Cab3DComponent*> views;
    collectViews (root, views);
    return views[index];
}

struct EditorRig : testkit::StandaloneEditor
{
    // The rig's pending work done (swaps, loads, rebuilds: in blocks and off the audio thread)
    // and the message thread's wake-ups and queue served, until both cab panels are built and
    // show their cabinets.
    void settle()
    {
        // Each pass returns false as soon as one condition is still open, and pumpUntil retries
        // until every condition holds in the same pass or the 60000 limit runs out.
        ASSERT_TRUE (testkit::pumpUntil (
            [&]
            {
                // Processor work must be finished first, because the swaps and loads it completes
                // are what post the message-thread updates served below.
                if (! testkit::settle (*processor))
                    return false;
                // Wake-ups are dispatched before the queue is drained, since dispatching them may
                // post further messages that the drain then serves.
                KorvaneBase::MessageWaker::dispatchPending();
                testkit::drainMessages();
                // Serving messages can queue fresh processor work (a rebuild after a parameter
                // update), so the work flags are checked again before the panels count as settled.
                if (processor->getPendingWork().any())
                    return false;
                // A missing panel or a visible spinner means that slot has not shown its cabinet
                // yet; the check covers both slots.
                for (int i = 0; i < 2; ++i)
                {
                    auto* view = findView (*editor, i);
                    if (view == nullptr || view->cabBox.spinner.isVisible())
                        return false;
                }
                return true;
            },
            60000));
    }
};
} // namespace

TEST (CabViewEditor, CabSlotsShowThePanelAtDesignAndDoubleSize)
{
    REQUIRE_DISPLAY();
    EditorRig rig;
    auto& editor = *rig.editor;
    // After this switch, settle waits until two panels exist and show their cabinets.
    editor.viewController.switchView (2);
    rig.settle();
    auto* left = findView (editor, 0);
    auto* right = findView (editor, 1);
    ASSERT_NE (left, nullptr);
    ASSERT_NE (right, nullptr);
    // isShowing also needs a visible parent chain on a live window, so isVisible is accepted for a
    // panel that is merely visible in its own right.
    EXPECT_TRUE (left->isShowing() || left->isVisible());
    EXPECT_FALSE (left->cabBox.spinner.isVisible()) << "the default cabinet is shown";
    EXPECT_TRUE (left->cabBox.mic.isVisible());

    // Every control lies inside the panel.
    for (auto* child : left->getChildren())
        EXPECT_TRUE (left->getLocalBounds().contains (child->getBounds())) << child->getBounds().toString();

    const auto small = gallery::snapshot (editor);
    gallery::savePicture (small, "cabview-editor-922x518");
    // Twice the 922 by 518 design size; settle runs again because the resize lays the panels out
    // anew.
    editor.setSize (1844, 1036);
    rig.settle();
    const auto large = gallery::snapshot (editor);
    gallery::savePicture (large, "cabview-editor-1844x1036");
    ASSERT_EQ (large.getWidth(), 1844);

    // The panel alone, at both sizes, for a closer look.
    gallery::savePicture (left->createComponentSnapshot (left->getLocalBounds(), true, 1.0f), "cabview-panel");
    gallery::savePicture (left->createComponentSnapshot (left->getLocalBounds(), true, 2.0f), "cabview-panel-2x");
    // Entering with a pack path turns on the drop highlight for the picture; the exit that follows
    // clears it so later pictures are unaffected.
    left->fileDragEnter ({ "/tmp/x.kvcabpack" }, 5, 5);
    gallery::savePicture (left->createComponentSnapshot (left->getLocalBounds(), true, 1.0f), "cabview-panel-drop");
    left->fileDragExit ({});

    // The double-size picture is the design-size one scaled: compare block means of the panel.
    const auto area = editor.getLocalArea (left, left->getLocalBounds());
    // Halving maps the panel's rectangle in the large picture onto the small one: for example
    // (200, 100, 400, 300) becomes (100, 50, 200, 150) after rounding.
    const auto areaSmall = area.toFloat() * 0.5f;
    // Averages perceived brightness over the rectangle; the jmax keeps an empty rectangle from
    // dividing by zero.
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
    rig.settle();
    auto* view = findView (*rig.editor, 0);
    ASSERT_NE (view, nullptr);

    const auto folder = testkit::freshFolder ("cabview-install");
    // The upper-case extension shows that the pack is recognised regardless of the extension's
    // case.
    const auto pack = folder.getChildFile ("Studio Pack.KVCABPACK");
    // A one-entry zip, so the installed copy can be compared byte for byte with what was written.
    const auto zip = testkit::zipOf ({ { "Room.kvcab", juce::MemoryBlock ("cab", 3) } });
    pack.replaceWithData (zip.getData(), zip.getSize());
    const auto cab = folder.getChildFile ("Single.kvcab");
    cab.replaceWithText ("cab");
    // The single cabinet is dropped first and must not be copied into the cabinet folder; only the
    // pack is.
    view->filesDropped ({ cab.getFullPathName() }, 10, 10);
    view->filesDropped ({ pack.getFullPathName() }, 10, 10);

    // getUserDataFolder's result is joined directly with "Cabs/", so it is expected to end in a
    // separator.
    const juce::File cabs (getUserDataFolder() + "Cabs/");
    juce::MemoryBlock installed;
    EXPECT_TRUE (cabs.getChildFile ("Studio Pack.KVCABPACK").loadFileAsData (installed));
    EXPECT_TRUE (installed == zip);
    EXPECT_FALSE (cabs.getChildFile ("Single.kvcab").exists());
}

TEST (CabViewEditor, MicrophoneDraggedInTheEditorChangesTheOutput)
{
    EditorRig rig;
    rig.editor->viewController.switchView (2);
    rig.settle();
    auto* view = findView (*rig.editor, 0);
    ASSERT_NE (view, nullptr);
    auto& model = view->processor.model;

    // The processor's answer to a short tone after the loads and rebuilds are done.
    auto answer = [&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // The model's rebuild and the convolver's cross-over are the rig's pending work.
        EXPECT_TRUE (testkit::settle (*rig.processor));
        EXPECT_FALSE (model.changed.load() || model.pending.load() || model.convolver.getPendingLength() >= 0);
        // Forty silent blocks let any earlier tail and fade settle before the tone is played.
        for (int b = 0; b < 40; ++b)
        {
            buffer.clear();
            rig.processor->processBlock (buffer, midi);
        }
        juce::AudioBuffer<float> out (2, 1024);
        // Only the first of the four blocks carries the tone; the other three record its tail,
        // giving 1024 samples per channel.
        for (int b = 0; b < 4; ++b)
        {
            for (int i = 0; i < 256; ++i)
                for (int c = 0; c < 2; ++c)
                    buffer.setSample (c, i, b == 0 ? 0.3f * std::sin ((float) i * 0.07f) : 0.0f);
            rig.processor->processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, b * 256, buffer, c, 0, 256);
        }
        return out;
    };
    auto difference = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float d = 0.0f;
        for (int i = 0; i < a.getNumSamples(); ++i)
            d = juce::jmax (d, std::abs (a.getSample (0, i) - b.getSample (0, i)));
        return d;
    };
    // Two runs with nothing changed measure the run-to-run spread, which the final check scales by
    // ten as its noise floor.
    const auto first = answer();
    const auto again = answer();
    ASSERT_GT (first.getMagnitude (0, 0, 1024), 1.0e-3f);

    // A drag of the left cabinet's microphone from speaker to speaker.
    auto& mic = view->cabBox.mic;
    const auto area = view->cabBox.micArea;
    // Offset of the hot point inside the microphone, used as the mouse-down position of every
    // event so the grip stays fixed during the drag.
    const auto grip = mic.getHotPoint() - mic.getPosition();
    auto event = [&] (juce::Point<int> at)
    {
        const auto now = juce::Time::getCurrentTime();
        // Event positions are given in the microphone's own coordinates, so each box point is
        // shifted by the microphone's current position.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), (at - mic.getPosition()).toFloat(),
                                 juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &mic, &mic, now,
                                 grip.toFloat(), now, 1, false);
    };
    const auto start = mic.getHotPoint();
    mic.mouseDown (event (start));
    // Three quarters of the microphone area in each direction, which should put the model's micX
    // and micY near 0.75.
    const juce::Point<int> target (area.getX() + area.getWidth() * 3 / 4, area.getY() + area.getHeight() * 3 / 4);
    // Thirty steps from the start to the target, each taken relative to where the microphone is at
    // that moment.
    for (int i = 1; i <= 30; ++i)
        mic.mouseDrag (event (start + (target - start) * i / 30));
    EXPECT_LE (mic.getHotPoint().getDistanceFrom (target), 2.0f);
    EXPECT_NEAR (model.micX.load(), 0.75f, 0.02f);
    EXPECT_NEAR (model.micY.load(), 0.75f, 0.02f);

    const auto moved = answer();
    // The move must change the output by more than ten times the idle spread plus 1e-4, so
    // ordinary jitter cannot pass as a change.
    EXPECT_GT (difference (first, moved), 10.0f * difference (first, again) + 1.0e-4f);
}

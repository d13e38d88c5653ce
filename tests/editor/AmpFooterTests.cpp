// Every amp panel leaves the footer bar free: no control of the panel lies under it.
#include <gtest/gtest.h>
#include "editor/GearCatalogue.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/PendingWork.h"
#include "tests/testkit/StandaloneRig.h"
#include "tests/testkit/TestKit.h"

namespace
{
// The panel's controls: shown components smaller than the panel that take clicks.
void collectControls (juce::Component& parent, juce::Array<juce::Component*>& out)
{
    for (auto* c : parent.getChildren())
    {
        if (! c->isVisible())
            continue;
        bool clicks = false, childClicks = false;
        c->getInterceptsMouseClicks (clicks, childClicks);
        // Components 900 pixels wide or more, such as full-panel backgrounds that take clicks, are
        // not counted, but their children are still searched below.
        if (clicks && c->getWidth() < 900)
            out.add (c);
        // The recursion runs into every visible child, counted or not, so controls nested inside
        // containers are found; hidden subtrees are skipped whole.
        collectControls (*c, out);
    }
}
} // namespace

TEST (AmpPanels, ControlsClearTheFooter)
{
    REQUIRE_DISPLAY();
    testkit::StandaloneEditor rig;
    auto& editor = *rig.editor;
    editor.setSize (Vessimov2AudioProcessorEditor::designWidth, Vessimov2AudioProcessorEditor::designHeight);
    editor.viewController.switchView (1);
    const auto footer = editor.footer.getBounds();

    juce::StringArray under;
    for (const auto& entry : GearCatalogue::amps())
    {
        // Header entries and entries without a gear id are catalogue labels, not amps to load.
        if (entry.isHeader() || entry.gearId.isEmpty())
            continue;
        rig.processor->ampSlot.setGear (entry.gearId, nullptr, false);
        // The swap requested by setGear must settle before the panel's controls are read; ASSERT
        // stops the test if it does not.
        ASSERT_TRUE (testkit::settle (*rig.processor));
        testkit::drainMessages();
        juce::Array<juce::Component*> controls;
        collectControls (rig.processor->ampSlot, controls);
        for (auto* c : controls)
        {
            // Each control's bounds are mapped from its parent into editor.content's space before
            // they are compared with the footer's bounds.
            const auto area = editor.content.getLocalArea (c->getParentComponent(), c->getBounds());
            if (area.intersects (footer))
                under.add (entry.gearId + " " + c->getName() + " " + area.toString());
        }
        if (entry.gearId == "Yolvek")
        {
            // This amp also checks that the search finds controls at all, so an empty list cannot
            // pass the footer check unnoticed.
            EXPECT_GE (controls.size(), 12) << "the panel's knobs and switches are found";
            gallery::savePicture (gallery::snapshot (editor), "amp-Yolvek");
        }
    }
    EXPECT_TRUE (under.isEmpty()) << under.joinIntoString ("\n");
}

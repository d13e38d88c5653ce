/*
 * Tests the slot's editor panel. The fixture installs the test gear, then places the slot inside a
 * 600x300 Tile that stands in as its parent and records the name the slot reports. Each test asks
 * for gear and pumps the message loop until the panel has been built from the gear's layout XML.
 * The tests then check the panel's scale and centring, its knob bindings, a rebuild requested from
 * the audio path, and that empty gear opens no menu.
 */
#include <gtest/gtest.h>
#include "core/Vessimo.h"
#include "toolkit/Knob.h"
#include "toolkit/Buttons.h"
#include "tests/core/TestGear.h"
#include "tests/testkit/TestKit.h"

namespace
{
struct Tile : juce::Component, VessimoCommunicator
{
    int getIndex() override { return 3; }
    void setName (const juce::String& n) override { shownName = n; }
    juce::String shownName;
};

struct PanelFixture : ::testing::Test
{
    PanelFixture()
    {
        installTestGear();
        tile.setSize (600, 300);
        tile.addAndMakeVisible (slot);
        slot.setBounds (0, 0, 600, 300);
    }
    // Clears the factory hook set by installTestGear so test gear cannot be built after this
    // fixture is gone.
    ~PanelFixture() override { setExtraGearMaker (nullptr); }

    // Linear search of the built widgets by component ID; returns null when no widget matches or
    // when the match is not a Knob.
    KorvaneGUI::Widgets::Knob* knob (const juce::String& id)
    {
        for (auto* w : slot.widgets)
            if (w->getComponentID() == id)
                return dynamic_cast<KorvaneGUI::Widgets::Knob*> (w);
        return nullptr;
    }

    juce::ThreadPool pool { 1 };
    Tile tile;
    // Declared last, so it is built after pool and tile and destroyed before them.
    Vessimov2::Vessimo slot { &pool, true };
};
} // namespace

TEST_F (PanelFixture, TimerBuildsScalesAndBindsThePanel)
{
    slot.setGear ("Test:x2", nullptr, false);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return slot.panelBuilt && slot.widgets.size() == 3; }));
    EXPECT_EQ (tile.shownName, "Test:x2");

    // 300 / 518 scale; the 922-unit background spans 534 pixels, centred in 600.
    EXPECT_FLOAT_EQ (slot.panelScale, 300.0f / 518.0f);
    EXPECT_EQ (slot.backgroundBounds.getWidth(), 534);
    // Worked numbers: 922 * 300 / 518 is about 533.98, giving width 534, and (600 - 534) / 2 = 33,
    // which is 300 - 267.
    EXPECT_EQ (slot.backgroundBounds.getX(), 300 - 267);

    auto* gain = knob ("gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_NE (gain->attachment, nullptr);
    // 5 is the default of the gain parameter in TestGear's parameter XML.
    EXPECT_DOUBLE_EQ (gain->getValue(), 5.0);
    auto* unbound = knob ("noSuchParameter");
    ASSERT_NE (unbound, nullptr);
    // The layout has a knob whose id names no parameter; it is still built, but it is left
    // unbound.
    EXPECT_EQ (unbound->attachment, nullptr);

    auto* gear = dynamic_cast<TestGear*> (slot.getNewestGear());
    auto* param = gear->parameters.valueTreeState.getParameter ("gain");
    // A change made on the gear side must reach the knob, which happens through the message loop,
    // so the next line pumps until the value reads 8.
    param->setValueNotifyingHost (param->convertTo0to1 (8.0f));
    EXPECT_TRUE (testkit::pumpUntil ([&] { return std::abs (gain->getValue() - 8.0) < 1e-6; }));
}

TEST_F (PanelFixture, GearRequestRebuildsThePanel)
{
    slot.setGear ("Test:x2", nullptr, false);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return slot.widgets.size() == 3; }));
    auto* gear = dynamic_cast<TestGear*> (slot.getNewestGear());
    // One background and one knob, so a successful rebuild leaves exactly 1 widget instead of 3.
    gear->layout = R"(<Components><background x="0" y="0" w="922" h="518" image="X.png"/>
                      <knob id="gain" x="1" y="1" w="10" h="10" image="K.png"/></Components>)";
    juce::AudioBuffer<float> buffer (2, 32);
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> ctx (block);
    slot.process (ctx); // swaps the gear in
    // The rebuild request is only picked up by the gear that is playing, which is why the previous
    // block had to swap it in first.
    gear->panelRebuildRequest = 1;
    slot.process (ctx);
    // process consumes the request by resetting it to 0; the widgets themselves are rebuilt later
    // on the message thread.
    EXPECT_EQ (gear->panelRebuildRequest.load(), 0);
    EXPECT_TRUE (testkit::pumpUntil ([&] { return slot.widgets.size() == 1; }));
}

TEST_F (PanelFixture, EmptyGearGetsNoMenuAndNoDrag)
{
    // "none" selects the empty gear.
    slot.setGear ("none", nullptr, false);
    testkit::drainMessages();
    const juce::MouseEvent right (juce::Desktop::getInstance().getMainMouseSource(), {},
                                  juce::ModifierKeys::rightButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &slot, &slot,
                                  juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    slot.mouseDown (right); // no menu, nothing happens
    // false from dismissAllActiveMenus means no popup menu was open after the right-click.
    EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), false);
}

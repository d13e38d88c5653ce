// Each built effect gear's panel, built by a gear slot from the gear's layout: every widget is
// bound to the parameter of its id, the footswitch to "power", and a knob follows its
// parameter. A screenshot of every panel is written below the build folder.
#include "tests/effects/EffectTestKit.h"
#include "tests/testkit/TestKit.h"
#include "core/Vessimo.h"
#include "toolkit/Buttons.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/Knob.h"

using namespace effecttest;

namespace
{
juce::File buildFolder()
{
    return testkit::programFile().getParentDirectory();
}

juce::File screenshotFolder()
{
    return buildFolder().getChildFile ("screenshots");
}

// The stand-in artwork drawn by the build (rig_gfx_archive), when it is there.
GraphicsStore& artwork()
{
    static GraphicsStore store;
    static const bool loaded =
        (store.load (buildFolder().getSiblingFile ("resources").getChildFile ("newgfx.dat")), true);
    juce::ignoreUnused (loaded);
    return store;
}

class EffectPanel : public ::testing::TestWithParam<juce::String>
{};
} // namespace

TEST_P (EffectPanel, EveryWidgetIsBoundToItsParameter)
{
    const auto modelId = GetParam();
    juce::ThreadPool pool { 1 };
    juce::Component tile;
    Vessimov2::Vessimo slot { &pool, true };
    slot.graphics = &artwork();
    const bool pedal = isPedal (modelId);
    tile.setSize (pedal ? 300 : 256, pedal ? 475 : 649);
    tile.addAndMakeVisible (slot);
    slot.setBounds (tile.getLocalBounds());

    slot.setGear (modelId, nullptr, false);
    ASSERT_TRUE (testkit::pumpUntil ([&] { return slot.panelBuilt && ! slot.widgets.isEmpty(); }));
    auto* gear = slot.getNewestGear();
    ASSERT_NE (dynamic_cast<EffectGear*> (gear), nullptr);
    auto* manager = gear->getParameterManager();

    // The layout's widgets, by id, as the document lists them.
    auto xml = juce::parseXML (gear->getLayoutXml());
    ASSERT_NE (xml, nullptr);
    juce::StringArray expected;
    for (auto* e : xml->getChildIterator())
        if (! e->hasTagName ("background") && ! e->hasTagName ("xknob")) // the loader builds nothing for xknob
            expected.add (e->getStringAttribute ("id"));

    juce::StringArray seen;
    for (auto* w : slot.widgets)
    {
        const auto id = w->getComponentID();
        seen.add (id);
        SCOPED_TRACE (id.toStdString());
        ASSERT_NE (manager->valueTreeState.getParameter (id), nullptr);
        if (auto* knob = dynamic_cast<KorvaneGUI::Widgets::Knob*> (w))
        {
            EXPECT_NE (knob->attachment, nullptr);
            EXPECT_DOUBLE_EQ (knob->getValue(), amptest::get (*gear, id));
        }
        else if (auto* toggle = dynamic_cast<KorvaneGUI::Widgets::Toggle*> (w))
        {
            EXPECT_NE (toggle->attachment, nullptr);
            EXPECT_EQ (toggle->getToggleState(), amptest::get (*gear, id) >= 0.5f);
        }
        else
        {
            ADD_FAILURE() << "unexpected widget kind";
        }
    }
    EXPECT_EQ (seen, expected);
    EXPECT_EQ (seen.contains ("power"), pedal);

    // A parameter change reaches its widget; the footswitch turns the gear off.
    for (auto* w : slot.widgets)
        if (auto* knob = dynamic_cast<KorvaneGUI::Widgets::Knob*> (w))
        {
            const auto id = w->getComponentID();
            auto* p = manager->valueTreeState.getParameter (id);
            p->setValueNotifyingHost (0.8f);
            const double wanted = p->convertFrom0to1 (p->getValue());
            EXPECT_TRUE (testkit::pumpUntil (
                [&] { return std::abs (knob->getValue() - wanted) < 1.0e-4 * (1.0 + std::abs (wanted)); }))
                << id << " " << knob->getValue() << " " << wanted;
            break;
        }
    for (auto* w : slot.widgets)
        if (auto* toggle = dynamic_cast<KorvaneGUI::Widgets::Toggle*> (w);
            toggle != nullptr && w->getComponentID() == "power")
            toggle->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (dynamic_cast<EffectGear*> (gear)->isPowerOn(), ! pedal);

    auto folder = screenshotFolder();
    folder.createDirectory();
    auto image = tile.createComponentSnapshot (tile.getLocalBounds());
    auto file = folder.getChildFile (modelId + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

INSTANTIATE_TEST_SUITE_P (Effects, EffectPanel, ::testing::ValuesIn (builtEffects().begin(), builtEffects().end()),
                          [] (const ::testing::TestParamInfo<juce::String>& info)
                          {
                              return info.param
                                  .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
                                  .toStdString();
                          });

// The amp frame's services for channel amps with separate parameter sets per channel: a
// full-form switcher drives the layout and the panel-rebuild request, routes prefixed ids,
// and settings rows bind to parameters.
#include "gear/amps/AmpGearFrame.h"
#include "tests/amps/AmpTestKit.h"
#include "tests/testkit/TestKit.h"

namespace
{
// A channel whose output is its "gain" knob value.
class LevelChannel : public ModellingDSP::AmpChannelGenericProcessor
{
public:
    // Fills every sample of every channel with the last gain value, so a processed buffer shows
    // which channel ran and with what setting.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override
    {
        context.getOutputBlock().fill (level.load());
    }
    // Only the bare id gain is heard, so the lead receiving _LD_gain in the prefixed-id test shows
    // that the switcher strips the prefix before this call.
    void parameterChanged (const juce::String& id, float value) override
    {
        if (id == "gain")
            level = value;
    }
    std::atomic<float> level { 0.0f };
};

// _LD_gain is the lead channel's copy of gain, and gain is the copy for the unprefixed channel;
// power, channel and sweep have no per-channel copies.
const char* const testDocument = R"(<Parameters>
  <parameter id="power" type="int" min="0" max="1" default="1"/>
  <parameter id="channel" type="int" min="0" max="1" default="0"/>
  <parameter id="_LD_gain" min="0" max="10" default="2"/>
  <parameter id="gain" min="0" max="10" default="3"/>
  <parameter id="sweep" min="0" max="10" default="5"/>
</Parameters>)";

// The test amp's registry row: its own document, the Grallow layout as the switcher's template.
GearModel testModel()
{
    GearModel model {};
    model.modelId = model.className = "TestAmp";
    model.displayName = "Test Amp";
    model.kind = GearKind::amp;
    model.slots = SlotRows::amp;
    model.panel = PanelFormat::amp;
    // The switcher uses this built-in layout as its template, while the parameters are defined by
    // testDocument, which goes to the constructor.
    model.layout = "amps/GRALLOW.xml";
    model.parameters = "";
    return model;
}

class TestAmp : public AmpGearFrame
{
public:
    static inline const GearModel model = testModel();

    TestAmp()
        : AmpGearFrame (model, testDocument),
          channelSwitcher (&panelRebuildRequest, { &lead, &rhythm }, 0, builtInLayout(), { "_LD_" },
                           { "power", "channel", "gain", "bass", "mid", "treble", "depth", "presence", "master" })
    {
        // The switcher is installed before the parameters are attached, and the destructor
        // detaches them again.
        useSwitcher (channelSwitcher, true);
        attachParameters();
    }
    ~TestAmp() override { detachParameters(); }

    SettingsPanelGroup getSettingsItems() override
    {
        SettingsPanelGroup group;
        group.add (labelRow ("Tonestack Settings"));
        group.add (sliderRow ("Sweep", "sweep", 0.0, 10.0, 5.0f));
        group.add (textRow ("Note"));
        return group;
    }

    LevelChannel lead, rhythm;
    AmpChannelSwitcher channelSwitcher;
};
} // namespace

TEST (AmpGearFrame, FullFormSwitcherRewritesTheLayoutAndRequestsARebuild)
{
    TestAmp amp;
    EXPECT_EQ (amp.getName(), "Test Amp");
    const auto layout = amp.getLayoutXml();
    // Channel 0 is the lead at start, so the layout shows the prefixed gain knob and no plain
    // gain, while the shared power and channel ids keep their names.
    ASSERT_TRUE (layout.contains ("id=\"_LD_gain\""));
    EXPECT_TRUE (layout.contains ("id=\"power\"")); // never prefixed
    EXPECT_TRUE (layout.contains ("id=\"channel\""));
    EXPECT_FALSE (layout.contains ("id=\"gain\""));

    // Switching to channel 1 raises the rebuild request to 1 and rewrites the layout to the
    // unprefixed ids, with no _LD_ left.
    amptest::set (amp, "channel", 1.0f);
    EXPECT_EQ (amp.panelRebuildRequest.load(), 1);
    EXPECT_TRUE (amp.getLayoutXml().contains ("id=\"gain\""));
    EXPECT_FALSE (amp.getLayoutXml().contains ("_LD_"));
}

TEST (AmpGearFrame, PrefixedIdsReachTheirChannelAndThePowerFlagGatesProcessing)
{
    TestAmp amp;
    amp.prepare ({ 44100.0, 64, 2 });
    amptest::set (amp, "_LD_gain", 7.0f);
    amptest::set (amp, "gain", 4.0f);
    EXPECT_EQ (amp.lead.level.load(), 7.0f);
    EXPECT_EQ (amp.rhythm.level.load(), 4.0f); // the empty prefix hears the unprefixed id

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    amptest::processBlock (amp, buffer);
    // Channel 0 is still selected, so the lead's level of 7 fills the output, here on channel 1 at
    // sample 10.
    EXPECT_EQ (buffer.getSample (1, 10), 7.0f);

    // With power off, the cleared input comes back unchanged, so the sample reads 0 instead of the
    // lead's 7.
    amptest::set (amp, "power", 0.0f);
    buffer.clear();
    amptest::processBlock (amp, buffer);
    EXPECT_EQ (buffer.getSample (1, 10), 0.0f);
}

TEST (AmpGearFrame, SettingsRowsAndAutomation)
{
    TestAmp amp;
    auto items = amp.getSettingsItems();
    ASSERT_EQ (items.size(), 3);
    EXPECT_EQ (items[0].type, "Label");
    EXPECT_EQ (items[1].type, "Slider");
    EXPECT_EQ (items[1].maximum, 10.0);
    // The slider row's default and current value both come from sweep's default of 5 in
    // testDocument.
    EXPECT_EQ (items[1].defaultValue, 5.0f);
    EXPECT_EQ ((float) items[1].value.getValue(), 5.0f);
    EXPECT_EQ (items[2].type, "Text");

    auto* manager = amp.getParameterManager();
    // Slot 3 is mapped to sweep, so an automation value of 0.2 lands at 2 on sweep's 0 to 10
    // range.
    manager->setAutomationSlot ({ "sweep", 3 });
    amp.setAutomationValue (3, 0.2f);
    EXPECT_NEAR (amptest::get (amp, "sweep"), 2.0f, 1.0e-4f);
}

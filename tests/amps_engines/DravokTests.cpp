// The Dravok: channel selection by radio toggles, prefix routing, the panel per channel and
// the gain knob's laws.
#include "gear/amps/Dravok.h"
#include "tests/amps/AmpTestKit.h"

using namespace amptest;

// Each case feeds a knob fraction v, the knob value divided by 10, to gainSettingsFor. The gear
// part below confirms this: knob 10 gives the v = 1 target 254.05, and the default knob 5 gives
// the v = 0.5 level 1.1887789.
TEST (Dravok, GainKnobLaws)
{
    struct Case
    {
        // A gainLevel of -1 marks a row where only the two tube drives are checked. Channels 0 and
        // 1 take gainLevel as their input target. cleanTarget is what channel 2 takes instead.
        float v, gainLevel, cleanTarget, driveA, driveB;
    };
    const Case cases[] {
        { 0.0f, 0.01394759f, 0.0f, 1.5f, 1.2f },
        { 0.3f, -1, -1, 1.5f, 1.2f },
        { 0.5f, 1.1887789f, 170.73f, 1.5f, 1.2f },
        { 1.0f, 25.0f, 254.05f, 2.186f, 1.45f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.v);
        const auto s = DravokChannel::gainSettingsFor (c.v);
        // This skips the 0.3 row's level checks through its -1 entries, so that row only pins the
        // drives at 1.5 and 1.2, the same values as at 0 and 0.5.
        if (c.gainLevel >= 0)
        {
            EXPECT_NEAR (s.gainLevel, c.gainLevel, 1.0e-4f);
            EXPECT_NEAR (DravokChannel::inputTargetFor (0, s), c.gainLevel, 1.0e-4f);
            EXPECT_NEAR (DravokChannel::inputTargetFor (1, s), c.gainLevel, 1.0e-4f);
            // Channel 2 follows its own law: 0 at the bottom, 170.73 at mid travel and 254.05 at
            // the top, checked only to 0.01.
            EXPECT_NEAR (DravokChannel::inputTargetFor (2, s), c.cleanTarget, 0.01f);
        }
        EXPECT_NEAR (s.tubeDriveA, c.driveA, 1.0e-5f);
        EXPECT_NEAR (s.tubeDriveB, c.driveB, 1.0e-5f);
    }
    // tubeDriveB reaches its top from about 6.46 on the knob.
    EXPECT_LT (DravokChannel::gainSettingsFor (0.62f).tubeDriveB, 1.45f);
    // The exact float comparison shows that 0.66 already gives the top value 1.45, while 0.62 is
    // still below it.
    EXPECT_FLOAT_EQ (DravokChannel::gainSettingsFor (0.66f).tubeDriveB, 1.45f);

    // A "_C_" id reaches channel 2 only. Channel 0 keeps its default knob of 5, which is the v =
    // 0.5 row.
    DravokProcessor gear (testkit::registryRow ("Dravok"));
    set (gear, "_C_gain", 10.0f);
    EXPECT_NEAR (gear.getChannel (2).getInputTarget(), 254.05f, 0.01f);
    EXPECT_NEAR (gear.getChannel (0).getInputTarget(), 1.1887789f, 1.0e-4f); // untouched
}

TEST (Dravok, RadioTogglesSelectOnlyWhenTheyGoOn)
{
    DravokProcessor gear (testkit::registryRow ("Dravok"));
    auto& switcher = gear.getSwitcher();
    EXPECT_EQ (switcher.getRequestedChannel(), 0);

    struct Step
    {
        const char* id;
        float value;
        int requested;
        int rebuild; // panel-rebuild request afterwards
    };
    // The rows run in order on one gear, so each expected channel depends on the rows before. For
    // example, the third row turns RD off while FT is on, and the request stays at 1. A rebuild is
    // asked for only in the rows where a toggle goes on.
    const Step steps[] {
        { "RD", 0, 0, 0 }, // the others of the radio group going off change nothing
        { "FT", 1, 1, 1 }, { "RD", 0, 1, 0 }, { "CL", 1, 2, 1 }, { "FT", 0, 2, 0 }, { "RD", 1, 0, 1 },
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE (juce::String (s.id) + " " + juce::String (s.value));
        // The flag is cleared before each row, so the check sees only the request made by that
        // row.
        gear.panelRebuildRequest.store (0);
        set (gear, s.id, s.value);
        EXPECT_EQ (switcher.getRequestedChannel(), s.requested);
        EXPECT_EQ (gear.panelRebuildRequest.load(), s.rebuild);
    }
    // FT at 0.5 does not count as going on, so the request stays on channel 0, which the last row
    // selected.
    gear.parameterChanged ("FT", 0.5f);
    EXPECT_EQ (switcher.getRequestedChannel(), 0);
}

// Unprefixed ids go to channel 0, "_F_" ids to channel 1 and "_C_" ids to channel 2, and no id
// touches another channel.
TEST (Dravok, PrefixedIdsReachTheirChannelOnly)
{
    DravokProcessor gear (testkit::registryRow ("Dravok"));
    set (gear, "kill", 1.0f);
    EXPECT_TRUE (gear.getChannel (0).isKillOn());
    EXPECT_FALSE (gear.getChannel (1).isKillOn());
    EXPECT_FALSE (gear.getChannel (2).isKillOn());
    set (gear, "_C_kill", 1.0f);
    EXPECT_TRUE (gear.getChannel (2).isKillOn());
    EXPECT_FALSE (gear.getChannel (1).isKillOn());
    set (gear, "_F_gain", 0.0f);
    // Knob 0 on channel 1 gives the v = 0 gainLevel, because channel 1 takes gainLevel as its
    // target. Channel 0 keeps its default of knob 5.
    EXPECT_NEAR (gear.getChannel (1).getInputTarget(), 0.01394759f, 1.0e-6f);
    EXPECT_NEAR (gear.getChannel (0).getInputTarget(), 1.1887789f, 1.0e-4f);
}

TEST (Dravok, PanelBindsTheRequestedChannelsIds)
{
    DravokProcessor gear (testkit::registryRow ("Dravok"));
    // Collects the id attribute of every top-level layout element in document order, so the
    // comparisons also check the order.
    auto idsOf = [&gear]
    {
        juce::StringArray ids;
        if (auto xml = juce::parseXML (gear.getLayoutXml()))
            for (auto* e : xml->getChildIterator())
                ids.add (e->getStringAttribute ("id"));
        return ids;
    };

    const juce::StringArray plain { "AmpPanel", "bass",  "power",    "kill",   "low", "high", "gain", "mid",
                                    "treble",   "depth", "presence", "master", "RD",  "FT",   "CL" };
    EXPECT_EQ (idsOf(), plain);

    for (auto [selector, prefix] : { std::pair { "FT", "_F_" }, std::pair { "CL", "_C_" } })
    {
        set (gear, selector, 1.0f);
        juce::StringArray expected;
        for (const auto& id : plain)
            expected.add (juce::StringArray { "AmpPanel", "power", "RD", "FT", "CL" }.contains (id) ? id : prefix + id);
        EXPECT_EQ (idsOf(), expected) << selector;
        // Turning the selector off leaves its channel requested, so the next selector starts from
        // that panel.
        set (gear, selector, 0.0f);
    }
    // RD is set off and then on again, because only a toggle going on selects a channel. This
    // brings back channel 0 and its plain ids.
    set (gear, "RD", 0.0f);
    set (gear, "RD", 1.0f);
    EXPECT_EQ (idsOf(), plain);
}

// The Tarquess: the drive channel first, the clean channel's prefixed ids and panel, and the
// channels' gain and master laws.
#include "gear/amps/Tarquess.h"
#include "tests/amps/AmpTestKit.h"

using namespace amptest;

TEST (Tarquess, GainLaws)
{
    struct Case
    {
        float g, clean, drive, secondStage;
    };
    const Case cases[] {
        { 0.0f, 0.0f, 0.0f, 1.0f }, { 0.3f, -1, -1, 1.0f }, { 0.5f, 10.44f, 55.65f, 1.5f },
        { 0.6f, -1, -1, 1.8f },     { 0.7f, -1, -1, 2.0f }, { 1.0f, 33.0f, 300.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.g);
        // A -1 in the clean column marks a row where only the second-stage law is checked.
        if (c.clean >= 0)
        {
            EXPECT_NEAR (TarquessChannel::inputGainFor (0, c.g), c.clean, 0.01f);
            EXPECT_NEAR (TarquessChannel::inputGainFor (1, c.g), c.drive, 0.01f);
        }
        EXPECT_NEAR (TarquessChannel::secondStageDriveFor (c.g), c.secondStage, 1.0e-5f);
    }
}

TEST (Tarquess, StartsOnTheDriveChannelAndRoutesCleanIds)
{
    // A new gear has the drive channel (1) both requested and playing. Each channel's input target
    // already equals its law at the default gain of 0.5.
    TarquessProcessor gear (testkit::registryRow ("Tarquess"));
    EXPECT_EQ (gear.getSwitcher().getRequestedChannel(), 1);
    EXPECT_EQ (gear.getSwitcher().getCurrentChannel(), 1);
    EXPECT_EQ (gear.getChannel (0).getMode(), 0);
    EXPECT_EQ (gear.getChannel (1).getMode(), 1);
    EXPECT_NEAR (gear.getChannel (1).getInputTarget(), 55.65f, 0.01f);
    EXPECT_NEAR (gear.getChannel (0).getInputTarget(), 10.44f, 0.01f);

    // Ids prefixed with "clean" reach only channel 0, and plain ids reach only channel 1. A knob
    // at 10 becomes a gain position of 1.0.
    set (gear, "cleangain", 0.0f);
    EXPECT_EQ (gear.getChannel (0).getGainPosition(), 0.0f);
    EXPECT_EQ (gear.getChannel (1).getGainPosition(), 0.5f);
    set (gear, "gain", 10.0f);
    EXPECT_EQ (gear.getChannel (1).getGainPosition(), 1.0f);
    EXPECT_EQ (gear.getChannel (0).getGainPosition(), 0.0f);

    set (gear, "cleanbright", 1.0f);
    EXPECT_TRUE (gear.getChannel (0).isBrightOn());
    EXPECT_FALSE (gear.getChannel (1).isBrightOn());
}

TEST (Tarquess, CleanChannelPanelBindsTheCleanIds)
{
    TarquessProcessor gear (testkit::registryRow ("Tarquess"));
    const auto driveLayout = gear.getLayoutXml();
    for (const auto& id : { "\"gain\"", "\"depth\"", "\"bright\"", "\"channel\"", "\"power\"" })
        EXPECT_TRUE (driveLayout.contains (id)) << id;

    // Clears the rebuild flag, so that the 1 read below can only have come from the channel
    // change.
    gear.panelRebuildRequest.store (0);
    set (gear, "channel", 0.0f);
    EXPECT_EQ (gear.panelRebuildRequest.load(), 1);
    const auto cleanLayout = gear.getLayoutXml();
    for (const auto& id :
         { "gain", "bass", "mid", "treble", "depth", "presence", "master", "shift", "bright", "boost" })
    {
        EXPECT_TRUE (cleanLayout.contains ("\"clean" + juce::String (id) + "\"")) << id;
        // The quotes are part of the match, so "cleangain" does not count as an occurrence of the
        // bare "gain".
        EXPECT_FALSE (cleanLayout.contains ("\"" + juce::String (id) + "\"")) << id;
    }
    EXPECT_TRUE (cleanLayout.contains ("\"channel\""));
    EXPECT_TRUE (cleanLayout.contains ("\"power\""));

    set (gear, "channel", 1.0f);
    // Going back to channel 1 reproduces the original drive layout string exactly.
    EXPECT_EQ (gear.getLayoutXml(), driveLayout);
}

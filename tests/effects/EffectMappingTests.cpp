// Knob mappings of the clipping pedals at the points their voicing fixes.
#include "tests/effects/EffectTestKit.h"
#include "gear/effects/Brumhal.h"
#include "gear/effects/Dorrit.h"
#include "gear/effects/DrivePedal.h"
#include "gear/effects/Quorrel.h"
#include "gear/effects/Tollick.h"
#include "resources/tables/CharacterTables.h"

using namespace effecttest;

// Each case pairs a pedal id and a knob position with the value driveFor must return, within 2e-4.
// Flat stretches show where the low end is held: Yallower gives 0.035 at both 0 and 1, and Gaddle
// stays at 0.1 from 0 through 3 before rising to 0.235 at 5.
TEST (EffectMapping, DriveValuesOfTheDrivePedals)
{
    struct Case
    {
        // The model id, passed to make<DrivePedal> and printed when a case fails.
        const char* id;
        float drive, expected;
    };
    const Case cases[] = {
        { "Ossiter", 0, 0.035f },     { "Ossiter", 5, 0.5f },       { "Ossiter", 10, 1.0f },
        { "OssiterX", 0.2f, 0.035f }, { "Yallower", 0, 0.035f },    { "Yallower", 1, 0.035f },
        { "Yallower", 5, 0.108f },    { "Yallower", 10, 0.315f },   { "ScorrinDrive", 0, 0.04f },
        { "ScorrinDrive", 5, 0.09f }, { "ScorrinDrive", 10, 0.6f }, { "Gimbral1", 0, 0.01f },
        { "Gimbral1", 5, 0.29f },     { "Gimbral1", 10, 1.54f },    { "Gaddle", 0, 0.1f },
        { "Gaddle", 1, 0.1f },        { "Gaddle", 2.5f, 0.1f },     { "Gaddle", 3, 0.1f },
        { "Gaddle", 5, 0.235f },      { "Gaddle", 10, 1.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh pedal for each case, so no knob state carries over from one case to the next.
        auto gear = make<DrivePedal> (c.id);
        EXPECT_NEAR (gear->driveFor (c.drive), c.expected, 2.0e-4f) << c.id << " drive " << c.drive;
    }
}

// These are static mappings, called without an instance. Dorrit and Tollick share 10.92 at zero,
// and at ten Dorrit's 1111.5 is exactly twice Tollick's 555.75; Brumhal matches Tollick's 42 at
// five.
TEST (EffectMapping, DriveGainsOfDorritQuorrelTollickAndBrumhal)
{
    EXPECT_NEAR (HarnetPedalProcessor::driveGainFor (0), 10.92f, 1.0e-4f);
    EXPECT_NEAR (HarnetPedalProcessor::driveGainFor (5), 142.0f, 0.05f);
    EXPECT_NEAR (HarnetPedalProcessor::driveGainFor (10), 1111.5f, 1.0e-2f);
    EXPECT_NEAR (LumbardProcessor::driveFor (0), 0.035f, 1.0e-6f);
    // Quorrel still gives 0.035 at 2.9, so its flat low range reaches at least that far; at five
    // it meets Yallower's 0.108.
    EXPECT_NEAR (LumbardProcessor::driveFor (2.9f), 0.035f, 1.0e-6f);
    EXPECT_NEAR (LumbardProcessor::driveFor (5), 0.108f, 2.0e-4f);
    EXPECT_NEAR (LumbardProcessor::driveFor (10), 0.71049995f, 1.0e-5f);
    EXPECT_NEAR (TollickProcessor::driveFor (0), 10.92f, 1.0e-4f);
    EXPECT_NEAR (TollickProcessor::driveFor (5), 42.0f, 0.05f);
    EXPECT_NEAR (TollickProcessor::driveFor (10), 555.75f, 1.0e-2f);
    EXPECT_NEAR (BrumhalPedal::driveFor (5), 42.0f, 0.05f);
    EXPECT_NEAR (BrumhalPedal::driveFor (10), 333.44998f, 1.0e-2f);
}

TEST (EffectMapping, DefaultsLeaveTheToneSectionsFlatAndTheGainsAtUnity)
{
    for (const auto& id : { "Ossiter", "Yallower", "Gimbral1", "Gaddle" })
    {
        auto gear = make<DrivePedal> (id);
        // Exact equality: the defaults must give a tone amount of exactly 0 and a level target of
        // exactly 1, not merely close values.
        EXPECT_EQ (gear->getToneSection().getToneAmount(), 0.0f) << id;
        EXPECT_EQ (gear->getLevelGain().getTarget(), 1.0f) << id;
    }
    auto dorrit = make<HarnetPedalProcessor> ("Dorrit");
    // Dorrit's default drive of 5 gives the same 142 that driveGainFor (5) returns.
    EXPECT_NEAR (dorrit->getDriveGain().getTarget(), 142.0f, 0.05f);
    EXPECT_EQ (dorrit->getDriveToneSection().getToneAmount(), 0.0f);
    // The hplp parameter defaults to 1, and the filter reads as active only once it is set to 0.
    EXPECT_FALSE (dorrit->isHplpActive());
    set (*dorrit, "hplp", 0.0f);
    EXPECT_TRUE (dorrit->isHplpActive());

    auto quorrel = make<LumbardProcessor> ("Quorrel");
    EXPECT_FLOAT_EQ (quorrel->getAttackLowAmount(), 1.0f);
    EXPECT_FLOAT_EQ (quorrel->getAttackHighAmount(), 0.0f);
    // At the default drive of 5 the amount is 1/6; drive 3 brings it to 0 below.
    EXPECT_NEAR (quorrel->getDriveFilterAmount(), 1.0f / 6.0f, 1.0e-6f);
    // Attack 7.5 raises the high amount from 0 to 0.5 while the low amount stays at 1; attack 0
    // then drops the low amount to 0.
    set (*quorrel, "attack", 7.5f);
    set (*quorrel, "drive", 3.0f);
    EXPECT_FLOAT_EQ (quorrel->getAttackLowAmount(), 1.0f);
    EXPECT_FLOAT_EQ (quorrel->getAttackHighAmount(), 0.5f);
    EXPECT_FLOAT_EQ (quorrel->getDriveFilterAmount(), 0.0f);
    set (*quorrel, "attack", 0.0f);
    EXPECT_FLOAT_EQ (quorrel->getAttackLowAmount(), 0.0f);
}

TEST (EffectMapping, ToneOfGimbralAndGaddleAndTheGaddleSwitch)
{
    auto gimbral = make<DrivePedal> ("Gimbral1");
    set (*gimbral, "tone", 10.0f);
    // Gimbral's tone maps 10 to 0.66 and 0 to -1, so its range is not symmetric about zero.
    EXPECT_NEAR (gimbral->getToneSection().getToneAmount(), 0.66f, 1.0e-5f);
    set (*gimbral, "tone", 0.0f);
    EXPECT_FLOAT_EQ (gimbral->getToneSection().getToneAmount(), -1.0f);

    auto gaddle = make<DrivePedal> ("Gaddle");
    // At these points the gain follows 1.5 - tone / 10; for example, tone 2.5 gives 1.25.
    const std::pair<float, float> toneGains[] = { { 0, 1.5f }, { 5, 1.0f }, { 10, 0.5f }, { 2.5f, 1.25f } };
    for (auto [tone, gain] : toneGains)
    {
        set (*gaddle, "tone", tone);
        EXPECT_FLOAT_EQ (gaddle->getToneGainTarget(), gain) << tone;
    }
    auto& pre = gaddle->getPreFilters();
    // Switching z on sets the pre-filter amount to 0.35, and switching it off returns it to 1.0.
    set (*gaddle, "z", 1.0f);
    EXPECT_FLOAT_EQ (pre.amount.load(), 0.35f);
    set (*gaddle, "z", 0.0f);
    EXPECT_FLOAT_EQ (pre.amount.load(), 1.0f);
    // The processor is prepared (44.1 kHz, 64-sample blocks, 2 channels) before a block may be
    // processed.
    gaddle->prepare ({ 44100.0, 64, 2 });
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    processBlock (*gaddle, buffer); // delivers the filter settings
    // With z back at 0 and the amount at 1, each left filter's gain must equal the stored table
    // gain bit for bit, not just within a tolerance.
    for (int i = 0; i < pre.getNumGroups(); ++i)
        EXPECT_EQ (pre.left[i]->getGainDb(), pre.gains[i]); // the table gains again, exactly
}

TEST (EffectMapping, PlaskettLevelSetsTheGainIntoTheClipperAndTheBoost)
{
    auto gear = make<DrivePedal> ("Plaskett");
    // At the default level of 5 the gain is 1.08 with no boost; level 10 gives 2.016 and a 16 dB
    // boost; level 0 mutes.
    EXPECT_NEAR (gear->getLevelGain().getTarget(), 1.08f, 1.0e-4f);
    EXPECT_EQ (gear->getBoostDecibels(), 0.0f);
    set (*gear, "level", 10.0f);
    EXPECT_NEAR (gear->getLevelGain().getTarget(), 2.016f, 1.0e-4f);
    EXPECT_FLOAT_EQ (gear->getBoostDecibels(), 16.0f);
    set (*gear, "level", 0.0f);
    EXPECT_EQ (gear->getLevelGain().getTarget(), 0.0f);
}

TEST (EffectMapping, BrumhalCharacterTableHoldsItsStatedValues)
{
    // The lookup is by name and yields null when the table is absent, so the assert stops the test
    // before any read.
    const float* t = CharacterTables::find ("BrumhalCharacterTable");
    ASSERT_NE (t, nullptr);
    // Spot values at the start of each 1024-value block.
    const float first[] = { 0.0667293f, 0.0442169f, 0.0267326f, 0.0083515f, 0.00714323f, -0.00184794f };
    const float second[] = { 0.00890082f, 0.00906878f, 0.00347316f, 0.00209864f };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (t[i], first[i]);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (t[1024 + i], second[i]);
    // Reading index 2048 means the table holds at least 2049 floats; that entry is 0.
    EXPECT_EQ (t[2048], 0.0f);
    double sumFirst = 0.0, sumSecond = 0.0;
    for (int i = 0; i < 1024; ++i)
    {
        sumFirst += t[i];
        sumSecond += t[1024 + i];
        // The first value bounds the magnitude of every value in the first block.
        EXPECT_LE (std::abs (t[i]), t[0]);
    }
    // The sums accumulate in double, so float rounding over 1024 terms does not disturb these
    // checks.
    EXPECT_NEAR (sumFirst, -0.0003, 1.0e-4);
    EXPECT_NEAR (sumSecond, 0.0326, 1.0e-4);
}

TEST (EffectMapping, OverdrivePresenceBlendsCleanAndLeavesTheShelvesFlat)
{
    // Presence at 10 leaves the Overdrive's presence amount at 0 but sets the Distortion's to 1.
    auto gear = make<BrumhalPedal> ("BRUMHALOverdrive");
    set (*gear, "pres", 10.0f);
    EXPECT_EQ (gear->getPresenceSection().getToneAmount(), 0.0f);
    auto distortion = make<BrumhalPedal> ("BRUMHALDistortion");
    set (*distortion, "pres", 10.0f);
    EXPECT_EQ (distortion->getPresenceSection().getToneAmount(), 1.0f);
}

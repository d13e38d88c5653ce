// The Oskerin: its input block, the channel's knob laws and switches, and the panel that
// never changes.
#include "gear/amps/Oskerin.h"
#include "tests/testkit/ModelDocuments.h"
#include "tests/amps/AmpTestKit.h"

using namespace amptest;

// Maps the filter and switch settings, which are posted and then delivered, onto the input block's
// state.
TEST (OskerinInput, SettingsMapOntoTheFilters)
{
    OskerinInput input;
    input.prepare (44100.0f);
    EXPECT_FALSE (input.isBoostOn());
    EXPECT_FALSE (input.isBrightOn());
    EXPECT_EQ (input.getBoostCompensation(), 1.0f);

    struct Case
    {
        float position, frequency, q;
    };
    // Position 0 to 1 moves the frequency from 2782 to 7416 and Q from 0.15 to 1.4. The mid values
    // of 4706.54 and 0.55 lie below the straight-line mid values of 5099 and 0.775, so both laws
    // curve.
    for (const auto& c : { Case { 0, 2782, 0.15f }, Case { 0.5f, 4706.54f, 0.55f }, Case { 1, 7416, 1.4f } })
    {
        input.setParameter (OskerinInput::Setting::frequency, c.position);
        input.setParameter (OskerinInput::Setting::q, c.position);
        input.deliverSettings();
        input.processSample (0.0f); // the filter takes its posted settings
        EXPECT_NEAR (input.getBandPass().getFrequency(), c.frequency, 0.01f);
        EXPECT_NEAR (input.getBandPass().getQ(), c.q, 1.0e-4f);
    }

    // The switches act on exactly 1.
    for (auto [value, on] :
         { std::pair { 1.0f, true }, std::pair { 0.5f, false }, std::pair { 1.0f, true }, std::pair { 0.0f, false } })
    {
        input.setParameter (OskerinInput::Setting::boostOn, value);
        input.setParameter (OskerinInput::Setting::brightOn, value);
        input.deliverSettings();
        EXPECT_EQ (input.isBoostOn(), on);
        EXPECT_EQ (input.isBrightOn(), on);
    }
}

TEST (OskerinInput, BoostShelfFollowsTheGainAboveItsCentre)
{
    // The boost is 0 dB up to the centre 0.5, then rises to 22.53 dB at 0.75 and 28.16 dB at 1.
    // Values above 1, such as 3, stay at 28.16 dB.
    EXPECT_EQ (OskerinInput::boostDbFor (0.0f), 0.0f);
    EXPECT_EQ (OskerinInput::boostDbFor (0.5f), 0.0f);
    EXPECT_NEAR (OskerinInput::boostDbFor (0.75f), 22.5288f, 1.0e-3f);
    EXPECT_NEAR (OskerinInput::boostDbFor (1.0f), 28.161036f, 1.0e-4f);
    EXPECT_NEAR (OskerinInput::boostDbFor (3.0f), 28.161036f, 1.0e-4f);

    OskerinInput input;
    input.setParameter (OskerinInput::Setting::boost, 1.0f);
    input.processSample (0.0f);
    // The compensation is 10^(-dB/40), which is half the boost in dB. For example, 28.16 dB gives
    // about 0.198.
    EXPECT_NEAR (input.getBoostCompensation(), std::pow (10.0f, -28.161036f / 40.0f), 1.0e-6f);
    input.setParameter (OskerinInput::Setting::boost, 0.3f);
    input.processSample (0.0f);
    // A setting of 0.3 is below the centre, so it gives 0 dB and the compensation returns to 1.
    EXPECT_EQ (input.getBoostCompensation(), 1.0f);
}

TEST (Oskerin, KnobLaws)
{
    struct Case
    {
        float v, shape, mids, highs;
    };
    // Each row gives the knob fraction and the expected shape limit, mid weight and treble corner.
    // The corners 809.15, 1649.15 and 4909.15 rise faster in the upper half.
    for (const auto& c :
         { Case { 0, 2, 0.1f, 809.15f }, Case { 0.5f, 8, 0.4f, 1649.15f }, Case { 1, 12, 0.95f, 4909.15f } })
    {
        EXPECT_NEAR (Oskerin::shapeLimitFor (c.v), c.shape, 1.0e-5f);
        EXPECT_NEAR (Oskerin::midWeightFor (c.v), c.mids, 1.0e-5f);
        EXPECT_NEAR (Oskerin::trebleCornerFor (c.v), c.highs, 1.0e-2f);
    }
}

TEST (Oskerin, LeadAndShiftActOnExactlyOne)
{
    OskerinProcessor gear (testkit::registryRow ("Oskerin"));
    auto& channel = gear.getChannel();
    EXPECT_EQ (channel.getRunningStages(), 5);
    EXPECT_EQ (channel.getNumTubeStages(), 5);

    set (gear, "lead", 1.0f);
    set (gear, "shift", 1.0f);
    EXPECT_TRUE (channel.isLeadOn());
    EXPECT_TRUE (channel.isShiftOn());
    // The running count moves to 8 at once, while getNumTubeStages stays at 5 until a block is
    // processed.
    EXPECT_EQ (channel.getRunningStages(), 8);

    // The running stage count changes at the next block.
    gear.prepare ({ 44100.0, 64, 2 });
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    processBlock (gear, buffer);
    EXPECT_EQ (channel.getNumTubeStages(), 8);

    // Both 0.5 and 2 count as off, because these switches act only on exactly 1.
    gear.parameterChanged ("lead", 0.5f);
    gear.parameterChanged ("shift", 2.0f);
    EXPECT_FALSE (channel.isLeadOn());
    EXPECT_FALSE (channel.isShiftOn());
    processBlock (gear, buffer);
    EXPECT_EQ (channel.getNumTubeStages(), 5);
}

TEST (Oskerin, PanelNeverChanges)
{
    OskerinProcessor gear (testkit::registryRow ("Oskerin"));
    const auto document = layoutOfModel ("Oskerin");
    EXPECT_TRUE (document.contains ("Oskerin3.png"));
    EXPECT_EQ (gear.getLayoutXml(), document);
    for (const auto& id : { "lead", "gain", "shift", "chan", "crunch", "clean" })
        set (gear, id, 1.0f);
    gear.parameterChanged ("channel", 1.0f); // no such parameter; the one channel stays
    EXPECT_EQ (gear.getLayoutXml(), document);
    // Since the panel never changes, setting these ids asks for no rebuild, and the switcher keeps
    // a single channel.
    EXPECT_EQ (gear.panelRebuildRequest.load(), 0);
    EXPECT_EQ (gear.getSwitcher().getNumChannels(), 1);
}

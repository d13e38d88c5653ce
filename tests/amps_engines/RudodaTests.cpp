// The Rudoda: engine selection, the listener's mappings and the master section's law.
#include "gear/amps/Rudoda.h"
#include "tests/amps/AmpTestKit.h"

using namespace amptest;

namespace
{
// Marks both cascades' running-stage counts, so that a block shows which engine ran.
constexpr int untouched = 5;

// Gives both cascades a stage count that neither engine sets. The checks after a block expect the
// cascade that ran to have rewritten its count (to 8 or 3), so a cascade still at 5 did not run in
// that block.
void markCascades (FasmirProcessor& gear)
{
    gear.red.cascade.numStages = untouched;
    gear.orange.cascade.numStages = untouched;
}
} // namespace

// The red switch overrides the green one. Only with red off does green matter, and then it picks
// how many stages of the orange cascade run (3 for green, 8 for plain orange).
TEST (Rudoda, ChannelSwitchesPickTheEngine)
{
    struct Case
    {
        float orangeRed, green;
        int redStages, orangeStages; // after one block
    };
    const Case cases[] {
        { 1, 0, 8, untouched }, // red
        { 1, 1, 8, untouched }, // red, whatever the green switch holds
        { 0, 0, untouched, 8 }, // orange
        { 0, 1, untouched, 3 }, // green: three stages of the orange cascade
    };

    FasmirProcessor gear (testkit::registryRow ("Rudoda"));
    // The gear has to be prepared before it can process a block; this uses 44.1 kHz, 128-sample
    // blocks and two channels.
    gear.prepare ({ 44100.0, 128, 2 });
    juce::AudioBuffer<float> buffer (2, 128);
    TestSignal signal;
    for (const auto& c : cases)
    {
        // Labels each failure with the two switch values, for example "0 1" for the green case.
        SCOPED_TRACE (juce::String (c.orangeRed) + " " + juce::String (c.green));
        set (gear, "orangeRedChannel", c.orangeRed);
        set (gear, "greenChannel", c.green);
        // The selection queries track the switch parameters as soon as they are set, before any
        // audio has run.
        EXPECT_EQ (gear.isRedSelected(), c.orangeRed == 1.0f);
        EXPECT_EQ (gear.isGreenSelected(), c.green == 1.0f);
        // Re-marks before every block so that a count left over from the previous case cannot pass
        // for this one.
        markCascades (gear);
        signal.fill (buffer);
        processBlock (gear, buffer);
        EXPECT_EQ (gear.red.cascade.numStages, c.redStages);
        EXPECT_EQ (gear.orange.cascade.numStages, c.orangeStages);
    }
}

// Both gain knobs move together. The three drives come from them: at knob 5 red is 9.3, orange
// 3.78 and green 13.43; at knob 10 they are 60, 60 and 180. The red chain scale holds 0.5 until
// the knob reaches 10, where it becomes 1. The green chain scale is 0 up to knob 5, 0.5 at 7.5 and
// 1 at 10.
TEST (Rudoda, GainKnobsSetDrivesAndChainScales)
{
    struct Case
    {
        float knob, redDrive, redChainScale, orangeDrive, greenDrive, greenChainScale;
    };
    // A -1 in the drive columns, as in the 7.5 row, means that row's drives are not checked.
    const Case cases[] {
        { 0, 0, 0.5f, 0, 0, 0 },
        { 5, 9.3f, 0.5f, 3.78f, 13.43f, 0 },
        { 7.5f, -1, 0.5f, -1, -1, 0.5f },
        { 10, 60, 1, 60, 180, 1 },
    };

    FasmirProcessor gear (testkit::registryRow ("Rudoda"));
    // The red gain chain starts where the knob's default puts it.
    EXPECT_EQ (gear.red.gainChain.amount.load(), FasmirProcessor::redGainChainScale (0.5f));
    // Before any knob is delivered, the red chain scale is 0.5 and the orange engine's chain is 0.
    // The starting drives equal the knob-5 row below.
    EXPECT_EQ (gear.red.gainChain.amount.load(), 0.5f);
    EXPECT_EQ (gear.orange.gainChain.amount.load(), 0.0f);
    EXPECT_FLOAT_EQ (gear.getRedDrive(), 9.3f);
    EXPECT_FLOAT_EQ (gear.getOrangeDrive(), 3.78f);
    EXPECT_FLOAT_EQ (gear.getGreenDrive(), 13.43f);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.knob);
        set (gear, "redGain", c.knob);
        set (gear, "orangeGain", c.knob);
        if (c.redDrive >= 0)
        {
            EXPECT_NEAR (gear.getRedDrive(), c.redDrive, 1.0e-3f);
            EXPECT_NEAR (gear.getOrangeDrive(), c.orangeDrive, 1.0e-3f);
            EXPECT_NEAR (gear.getGreenDrive(), c.greenDrive, 1.0e-3f);
        }
        // The green channel's chain scale is read from the orange engine's gain chain, the same
        // engine whose cascade the green channel runs.
        EXPECT_FLOAT_EQ (gear.red.gainChain.amount.load(), c.redChainScale);
        EXPECT_FLOAT_EQ (gear.orange.gainChain.amount.load(), c.greenChainScale);
    }
}

// The scratcher amount is computed from the orange drive, not straight from the knob. It is 0 for
// knobs 0 to 3, 1.94 at 4 ((0.4 - 0.3) / 0.3 × 5.82), and holds at 3.88 from 5 upward, which is
// (0.5 - 0.3) / 0.3 × 5.82.
TEST (Rudoda, OrangeScratcherAmountFollowsTheOrangeGain)
{
    FasmirProcessor gear (testkit::registryRow ("Rudoda"));
    for (float knob : { 0.0f, 2.0f, 3.0f })
    {
        set (gear, "orangeGain", knob);
        EXPECT_NEAR (FasmirProcessor::orangeScratcherAmount (gear.getOrangeDrive()), 0.0f, 1.0e-5f) << knob;
    }
    set (gear, "orangeGain", 4.0f);
    EXPECT_NEAR (FasmirProcessor::orangeScratcherAmount (gear.getOrangeDrive()), (0.4f - 0.3f) / 0.3f * 5.82f, 1.0e-3f);
    for (float knob : { 5.0f, 8.0f, 10.0f })
    {
        set (gear, "orangeGain", knob);
        EXPECT_NEAR (FasmirProcessor::orangeScratcherAmount (gear.getOrangeDrive()), 3.88f, 1.0e-3f) << knob;
    }
}

// The master arguments here are knob positions scaled to 0..1. At or below 0.3 the excess is 0,
// and an excess of 0 gives a final factor of tanh(1) ≈ 0.7616.
TEST (Rudoda, MasterSectionLaw)
{
    // Master 3 is neutral: no excess, no chain cut, no "poop".
    EXPECT_EQ (FasmirVoice::masterExcess (0.3f), 0.0f);
    EXPECT_EQ (FasmirVoice::masterExcess (0.1f), 0.0f);
    EXPECT_EQ (FasmirVoice::masterChainScale (0.3f), 0.0f);
    EXPECT_NEAR (FasmirVoice::masterOutputFactor (FasmirVoice::masterExcess (0.3f)), 0.7616f, 1.0e-4f);
    // At 10: +45 dB before the power amp and a final factor of tanh(10^-0.75).
    EXPECT_FLOAT_EQ (FasmirVoice::masterExcess (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (FasmirVoice::masterChainScale (1.0f), 0.56f);
    EXPECT_NEAR (FasmirVoice::masterOutputFactor (FasmirVoice::masterExcess (1.0f)), 0.176f, 1.0e-3f);
    // The final factor falls steadily while the master rises past its neutral point.
    for (float m = 0.35f; m <= 1.0f; m += 0.05f)
        EXPECT_LT (FasmirVoice::masterOutputFactor (FasmirVoice::masterExcess (m)),
                   FasmirVoice::masterOutputFactor (FasmirVoice::masterExcess (m - 0.05f)))
            << m;

    // The same law, checked through a live engine: a master knob of 10 becomes a master value of
    // 1.0.
    FasmirProcessor gear (testkit::registryRow ("Rudoda"));
    gear.prepare ({ 44100.0, 128, 2 });
    set (gear, "redMaster", 10.0f);
    // The master section reports the excess the engine's final factor is taken from.
    {
        // The buffer is silent because only runMasterSection's return value, the excess, is
        // checked here.
        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        juce::dsp::AudioBlock<float> block (buffer);
        EXPECT_FLOAT_EQ (gear.red.runMasterSection (juce::dsp::ProcessContextReplacing<float> (block), 1.0f, false),
                         1.0f);
        set (gear, "redMaster", 2.0f);
        // Knob 2 gives 0.2, which is below the 0.3 neutral point, so the excess is exactly 0.
        EXPECT_EQ (gear.red.runMasterSection (juce::dsp::ProcessContextReplacing<float> (block), 1.0f, false), 0.0f);
        // Puts the knob back to 10 so that the checks after this block see the red master at its
        // top.
        set (gear, "redMaster", 10.0f);
    }
    EXPECT_FLOAT_EQ (gear.red.getMasterValue(), 1.0f);
    EXPECT_FLOAT_EQ (gear.red.masterChain.amount.load(), 0.56f);
    EXPECT_FLOAT_EQ (gear.orange.masterChain.amount.load(), 0.0f); // each master has its own chain
    set (gear, "orangeMaster", 1.5f);
    // The orange master maps the knob the same way, 1.5 / 10 = 0.15. Being below neutral, it
    // leaves the orange chain at 0.
    EXPECT_FLOAT_EQ (gear.orange.getMasterValue(), 0.15f);
    EXPECT_EQ (gear.orange.masterChain.amount.load(), 0.0f);
}

// The level knobs are in dB: -24 dB gives 10^(-24/20) ≈ 0.0631 and +24 dB gives ≈ 15.85. An
// untouched level stays at unity. The impedance knob, from 0 to 200, sets a chain scale of knob /
// 100 and a gain that runs from -2 dB at 0, through 0 dB at 100, to +2 dB at 200.
TEST (Rudoda, LevelsImpedanceAndVintage)
{
    FasmirProcessor gear (testkit::registryRow ("Rudoda"));
    set (gear, "redLevel", -24.0f);
    EXPECT_NEAR (gear.red.getLevelGain(), 0.0631f, 1.0e-4f);
    EXPECT_EQ (gear.orange.getLevelGain(), 1.0f);
    set (gear, "orangeLevel", 24.0f);
    EXPECT_NEAR (gear.orange.getLevelGain(), 15.85f, 0.01f);

    struct Case
    {
        float knob, scale, gainDb;
    };
    for (const auto& c : { Case { 100, 1, 0 }, Case { 0, 0, -2 }, Case { 200, 2, 2 } })
    {
        set (gear, "impedance", c.knob);
        EXPECT_FLOAT_EQ (gear.impedanceChain.amount.load(), c.scale);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (gear.getImpedanceGain()), c.gainDb, 1.0e-4f);
    }

    set (gear, "redVintage", 1.0f);
    EXPECT_TRUE (gear.red.isVintageOn());
    EXPECT_FALSE (gear.orange.isVintageOn());
    gear.parameterChanged ("orangeVintage", 0.5f); // only exactly 1 switches on
    EXPECT_FALSE (gear.orange.isVintageOn());
}

// The third argument of processBlock is the oversampling factor index. After a single block both
// cascades report index 2, whichever engine the switches select.
TEST (Rudoda, OversamplingReachesBothCascades)
{
    FasmirProcessor gear (testkit::registryRow ("Rudoda"));
    gear.prepare ({ 44100.0, 128, 2 });
    juce::AudioBuffer<float> buffer (2, 128);
    buffer.clear();
    processBlock (gear, buffer, 2);
    EXPECT_EQ (gear.red.cascade.getFactorIndex(), 2);
    EXPECT_EQ (gear.orange.cascade.getFactorIndex(), 2);
}

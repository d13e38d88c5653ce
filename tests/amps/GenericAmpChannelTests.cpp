// The data-driven channel engine: knob mapping, master drive and boost, switches.
#include "dsp/AmpChannelGeneric.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>

namespace
{
std::array<float, 2049> neutralTable()
{
    // Each half is a unit impulse at tap 0 and the trailing value is zero.
    std::array<float, 2049> t {};
    t[0] = 1.0f;
    t[1024] = 1.0f;
    return t;
}

// A small model: two tube stages, the gain knob also driving stage 1.
class TestChannel : public ModellingDSP::GenericAmpChannel
{
public:
    explicit TestChannel (float input = 1.0f) : GenericAmpChannel (neutralTable().data(), 1024, 2)
    {
        // Gain runs from 1 to 40 with skew 0.5; stage 1's range runs from 1 to 3.
        gainRange = { 1.0f, 40.0f, 0.0f, 0.5f };
        gainStageOn = 1;
        gainStageRange = { 1.0f, 3.0f, 0.0f, 1.0f };
        inputCaps.setParameter (ModellingDSP::KorvaneDSP::InputCap::Setting::enabled, 0.0f);
        inputGain = input;
        outputGain = 0.5f;
        // Called last, so the mid-travel defaults are mapped through the ranges set just above.
        applyInitialKnobs();
    }
    juce::String getName() override { return "TestChannel"; }
};

float inputCapGainTarget (TestChannel& c)
{
    // Settings are only read after deliverSettings, so the target is read after delivering them.
    c.inputCaps.first().deliverSettings();
    return c.inputCaps.first().getGain().getTarget();
}

void runSignal (ModellingDSP::AmpChannelGenericProcessor& channel, juce::AudioBuffer<float>& buffer, int blocks)
{
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, 0.3f * std::sin (0.07f * (float) (b * buffer.getNumSamples() + i)));
        juce::dsp::AudioBlock<float> block (buffer);
        channel.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
}
} // namespace

TEST (GenericAmpChannel, InitialKnobsSitAtMidTravel)
{
    TestChannel c;
    EXPECT_FLOAT_EQ (c.getMasterValue(), 0.5f);
    // Master maps linearly to 0.045 × value: 0.5 gives 0.0225, and 0.8 gives 0.036.
    EXPECT_FLOAT_EQ (c.getMasterMapped(), 0.0225f);
    EXPECT_FLOAT_EQ (inputCapGainTarget (c), c.gainRange.convertFrom0to1 (0.5f));
    EXPECT_EQ (c.getName(), "TestChannel");
    EXPECT_TRUE (c.getSecondName().isEmpty());
}

TEST (GenericAmpChannel, IdsMatchExactly)
{
    TestChannel c;
    const float before = inputCapGainTarget (c);
    // Differences in case or a trailing space are not matched, so these three calls change
    // nothing.
    c.parameterChanged ("Gain", 10.0f);
    c.parameterChanged ("gain ", 10.0f);
    c.parameterChanged ("Master", 0.0f);
    EXPECT_EQ (inputCapGainTarget (c), before);
    EXPECT_FLOAT_EQ (c.getMasterValue(), 0.5f);

    c.parameterChanged ("gain", 10.0f);
    // The knob's 0–10 travel maps onto 0–1, so 10 reaches the range end of 40.
    EXPECT_FLOAT_EQ (inputCapGainTarget (c), 40.0f);
}

TEST (GenericAmpChannel, MasterBoostAboveTheThresholdOnly)
{
    TestChannel c;
    // No boost at or below 0.5. Above it, the boost rises by 15.6 dB per unit: 0.75 gives 3.9 dB,
    // and 1.0 gives 7.8 dB.
    EXPECT_EQ (c.masterBoostFor (0.2f), 1.0f);
    EXPECT_EQ (c.masterBoostFor (0.5f), 1.0f);
    EXPECT_NEAR (c.masterBoostFor (1.0f), std::pow (10.0f, 7.8f / 20.0f), 1.0e-5f);
    EXPECT_NEAR (c.masterBoostFor (0.75f), std::pow (10.0f, 3.9f / 20.0f), 1.0e-5f);
}

TEST (GenericAmpChannel, MakeupCancelsTheMasterDriveAndIsLimitedAtZero)
{
    TestChannel c;
    c.parameterChanged ("master", 0.0f);
    EXPECT_EQ (c.getMasterMapped(), 0.0f);
    // Makeup is 1 divided by the mapped master held within [0.001, 0.045]: 0 gives 1000, 0.02
    // gives 50, and 1.0 gives 1 / 0.045.
    EXPECT_NEAR (c.makeupFor (c.getMasterMapped()), 1000.0f, 0.05f);
    EXPECT_NEAR (c.makeupFor (0.02f), 50.0f, 1.0e-3f);
    EXPECT_NEAR (c.makeupFor (1.0f), 1.0f / 0.045f, 1.0e-3f); // limited to the range end
}

TEST (GenericAmpChannel, MasterStillUpdatesWithThePowerAmpOff)
{
    TestChannel c;
    c.powerAmpOn = 0;
    // 8 on the 0–10 knob becomes 0.8, which maps to 0.036 even while the power amp is bypassed.
    c.parameterChanged ("master", 8.0f);
    EXPECT_FLOAT_EQ (c.getMasterValue(), 0.8f);
    EXPECT_FLOAT_EQ (c.getMasterMapped(), 0.036f);
}

TEST (GenericAmpChannel, NegativeInputGainActsAsItsMagnitude)
{
    TestChannel positive (1.0f), negative (-1.0f);
    for (auto* c : { &positive, &negative })
        c->prepare ({ 44100.0, 256, 2 });
    juce::AudioBuffer<float> a (2, 256), b (2, 256);
    runSignal (positive, a, 4);
    runSignal (negative, b, 4);
    // Gains of -1 and 1 must give matching samples, so the sign of the input gain is dropped.
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR (a.getSample (0, i), b.getSample (0, i), 1.0e-5f);
}

TEST (GenericAmpChannel, SwitchesSkipTheirStagesAndKeepTheGains)
{
    // With the tone stack and the power amp off, twice the post-tone gain doubles the output.
    TestChannel one, two;
    for (auto* c : { &one, &two })
    {
        c->toneStackOn = 0;
        c->powerAmpOn = 0;
        c->prepare ({ 44100.0, 128, 1 });
    }
    two.postToneGain = 2.0f;
    juce::AudioBuffer<float> a (1, 128), b (1, 128);
    runSignal (one, a, 6);
    runSignal (two, b, 6);
    for (int i = 0; i < 128; ++i)
        ASSERT_NEAR (b.getSample (0, i), 2.0f * a.getSample (0, i), 1.0e-5f + 1.0e-5f * std::abs (a.getSample (0, i)));
    EXPECT_GT (a.getMagnitude (0, 128), 0.0f);
}

TEST (GenericAmpChannel, ProcessesMonoAndStereoWithoutAllocating)
{
    for (int channels : { 1, 2 })
    {
        TestChannel c;
        c.prepare ({ 44100.0, 256, (juce::uint32) channels });
        juce::AudioBuffer<float> buffer (channels, 256);
        runSignal (c, buffer, 2);
        // The oversampling change and the first two blocks fall before the counter, so only steady
        // processing and knob changes are counted.
        c.setOversampling (1);
        // Building the ids as juce::String outside the counted scope keeps literal-to-String
        // conversion out of the count.
        const juce::String bass ("bass"), master ("master");
        testkit::AllocationCounter counter;
        runSignal (c, buffer, 20);
        c.parameterChanged (bass, 2.0f);
        c.parameterChanged (master, 9.0f);
        runSignal (c, buffer, 2);
        EXPECT_EQ (counter.count(), 0);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
}

TEST (GenericAmpChannel, GainStageIndexBeyondTheStagesDrivesOnlyTheInputCaps)
{
    TestChannel c;
    // Index 5 lies beyond the two tube stages.
    c.gainStageIndex = 5;
    c.parameterChanged ("gain", 10.0f); // must not touch a stage that does not exist
    EXPECT_FLOAT_EQ (inputCapGainTarget (c), 40.0f);
    EXPECT_EQ (c.getNumTubeStages(), 2);
}

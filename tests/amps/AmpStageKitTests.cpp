// The amp-stage kit: gain taper, stage tone stack, clipper, amp core factor changes and the
// six-band equaliser.
#include "dsp/AmpStageKit.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <cmath>

using namespace ModellingDSP::KorvaneDSP;

// Each taper maps a knob position from 0 to 1 to a drive and a compensation gain. Knob 0 gives a
// drive of 1.0e-3 (−60 dB). Knob 1 gives the full 41 dB, about 112.2, with compensation of (17 −
// 41) dB, about 0.063. At knob 0.5 the drive is 17 dB, about 7.08, and compensation is 1. A knee
// position below 0.1 gives the same drive as 0.1, checked on both sides of the knee.
TEST (AmpStageKit, GainTaperAtTheEndsAndTheKneeLimit)
{
    AmpStageSettings s;
    s.kneeGainDb = 17.0f;
    s.maxGainDb = 41.0f;

    auto low = StereoGainStage::taperFor (s, 0.0f);
    EXPECT_NEAR (low.drive, 1.0e-3f, 1.0e-7f);
    EXPECT_EQ (low.compensation, 1.0f);

    auto high = StereoGainStage::taperFor (s, 1.0f);
    EXPECT_NEAR (high.drive, std::pow (10.0f, 41.0f / 20.0f), 1.0e-2f);
    EXPECT_NEAR (high.compensation, std::pow (10.0f, (17.0f - 41.0f) / 20.0f), 1.0e-6f);

    auto knee = StereoGainStage::taperFor (s, 0.5f);
    EXPECT_NEAR (knee.drive, std::pow (10.0f, 17.0f / 20.0f), 1.0e-4f);
    EXPECT_NEAR (knee.compensation, 1.0f, 1.0e-6f);

    AmpStageSettings tooLow = s, atLimit = s;
    tooLow.kneePosition = 0.05f;
    atLimit.kneePosition = 0.1f;
    for (float x : { 0.02f, 0.07f, 0.3f })
        EXPECT_EQ (StereoGainStage::taperFor (tooLow, x).drive, StereoGainStage::taperFor (atLimit, x).drive) << x;
}

// setGain only records the request. Each stage takes the new knob value when the next block is
// processed.
TEST (AmpStageKit, SetGainReachesBothStagesAtTheNextBlock)
{
    AmpStageSettings s;
    StereoGainStage stage (s);
    EXPECT_EQ (stage.stages[0].gainKnob, 0.5f); // construction applies 0.5
    stage.setGain (1.0f);
    // Stage 1 still holds the 0.5 set at construction, because no block has run since the request.
    EXPECT_EQ (stage.stages[1].gainKnob, 0.5f);

    stage.prepare (44100.0f);
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);
    stage.process (juce::dsp::ProcessContextReplacing<float> (block));
    for (auto& st : stage.stages)
    {
        EXPECT_EQ (st.gainKnob, 1.0f);
        // With default settings, knob 1 gives stage drive of 2 dB, 10^(2/20) ≈ 1.259.
        EXPECT_NEAR (st.drive, std::pow (10.0f, 2.0f / 20.0f), 1.0e-5f);
    }
}

// With every band at its middle position and the full form off, the three bands add back to the
// input within 1e-5 for random samples in −1..1.
TEST (AmpStageKit, ThreeBandSplitAtMidPositionsPassesTheInput)
{
    StageToneStack t;
    t.prepare (44100.0f);
    juce::Random random (7);
    for (int i = 0; i < 2000; ++i)
    {
        const float x = random.nextFloat() * 2.0f - 1.0f;
        EXPECT_NEAR (t.process (x, false), x, 1.0e-5f);
    }
}

TEST (AmpStageKit, SectionsRampOverTwoMillisecondsToTheirTargets)
{
    StageToneStack t;
    t.prepare (44100.0f);
    // The ramp covers 2 ms of samples: 0.002 × 44100 = 88.2, which the stack holds as 88.
    EXPECT_EQ (t.A.getRampLength(), 88);
    EXPECT_FLOAT_EQ (t.A.getFrequency(), 1000.0f); // sections start at 1000 Hz and ramp
    for (int i = 0; i < 88; ++i)
        t.process (0.0f, false);
    // After exactly one ramp length of samples, each section sits at its target: 1549 Hz for A and
    // 289.373 Hz for C.
    EXPECT_FLOAT_EQ (t.A.getFrequency(), 1549.0f);
    EXPECT_FLOAT_EQ (t.C.getFrequency(), 289.373f);
}

// Passing true as the second argument moves positions below their floors up to them. Bass goes
// from 0 to 0.06 and mid from 0 to 0.14, after a single sample.
TEST (AmpStageKit, FullFormRaisesBassAndMidFloors)
{
    StageToneStack t;
    t.prepare (44100.0f);
    t.bassPosition = 0.0f;
    t.midPosition = 0.0f;
    t.process (0.1f, true);
    EXPECT_FLOAT_EQ (t.bassPosition, 0.06f);
    EXPECT_FLOAT_EQ (t.midPosition, 0.14f);
}

// Without the power section, the stage output is exactly toneOnlyLevel times the unscaled output,
// and outputLevel has no effect. The tolerance grows with the sample size.
TEST (AmpStageKit, WithoutPowerSectionTheStageEndsScaledAfterItsToneStack)
{
    AmpStageSettings s;
    TubeGainStage plain (s), scaled (s);
    scaled.toneOnlyLevel = 2.5f;
    scaled.outputLevel = 100.0f; // not used without the power section
    plain.prepare (44100.0f);
    scaled.prepare (44100.0f);
    for (int i = 0; i < 500; ++i)
    {
        const float x = 0.2f * std::sin ((float) i * 0.05f);
        const float a = plain.processSample (x), b = scaled.processSample (x);
        ASSERT_NEAR (b, 2.5f * a, 1.0e-5f + 1.0e-5f * std::abs (a));
    }
}

// The two checks give odd values at ±0.05, and zero maps exactly to zero.
TEST (AmpStageKit, ClipperCurve)
{
    EXPECT_NEAR (TubeGainStage::clip (-0.05f, 0.1f), -0.015f + std::tanh (-0.1f), 1.0e-7f);
    EXPECT_NEAR (TubeGainStage::clip (0.05f, 0.1f), std::tanh (0.1f) + 0.015f, 1.0e-7f);
    EXPECT_EQ (TubeGainStage::clip (0.0f, 0.1f), 0.0f);
}

// Drive 1000 and input peaks of 10 through the power section and band split must still give finite
// output below 10 in size at every sample.
TEST (AmpStageKit, PowerSectionOutputStaysBoundedForHugeInput)
{
    AmpStageSettings s;
    s.powerSectionOn = true;
    s.bandSplitOn = true;
    TubeGainStage stage (s);
    stage.drive = 1000.0f;
    stage.prepare (44100.0f);
    for (int i = 0; i < 4000; ++i)
    {
        const float y = stage.processSample (10.0f * std::sin ((float) i * 0.01f));
        ASSERT_TRUE (std::isfinite (y));
        ASSERT_LT (std::abs (y), 10.0f);
    }
}

namespace
{
// The rig records what AmpCore hands its callbacks. Prepare stores the rate it was given and
// counts the calls. Process stores the block length and the first channel's pointer.
struct CoreRig
{
    AmpCore core;
    double seenRate = 0.0;
    int prepared = 0;
    size_t seenLength = 0;
    const float* seenData = nullptr;

    CoreRig()
    {
        core.prepareCallback = [this] (const juce::dsp::ProcessSpec& spec)
        {
            seenRate = spec.sampleRate;
            ++prepared;
        };
        core.processCallback = [this] (const juce::dsp::ProcessContextReplacing<float>& c)
        {
            seenLength = c.getOutputBlock().getNumSamples();
            seenData = c.getOutputBlock().getChannelPointer (0);
        };
    }
};
} // namespace

// At factor index 0 the process callback gets the caller's own 512-sample block, at the same
// address, not a copy.
TEST (AmpStageKit, AmpCoreRunsAtIndexZeroOnTheBlockItself)
{
    CoreRig rig;
    rig.core.prepare ({ 44100.0, 512, 2 });
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::dsp::AudioBlock<float> block (buffer);
    rig.core.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_EQ (rig.seenLength, 512u);
    EXPECT_EQ (rig.seenData, buffer.getReadPointer (0));
}

TEST (AmpStageKit, AmpCoreFactorChangeFadesOutReprepareAndFadesInWithoutAllocating)
{
    CoreRig rig;
    rig.core.prepare ({ 44100.0, 512, 2 });
    // The fade is 8820 samples, 0.2 s at 44100 Hz.
    EXPECT_EQ (rig.core.getFadeLength(), 8820);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::dsp::AudioBlock<float> block (buffer);
    rig.core.setOversampling (2);

    testkit::AllocationCounter counter;
    int blocks = 0;
    while (rig.core.getCurrentIndex() != 2 && blocks < 40)
    {
        buffer.clear();
        rig.core.process (juce::dsp::ProcessContextReplacing<float> (block));
        ++blocks;
    }
    // 8820 / 512 = 17.2, so the fade-out ends during the 18th block, and the core then switches to
    // index 2.
    EXPECT_EQ (blocks, 18); // 8820 fade steps at 512 per block
    // Index 2 prepares the callback at four times the base rate, 176400 Hz.
    EXPECT_EQ (rig.seenRate, 4.0 * 44100.0);

    buffer.clear();
    rig.core.process (juce::dsp::ProcessContextReplacing<float> (block));
    // 512 samples at factor 4 reach the callback as 2048. The counter covers the fade, the
    // re-prepare and this block, and records no allocation.
    EXPECT_EQ (rig.seenLength, 2048u);
    EXPECT_EQ (counter.count(), 0);
}

// A request for 1 followed by 3 before the fade-out ends produces only one prepare callback in the
// whole run, at factor 8 (index 3). The fade is back at full gain afterwards.
TEST (AmpStageKit, AmpCoreRequestsWithinOneFadeOutPrepareOnceAtTheLastFactor)
{
    CoreRig rig;
    rig.core.prepare ({ 44100.0, 512, 2 });
    juce::AudioBuffer<float> buffer (2, 512);
    juce::dsp::AudioBlock<float> block (buffer);
    for (int i = 0; i < 60; ++i)
    {
        rig.core.setOversampling (i < 5 ? 1 : 3);
        buffer.clear();
        rig.core.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    EXPECT_EQ (rig.prepared, 1);
    EXPECT_EQ (rig.seenRate, 8.0 * 44100.0);
    EXPECT_EQ (rig.core.getCurrentIndex(), 3);
    EXPECT_FLOAT_EQ (rig.core.getFadeGain(), 1.0f);
}

// A prepare (message thread) takes up the requested factor itself: the stages are prepared at
// its rate there and the next block plays it at full level, with nothing left to the audio
// thread.
TEST (AmpStageKit, AmpCorePrepareStartsAtTheRequestedFactor)
{
    // Prepare itself adopts the requested factor. The callback is prepared once, at
    // factors[requested] × 44100. The following block then runs at that factor at full gain, with
    // no second prepare.
    for (int requested : { 1, 3 })
    {
        SCOPED_TRACE (requested);
        CoreRig rig;
        rig.core.setOversampling (requested);
        rig.core.prepare ({ 44100.0, 256, 1 });
        EXPECT_EQ (rig.core.getCurrentIndex(), requested);
        EXPECT_EQ (rig.prepared, 1);
        EXPECT_EQ (rig.seenRate, (double) rig.core.factors[(size_t) requested] * 44100.0);
        EXPECT_FLOAT_EQ (rig.core.getFadeGain(), 1.0f);

        juce::AudioBuffer<float> buffer (1, 256);
        juce::dsp::AudioBlock<float> block (buffer);
        buffer.clear();
        rig.core.process (juce::dsp::ProcessContextReplacing<float> (block));
        EXPECT_EQ (rig.prepared, 1);
        EXPECT_EQ (rig.seenLength, 256u * (size_t) rig.core.factors[(size_t) requested]);
        EXPECT_FLOAT_EQ (rig.core.getFadeGain(), 1.0f);
    }

    // A prepare while a factor plays keeps it.
    CoreRig rig;
    rig.core.prepare ({ 44100.0, 256, 1 });
    rig.core.setOversampling (1);
    juce::AudioBuffer<float> buffer (1, 256);
    juce::dsp::AudioBlock<float> block (buffer);
    // 8820 / 256 ≈ 34.5, so the switch to index 1 finishes within these 40 blocks.
    for (int i = 0; i < 40; ++i)
    {
        buffer.clear();
        rig.core.process (juce::dsp::ProcessContextReplacing<float> (block));
    }
    ASSERT_EQ (rig.core.getCurrentIndex(), 1);
    rig.core.prepare ({ 44100.0, 256, 1 });
    EXPECT_EQ (rig.core.getCurrentIndex(), 1);
    buffer.clear();
    rig.core.process (juce::dsp::ProcessContextReplacing<float> (block));
    // The re-prepare keeps index 1, so 256 samples reach the callback as 512.
    EXPECT_EQ (rig.seenLength, 512u);
}

// Without callbacks, process leaves the block unchanged, even after a request for factor 3.
TEST (AmpStageKit, AmpCoreWithoutCallbackLeavesTheBlock)
{
    AmpCore core;
    core.prepare ({ 44100.0, 64, 2 });
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 3, 0.5f);
    juce::dsp::AudioBlock<float> block (buffer);
    core.setOversampling (3);
    core.process (juce::dsp::ProcessContextReplacing<float> (block));
    EXPECT_EQ (buffer.getSample (0, 3), 0.5f);
}

// All gains at 0 dB leave a 1300 Hz sine within 1e-4 of the input. This is checked on channel 1.
TEST (AmpStageKit, SixBandEqualizerIsTransparentAtZeroAndBoostsItsBand)
{
    SixBandEqualizer eq;
    eq.prepare ({ 44100.0, 512, 2 });
    juce::AudioBuffer<float> buffer (2, 4096);
    auto fill = [&]
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = 0.3f * std::sin (2.0f * juce::MathConstants<float>::pi * 1300.0f * (float) i / 44100.0f);
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
    };
    fill();
    juce::AudioBuffer<float> input (buffer);
    juce::dsp::AudioBlock<float> block (buffer);
    eq.process (juce::dsp::ProcessContextReplacing<float> (block));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_NEAR (buffer.getSample (1, i), input.getSample (1, i), 1.0e-4f);

    eq.setBandGain (3, 12.0f);
    fill();
    // These blocks let the 12 dB gain change finish before measuring. A fresh sine fills the
    // buffer so each pass starts from the same input.
    for (int k = 0; k < 4; ++k) // the filters' gain ramp
        eq.process (juce::dsp::ProcessContextReplacing<float> (block));
    fill();
    eq.process (juce::dsp::ProcessContextReplacing<float> (block));
    // Only the second half of the block is measured, past any start-up transient. +12 dB is about
    // ×3.98, so a peak above 0.3 × 3.5 = 1.05 shows the band boosts 1300 Hz.
    EXPECT_GT (buffer.getMagnitude (0, 2048, 2048), 0.3f * 3.5f);
}

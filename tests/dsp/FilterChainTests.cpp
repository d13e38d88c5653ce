// Filter chains from constant groups, the tone section and the host-rate tube cascade.
#include "dsp/FilterChain.h"
#include "DspTestHelpers.h"
#include <gtest/gtest.h>

using namespace ModellingDSP::KorvaneDSP;
using namespace dsptest;

namespace
{
// The buffer is wrapped in a block and a replacing context, and fn runs once on it, whatever the
// channel count.
void processStereo (juce::AudioBuffer<float>& buffer,
                    const std::function<void (const juce::dsp::ProcessContextReplacing<float>&)>& fn)
{
    juce::dsp::AudioBlock<float> block (buffer);
    fn (juce::dsp::ProcessContextReplacing<float> (block));
}
} // namespace

TEST (FilterChain, GroupsOfFiveBuildFilterPairs)
{
    // Each group of five is type, frequency, Q, gain and on flag. The trailing 99 and 1 form no
    // full group and are dropped. The type 3.7 becomes 3, an on flag of 0.999 counts as off, and
    // amount starts at 1.
    FilterChain chain (juce::Array<float> { 3.7f, 1000.0f, 0.7f, 6.0f, 0.999f, 99.0f, 1.0f });
    ASSERT_EQ (chain.getNumGroups(), 1);
    ASSERT_EQ (chain.right.size(), 1);
    EXPECT_EQ (chain.left[0]->getType(), 3);
    EXPECT_EQ (chain.left[0]->getFrequency(), 1000.0f);
    EXPECT_EQ (chain.gains[0], 6.0f);
    EXPECT_FALSE (chain.onFlags[0]);
    EXPECT_FALSE (chain.left[0]->active.load());
    EXPECT_EQ (chain.amount.load(), 1.0f);

    // An on flag of exactly 1 turns the filter on. The default form leaves gain smoothing off, and
    // the gainSmoothing form turns it on.
    FilterChain on (juce::Array<float> { 6.0f, 500.0f, 1.0f, 3.0f, 1.0f });
    EXPECT_TRUE (on.left[0]->active.load());
    EXPECT_FALSE (on.left[0]->isSmoothingGain());
    FilterChain smooth (juce::Array<float> { 6.0f, 500.0f, 1.0f, 3.0f, 1.0f }, FilterChain::Form::gainSmoothing);
    EXPECT_TRUE (smooth.left[0]->isSmoothingGain());
}

TEST (FilterChain, GroupsWhoseTypeNumberNamesNoTypeAreLeftOut)
{
    // Groups with type numbers 14 and -1 are dropped while 13 is kept, and the kept gains close up
    // to leave one entry.
    FilterChain chain (juce::Array<float> { 14.0f, 100.0f, 0.7f, 1.0f, 1.0f, -1.0f, 200.0f, 0.7f, 2.0f, 1.0f, 13.0f,
                                            300.0f, 0.7f, 3.0f, 1.0f });
    ASSERT_EQ (chain.getNumGroups(), 1);
    ASSERT_EQ (chain.gains.size(), 1);
    EXPECT_EQ (chain.left[0]->getType(), 13);
    EXPECT_EQ (chain.gains[0], 3.0f);
}

TEST (FilterChain, EmptyChainAndOffFiltersPassTheSignal)
{
    // Both an empty group list and a filter switched off leave the signal bit-identical.
    for (auto groups : { juce::Array<float> {}, juce::Array<float> { 0.0f, 100.0f, 0.7f, 0.0f, 0.0f } })
    {
        FilterChain chain (groups);
        chain.prepare ({ 48000.0, 64, 2 });
        const auto in = noise (64, 0.5f);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.copyFrom (0, 0, in.data(), 64);
        buffer.copyFrom (1, 0, in.data(), 64);
        processStereo (buffer, [&] (auto& c) { chain.process (c); });
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (1, i), in[(size_t) i]);
    }
}

TEST (FilterChain, ChannelsUseTheirOwnFilters)
{
    FilterChain chain (juce::Array<float> { 0.0f, 500.0f, 0.7f, 0.0f, 1.0f });
    chain.prepare ({ 44100.0, 256, 2 });
    juce::AudioBuffer<float> mono (1, 256);
    const auto in = noise (256, 0.5f);
    mono.copyFrom (0, 0, in.data(), 256);
    // A mono buffer runs only the left filters.
    processStereo (mono, [&] (auto& c) { chain.process (c); });

    // The right filter has seen nothing, so it starts from rest like a fresh one.
    Filter fresh (FilterType::lowPass, 500.0f, 0.7f, 0.0f);
    EXPECT_EQ (chain.processRight (0.3f), fresh.processSample (0.3f));
}

TEST (FilterChain, PlainGainChangeActsAtOnce)
{
    FilterChain chain (juce::Array<float> { 6.0f, 1000.0f, 0.7f, 6.0f, 1.0f });
    chain.prepare ({ 44100.0, 64, 2 });
    // An amount of 0.5 halves the 6 dB gain to 3 dB. In the plain form, the first sample after
    // applyAmount already carries the full change.
    chain.amount = 0.5f;
    chain.applyAmount();
    chain.processLeft (0.0f);
    EXPECT_EQ (chain.left[0]->getGainDb(), 3.0f);
}

TEST (ToneSection, StartsFlatAndTiltsTowardsEitherChain)
{
    // The upper chain has two groups, at 12 and 6 dB, and the lower chain one, at 9 dB.
    const juce::Array<float> upperGroups { 8.0f, 2000.0f, 0.7f, 12.0f, 1.0f, 6.0f, 800.0f, 1.0f, 6.0f, 1.0f };
    const juce::Array<float> lowerGroups { 6.0f, 150.0f, 0.7f, 9.0f, 1.0f };

    auto settle = [] (ToneSection& t)
    {
        juce::AudioBuffer<float> buffer (2, 441);
        // 21 blocks of 441 samples, about 0.21 s, let the tone ramp finish.
        for (int i = 0; i < 21; ++i)
        {
            buffer.clear();
            processStereo (buffer, [&] (auto& c) { t.process (c); });
        }
    };

    // The tone amount is 2 * knob - 1. Knob 0.5 is flat, 1 gives the full upper gains, and 0 the
    // full lower gain. Knob 0.75 gives 0.5, which halves the upper gains to 6 and 3 dB.
    const std::tuple<float, float, float, float> cases[] = {
        { 0.5f, 0.0f, 0.0f, 0.0f },
        { 1.0f, 12.0f, 6.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f, 9.0f },
        { 0.75f, 6.0f, 3.0f, 0.0f },
    };
    for (auto [knob, upper0, upper1, lower0] : cases)
    {
        SCOPED_TRACE (knob);
        ToneSection t (upperGroups, lowerGroups);
        t.prepare ({ 44100.0, 441, 2 });
        // Before setTone, every gain starts at 0 dB.
        EXPECT_EQ (t.upper.left[0]->getGainDb(), 0.0f);
        t.setTone (knob);
        settle (t);
        EXPECT_NEAR (t.getToneAmount(), 2.0f * knob - 1.0f, 1.0e-6f);
        for (auto* list : { &t.upper.left, &t.upper.right })
        {
            EXPECT_FLOAT_EQ ((*list)[0]->getGainDb(), upper0);
            EXPECT_FLOAT_EQ ((*list)[1]->getGainDb(), upper1);
        }
        EXPECT_FLOAT_EQ (t.lower.right[0]->getGainDb(), lower0);
    }
}

TEST (ToneSection, GainMovesAlongTheRamp)
{
    ToneSection t (juce::Array<float> { 6.0f, 1000.0f, 0.7f, 12.0f, 1.0f }, {});
    t.prepare ({ 44100.0, 4410, 1 });
    t.setTone (1.0f);
    juce::AudioBuffer<float> buffer (1, 4410);
    buffer.clear();
    processStereo (buffer, [&] (auto& c) { t.process (c); });
    // After one 4410-sample block (0.1 s) the gain is halfway, at 6 of 12 dB. A second block
    // reaches 12 exactly.
    EXPECT_NEAR (t.upper.left[0]->getGainDb(), 6.0f, 0.01f);
    processStereo (buffer, [&] (auto& c) { t.process (c); });
    EXPECT_EQ (t.upper.left[0]->getGainDb(), 12.0f);
}

TEST (TubeCascade, LoweredStageCountLeavesLaterStagesUntouched)
{
    TubeCascade three (3), two (2);
    // The stage count is lowered after construction. Each stage is prepared directly, since the
    // cascade itself is never prepared.
    three.numStages = 2;
    for (auto* cascade : { &three, &two })
        for (auto* stage : cascade->stages)
            stage->prepare (44100.0f);

    const auto in = sine (512, 300.0, 44100.0, 0.5f);
    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    for (auto* buffer : { &a, &b })
        for (int c = 0; c < 2; ++c)
            buffer->copyFrom (c, 0, in.data(), 512);
    processStereo (a, [&] (auto& c) { three.process (c); });
    processStereo (b, [&] (auto& c) { two.process (c); });
    // Three stages cut to two give output identical to a two-stage cascade.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (a.getSample (1, i), b.getSample (1, i));

    Tube fresh;
    // The skipped third stage never ran, so its first tube still answers like a fresh Tube.
    EXPECT_EQ (three.stages[2]->first().processSample (0.2f), fresh.processSample (0.2f));
}

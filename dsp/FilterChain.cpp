/*
 * Builds stereo filter chains from flat tables of five floats per filter, runs samples through
 * them, and scales each filter's table gain by a shared amount. A tone section turns one knob into
 * opposite amounts for two such chains, so only one of them is ever boosted. A tube cascade runs a
 * fixed number of stereo tube stages over a block in order. The constructor keeps left[i],
 * right[i], gains[i] and onFlags[i] describing the same table group, and applyAmount depends on
 * that match.
 */
#include "dsp/FilterChain.h"
#include "dsp/DspMath.h"

namespace ModellingDSP
{
namespace KorvaneDSP
{

juce::Array<float> filterGroups (std::initializer_list<FilterGroup> filters)
{
    juce::Array<float> groups;
    // Five floats per group, reserved up front so the appends below do not reallocate.
    groups.ensureStorageAllocated (5 * (int) filters.size());
    for (const auto& f : filters)
        groups.addArray ({ f.type, f.hz, f.q, f.dB, f.on ? 1.0f : 0.0f });
    return groups;
}

FilterChain::FilterChain (juce::Array<float> groups, Form form)
{
    // Only complete groups are read: 12 values give groups at 0 and 5, and the last two values are
    // ignored.
    for (int i = 0; i + 5 <= groups.size(); i += 5)
    {
        // The table stores the type number; a group naming no type is left out.
        const int number = truncToInt (groups[i]);
        // A skipped group adds no filter, gain or flag, so the parallel arrays stay aligned.
        if (number < 0 || number >= numFilterTypes)
            continue;
        const auto type = static_cast<FilterType> (number);
        const float frequency = groups[i + 1], q = groups[i + 2], gain = groups[i + 3];
        // Only exactly 1.0 counts as on; a value such as 0.5 reads as off.
        const bool on = groups[i + 4] == 1.0f;

        // Both channels get an identical filter, so stereo processing starts symmetric.
        for (auto* list : { &left, &right })
        {
            auto* f = list->add (new Filter (type, frequency, q, gain, on));
            f->setSmoothGain (form == Form::gainSmoothing);
        }
        // The table gain is kept unscaled so that applyAmount always multiplies from it and
        // repeated calls do not compound.
        gains.add (gain);
        onFlags.add (on);
    }
}

void FilterChain::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = (float) spec.sampleRate;
    // Every filter is reset before any of them is prepared at the new rate.
    for (auto* f : left)
        f->reset();
    for (auto* f : right)
        f->reset();
    for (auto* f : left)
        f->prepare (sampleRate);
    for (auto* f : right)
        f->prepare (sampleRate);
}

float FilterChain::processLeft (float x)
{
    for (auto* f : left)
        x = f->processIfActive (x);
    return x;
}

float FilterChain::processRight (float x)
{
    for (auto* f : right)
        x = f->processIfActive (x);
    return x;
}

void FilterChain::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const int n = (int) block.getNumSamples();
    // A mono block goes only through the left filters; channels past the second are left
    // untouched.
    if (block.getNumChannels() >= 1)
    {
        auto* d = block.getChannelPointer (0);
        for (int i = 0; i < n; ++i)
            d[i] = processLeft (d[i]);
    }
    if (block.getNumChannels() >= 2)
    {
        auto* d = block.getChannelPointer (1);
        for (int i = 0; i < n; ++i)
            d[i] = processRight (d[i]);
    }
}

void FilterChain::applyAmount()
{
    // Read once, so both channels of every group get the same factor. For example, a 6 dB table
    // gain with amount 0.5 becomes 3 dB.
    const float a = amount.load (std::memory_order_relaxed);
    for (int i = 0; i < gains.size(); ++i)
    {
        left.getUnchecked (i)->setParameter (Filter::Setting::gain, gains.getUnchecked (i) * a);
        right.getUnchecked (i)->setParameter (Filter::Setting::gain, gains.getUnchecked (i) * a);
    }
}

//==============================================================================
ToneSection::ToneSection (juce::Array<float> upperGroups, juce::Array<float> lowerGroups)
    : upper (std::move (upperGroups), FilterChain::Form::gainSmoothing),
      lower (std::move (lowerGroups), FilterChain::Form::gainSmoothing)
{
    // With both amounts at zero, every tone filter starts at 0 dB until setTone is called.
    upper.amount = 0.0f;
    lower.amount = 0.0f;
    upper.applyAmount();
    lower.applyAmount();
}

void ToneSection::setTone (float knob)
{
    // NaN falls back to the centre, 0.5. toneRange is linear from -1 to 1, so 0.5 gives 0, 0.75
    // gives 0.5, and 0.25 gives -0.5, which becomes a lower amount of 0.5.
    const float t = juce::jlimit (0.0f, 1.0f, std::isnan (knob) ? 0.5f : knob);
    const float amountValue = toneRange.convertFrom0to1 (t);
    toneAmount.store (amountValue, std::memory_order_relaxed);

    // The chain on the other side of the centre is held at zero, so at most one chain has non-zero
    // gains.
    upper.amount = amountValue > 0.0f ? amountValue : 0.0f;
    upper.applyAmount();
    lower.amount = amountValue < 0.0f ? -amountValue : 0.0f;
    lower.applyAmount();
}

void ToneSection::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    const int n = (int) block.getNumSamples();
    const auto numChannels = block.getNumChannels();

    // The upper chain runs over the whole block before the lower one. Each filter's processSample
    // is called directly rather than going through processLeft or processRight.
    for (auto* chain : { &upper, &lower })
    {
        if (numChannels >= 1)
        {
            auto* d = block.getChannelPointer (0);
            for (int i = 0; i < n; ++i)
                for (auto* f : chain->left)
                    d[i] = f->processSample (d[i]);
        }
        if (numChannels >= 2)
        {
            auto* d = block.getChannelPointer (1);
            for (int i = 0; i < n; ++i)
                for (auto* f : chain->right)
                    d[i] = f->processSample (d[i]);
        }
    }
}

void ToneSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    // Unlike FilterChain::prepare, the filters are not reset here; they only get the new rate.
    sampleRate = (float) spec.sampleRate;
    for (auto* chain : { &upper, &lower })
    {
        chain->sampleRate = sampleRate;
        for (auto* f : chain->left)
            f->prepare (sampleRate);
        for (auto* f : chain->right)
            f->prepare (sampleRate);
    }
}

//==============================================================================
TubeCascade::TubeCascade (int numberOfStages) : numStages (std::max (0, numberOfStages))
{
    // A negative stage count gives zero stages.
    for (int i = 0; i < numStages; ++i)
        stages.add (new StereoProcessor<Tube>());
}

void TubeCascade::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // A copy of the block view; it still refers to the context's sample data, so the stages
    // process in place.
    auto block = context.getOutputBlock();
    // The smaller of the two counts bounds the loop, so it never indexes past the stages that
    // exist.
    const int n = std::min (numStages, stages.size());
    for (int i = 0; i < n; ++i)
        stages.getUnchecked (i)->processBlock (block);
}

} // namespace KorvaneDSP
} // namespace ModellingDSP

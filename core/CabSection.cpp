/*
 * Sums the two cab slots, each run on its own copy of the block. prepare sizes two scratch buffers
 * to the largest block. For each slot that is on, process copies the block into workBuffer and
 * runs the slot on it; it weights the result by mix only when both slots are on, then adds it into
 * sumBuffer, which is finally copied back over the block.
 */
#include "core/CabSection.h"

void CabSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    const int channels = juce::jmax (1, (int) spec.numChannels);
    const int samples = juce::jmax (1, (int) spec.maximumBlockSize);
    workBuffer.setSize (channels, samples, false, true, false);
    sumBuffer.setSize (channels, samples, false, true, false);
}

void CabSection::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    auto& block = context.getOutputBlock();
    // The doubling happens before the slot check, so with no slots, or none on, the output is the
    // input times 2; each slot also receives the doubled input.
    block.multiplyBy (2.0f);
    if (slots.isEmpty())
        return;

    const int channels = juce::jmin ((int) block.getNumChannels(), workBuffer.getNumChannels());
    const int samples = juce::jmin ((int) block.getNumSamples(), workBuffer.getNumSamples());
    if (channels == 0 || samples == 0)
        return;
    workBuffer.clear();
    sumBuffer.clear();

    // A fixed on-flag list: no allocation on the audio thread.
    bool on[2] = { false, false };
    const int numSlots = juce::jmin (2, slots.size());
    for (int j = 0; j < numSlots; ++j)
        on[j] = slots[j]->isOn.load();
    // With mix 0.25 and both slots on, slot 0 is weighted 0.75 and slot 1 is weighted 0.25; a
    // single slot that is on is summed at full weight.
    const bool both = numSlots >= 2 && on[0] && on[1];
    const float mixValue = mix.load (std::memory_order_relaxed);
    int processed = 0;

    for (int j = 0; j < numSlots; ++j)
    {
        if (! on[j])
            continue;
        for (int ch = 0; ch < channels; ++ch)
            workBuffer.copyFrom (ch, 0, block.getChannelPointer ((size_t) ch), samples);

        juce::dsp::AudioBlock<float> work (workBuffer.getArrayOfWritePointers(), (size_t) channels, (size_t) samples);
        juce::dsp::ProcessContextReplacing<float> workContext (work);
        slots[j]->process (workContext);

        if (both)
            work.multiplyBy (j == 1 ? mixValue : 1.0f - mixValue);
        for (int ch = 0; ch < channels; ++ch)
            sumBuffer.addFrom (ch, 0, workBuffer, ch, 0, samples);
        ++processed;
    }

    if (processed > 0)
    {
        for (int ch = 0; ch < channels; ++ch)
            juce::FloatVectorOperations::copy (block.getChannelPointer ((size_t) ch), sumBuffer.getReadPointer (ch),
                                               samples);
        // The processed sum is doubled again here.
        block.multiplyBy (2.0f);
    }
}

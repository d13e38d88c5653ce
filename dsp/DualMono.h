#pragma once
// Runs a dual-mono stage (the same processing, each channel with its own state) once when
// both channels of a stereo block carry the same signal, as with a mono guitar on both
// channels, and copies channel 0 to channel 1.
//
// Channel 1's state stands still while the stage runs once, so every change between the
// two ways crosses over: channel 1 fades between its own output and channel 0's over
// fadeSeconds, with the stage running on both channels. Fully stereo blocks pass untouched.
#include "dsp/SingleSampleProcess.h"
#include <juce_dsp/juce_dsp.h>
#include <cstring>

namespace ModellingDSP
{
namespace KorvaneDSP
{

class DualMonoRunner
{
public:
    static constexpr float fadeSeconds = 0.05f;

    // Message thread. Starts on both channels.
    void prepare (double sampleRate) noexcept
    {
        shared.setCurrentAndTarget (0.0f);
        shared.reset (LinearRamp::lengthFor (sampleRate, fadeSeconds));
    }

    // Audio thread: stage (const juce::dsp::ProcessContextReplacing<float>&) processes a block in place.
    template <typename Stage>
    void process (const juce::dsp::ProcessContextReplacing<float>& context, Stage&& stage)
    {
        auto& block = context.getOutputBlock();
        if (block.getNumChannels() != 2 || context.usesSeparateInputAndOutputBlocks())
        {
            stage (context);
            return;
        }

        const auto n = block.getNumSamples();
        float* left = block.getChannelPointer (0);
        float* right = block.getChannelPointer (1);
        const bool same = std::memcmp (left, right, n * sizeof (float)) == 0;

        if (same && ! shared.isSmoothing() && shared.getCurrent() == 1.0f)
        {
            auto mono = block.getSingleChannelBlock (0);
            stage (juce::dsp::ProcessContextReplacing<float> (mono));
            juce::FloatVectorOperations::copy (right, left, (int) n);
            return;
        }

        shared.setTarget (same ? 1.0f : 0.0f);
        stage (context);
        if (! shared.isSmoothing() && shared.getCurrent() == 0.0f)
            return;
        for (size_t i = 0; i < n; ++i)
        {
            const float share = shared.getNext();
            if (right[i] != left[i])
                right[i] = left[i] * share + right[i] * (1.0f - share);
        }
    }

    // 1 once the stage runs on channel 0 alone; between 0 and 1 while crossing over.
    float getShare() const noexcept { return shared.getCurrent(); }

private:
    LinearRamp shared { 0.0f };
};

} // namespace KorvaneDSP
} // namespace ModellingDSP

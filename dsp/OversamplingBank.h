/*
 * Offers oversampling as a block-level wrapper. processOversampled runs the fixed order of steps,
 * and an owner's code runs on the up-sampled block in between. The two templates fill
 * prepareCallback so that their stages are prepared again at the oversampled rate, both in prepare
 * and at each factor switch. After a switch, state is carried between blocks in
 * pendingFactorChange, the fade and the three factor indexes.
 */
#pragma once
// Selectable oversampling for the nonlinear stages: one half-band oversampler per
// factor and an output fade that hides factor changes; the oversampled tube cascade
// and the oversampled drive stage built on it.
#include "dsp/HalfBandOversampler.h"
#include "dsp/SingleSampleProcess.h"
#include "dsp/Tube.h"
#include "dsp/DriveClipper.h"

#include <functional>
#include <memory>

namespace ModellingDSP
{
namespace KorvaneDSP
{

class OversamplingBank
{
public:
    static constexpr int numFactors = 5;
    // Indexes 0 to 4 give factors 1, 2, 4, 8 and 16. Out-of-range indexes are clamped.
    static int factorForIndex (int index) noexcept { return 1 << juce::jlimit (0, numFactors - 1, index); }

    OversamplingBank();
    virtual ~OversamplingBank();

    void prepare (const juce::dsp::ProcessSpec& spec);
    void setFactor (int index);

    // The steps of one block, in this order.
    void applyPendingFactor (const juce::dsp::ProcessContextReplacing<float>& context);
    juce::dsp::ProcessContextReplacing<float> upsample (const juce::dsp::ProcessContextReplacing<float>& context);
    void downsample (const juce::dsp::ProcessContextReplacing<float>& context);
    void applyFade (const juce::dsp::ProcessContextReplacing<float>& context);

    // The whole block: pending factor, up-sampling, the owner's stages on the up-sampled
    // block, down-sampling and the fade.
    template <typename ProcessUpsampled>
    void processOversampled (const juce::dsp::ProcessContextReplacing<float>& context, ProcessUpsampled&& stages)
    {
        // The pending switch comes first, so the whole block runs at one factor. The fade comes
        // last, so it scales the down-sampled output.
        applyPendingFactor (context);
        auto u = upsample (context);
        auto block = u.getOutputBlock();
        stages (block);
        downsample (context);
        applyFade (context);
    }

    int getFactorIndex() const noexcept { return factorIndex; }
    int getBlockFactorIndex() const noexcept { return blockFactorIndex; }
    // True from the moment the fade reaches silence until the next block applies the switch.
    bool isFactorChangePending() const noexcept { return pendingFactorChange != 0; }
    const juce::dsp::ProcessSpec& getOversampledSpec() const noexcept { return oversampledSpec; }
    const LinearRamp& getFade() const noexcept { return fade; }
    HalfBandOversampler& getOversampler (int index)
    {
        return *oversamplers[(size_t) juce::jlimit (0, numFactors - 1, index)];
    }

    // Called after oversampledSpec is updated, both in prepare and at a factor switch. Owners
    // prepare their stages here.
    std::function<void()> prepareCallback;

protected:
    juce::dsp::ProcessSpec oversampledSpecFor (int index) const noexcept;

    // 0 means idle, and 1 means the fade has reached silence and the next block switches factor.
    int pendingFactorChange = 0;
    juce::dsp::ProcessSpec baseSpec { 44100.0, 512, 2 };
    juce::dsp::ProcessSpec oversampledSpec { 44100.0, 512, 2 };
    LinearRamp fade { 1.0f };
    int factorIndex = 0;       // requested
    int activeFactorIndex = 0; // the one the stages are prepared for
    // The factor the current block was up-sampled with. It is read again by downsample.
    int blockFactorIndex = 0;
    std::vector<std::unique_ptr<HalfBandOversampler>> oversamplers;
    juce::dsp::AudioBlock<float> upsampledBlock;
};

// N tube stages (one pair each) run at the bank's oversampled rate.
template <typename Pair>
class StereoProcessorCascadeOversampled : public OversamplingBank
{
public:
    // A negative count becomes zero stages.
    explicit StereoProcessorCascadeOversampled (int numberOfStages) : numStages (std::max (0, numberOfStages))
    {
        for (int i = 0; i < numStages; ++i)
            stages.add (new Pair());

        // Every stage is prepared at the oversampled rate, never at the base rate.
        prepareCallback = [this]
        {
            for (auto* stage : stages)
                stage->prepare ((float) oversampledSpec.sampleRate);
        };
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context)
    {
        processOversampled (context,
                            [this] (juce::dsp::AudioBlock<float>& block)
                            {
                                // The pairs run in series, each over the whole up-sampled block.
                                if (stages.size() >= numStages)
                                    for (int i = 0; i < numStages; ++i)
                                        stages.getUnchecked (i)->processBlock (block);
                            });
    }

    int numStages;
    juce::OwnedArray<Pair> stages;
};

// Two blocks (channel 0 and channel 1) run at the bank's oversampled rate.
template <typename T>
class StereoProcessorOversampled : public OversamplingBank
{
public:
    StereoProcessorOversampled()
    {
        blocks.add (new T());
        blocks.add (new T());
        prepareCallback = [this]
        {
            for (auto* b : blocks)
                b->prepare ((float) oversampledSpec.sampleRate);
        };
    }

    void process (const juce::dsp::ProcessContextReplacing<float>& context)
    {
        processOversampled (context,
                            [this] (juce::dsp::AudioBlock<float>& block)
                            {
                                const int n = (int) block.getNumSamples();
                                // Channel 0 goes through the first block and channel 1 through the
                                // last. Any further channels pass unprocessed.
                                for (size_t c = 0; c < std::min (block.getNumChannels(), (size_t) 2); ++c)
                                {
                                    auto* data = block.getChannelPointer (c);
                                    auto& b = c == 0 ? *blocks.getFirst() : *blocks.getLast();
                                    for (int i = 0; i < n; ++i)
                                        data[i] = b.processSample (data[i]);
                                }
                            });
    }

    juce::OwnedArray<T> blocks;
};

} // namespace KorvaneDSP
} // namespace ModellingDSP

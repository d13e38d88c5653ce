// Cost of the DSP building blocks: one mono block per case (ns per sample), the
// half-band oversampler at each factor, the oversampled tube cascade and the convolution.
#include "bench/Bench.h"
#include "dsp/Filter.h"
#include "dsp/Tube.h"
#include "dsp/PowerAmp.h"
#include "dsp/ToneStack.h"
#include "dsp/InputCap.h"
#include "dsp/DriveClipper.h"
#include "dsp/Shaping.h"
#include "dsp/Dynamics.h"
#include "dsp/Modulation.h"
#include "dsp/SimpleDelay.h"
#include "dsp/Octave.h"
#include "dsp/Equalising.h"
#include "dsp/FilterChain.h"
#include "dsp/OversamplingBank.h"
#include "dsp/PrePostConvolution.h"

#include <memory>
#include <vector>

using namespace ModellingDSP::KorvaneDSP;

namespace
{
std::vector<float> benchNoise (int n)
{
    std::vector<float> v ((size_t) n);
    unsigned s = 12345u;
    for (auto& x : v)
    {
        s = s * 1664525u + 1013904223u;
        x = 0.5f * ((float) (s >> 8) / (float) (1u << 24) * 2.0f - 1.0f);
    }
    return v;
}

using Settings = std::vector<std::pair<int, float>>;

// One block of type T, configured, running one channel of noise.
template <typename T, typename... Args>
std::function<rigbench::BlockFn (double, int)> blockCase (Settings settings, Args... args)
{
    return [settings, args...] (double rate, int blockSize) -> rigbench::BlockFn
    {
        auto block = std::make_shared<T> (args...);
        block->prepare ((float) rate);
        for (auto [index, value] : settings)
            block->setParameter (index, value);
        auto input = std::make_shared<std::vector<float>> (benchNoise (blockSize));
        auto output = std::make_shared<std::vector<float>> ((size_t) blockSize);
        return [block, input, output]
        {
            auto& in = *input;
            auto& out = *output;
            for (size_t i = 0; i < in.size(); ++i)
                out[i] = block->processSample (in[i]);
        };
    };
}

std::shared_ptr<juce::AudioBuffer<float>> noiseBuffer (int channels, int blockSize)
{
    auto buffer = std::make_shared<juce::AudioBuffer<float>> (channels, blockSize);
    const auto n = benchNoise (blockSize);
    for (int c = 0; c < channels; ++c)
        buffer->copyFrom (c, 0, n.data(), blockSize);
    return buffer;
}

// The oversampler alone, up and down, one channel; figures per host-rate sample.
rigbench::BlockFn oversamplerCase (int factor, double, int blockSize)
{
    auto o = std::make_shared<HalfBandOversampler>();
    o->prepare (factor, 1, blockSize);
    auto buffer = noiseBuffer (1, blockSize);
    return [o, buffer]
    {
        juce::dsp::AudioBlock<float> block (*buffer);
        o->setBlockLength ((int) block.getNumSamples());
        o->processSamplesUp (block);
        o->processSamplesDown (0, buffer->getWritePointer (0));
    };
}

// Three tube stages at a factor index, one channel.
rigbench::BlockFn cascadeCase (int index, double rate, int blockSize)
{
    auto cascade = std::make_shared<StereoProcessorCascadeOversampled<StereoProcessor<Tube>>> (3);
    cascade->setFactor (index);
    cascade->prepare ({ rate, (juce::uint32) blockSize, 1 });
    cascade->setFactor (index);
    auto buffer = noiseBuffer (1, blockSize);
    return [cascade, buffer]
    {
        juce::dsp::AudioBlock<float> block (*buffer);
        cascade->process (juce::dsp::ProcessContextReplacing<float> (block));
    };
}

const std::vector<float>& characterTable()
{
    static const std::vector<float> table = []
    {
        std::vector<float> t (2049, 0.0f);
        auto n = benchNoise (2048);
        for (int i = 0; i < 2048; ++i)
            t[(size_t) i] = n[(size_t) i] * std::exp (-(float) (i % 1024) / 100.0f);
        return t;
    }();
    return table;
}
} // namespace

RIG_BENCH ("dsp", "Filter JUCE low-pass", (blockCase<Filter> ({}, FilterType::lowPass, 2000.0f, 0.7f, 0.0f)));
RIG_BENCH ("dsp", "Filter direct-form low shelf", (blockCase<Filter> ({}, FilterType::lowShelf, 200.0f, 0.7f, 6.0f)));
RIG_BENCH ("dsp", "Filter state-variable low-pass",
           (blockCase<Filter> ({}, FilterType::svfLowPass, 2000.0f, 0.7f, 0.0f)));
RIG_BENCH ("dsp", "Filter peak, gain ramp recomputing",
           (
               [] (double rate, int blockSize) -> rigbench::BlockFn
               {
                   auto f = std::make_shared<Filter> (FilterType::peak, 1000.0f, 0.7f, 0.0f);
                   f->setSmoothGain (true);
                   f->prepare ((float) rate);
                   auto input = std::make_shared<std::vector<float>> (benchNoise (blockSize));
                   auto flip = std::make_shared<bool> (false);
                   return [f, input, flip]
                   {
                       if (! f->getGainRamp().isSmoothing())
                       {
                           *flip = ! *flip;
                           f->setParameter (Filter::gainIndex, *flip ? 12.0f : -12.0f);
                       }
                       for (float x : *input)
                           (void) f->processSample (x);
                   };
               }));
RIG_BENCH ("dsp", "OnePoleLP", (blockCase<OnePoleLP> ({ { 0, 1000.0f } })));
RIG_BENCH ("dsp", "DCBlocker", (blockCase<DCBlocker> ({})));
RIG_BENCH ("dsp", "Tube", (blockCase<Tube> ({ { Tube::inputGain1, 8.0f }, { Tube::filterPlacement, 1.0f } })));
RIG_BENCH ("dsp", "Tube arctan shaper", (blockCase<Tube> ({ { Tube::inputGain1, 8.0f }, { Tube::shaperMode, 3.0f } })));
RIG_BENCH ("dsp", "PowerAmp rational",
           (blockCase<PowerAmp> ({ { 1, 3.0f }, { 6, 2.0f }, { 14, 2.0f }, { 33, 1.0f } })));
RIG_BENCH ("dsp", "PowerAmp arctangent",
           (blockCase<PowerAmp> ({ { 0, 1.0f }, { 1, 3.0f }, { 6, 1.0f }, { 26, 1.0f } })));
RIG_BENCH ("dsp", "PowerAmpSingle", (blockCase<PowerAmpSingle> ({ { 9, 0.7f } })));
RIG_BENCH ("dsp", "ToneStack", (blockCase<ToneStack> ({ { 10, 0.7f }, { 11, 0.8f } })));
RIG_BENCH ("dsp", "InputCap", (blockCase<InputCap> ({ { 2, 1.0f }, { 3, 1.0f }, { 4, 20.0f } })));
RIG_BENCH ("dsp", "YallowerDistortion",
           (blockCase<YallowerDistortion> ({ { 0, 30.0f }, { 3, 1.0f }, { 9, 2.0f }, { 10, 5000.0f } })));
RIG_BENCH ("dsp", "PostBias", (blockCase<PostBias> ({ { 0, 0.5f } })));
RIG_BENCH ("dsp", "Scratcher", (blockCase<Scratcher> ({ { 0, 1985.0f }, { 1, 0.3f } })));
RIG_BENCH ("dsp", "SimpleToneControl", (blockCase<SimpleToneControl> ({ { 0, 0.7f } })));
RIG_BENCH ("dsp", "AnalogCompressor", (blockCase<AnalogCompressor> ({ { 0, -20.0f }, { 1, 4.0f } })));
RIG_BENCH ("dsp", "SampleGate", (blockCase<SampleGate> ({ { 2, -40.0f } })));
RIG_BENCH ("dsp", "Tremolo", (blockCase<Tremolo> ({ { 1, 0.5f }, { 2, 0.7f } })));
RIG_BENCH ("dsp", "Chorus", (blockCase<Chorus> ({ { 0, 14.0f }, { 1, 3.8f }, { 4, 0.12f }, { 5, 25.0f } })));
RIG_BENCH (
    "dsp", "SimpleDelay",
    (blockCase<SimpleDelay> ({ { 0, 350.0f }, { 1, 500.0f }, { 2, 700.0f }, { 3, 0.5f }, { 4, 0.3f }, { 6, 0.4f } })));
RIG_BENCH ("dsp", "DunmarrowSingle", (blockCase<DunmarrowSingle> ({ { 0, 0.5f } })));
RIG_BENCH ("dsp", "ProportionalQ", (blockCase<ProportionalQ> ({ { 0, 1000.0f }, { 1, 6.0f } })));
RIG_BENCH ("dsp", "LowHigh", (blockCase<LowHigh> ({ { 0, 0.7f } })));

RIG_BENCH ("dsp", "FilterChain 4 groups",
           (
               [] (double rate, int blockSize) -> rigbench::BlockFn
               {
                   auto chain = std::make_shared<FilterChain> (juce::Array<float> {
                       1, 80, 0.7f, 0, 1, 6, 700, 1, -3, 1, 8, 3000, 0.7f, 4, 1, 0, 7000, 0.7f, 0, 1 });
                   chain->prepare ({ rate, (juce::uint32) blockSize, 1 });
                   auto buffer = noiseBuffer (1, blockSize);
                   return [chain, buffer]
                   {
                       juce::dsp::AudioBlock<float> block (*buffer);
                       chain->process (juce::dsp::ProcessContextReplacing<float> (block));
                   };
               }));

RIG_BENCH ("dsp", "HalfBandOversampler x2", ([] (double r, int b) { return oversamplerCase (2, r, b); }));
RIG_BENCH ("dsp", "HalfBandOversampler x4", ([] (double r, int b) { return oversamplerCase (4, r, b); }));
RIG_BENCH ("dsp", "HalfBandOversampler x8", ([] (double r, int b) { return oversamplerCase (8, r, b); }));
RIG_BENCH ("dsp", "HalfBandOversampler x16", ([] (double r, int b) { return oversamplerCase (16, r, b); }));
RIG_BENCH ("dsp", "Tube cascade 3 stages x1", ([] (double r, int b) { return cascadeCase (0, r, b); }));
RIG_BENCH ("dsp", "Tube cascade 3 stages x2", ([] (double r, int b) { return cascadeCase (1, r, b); }));
RIG_BENCH ("dsp", "Tube cascade 3 stages x4", ([] (double r, int b) { return cascadeCase (2, r, b); }));
RIG_BENCH ("dsp", "Tube cascade 3 stages x8", ([] (double r, int b) { return cascadeCase (3, r, b); }));
RIG_BENCH ("dsp", "Tube cascade 3 stages x16", ([] (double r, int b) { return cascadeCase (4, r, b); }));

RIG_BENCH ("dsp", "PrePostConvolution pre and post",
           (
               [] (double rate, int blockSize) -> rigbench::BlockFn
               {
                   auto conv = std::make_shared<PrePostConvolution> (characterTable().data());
                   conv->prepare ({ rate, (juce::uint32) blockSize, 1 });
                   auto buffer = noiseBuffer (1, blockSize);
                   return [conv, buffer]
                   {
                       juce::dsp::AudioBlock<float> block (*buffer);
                       juce::dsp::ProcessContextReplacing<float> context (block);
                       conv->processPre (context, 1.0f);
                       conv->processPost (context, 1.0f);
                   };
               }));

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
// A linear congruential generator with a fixed seed, so every call returns the same sequence for a
// given length and every case reads identical noise.
std::vector<float> benchNoise (int n)
{
    std::vector<float> v ((size_t) n);
    unsigned s = 12345u;
    for (auto& x : v)
    {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on.
        s = s * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give [0, 1), mapped to [-1, 1) and halved to [-0.5, 0.5); for
        // example s >> 8 = 2^23 gives 0.5 * (0.5 * 2 - 1) = 0.
        x = 0.5f * ((float) (s >> 8) / (float) (1u << 24) * 2.0f - 1.0f);
    }
    return v;
}

// One block of type T, configured, running one channel of noise.
template <typename T, typename Configure, typename... Args>
std::function<rigbench::BlockFn (double, int)> configuredBlockCase (Configure configure, Args... args)
{
    // The configure callable and the constructor arguments are copied into the factory, and each
    // call builds a fresh T from them.
    return [configure, args...] (double rate, int blockSize) -> rigbench::BlockFn
    {
        auto block = std::make_shared<T> (args...);
        block->prepare ((float) rate);
        // Settings are applied after prepare with the host rate.
        configure (*block);
        // The input is made once, so every timed call filters the same noise; the output vector
        // only receives the results.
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

// Wraps a list of (setting, value) pairs as a configure step that calls setParameter for each
// pair, in list order.
template <typename T, typename... Args>
std::function<rigbench::BlockFn (double, int)> blockCase (std::vector<BlockSetting<T>> settings, Args... args)
{
    auto configure = [settings] (T& block)
    {
        for (auto [setting, value] : settings)
            block.setParameter (setting, value);
    };
    return configuredBlockCase<T> (configure, args...);
}

// The same noise is copied into every channel.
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
    // Prepared for the factor, one channel and the block size.
    auto o = std::make_shared<HalfBandOversampler>();
    o->prepare (factor, 1, blockSize);
    auto buffer = noiseBuffer (1, blockSize);
    return [o, buffer]
    {
        juce::dsp::AudioBlock<float> block (*buffer);
        // The length is set each call, before upsampling.
        o->setBlockLength ((int) block.getNumSamples());
        o->processSamplesUp (block);
        // Downsampling writes back into channel 0 of the shared buffer, so the next call upsamples
        // this call's output.
        o->processSamplesDown (0, buffer->getWritePointer (0));
    };
}

// Three tube stages at a factor index, one channel.
rigbench::BlockFn cascadeCase (int index, double rate, int blockSize)
{
    // A cascade of three tube stages; the cases register index 0 to 4 under the names x1 to x16.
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

// Built once, on first call, and kept static, so the pointer handed to PrePostConvolution stays
// valid for every case.
const std::vector<float>& characterTable()
{
    static const std::vector<float> table = []
    {
        // 2049 entries, of which only the first 2048 are written; the last stays 0.
        std::vector<float> t (2049, 0.0f);
        auto n = benchNoise (2048);
        for (int i = 0; i < 2048; ++i)
            t[(size_t) i] = n[(size_t) i] * std::exp (-(float) (i % 1024) / 100.0f);
        return t;
    }();
    return table;
}
} // namespace

// An empty settings list: these filters run exactly as constructed.
RIG_BENCH ("dsp", "Filter JUCE low-pass", (blockCase<Filter> ({}, FilterType::lowPass, 2000.0f, 0.7f, 0.0f)));
RIG_BENCH ("dsp", "Filter direct-form low shelf", (blockCase<Filter> ({}, FilterType::lowShelf, 200.0f, 0.7f, 6.0f)));
RIG_BENCH ("dsp", "Filter state-variable low-pass",
           (blockCase<Filter> ({}, FilterType::svfLowPass, 2000.0f, 0.7f, 0.0f)));
// Times coefficient recomputation during a gain glide: when the ramp has settled, the target flips
// between +12 and -12, so the filter spends most blocks ramping.
RIG_BENCH ("dsp", "Filter peak, gain ramp recomputing",
           (
               [] (double rate, int blockSize) -> rigbench::BlockFn
               {
                   auto f = std::make_shared<Filter> (FilterType::peak, 1000.0f, 0.7f, 0.0f);
                   f->setSmoothGain (true);
                   f->prepare ((float) rate);
                   auto input = std::make_shared<std::vector<float>> (benchNoise (blockSize));
                   // Shared so the flip direction persists across timed calls.
                   auto flip = std::make_shared<bool> (false);
                   return [f, input, flip]
                   {
                       if (! f->getGainRamp().isSmoothing())
                       {
                           *flip = ! *flip;
                           f->setParameter (Filter::Setting::gain, *flip ? 12.0f : -12.0f);
                       }
                       // The output is discarded; only the processing is timed.
                       for (float x : *input)
                           (void) f->processSample (x);
                   };
               }));
RIG_BENCH ("dsp", "OnePoleLP", (blockCase<OnePoleLP> ({ { OnePoleLP::Setting::cutoff, 1000.0f } })));
// DCBlocker has no settings, so its configure step does nothing.
RIG_BENCH ("dsp", "DCBlocker", (configuredBlockCase<DCBlocker> ([] (DCBlocker&) {})));
RIG_BENCH ("dsp", "Tube",
           (blockCase<Tube> ({ { Tube::Setting::inputGain1, 8.0f }, { Tube::Setting::filterPlacement, 1.0f } })));
RIG_BENCH ("dsp", "Tube arctan shaper",
           (blockCase<Tube> ({ { Tube::Setting::inputGain1, 8.0f }, { Tube::Setting::shaperMode, 3.0f } })));
// The mode settings are passed as floats, like every other setting, through setParameter.
RIG_BENCH ("dsp", "PowerAmp rational",
           (blockCase<PowerAmp> ({ { PowerAmp::Setting::inputGain, 3.0f },
                                   { PowerAmp::Setting::presenceDepthMode, 2.0f },
                                   { PowerAmp::Setting::shelfMode, 2.0f },
                                   { PowerAmp::Setting::rectifiedMode, 1.0f } })));
RIG_BENCH ("dsp", "PowerAmp arctangent",
           (blockCase<PowerAmp> ({ { PowerAmp::Setting::model, 1.0f },
                                   { PowerAmp::Setting::inputGain, 3.0f },
                                   { PowerAmp::Setting::presenceDepthMode, 1.0f },
                                   { PowerAmp::Setting::bandOn, 1.0f } })));
RIG_BENCH ("dsp", "PowerAmpSingle", (blockCase<PowerAmpSingle> ({ { PowerAmpSingle::Setting::driveKnob, 0.7f } })));
RIG_BENCH ("dsp", "ToneStack",
           (blockCase<ToneStack> ({ { ToneStack::Setting::mid, 0.7f }, { ToneStack::Setting::treble, 0.8f } })));
RIG_BENCH ("dsp", "InputCap",
           (blockCase<InputCap> ({ { InputCap::Setting::enabled, 1.0f },
                                   { InputCap::Setting::mode, 1.0f },
                                   { InputCap::Setting::gain, 20.0f } })));
RIG_BENCH ("dsp", "YallowerDistortion",
           (blockCase<YallowerDistortion> ({ { YallowerDistortion::Setting::gain, 30.0f },
                                             { YallowerDistortion::Setting::positiveScale, 1.0f },
                                             { YallowerDistortion::Setting::curve, 2.0f },
                                             { YallowerDistortion::Setting::toneFrequency, 5000.0f } })));
RIG_BENCH ("dsp", "PostBias", (blockCase<PostBias> ({ { PostBias::Setting::positiveScale, 0.5f } })));
RIG_BENCH ("dsp", "Scratcher",
           (blockCase<Scratcher> ({ { Scratcher::Setting::corner, 1985.0f }, { Scratcher::Setting::amount, 0.3f } })));
RIG_BENCH ("dsp", "SimpleToneControl", (blockCase<SimpleToneControl> ({ { SimpleToneControl::Setting::tone, 0.7f } })));
// Threshold and ratio only; every other setting keeps the compressor's default.
RIG_BENCH ("dsp", "AnalogCompressor",
           (blockCase<AnalogCompressor> ({ { AnalogCompressor::Setting::threshold, -20.0f },
                                           { AnalogCompressor::Setting::ratio, 4.0f } })));
RIG_BENCH ("dsp", "SampleGate", (blockCase<SampleGate> ({ { SampleGate::Setting::threshold, -40.0f } })));
RIG_BENCH ("dsp", "Tremolo",
           (blockCase<Tremolo> ({ { Tremolo::Setting::rate, 0.5f }, { Tremolo::Setting::depth, 0.7f } })));
RIG_BENCH ("dsp", "Chorus",
           (blockCase<Chorus> ({ { Chorus::Setting::baseDelay, 14.0f },
                                 { Chorus::Setting::rate, 3.8f },
                                 { Chorus::Setting::feedback, 0.12f },
                                 { Chorus::Setting::width, 25.0f } })));
// Three taps at 350, 500 and 700, with feedback 0.4 on the same noise each block.
RIG_BENCH ("dsp", "SimpleDelay",
           (blockCase<SimpleDelay> ({ { SimpleDelay::Setting::tap1, 350.0f },
                                      { SimpleDelay::Setting::tap2, 500.0f },
                                      { SimpleDelay::Setting::tap3, 700.0f },
                                      { SimpleDelay::Setting::level2, 0.5f },
                                      { SimpleDelay::Setting::level3, 0.3f },
                                      { SimpleDelay::Setting::feedback, 0.4f } })));
RIG_BENCH ("dsp", "DunmarrowSingle", (blockCase<DunmarrowSingle> ({ { DunmarrowSingle::Setting::drive, 0.5f } })));
RIG_BENCH ("dsp", "ProportionalQ",
           (blockCase<ProportionalQ> ({ { ProportionalQ::Setting::frequency, 1000.0f },
                                        { ProportionalQ::Setting::gain, 6.0f } })));
RIG_BENCH ("dsp", "LowHigh", (blockCase<LowHigh> ({ { LowHigh::Setting::lowGain, 0.7f } })));

// Twenty values, read as the four groups named in the case, five values to a group.
RIG_BENCH ("dsp", "FilterChain 4 groups",
           (
               [] (double rate, int blockSize) -> rigbench::BlockFn
               {
                   auto chain = std::make_shared<FilterChain> (juce::Array<float> {
                       1, 80, 0.7f, 0, 1, 6, 700, 1, -3, 1, 8, 3000, 0.7f, 4, 1, 0, 7000, 0.7f, 0, 1 });
                   // One channel, like every other case in this file.
                   chain->prepare ({ rate, (juce::uint32) blockSize, 1 });
                   auto buffer = noiseBuffer (1, blockSize);
                   return [chain, buffer]
                   {
                       juce::dsp::AudioBlock<float> block (*buffer);
                       chain->process (juce::dsp::ProcessContextReplacing<float> (block));
                   };
               }));

// The rate is not used by oversamplerCase; factors 2 to 16 are timed per host-rate sample.
RIG_BENCH ("dsp", "HalfBandOversampler x2", ([] (double r, int b) { return oversamplerCase (2, r, b); }));
RIG_BENCH ("dsp", "HalfBandOversampler x4", ([] (double r, int b) { return oversamplerCase (4, r, b); }));
RIG_BENCH ("dsp", "HalfBandOversampler x8", ([] (double r, int b) { return oversamplerCase (8, r, b); }));
RIG_BENCH ("dsp", "HalfBandOversampler x16", ([] (double r, int b) { return oversamplerCase (16, r, b); }));
// Index 0 is the x1 case, so it measures the cascade without any upsampling cost beyond what the
// cascade adds itself.
RIG_BENCH ("dsp", "Tube cascade 3 stages x1", ([] (double r, int b) { return cascadeCase (0, r, b); }));
RIG_BENCH ("dsp", "Tube cascade 3 stages x2", ([] (double r, int b) { return cascadeCase (1, r, b); }));
RIG_BENCH ("dsp", "Tube cascade 3 stages x4", ([] (double r, int b) { return cascadeCase (2, r, b); }));
RIG_BENCH ("dsp", "Tube cascade 3 stages x8", ([] (double r, int b) { return cascadeCase (3, r, b); }));
RIG_BENCH ("dsp", "Tube cascade 3 stages x16", ([] (double r, int b) { return cascadeCase (4, r, b); }));

// Pre and post processing run in turn on the same buffer, in place, both with 1.0f, so each call
// also reprocesses the previous call's output.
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

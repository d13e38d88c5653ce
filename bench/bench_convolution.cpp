// Cost of one mono convolution of a 1024-tap and a 9600-tap response (200 ms at 48 kHz)
// on juce::dsp::Convolution, zero latency, uniformly partitioned and with a 1024-sample
// uniform head over a partitioned tail. Choice of FFT and the figures: bench/NOTES.md.
#include "bench/Bench.h"
#include <juce_dsp/juce_dsp.h>
#include <cmath>
#include <memory>

namespace
{
juce::AudioBuffer<float> decayingNoise (int taps)
{
    juce::AudioBuffer<float> response (1, taps);
    juce::Random random (99);
    for (int i = 0; i < taps; ++i)
        response.setSample (0, i, (random.nextFloat() * 2.0f - 1.0f) * std::exp (-6.0f * (float) i / (float) taps));
    return response;
}

std::function<rigbench::BlockFn (double, int)> convolutionCase (int taps, int headSize)
{
    return [taps, headSize] (double rate, int blockSize) -> rigbench::BlockFn
    {
        auto convolution =
            headSize > 0 ? std::make_shared<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { headSize })
                         : std::make_shared<juce::dsp::Convolution>();
        convolution->loadImpulseResponse (decayingNoise (taps), rate, juce::dsp::Convolution::Stereo::no,
                                          juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
        convolution->prepare ({ rate, (juce::uint32) blockSize, 1 });
        auto buffer = std::make_shared<juce::AudioBuffer<float>> (1, blockSize);
        auto random = std::make_shared<juce::Random> (5);
        return [convolution, buffer, random]
        {
            for (int i = 0; i < buffer->getNumSamples(); ++i)
                buffer->setSample (0, i, random->nextFloat() * 0.2f - 0.1f);
            juce::dsp::AudioBlock<float> block (*buffer);
            convolution->process (juce::dsp::ProcessContextReplacing<float> (block));
        };
    };
}
} // namespace

RIG_BENCH ("conv", "1024 taps uniform", convolutionCase (1024, 0));
RIG_BENCH ("conv", "9600 taps uniform", convolutionCase (9600, 0));
RIG_BENCH ("conv", "9600 taps head 1024", convolutionCase (9600, 1024));

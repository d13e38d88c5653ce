// Cost of the impulse-response convolver: a 200 ms response recorded at 48 kHz, mono and stereo.
#include "bench/Bench.h"
#include "cabinet/IRConvolver.h"
#include <memory>

namespace
{
std::function<rigbench::BlockFn (double, int)> convolverCase (int channels)
{
    return [channels] (double rate, int blockSize) -> rigbench::BlockFn
    {
        auto convolver = std::make_shared<IRConvolver> (200.0f);
        convolver->prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });

        juce::Random random (7);
        juce::AudioBuffer<float> response (1, 9600);
        for (int i = 0; i < response.getNumSamples(); ++i)
            response.setSample (0, i, (random.nextFloat() - 0.5f) * std::exp (-(float) i / 900.0f));
        convolver->loadResponse (std::move (response), 48000.0);

        auto buffer = std::make_shared<juce::AudioBuffer<float>> (channels, blockSize);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer->setSample (c, i, (random.nextFloat() - 0.5f) * 0.5f);
        return [convolver, buffer]
        {
            juce::dsp::AudioBlock<float> block (*buffer);
            convolver->process (juce::dsp::ProcessContextReplacing<float> (block));
        };
    };
}
} // namespace

RIG_BENCH ("dsp", "IRConvolver 200 ms mono", convolverCase (1));
RIG_BENCH ("dsp", "IRConvolver 200 ms stereo", convolverCase (2));

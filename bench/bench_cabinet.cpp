// Cost of the impulse-response convolver: a 200 ms response recorded at 48 kHz, mono and stereo.
#include "bench/Bench.h"
#include "cabinet/IRConvolver.h"
#include <memory>

namespace
{
// Returns a factory; each call builds its own convolver, response and buffer for the given rate
// and block size.
std::function<rigbench::BlockFn (double, int)> convolverCase (int channels)
{
    return [channels] (double rate, int blockSize) -> rigbench::BlockFn
    {
        auto convolver = std::make_shared<IRConvolver> (200.0f);
        convolver->prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });

        // A fixed seed gives every run the same response and input.
        juce::Random random (7);
        juce::AudioBuffer<float> response (1, 9600);
        for (int i = 0; i < response.getNumSamples(); ++i)
            response.setSample (0, i, (random.nextFloat() - 0.5f) * std::exp (-(float) i / 900.0f));
        convolver->loadResponse (std::move (response), 48000.0);

        // Filled once and processed in place, so each timed call convolves the previous call's
        // output rather than fresh noise.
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

// The "Cab Loader" gear with the default cabinet, its response built: one signal on both
// channels (run once, dual mono) and two different signals.
#include "cabinet/CabLoader.h"

namespace
{
// With sameOnBoth both channels carry identical samples; otherwise the right channel draws its own
// noise from the same generator.
std::function<rigbench::BlockFn (double, int)> cabLoaderCase (bool sameOnBoth)
{
    return [sameOnBoth] (double rate, int blockSize) -> rigbench::BlockFn
    {
        auto gear = std::make_shared<CabLoaderProcessor>();
        gear->prepare ({ rate, (juce::uint32) blockSize, 2 });
        auto buffer = std::make_shared<juce::AudioBuffer<float>> (2, blockSize);
        juce::Random random (5);
        for (int i = 0; i < blockSize; ++i)
        {
            const float v = (random.nextFloat() - 0.5f) * 0.5f;
            buffer->setSample (0, i, v);
            buffer->setSample (1, i, sameOnBoth ? v : (random.nextFloat() - 0.5f) * 0.5f);
        }
        // Keeps the original input: run() restores it before each process call, so every block
        // convolves the same noise, not its own earlier output.
        auto source = std::make_shared<juce::AudioBuffer<float>> (*buffer);
        auto run = [gear, buffer, source]
        {
            buffer->makeCopyOf (*source, true);
            juce::dsp::AudioBlock<float> block (*buffer);
            juce::dsp::ProcessContextReplacing<float> context (block);
            gear->process (context);
        };
        // Until the first rebuild has reached the convolver.
        for (int i = 0; i < 4000
                        && (gear->internal.model.changed.load() || gear->internal.model.pending.load()
                            || gear->internal.model.convolver.getPendingLength() >= 0
                            || ! gear->internal.model.convolver.isLoaded());
             ++i)
        {
            // Runs blocks, up to 4000 times with 1 ms sleeps, until the model's atomic changed and
            // pending flags are clear, the convolver has no pending length and it reports a loaded
            // response.
            run();
            // Sleeping between blocks gives the rebuild, tracked through the atomic flags, time to
            // finish instead of spinning.
            juce::Thread::sleep (1);
        }
        // If the 4000 passes run out first, the case is still returned and measured as it stands.
        return run;
    };
}
} // namespace

RIG_BENCH ("gear", "Cab Loader, one signal", cabLoaderCase (true));
RIG_BENCH ("gear", "Cab Loader, two signals", cabLoaderCase (false));

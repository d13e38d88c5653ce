// Amp gear at every oversampling choice: one case per model id and choice, each playing a
// plucked test signal through the default channel with the choice already in effect.
#include "bench/Bench.h"
#include "gear/amps/AmpGearFactory.h"
#include <cmath>
#include <memory>

namespace
{
struct AmpBench
{
    std::unique_ptr<GearProcessor> gear;
    juce::AudioBuffer<float> buffer;
    int oversampling = 0;
    double rate = 48000.0;
    long position = 0;

    void block()
    {
        const int n = buffer.getNumSamples();
        for (int i = 0; i < n; ++i, ++position)
        {
            const double t = (double) (position % (long) (rate * 0.25)) / rate;
            const float v = (float) (0.3 * std::exp (-t * 6.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
            buffer.setSample (0, i, v);
            buffer.setSample (1, i, v);
        }
        juce::dsp::AudioBlock<float> audio (buffer);
        juce::dsp::ProcessContextReplacing<float> context (audio);
        gear->setOversampling (oversampling);
        gear->process (context);
    }
};

const bool registered = []
{
    for (const auto& id : getAmpGearModelIds())
        for (int choice = 0; choice < 3; ++choice)
        {
            const auto modelId = id;
            rigbench::Registrar ("gear", (id + " os" + juce::String (choice)).toStdString(),
                                 [modelId, choice] (double rate, int blockSize) -> rigbench::BlockFn
                                 {
                                     auto bench = std::make_shared<AmpBench>();
                                     bench->gear = createAmpGear (modelId);
                                     bench->gear->prepare ({ rate, (juce::uint32) blockSize, 2 });
                                     bench->buffer.setSize (2, blockSize);
                                     bench->oversampling = choice;
                                     bench->rate = rate;
                                     // Through the oversampling fades (the slowest: 0.2 s out, 0.2 s in).
                                     const int warmBlocks = (int) (0.6 * rate / blockSize) + 1;
                                     for (int i = 0; i < warmBlocks; ++i)
                                         bench->block();
                                     return [bench] { bench->block(); };
                                 });
        }
    return true;
}();
} // namespace

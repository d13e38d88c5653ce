// Neural amp model engine: the standard WaveNet shape and a one-layer LSTM, one mono model each,
// at the bench's rate and block size, fed a plucked signal.
#include "bench/Bench.h"
#include "bench/BenchSignals.h"
#include "players/nam/NeuralEngine.h"

#include <memory>
#include <random>

namespace
{
std::vector<float> randomWeights (int64_t count)
{
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> spread (-0.2f, 0.2f);
    std::vector<float> weights ((size_t) count);
    for (auto& w : weights)
        w = spread (random);
    return weights;
}

std::unique_ptr<NeuralEngine::Model> standardWaveNet()
{
    std::vector<int> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    std::vector<NeuralEngine::LayerArrayConfig> arrays (2);
    arrays[0] = { 1, 1, 8, 16, 3, dilations, NeuralEngine::Activation::Tanh, false, false };
    arrays[1] = { 16, 1, 1, 8, 3, dilations, NeuralEngine::Activation::Tanh, false, true };
    return NeuralEngine::makeWaveNet (arrays, randomWeights (NeuralEngine::waveNetWeightCount (arrays)));
}

std::unique_ptr<NeuralEngine::Model> lstm16()
{
    auto model = NeuralEngine::makeLstm (1, 1, 16, randomWeights (NeuralEngine::lstmWeightCount (1, 1, 16)));
    model->expectedSampleRate = 48000.0;
    return model;
}

struct ModelRun
{
    std::unique_ptr<NeuralEngine::Model> model;
    juce::AudioBuffer<float> buffer;
    std::vector<float> output;
    rigbench::PluckSignal signal;

    void block()
    {
        signal.fill (buffer);
        model->process (buffer.getReadPointer (0), output.data(), buffer.getNumSamples());
    }
};

void registerModel (const char* name, std::unique_ptr<NeuralEngine::Model> (*make)())
{
    rigbench::Registrar ("dsp", name, [make] (double rate, int blockSize) -> rigbench::BlockFn {
        auto run = std::make_shared<ModelRun>();
        run->model = make();
        run->model->prepare (blockSize);
        run->buffer.setSize (1, blockSize);
        run->output.resize ((size_t) blockSize);
        run->signal.prepare (rate);
        return [run] { run->block(); };
    });
}

const bool registered = []
{
    registerModel ("NAM WaveNet standard", standardWaveNet);
    registerModel ("NAM LSTM 1x16", lstm16);
    return true;
}();
} // namespace

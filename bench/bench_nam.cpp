// Neural amp model engine: each architecture at typical and small sizes, one mono model each,
// at the bench's rate and block size, fed a plucked signal; and the "NAMPlayer" gear playing
// the standard WaveNet with one signal on both channels and with two different signals.
#include "bench/Bench.h"
#include "bench/BenchSignals.h"
#include "players/NAMPlayer.h"
#include "players/nam/NeuralEngine.h"

#include <cmath>
#include <memory>
#include <random>

namespace
{
using NeuralEngine::Activation;

std::vector<float> randomWeights (int64_t count)
{
    // A fixed seed gives every run the same weights, so timings compare across runs; values lie in
    // -0.2 to 0.2.
    std::mt19937 random (1234);
    std::uniform_real_distribution<float> spread (-0.2f, 0.2f);
    std::vector<float> weights ((size_t) count);
    for (auto& w : weights)
        w = spread (random);
    return weights;
}

std::vector<NeuralEngine::LayerArrayConfig> standardArrays()
{
    // Ten layers per array with kernel 3.
    std::vector<int> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 };
    std::vector<NeuralEngine::LayerArrayConfig> arrays (2);
    arrays[0] = { 1, 1, 8, 16, 3, dilations, Activation::Tanh, false, false };
    arrays[1] = { 16, 1, 1, 8, 3, dilations, Activation::Tanh, false, true };
    return arrays;
}

std::unique_ptr<NeuralEngine::Model> standardWaveNet()
{
    const auto arrays = standardArrays();
    // The weight count is computed from the same arrays the model is built from, so the vector
    // always matches the architecture.
    return NeuralEngine::makeWaveNet (arrays, randomWeights (NeuralEngine::waveNetWeightCount (arrays)));
}

// Three channels then two (131 weights).
std::unique_ptr<NeuralEngine::Model> smallWaveNet()
{
    std::vector<NeuralEngine::LayerArrayConfig> arrays (2);
    arrays[0] = { 1, 1, 2, 3, 3, { 1, 2 }, Activation::Tanh, false, false };
    arrays[1] = { 3, 1, 1, 2, 3, { 4 }, Activation::Tanh, false, true };
    return NeuralEngine::makeWaveNet (arrays, randomWeights (NeuralEngine::waveNetWeightCount (arrays)));
}

std::unique_ptr<NeuralEngine::Model> lstm (int layers, int hidden)
{
    auto model =
        NeuralEngine::makeLstm (layers, 1, hidden, randomWeights (NeuralEngine::lstmWeightCount (layers, 1, hidden)));
    // Sets the rate the model declares to 48 kHz.
    model->expectedSampleRate = 48000.0;
    return model;
}

std::unique_ptr<NeuralEngine::Model> convNet()
{
    // Two runs of 1 to 128, sixteen layers in all.
    const std::vector<int> dilations { 1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128 };
    auto weights = randomWeights (NeuralEngine::convNetWeightCount (16, (int) dilations.size(), true));
    for (auto& w : weights)
        w = std::abs (w); // variances above zero
    return NeuralEngine::makeConvNet (16, dilations, true, Activation::Tanh, weights);
}

std::unique_ptr<NeuralEngine::Model> linear()
{
    return NeuralEngine::makeLinear (512, true, randomWeights (NeuralEngine::linearWeightCount (512, true)));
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
        // The model reads channel 0 only and writes into output, which is sized to the block.
        model->process (buffer.getReadPointer (0), output.data(), buffer.getNumSamples());
    }
};

void registerModel (const char* name, std::function<std::unique_ptr<NeuralEngine::Model>()> make)
{
    rigbench::Registrar ("dsp", name,
                         [make] (double rate, int blockSize) -> rigbench::BlockFn
                         {
                             // Shared with the returned block function, so the model and buffers
                             // live as long as the bench keeps that function.
                             auto run = std::make_shared<ModelRun>();
                             run->model = make();
                             // Prepared for the bench's block size before any process call, and
                             // the buffers are sized to match.
                             run->model->prepare (blockSize);
                             run->buffer.setSize (1, blockSize);
                             run->output.resize ((size_t) blockSize);
                             run->signal.prepare (rate);
                             return [run] { run->block(); };
                         });
}

// The player gear with the standard WaveNet at 48 kHz (no resampling). twoSignals: channel 1
// plays a chord swell instead of the plucked notes.
struct PlayerRun
{
    NAMPlayerProcessor gear;
    juce::AudioBuffer<float> buffer, second;
    rigbench::PluckSignal pluck;
    rigbench::SwellSignal swell;
    bool twoSignals = false;

    void block()
    {
        // The pluck fills both channels; with twoSignals channel 1 is then overwritten with the
        // mono swell.
        pluck.fill (buffer);
        if (twoSignals)
        {
            swell.fill (second);
            buffer.copyFrom (1, 0, second, 0, 0, buffer.getNumSamples());
        }
        juce::dsp::AudioBlock<float> audio (buffer);
        juce::dsp::ProcessContextReplacing<float> context (audio);
        gear.process (context);
    }
};

rigbench::BlockFn makePlayer (bool twoSignals, double rate, int blockSize)
{
    auto run = std::make_shared<PlayerRun>();
    run->twoSignals = twoSignals;
    run->gear.prepare ({ rate, (juce::uint32) blockSize, 2 });
    run->buffer.setSize (2, blockSize);
    // Mono scratch for the swell, copied into channel 1 of buffer.
    run->second.setSize (1, blockSize);
    run->pluck.prepare (rate);
    run->swell.prepare (rate);

    ModelData data;
    data.version = "0.5.4";
    data.architecture = "WaveNet";
    data.expectedSampleRate = 48000.0;
    auto layer = [] (int input, int head, int channels, bool bias)
    {
        return nlohmann::json { { "input_size", input },  { "condition_size", 1 },
                                { "head_size", head },    { "channels", channels },
                                { "kernel_size", 3 },     { "dilations", { 1, 2, 4, 8, 16, 32, 64, 128, 256, 512 } },
                                { "activation", "Tanh" }, { "gated", false },
                                { "head_bias", bias } };
    };
    // These two layers repeat the numbers of standardArrays, so the weight count taken from
    // standardArrays at 152 fits this config.
    data.config = { { "layers", { layer (1, 8, 16, false), layer (16, 1, 8, true) } },
                    { "head", nullptr },
                    { "head_scale", 0.02 } };
    data.weights = randomWeights (NeuralEngine::waveNetWeightCount (standardArrays()));
    run->gear.player.loadModel (std::move (data));
    // Through the hand-over and any crossover between running once and twice.
    rigbench::playFor (0.2, rate, blockSize, [&run] { run->block(); });
    // The block function keeps run alive after this call.
    return [run] { run->block(); };
}

// Runs at static initialisation; the bool exists only to force the registrations to happen.
const bool namRegistered = []
{
    registerModel ("NAM WaveNet standard", standardWaveNet);
    registerModel ("NAM WaveNet small 3/2", smallWaveNet);
    registerModel ("NAM LSTM 1x16", [] { return lstm (1, 16); });
    registerModel ("NAM LSTM 1x3", [] { return lstm (1, 3); });
    registerModel ("NAM LSTM 2x8", [] { return lstm (2, 8); });
    registerModel ("NAM ConvNet 16ch bn", convNet);
    registerModel ("NAM Linear 512", linear);
    rigbench::Registrar ("gear", "NAM Player, one signal",
                         [] (double rate, int block) { return makePlayer (false, rate, block); });
    rigbench::Registrar ("gear", "NAM Player, two signals",
                         [] (double rate, int block) { return makePlayer (true, rate, block); });
    return true;
}();
} // namespace

#pragma once
// Runs neural amp models (WaveNet, LSTM, ConvNet, Linear) in float32, one mono channel.
// A model is built from its configuration and flat weight list (see ModelFileLoader), then
// prepared once on the message thread; process() runs on the audio thread without allocating.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace NeuralEngine
{
enum class Activation { Tanh, Hardtanh, Fasttanh, ReLU, LeakyReLU, Sigmoid, SiLU, Hardswish, LeakyHardtanh, Softsign };

// The activation of a name as model files write it; false for an unknown name.
bool activationFromName (const std::string& name, Activation& result);

// In place over count values. Tanh and Sigmoid are accurate to float precision.
void applyActivation (Activation activation, float* values, int count) noexcept;
void applySigmoid (float* values, int count) noexcept;

// Y[:, t] += W * X[:, t] for t in [0, n). W is rows x depth, column-major; column t of X starts
// at X + t * ldx and column t of Y at Y + t * ldy. Each output is summed in the same order
// whatever n is, so results do not depend on how a signal is cut into blocks.
void accumulateProduct (float* Y, int ldy, const float* W, int rows, int depth, const float* X, int ldx,
                        int n) noexcept;

class Model
{
public:
    virtual ~Model() = default;

    // Message thread: sizes every buffer for chunks of up to maxChunk samples and puts the state
    // to its cold start; then runs the pre-warm when it is on.
    void prepare (int maxChunk);
    // Zero input until at least getPrewarmSamples() samples ran, in whole chunks; output dropped.
    void prewarm();
    void setPrewarmOnPrepare (bool on) { prewarmOnPrepare = on; }
    virtual int getPrewarmSamples() const = 0;

    // Audio thread, after prepare: any n, processed in chunks. A non-finite output puts the
    // model back to its cold state and gives silence for that block.
    void process (const float* input, float* output, int n) noexcept;

    bool hasLoudness() const { return loudnessKnown; }
    double getLoudness() const { return loudness; }
    void setLoudness (double dB)
    {
        loudness = dB;
        loudnessKnown = true;
    }

    // Rate the model was trained at; -1 when unknown.
    double expectedSampleRate = -1.0;

    int getMaxChunk() const { return maxChunk; }

protected:
    virtual void allocate (int maxChunk) = 0;
    virtual void resetState() noexcept = 0;
    virtual void processChunk (const float* input, float* output, int n) noexcept = 0;

private:
    int maxChunk = 0;
    bool prewarmOnPrepare = true;
    bool loudnessKnown = false;
    double loudness = 0.0;
    std::vector<float> zeros, scratch;
};

// Per-array hyper-parameters of a classic WaveNet.
struct LayerArrayConfig
{
    int inputSize = 1, conditionSize = 1, headSize = 1, channels = 1, kernelSize = 1;
    std::vector<int> dilations;
    Activation activation = Activation::Tanh;
    bool gated = false, headBias = false;
};

// Number of weights each architecture needs (64-bit: configs are checked before anything
// is sized by them).
int64_t waveNetWeightCount (const std::vector<LayerArrayConfig>& arrays);
int64_t lstmWeightCount (int numLayers, int inputSize, int hiddenSize);
int64_t convNetWeightCount (int channels, int numDilations, bool batchnorm);
int64_t linearWeightCount (int receptiveField, bool bias);

// Builders: the weights must already have the count above (they throw std::invalid_argument
// otherwise). The models come unprepared.
std::unique_ptr<Model> makeWaveNet (const std::vector<LayerArrayConfig>& arrays, const std::vector<float>& weights);
std::unique_ptr<Model> makeLstm (int numLayers, int inputSize, int hiddenSize, const std::vector<float>& weights);
std::unique_ptr<Model> makeConvNet (int channels, const std::vector<int>& dilations, bool batchnorm,
                                    Activation activation, const std::vector<float>& weights);
std::unique_ptr<Model> makeLinear (int receptiveField, bool bias, const std::vector<float>& weights);
} // namespace NeuralEngine

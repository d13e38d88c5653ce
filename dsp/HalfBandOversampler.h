#pragma once
// Power-of-two oversampler built from cascaded 2x polyphase IIR half-band stages.
#include <juce_dsp/juce_dsp.h>
#include <vector>

namespace ModellingDSP
{
namespace KorvaneDSP
{

// The two all-pass chains of one 2x stage, scalar form.
class HalfBandAllPassPair
{
public:
    void setCoefficients (const std::vector<double>& coefficients);
    void clear();

    // One input sample in, two output samples out (first chain, then second).
    void upsample (float input, float& out0, float& out1) noexcept
    {
        float even = input, odd = input;
        run (even, odd);
        out0 = even;
        out1 = odd;
    }

    // Two input samples in, one output sample out.
    float downsample (const float* in) noexcept
    {
        float s0 = in[1], s1 = in[0];
        run (s0, s1);
        return 0.5f * (s0 + s1);
    }

    int getNumCoefficients() const noexcept { return (int) coefs.size(); }

private:
    void run (float& s0, float& s1) noexcept;

    std::vector<float> coefs;
    std::vector<float> mem; // coefficient count + 2
};

class HalfBandOversampler
{
public:
    static constexpr int firstStageCoefficients = 13;
    static constexpr double firstStageTransition = 0.01;
    static constexpr int laterStageCoefficients = 4;
    static constexpr double laterStageTransition = 0.255;
    static constexpr int maximumStages = 6;
    static constexpr int maximumChannels = 64;

    HalfBandOversampler() = default;

    void prepare (int factor, int channels, int maxBlockLength);
    void setBlockLength (int n);
    void processSamplesUp (const juce::dsp::AudioBlock<float>& block);
    void processSamplesDown (int channel, float* destination);

    float* const* getOutputChannels() noexcept { return outputChannels.data(); }
    int getUpsampledLength() const noexcept { return blockLength << numStages; }

    int getNumStages() const noexcept { return numStages; }
    int getFactor() const noexcept { return factor; }
    int getCapacity() const noexcept { return capacity; }
    int getNumChannels() const noexcept { return numChannels; }
    bool isPrepared() const noexcept { return prepared; }
    const std::vector<double>& getFirstStageCoefficients() const noexcept { return firstCoefficients; }
    const std::vector<double>& getLaterStageCoefficients() const noexcept { return laterCoefficients; }

private:
    float* buffer (int channel, int stage) noexcept
    {
        return buffers[(size_t) (channel * std::max (numStages, 1) + stage)].data();
    }
    void clearAll();

    int numStages = 0;
    int factor = 1;
    int numChannels = 0;   // channels prepared for
    int blockChannels = 0; // channels of the last up-sampled block
    int blockLength = 0;
    int capacity = 0;
    bool designed = false;
    bool prepared = false;

    std::vector<double> firstCoefficients, laterCoefficients;
    std::vector<HalfBandAllPassPair> upFilters, downFilters; // channel-major, numStages per channel
    std::vector<std::vector<float>> buffers;
    std::vector<float*> outputChannels;
};

} // namespace KorvaneDSP
} // namespace ModellingDSP

#pragma once
// Fixed linear character of a model: a short response convolved before the nonlinear
// stages and one after them, both from one 2049-value table recorded at 44100 Hz.
#include "dsp/SharedConvolution.h"
#include <juce_dsp/juce_dsp.h>

class PrePostConvolution
{
public:
    static constexpr int tableLength = 2049;
    static constexpr int responseLength = 1024;

    PrePostConvolution (const float* table, int firstLength);
    explicit PrePostConvolution (const float* table);

    void prepare (const juce::dsp::ProcessSpec& spec);
    void processPre (const juce::dsp::ProcessContextReplacing<float>& context, float gain);
    void processPost (const juce::dsp::ProcessContextReplacing<float>& context, float gain);

    int getFirstLength() const noexcept { return firstLength; }
    float getSampleRate() const noexcept { return sampleRate; }
    float getRateScale() const noexcept { return rateScale; }
    int getLatency() const { return preEngine.getLatency(); }

    bool normalise = false;

private:
    void load (juce::dsp::Convolution& engine, const juce::AudioBuffer<float>& response);

    int firstLength = responseLength;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };
    juce::AudioBuffer<float> firstResponse { 1, responseLength };
    juce::AudioBuffer<float> secondResponse { 1, responseLength };
    juce::AudioBuffer<float> table { 1, tableLength };
    SharedConvolutionLoaderHandle loader; // before the engines, which post to it
    juce::dsp::Convolution preEngine { loader->queue }, postEngine { loader->queue };
    float sampleRate = 44100.0f;
    float rateScale = 1.0f;
};

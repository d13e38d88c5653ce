#pragma once
// Test signals for the gear cases, and playing them through a gear block by block.
#include "bench/Bench.h"
#include "base/GearProcessor.h"
#include <cmath>
#include <functional>
#include <memory>

namespace rigbench
{
// Plucked 110 Hz notes, one every quarter second, the same on every channel.
class PluckSignal
{
public:
    void prepare (double sampleRate) { rate = sampleRate; }

    void fill (juce::AudioBuffer<float>& buffer)
    {
        const int n = buffer.getNumSamples();
        for (int i = 0; i < n; ++i, ++position)
        {
            const double t = (double) (position % (long) (rate * 0.25)) / rate;
            const float v =
                (float) (0.3 * std::exp (-t * 6.0) * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t));
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, v);
        }
    }

private:
    double rate = 48000.0;
    long position = 0;
};

// A two-note chord (98 Hz and its fifth) with a slow swell, the same on every channel.
class SwellSignal
{
public:
    void prepare (double sampleRate)
    {
        step = 2.0 * juce::MathConstants<double>::pi * 98.0 / sampleRate;
        swellStep = 2.0 * juce::MathConstants<double>::pi * 0.5 / sampleRate;
    }

    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const double level = 0.2 + 0.15 * std::sin (swell);
            const float v = (float) (level * (std::sin (phase) + 0.5 * std::sin (phase * 1.5)));
            phase += step;
            swell += swellStep;
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, v);
        }
    }

private:
    double phase = 0.0, step = 0.0, swell = 0.0, swellStep = 0.0;
};

// Fills the buffer from the signal and plays it through the gear at an oversampling choice.
template <typename Signal>
void playBlock (GearProcessor& gear, Signal& signal, juce::AudioBuffer<float>& buffer, int oversampling)
{
    signal.fill (buffer);
    juce::dsp::AudioBlock<float> audio (buffer);
    juce::dsp::ProcessContextReplacing<float> context (audio);
    gear.setOversampling (oversampling);
    gear.process (context);
}

// A gear and the signal it plays, one block at a time, at one oversampling choice.
template <typename Signal>
struct GearPlayer
{
    std::unique_ptr<GearProcessor> gear;
    juce::AudioBuffer<float> buffer;
    Signal signal;
    int oversampling = 0;

    void prepare (std::unique_ptr<GearProcessor> subject, double rate, int blockSize, int choice)
    {
        gear = std::move (subject);
        gear->prepare ({ rate, (juce::uint32) blockSize, 2 });
        buffer.setSize (2, blockSize);
        signal.prepare (rate);
        oversampling = choice;
    }

    void block() { playBlock (*gear, signal, buffer, oversampling); }
};

// Calls block() as often as it takes to play the given seconds (at least once).
template <typename Block>
void playFor (double seconds, double rate, int blockSize, Block&& block)
{
    const int blocks = (int) (seconds * rate / blockSize) + 1;
    for (int i = 0; i < blocks; ++i)
        block();
}

// Registers one "gear" case per model id and oversampling choice 0..2, each playing plucked
// notes with the gear's defaults after `settleSeconds` (through the oversampling fades).
inline void registerGearCases (const juce::StringArray& modelIds,
                               std::function<std::unique_ptr<GearProcessor> (const juce::String&)> make,
                               double settleSeconds)
{
    for (const auto& id : modelIds)
        for (int choice = 0; choice < 3; ++choice)
            Registrar ("gear", (id + " os" + juce::String (choice)).toStdString(),
                       [modelId = id, choice, make, settleSeconds] (double rate, int blockSize) -> BlockFn
                       {
                           auto bench = std::make_shared<GearPlayer<PluckSignal>>();
                           bench->prepare (make (modelId), rate, blockSize, choice);
                           playFor (settleSeconds, rate, blockSize, [&bench] { bench->block(); });
                           return [bench] { bench->block(); };
                       });
}
} // namespace rigbench

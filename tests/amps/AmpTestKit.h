#pragma once
// Helpers for the amp gear tests: building gear by model id, setting parameters as the
// panel, a host or MIDI would, a guitar-like test signal and running blocks.
#include "gear/amps/AmpGearFactory.h"
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <cmath>
#include <memory>
#include <thread>

namespace amptest
{
inline std::unique_ptr<GearProcessor> makeGear (const juce::String& modelId)
{
    auto gear = createAmpGear (modelId);
    EXPECT_NE (gear, nullptr) << modelId;
    return gear;
}

inline juce::RangedAudioParameter* parameter (GearProcessor& gear, const juce::String& id)
{
    auto* manager = gear.getParameterManager();
    return manager != nullptr ? manager->valueTreeState.getParameter (id) : nullptr;
}

// Sets a plain value through the parameter object (listeners run on this thread).
inline void set (GearProcessor& gear, const juce::String& id, float plainValue)
{
    auto* p = parameter (gear, id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (plainValue));
}

inline float get (GearProcessor& gear, const juce::String& id)
{
    auto* p = parameter (gear, id);
    return p != nullptr ? p->convertFrom0to1 (p->getValue()) : std::nanf ("");
}

// Plucked notes with harmonics, peak about 0.5, the same on every channel.
class TestSignal
{
public:
    explicit TestSignal (double sampleRate = 44100.0) : rate (sampleRate) {}

    void fill (juce::AudioBuffer<float>& buffer)
    {
        const int n = buffer.getNumSamples();
        for (int i = 0; i < n; ++i, ++position)
        {
            const double t = (double) (position % (long) (rate * 0.25)) / rate;
            const double note = 110.0 * (1 + (position / (long) (rate * 0.25)) % 4);
            const double env = std::exp (-t * 6.0);
            double v = 0.0;
            for (int h = 1; h <= 5; ++h)
                v += std::sin (2.0 * juce::MathConstants<double>::pi * note * h * t) / h;
            const float sample = (float) (0.3 * env * v);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, sample);
        }
    }

private:
    double rate;
    long position = 0;
};

inline void processBlock (GearProcessor& gear, juce::AudioBuffer<float>& buffer, int oversampling = 0)
{
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    gear.setOversampling (oversampling);
    gear.process (context);
}

// Lets the convolution engines load their responses (they load on background threads and
// are installed by processing).
inline void warmUp (GearProcessor& gear, int channels = 2, int blockSize = 512, int oversampling = 0)
{
    juce::AudioBuffer<float> silence (channels, blockSize);
    for (int i = 0; i < 40; ++i)
    {
        silence.clear();
        processBlock (gear, silence, oversampling);
        std::this_thread::sleep_for (std::chrono::milliseconds (3));
    }
}
} // namespace amptest

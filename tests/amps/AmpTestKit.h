#pragma once
// Helpers for the amp gear tests: building gear by model id, setting parameters as the
// panel, a host or MIDI would, a guitar-like test signal, running blocks, and the checks
// every amp gear must pass (parameter set, power bypass, allocation-free processing).
#include "gear/amps/AmpGearFactory.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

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

// Plain values applied in order, e.g. the switches that select a channel.
using Settings = std::vector<std::pair<const char*, float>>;

inline void apply (GearProcessor& gear, const Settings& settings)
{
    for (const auto& [id, value] : settings)
        set (gear, id, value);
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

// Plays silent blocks so that smoothed settings and filters settle. The character convolutions
// are built in prepare (nothing of theirs is pending); gear that does load or hand over in the
// background says so through getPendingWork, and is waited for (the message loop served) and
// played until nothing is pending.
inline void warmUp (GearProcessor& gear, int channels = 2, int blockSize = 512, int oversampling = 0)
{
    juce::AudioBuffer<float> silence (channels, blockSize);
    for (int i = 0; i < 40 || gear.getPendingWork().any(); ++i)
    {
        ASSERT_LT (i, 10000) << "the gear's work stays pending";
        ASSERT_TRUE (testkit::pumpUntil ([&] { return ! gear.getPendingWork().offAudioThread; }, 60000));
        silence.clear();
        processBlock (gear, silence, oversampling);
    }
}

inline void fillNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (ch, i, random.nextFloat() - 0.5f);
}

//==============================================================================
// One parameter as the gear must declare it.
struct ParameterSpec
{
    juce::String id;
    bool isInt;
    float min, max, defaultValue;
    float interval = 0.01f;
};

// The gear declares exactly these parameters, in this order, followed by the 18 automation
// slots, with their types, ranges, steps, labels and defaults.
inline void expectParameterSet (GearProcessor& gear, const std::vector<ParameterSpec>& specs)
{
    auto* manager = gear.getParameterManager();
    ASSERT_NE (manager, nullptr);

    juce::StringArray expectedIds, expectedLabels;
    for (const auto& spec : specs)
    {
        expectedIds.add (spec.id);
        expectedLabels.add ("Pawerewrameter 2");
    }
    for (int i = 1; i <= 18; ++i)
    {
        expectedIds.add ("Automation" + juce::String (i));
        expectedLabels.add ("Automation " + juce::String (i));
    }
    EXPECT_EQ (manager->parameterIds, expectedIds);
    EXPECT_EQ (manager->parameterLabels, expectedLabels);

    for (const auto& spec : specs)
    {
        SCOPED_TRACE (spec.id);
        auto* p = parameter (gear, spec.id);
        ASSERT_NE (p, nullptr);
        if (spec.isInt)
        {
            auto* ip = dynamic_cast<juce::AudioParameterInt*> (p);
            ASSERT_NE (ip, nullptr);
            EXPECT_EQ (ip->getRange(), juce::Range<int> ((int) spec.min, (int) spec.max));
        }
        else
        {
            auto* fp = dynamic_cast<juce::AudioParameterFloat*> (p);
            ASSERT_NE (fp, nullptr);
            EXPECT_EQ (fp->range.start, spec.min);
            EXPECT_EQ (fp->range.end, spec.max);
            EXPECT_FLOAT_EQ (fp->range.interval, spec.interval);
            EXPECT_EQ (fp->range.skew, 1.0f);
            // Every default lies within its range, so the parameter can hold it.
            EXPECT_GE (fp->get(), spec.min);
            EXPECT_LE (fp->get(), spec.max);
        }
        EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), spec.defaultValue, 1.0e-4f);
        EXPECT_NEAR (get (gear, spec.id), spec.defaultValue, 1.0e-4f);
    }
}

// With "power" off (0 through the parameter, any other value delivered straight to the
// listener) the gear passes noise through bit for bit at every oversampling choice; back on,
// it processes again.
inline void expectPowerOffBypass (GearProcessor& gear, std::initializer_list<float> offValues, int channels = 2,
                                  int seed = 7)
{
    constexpr int blockSize = 256;
    gear.prepare ({ 44100.0, (juce::uint32) blockSize, 2 });
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, blockSize);

    for (float off : offValues)
    {
        SCOPED_TRACE ("power " + juce::String (off));
        if (off == 0.0f)
            set (gear, "power", 0.0f);
        else
            gear.parameterChanged ("power", off);
        for (int os : { 0, 2 })
        {
            fillNoise (buffer, random);
            juce::AudioBuffer<float> input (buffer);
            processBlock (gear, buffer, os);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "os " << os;
        }
    }

    set (gear, "power", 1.0f);
    fillNoise (buffer, random);
    juce::AudioBuffer<float> input (buffer);
    processBlock (gear, buffer);
    bool changed = false;
    for (int i = 0; i < blockSize && ! changed; ++i)
        changed = buffer.getSample (0, i) != input.getSample (0, i);
    EXPECT_TRUE (changed);
}

// Plays blocks while knobs move on the audio thread (as MIDI moves them, one parameter a
// block), the channel steps through `channels` every 30 blocks and the oversampling choice
// through 0, 1, 2 every `oversamplingPeriod` blocks; nothing of it may allocate.
inline void expectProcessingAllocatesNothing (GearProcessor& gear, const std::vector<Settings>& channels,
                                              int blocks = 150, int oversamplingPeriod = 50)
{
    ASSERT_FALSE (channels.empty());
    gear.prepare ({ 44100.0, 512, 2 });
    warmUp (gear, 2, 64);

    juce::AudioBuffer<float> buffer (2, 512);
    TestSignal signal;
    auto* manager = gear.getParameterManager();
    ASSERT_NE (manager, nullptr);
    juce::Array<juce::RangedAudioParameter*> params;
    for (const auto& id : manager->parameterIds)
        if (id != "power")
            params.add (manager->valueTreeState.getParameter (id));

    // The channel settings as (parameter, normalised value), resolved before counting.
    std::vector<std::vector<std::pair<juce::RangedAudioParameter*, float>>> selections;
    for (const auto& settings : channels)
    {
        selections.emplace_back();
        for (const auto& [id, value] : settings)
        {
            auto* p = parameter (gear, id);
            ASSERT_NE (p, nullptr) << id;
            selections.back().emplace_back (p, p->convertTo0to1 (value));
        }
    }

    testkit::AllocationCounter counter;
    for (int block = 0; block < blocks; ++block)
    {
        params[block % params.size()]->setValueNotifyingHost ((float) ((block * 7) % 11) / 10.0f);
        if (block % 30 == 5)
            for (const auto& [p, normalised] : selections[(size_t) (block / 30) % selections.size()])
                p->setValueNotifyingHost (normalised);
        signal.fill (buffer);
        processBlock (gear, buffer, (block / oversamplingPeriod) % 3);
    }
    EXPECT_EQ (counter.count(), 0);
}
} // namespace amptest

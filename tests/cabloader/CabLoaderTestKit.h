#pragma once
// Driving a cab loader gear in tests: parameters by id, blocks, and waiting for its loads and
// rebuilds.
#include "cabinet/CabLoader.h"
#include "tests/testkit/TestKit.h"
#include <gtest/gtest.h>

namespace cabloadertest
{
inline void set (CabLoaderProcessor& gear, const juce::String& id, float value)
{
    auto* p = gear.getParameterManager()->valueTreeState.getParameter (id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (p->convertTo0to1 (value));
}

inline float get (CabLoaderProcessor& gear, const char* id)
{
    return gear.getParameterManager()->valueTreeState.getRawParameterValue (id)->load();
}

inline void playBlock (GearProcessor& gear, juce::AudioBuffer<float>& buffer)
{
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);
    gear.process (context);
}

// Plays silent blocks until every load and rebuild is done and handed to the audio thread.
inline bool settle (CabLoaderProcessor& gear)
{
    auto& m = gear.internal.model;
    juce::AudioBuffer<float> buffer (2, 256);
    return testkit::pumpUntil (
        [&]
        {
            buffer.clear();
            playBlock (gear, buffer);
            return gear.internal.waitForLoads (0) && ! m.changed.load() && ! m.pending.load()
                   && m.convolver.getPendingLength() < 0;
        },
        20000);
}
} // namespace cabloadertest

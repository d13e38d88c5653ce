#pragma once
// Helpers for the collection tests: building the gear through the factory, reading what its
// model's blocks were told, and playing blocks.
#include "core/GearFactory.h"
#include "gear/collection/PalomberProcessor.h"
#include "tests/amps/AmpTestKit.h"

namespace colltest
{
using namespace amptest;
using ModellingDSP::KorvaneDSP::InputCap;
using ModellingDSP::KorvaneDSP::PowerAmp;
using ModellingDSP::KorvaneDSP::ToneStack;

// The collection gear of a model id, built by the gear factory (null when the factory built
// something else).
inline std::unique_ptr<PalomberProcessor> makeCollectionGear (const juce::String& modelId)
{
    auto gear = createGear (modelId);
    if (dynamic_cast<PalomberProcessor*> (gear.get()) == nullptr)
        return nullptr;
    return std::unique_ptr<PalomberProcessor> (static_cast<PalomberProcessor*> (gear.release()));
}

inline Collection::CollectionModel& modelOf (PalomberProcessor& gear)
{
    auto* model = gear.getModel();
    EXPECT_NE (model, nullptr);
    return *model;
}

// What both blocks of a pair were last told of a setting (the left one; the test checks both agree).
template <typename Pair, typename Setting>
float posted (const Pair& pair, Setting setting)
{
    const auto index = static_cast<int> (setting);
    EXPECT_EQ (pair.getFirst()->getPostedParameter (index), pair.getLast()->getPostedParameter (index)) << index;
    return pair.getFirst()->getPostedParameter (index);
}

template <typename Pair, typename Setting>
bool wasPosted (const Pair& pair, Setting setting)
{
    return pair.getFirst()->wasParameterPosted (static_cast<int> (setting));
}

inline float inputCapGain (Collection::CollectionModel& m)
{
    return posted (m.inputCaps, InputCap::Setting::gain);
}
inline float powerAmp (Collection::CollectionModel& m, PowerAmp::Setting setting)
{
    return posted (m.powerAmps, setting);
}
inline float toneStack (Collection::CollectionModel& m, ToneStack::Setting setting)
{
    return posted (m.toneStacks, setting);
}

inline float decibels (float gain)
{
    return 20.0f * std::log10 (gain);
}

// The largest magnitude over a buffer (inf when a sample is not finite).
inline float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float v = buffer.getSample (ch, i);
            if (! std::isfinite (v))
                return std::numeric_limits<float>::infinity();
            peak = std::max (peak, std::abs (v));
        }
    return peak;
}
} // namespace colltest

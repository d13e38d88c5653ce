#pragma once
// Helpers of the effect gear tests: the gear of a model id, the thirteen clipping pedals, and
// running the same signal through gear in lock step.
#include "tests/amps/AmpTestKit.h"
#include "gear/effects/EffectGear.h"
#include "gear/effects/EffectGearFactory.h"

namespace effecttest
{
using amptest::processBlock;
using amptest::set;
using amptest::TestSignal;

// Every effect gear built so far (the others are still stand-ins).
inline const juce::StringArray& builtEffects()
{
    static const juce::StringArray ids = getEffectGearModelIds();
    return ids;
}

inline bool isPedal (const juce::String& modelId)
{
    const auto* model = EffectModels::find (modelId);
    return model != nullptr && model->panel == PanelFormat::pedal;
}

inline const juce::StringArray& clippingPedals()
{
    static const juce::StringArray ids { "Ossiter",           "OssiterX",
                                         "Yallower",          "Dorrit",
                                         "Quorrel",           "Gaddle",
                                         "ScorrinDrive",      "Plaskett",
                                         "Gimbral1",          "TollickDistortion",
                                         "BRUMHALDistortion", "BRUMHALOverdrive",
                                         "BRUMHALBoost" };
    return ids;
}

template <typename Gear = EffectGear>
std::unique_ptr<Gear> make (const juce::String& modelId)
{
    auto gear = createEffectGear (modelId);
    auto* typed = dynamic_cast<Gear*> (gear.get());
    EXPECT_NE (typed, nullptr) << modelId;
    if (typed == nullptr)
        return nullptr;
    gear.release();
    return std::unique_ptr<Gear> (typed);
}

// Plays `blocks` blocks of the test signal, returning the output (channels x samples, appended).
inline std::vector<float> play (GearProcessor& gear, int blocks, int channels = 2, int blockSize = 256, int os = 0,
                                long startSample = 0)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    TestSignal signal;
    // Skip ahead so successive calls continue the signal.
    for (long skipped = 0; skipped < startSample; skipped += blockSize)
        signal.fill (buffer);
    std::vector<float> out;
    for (int b = 0; b < blocks; ++b)
    {
        signal.fill (buffer);
        processBlock (gear, buffer, os);
        for (int ch = 0; ch < channels; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    return out;
}
} // namespace effecttest

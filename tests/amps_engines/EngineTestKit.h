#pragma once
// Helpers for the Rudoda, Oskerin, Dravok and Tarquess tests: two identical gears played
// side by side, so that a change made to one of them shows (or not) in its output.
#include "tests/amps/AmpTestKit.h"
#include <functional>
#include <vector>

namespace enginetest
{
using amptest::apply;
using amptest::Settings;

// Two gears of one model with the same settings, prepared and warmed up alike.
struct Twins
{
    std::unique_ptr<GearProcessor> a, b;

    Twins (const juce::String& modelId, const Settings& common, int oversampling = 0)
        : a (amptest::makeGear (modelId)),
          b (amptest::makeGear (modelId)),
          os (oversampling)
    {
        for (auto* gear : { a.get(), b.get() })
        {
            apply (*gear, common);
            gear->prepare ({ 44100.0, (juce::uint32) blockSize, 2 });
            amptest::warmUp (*gear, 2, blockSize, os);
        }
    }

    // Plays the same signal through both, `a` through processA (the gear's own process by
    // default); the largest difference between a and scale x b.
    float play (int blocks, float scale = 1.0f,
                const std::function<void (GearProcessor&, juce::AudioBuffer<float>&)>& processA = {})
    {
        juce::AudioBuffer<float> bufferA (2, blockSize), bufferB (2, blockSize);
        float worst = 0.0f;
        for (int i = 0; i < blocks; ++i)
        {
            signal.fill (bufferA);
            bufferB.makeCopyOf (bufferA);
            if (processA)
                processA (*a, bufferA);
            else
                amptest::processBlock (*a, bufferA, os);
            amptest::processBlock (*b, bufferB, os);
            for (int ch = 0; ch < 2; ++ch)
                for (int n = 0; n < blockSize; ++n)
                    worst = std::max (worst, std::abs (bufferA.getSample (ch, n) - scale * bufferB.getSample (ch, n)));
            loudest = std::max (loudest, bufferB.getMagnitude (0, blockSize));
        }
        return worst;
    }

    static constexpr int blockSize = 256;
    int os;
    float loudest = 0.0f;
    amptest::TestSignal signal;
};
} // namespace enginetest

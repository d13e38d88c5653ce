#pragma once
// Shared cases of the channel-amp tests: every amp of this group with its channels, the
// settings that select each channel and the knob ids its panel binds per channel.
#include "gear/amps/Ammerlin.h"
#include "gear/amps/Grallow.h"
#include "gear/amps/Kettrix.h"
#include "gear/amps/Quenlow.h"
#include "tests/amps/AmpTestKit.h"

namespace switchtest
{
using amptest::apply;
using amptest::Settings;

struct AmpCase
{
    const char* modelId;
    const char* displayName;
    std::vector<Settings> channels; // settings that select each channel (empty: one channel)
};

// Radio toggles: the others off, then the chosen one off and on so that it notifies.
inline Settings kettrixChannel (const char* id)
{
    return { { "ld", 0.0f }, { "cr", 0.0f }, { "cl", 0.0f }, { id, 1.0f } };
}

inline const std::vector<AmpCase>& ampCases()
{
    static const std::vector<AmpCase> cases {
        { "Grallow", "Grallow", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
        { "Thrennic", "Thrennic", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
        { "Seltharn", "Seltharn", { { { "channel", 0.0f } }, { { "channel", 1.0f } } } },
        { "Ammerlin", "Ammerlin", { { { "channel", 0.0f } }, { { "channel", 1.0f } }, { { "channel", 2.0f } } } },
        { "Kettrix", "Kettrix", { kettrixChannel ("ld"), kettrixChannel ("cr"), kettrixChannel ("cl") } },
        { "QuenlowHaldrun", "Quenlow Haldrun", { {} } },
    };
    return cases;
}

// Runs blocks of the test signal; returns the output's peak.
inline float run (GearProcessor& gear, amptest::TestSignal& signal, int blocks, int channels = 2, int blockSize = 512,
                  int oversampling = 0, juce::AudioBuffer<float>* last = nullptr)
{
    juce::AudioBuffer<float> buffer (channels, blockSize);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        signal.fill (buffer);
        amptest::processBlock (gear, buffer, oversampling);
        for (int ch = 0; ch < channels; ++ch)
            peak = std::max (peak, buffer.getMagnitude (ch, 0, blockSize));
    }
    if (last != nullptr)
        *last = buffer;
    return peak;
}

// Blocks of 512 samples at 44100 Hz that cover the given seconds.
inline int blocksFor (double seconds)
{
    return (int) (seconds * 44100.0 / 512.0) + 1;
}
} // namespace switchtest

#pragma once
// Shared helpers of the neural model tests: the reference data folder and raw float files.
#include <juce_core/juce_core.h>
#include <vector>

namespace namtest
{
inline juce::File dataFolder()
{
    return juce::File (RIG_NAM_TEST_DATA);
}

inline std::vector<float> readFloats (const juce::String& name)
{
    juce::MemoryBlock block;
    dataFolder().getChildFile (name).loadFileAsData (block);
    std::vector<float> result (block.getSize() / sizeof (float));
    std::memcpy (result.data(), block.getData(), result.size() * sizeof (float));
    return result;
}

// Writes text into a fresh file of the test's temporary folder.
juce::File writeTemp (const juce::String& name, const juce::String& text);

// A classic model file text: architecture, config and weight JSON, optional extra top-level keys.
std::string modelText (const std::string& architecture, const std::string& config, const std::string& weights,
                       const std::string& extra = {});

// A tiny valid Linear model (receptive field 2, bias) as text: y = 0.5 x[t] + 0.25 x[t-1] + 0.
std::string tinyLinear (const std::string& extra = {});
} // namespace namtest

#pragma once
// Reads ".nam" neural model files and builds runnable models from them.
// Every failure throws a std::exception whose what() is a one-line message for the user.
#include "players/nam/NeuralEngine.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

// A parsed model file.
struct ModelData
{
    std::string version;
    std::string architecture;
    nlohmann::json config;   // null when the file has none
    nlohmann::json metadata; // null when the file has none
    std::vector<float> weights;
    double expectedSampleRate = -1.0; // -1: the file names no rate
};

class ModelFileLoader
{
public:
    // Limits on what a file may ask for; everything is checked before it is sized.
    static constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;
    static constexpr int maxNestingDepth = 64;
    static constexpr size_t maxWeights = 1u << 23;
    static constexpr double minSampleRate = 8000.0, maxSampleRate = 384000.0;
    static constexpr int maxLayerArrays = 16, maxLayersPerArray = 64, maxChannels = 512, maxKernelSize = 64;
    static constexpr int maxDilation = 65536, maxLstmLayers = 16, maxLstmHidden = 512, maxConvNetBlocks = 64;
    static constexpr int maxLinearTaps = 1 << 16;
    // Floats of convolution history a model may hold, and multiply-adds per sample.
    static constexpr juce::int64 maxStateFloats = 1 << 24, maxOpsPerSample = 1 << 21;
    static constexpr int maxReceptiveField = 1 << 20;
    // What the reader keeps of "version", "architecture", "config", "metadata" and
    // "sample_rate" together: JSON values, and bytes of keys and texts. Other top-level keys
    // are passed over unread.
    static constexpr size_t maxKeptValues = 1u << 16, maxKeptTextBytes = 1u << 18;
    // Longest text or number anywhere in the file.
    static constexpr size_t maxTokenBytes = 1u << 20;

    // The parsed file, or throws: "Config JSON doesn't exist!\n" for a missing file, else a
    // parse, type or limit error.
    static ModelData readModelFile (const juce::File& file);
    // The same from file contents already in memory. Memory stays within the weights as
    // floats plus the kept values, whatever the text holds.
    static ModelData readModelText (const std::string& text);
    static ModelData readModelBytes (const char* text, size_t size);

    struct BuildOptions
    {
        int maxChunk = 256; // block size of the pre-warm and of internal processing
        bool prewarm = true;
    };
    // A new, independent, prepared (and pre-warmed) model, or throws.
    static std::unique_ptr<NeuralEngine::Model> buildModel (const ModelData& data);
    static std::unique_ptr<NeuralEngine::Model> buildModel (const ModelData& data, const BuildOptions& options);

    // "MAJOR.MINOR.PATCH" into three numbers; pieces that are not numbers stay -1.
    static void splitVersion (const std::string& version, int& major, int& minor, int& patch);
    // Every version is accepted: what decides is the content.
    static void checkVersion (const std::string& version);
    static std::vector<float> readWeights (const nlohmann::json& document);
};

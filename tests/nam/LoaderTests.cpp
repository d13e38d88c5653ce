// The model file loader: what loads, what is refused, and hostile files.
#include "players/nam/ModelFileLoader.h"
#include "tests/nam/NamTestKit.h"
#include "tests/testkit/TestKit.h"

#include <gtest/gtest.h>
#include <cstring>
#include <functional>

namespace
{
using namtest::modelText;
using namtest::tinyLinear;

// Reads and builds without pre-warm. Returns the message of any std::exception thrown, or an empty
// string when both steps succeed.
std::string errorOf (const std::string& text)
{
    try
    {
        auto data = ModelFileLoader::readModelText (text);
        ModelFileLoader::BuildOptions options;
        options.prewarm = false;
        ModelFileLoader::buildModel (data, options);
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return {};
}

std::string withVersion (const std::string& version)
{
    // A Linear model with receptive field 2 and a bias: three weights, two taps plus the bias.
    return "{\"version\": \"" + version
           + "\", \"architecture\": \"Linear\", \"config\": {\"receptive_field\": 2, \"bias\": true}, \"weights\": "
             "[0.5, 0.25, 0.0]}";
}

TEST (ModelLoader, AnyVersionLoadsAndMissingFieldsGetTheirDefaults)
{
    // Numeric, non-numeric and empty version strings all load, and the string is kept exactly as
    // written.
    for (auto* version : { "0.5.0", "0.5.4", "0.6.1", "abc", "" })
    {
        auto data = ModelFileLoader::readModelText (withVersion (version));
        EXPECT_EQ (data.version, version);
        EXPECT_NE (ModelFileLoader::buildModel (data), nullptr) << version;
    }

    auto data = ModelFileLoader::readModelText (tinyLinear());
    // Without a sample_rate the rate is -1, and without metadata the metadata stays JSON null, so
    // there is no loudness.
    EXPECT_EQ (data.expectedSampleRate, -1.0);
    EXPECT_TRUE (data.metadata.is_null());
    EXPECT_FALSE (ModelFileLoader::buildModel (data)->hasLoudness());

    data = ModelFileLoader::readModelText (
        tinyLinear (", \"sample_rate\": 48000, \"metadata\": {\"loudness\": -23.5, \"name\": \"x\"}"));
    EXPECT_EQ (data.expectedSampleRate, 48000.0);
    auto model = ModelFileLoader::buildModel (data);
    ASSERT_TRUE (model->hasLoudness());
    EXPECT_EQ (model->getLoudness(), -23.5);

    // A null metadata and an unknown top-level key are both accepted.
    data = ModelFileLoader::readModelText (tinyLinear (", \"metadata\": null, \"notes\": \"hi\""));
    EXPECT_FALSE (ModelFileLoader::buildModel (data)->hasLoudness());

    int major, minor, patch;
    ModelFileLoader::splitVersion ("0.5.4", major, minor, patch);
    // "0.5.4" splits into 0, 5 and 4, which this sum encodes as 54.
    EXPECT_EQ (major * 100 + minor * 10 + patch, 54);
    // "x" fails to parse. Minor and patch both come back -1 even though "3" is numeric, while
    // major keeps 1.
    ModelFileLoader::splitVersion ("1.x.3", major, minor, patch);
    EXPECT_EQ (major, 1);
    EXPECT_EQ (minor, -1);
    EXPECT_EQ (patch, -1);
}

TEST (ModelLoader, MissingFileThrowsFirst)
{
    const auto missing = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("no-such-model.nam");
    try
    {
        ModelFileLoader::readModelFile (missing);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        // The exact message, trailing newline included, is thrown when the file does not exist.
        EXPECT_STREQ (e.what(), "Config JSON doesn't exist!\n");
    }
}

TEST (ModelLoader, ArchitectureIsMatchedExactly)
{
    // Reading accepts any architecture string. Building refuses the lower-case "wavenet" because
    // the match is exact.
    auto data = ModelFileLoader::readModelText (modelText ("wavenet", "{}", "[]"));
    try
    {
        ModelFileLoader::buildModel (data);
        FAIL();
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "Unrecognized architecture");
    }
    EXPECT_EQ (errorOf (modelText ("SlimmableContainer", "{}", "[]")), "Unrecognized architecture");
}

TEST (ModelLoader, GoodFilesFromDiskLoad)
{
    auto file = namtest::writeTemp ("good.nam", tinyLinear (", \"sample_rate\": 44100"));
    auto data = ModelFileLoader::readModelFile (file);
    EXPECT_EQ (data.expectedSampleRate, 44100.0);
    auto model = ModelFileLoader::buildModel (data);
    // An impulse through the model must read the filter's taps back out.
    const float in[3] = { 1.0f, 0.0f, 0.0f };
    float out[3];
    model->process (in, out, 3);
    EXPECT_FLOAT_EQ (out[0], 0.5f);
    EXPECT_FLOAT_EQ (out[1], 0.25f);
    EXPECT_FLOAT_EQ (out[2], 0.0f);
}

// Each of these is refused with a clear message that contains the given text.
struct BadCase
{
    const char* what;
    std::string text;
    const char* message;
};

// The closing brace is left off so callers can append fields inside the array object before
// closing it.
const std::string wnArray = R"({"input_size": 1, "condition_size": 1, "head_size": 1, "channels": 2, "kernel_size": 2,
    "dilations": [1, 2], "activation": "Tanh", "gated": false, "head_bias": true)";
// 1 + 2 + 2*(2*2*2 + 2 + 2 + 4 + 2) + 2 + 1 = 42 weights
std::string wnConfig (const std::string& arrayExtra = {}, const std::string& topExtra = {})
{
    // arrayExtra goes inside the layer array object; topExtra goes at the top level after
    // head_scale.
    return "{\"layers\": [" + wnArray + arrayExtra + "}], \"head\": null, \"head_scale\": 0.5" + topExtra + "}";
}
// A JSON list of `count` copies of `value`; weights(3) is "[0.1, 0.1, 0.1]".
std::string weights (int count, const std::string& value = "0.1")
{
    std::string w = "[";
    for (int i = 0; i < count; ++i)
        w += (i ? ", " : "") + value;
    return w + "]";
}

std::vector<BadCase> badCases()
{
    const std::string lstm = R"({"num_layers": 1, "input_size": 1, "hidden_size": 3})";
    // The "overflowing weight" row expects the empty string. find("") always matches, so that row
    // only requires the file to be refused. "too many weights" gives 43 weights where the base
    // WaveNet needs 42.
    return {
        { "truncated", tinyLinear().substr (0, 40), "parse error" },
        { "empty", "", "parse error" },
        { "not an object", "[1, 2, 3]", "not a JSON object" },
        { "no version", R"({"architecture": "Linear"})", "\"version\"" },
        { "version a number", R"({"version": 5, "architecture": "Linear"})", "\"version\"" },
        { "weights not a list", modelText ("Linear", "{}", "\"abc\""), "\"weights\"" },
        { "weight a text", modelText ("Linear", "{\"receptive_field\": 2, \"bias\": false}", "[0.5, \"x\"]"),
          "weight 2" },
        { "huge weight", modelText ("Linear", "{\"receptive_field\": 2, \"bias\": false}", "[0.5, 1e39]"), "finite" },
        { "overflowing weight", modelText ("Linear", "{\"receptive_field\": 2, \"bias\": false}", "[0.5, 1e999]"), "" },
        { "NaN weight", modelText ("Linear", "{\"receptive_field\": 2, \"bias\": false}", "[0.5, NaN]"),
          "parse error" },
        { "negative rate", tinyLinear (", \"sample_rate\": -1"), "sample rate" },
        { "absurd rate", tinyLinear (", \"sample_rate\": 1e12"), "sample rate" },
        { "rate a text", tinyLinear (", \"sample_rate\": \"48000\""), "sample_rate" },
        { "loudness a text", tinyLinear (", \"metadata\": {\"loudness\": \"loud\"}"), "loudness" },
        { "deep nesting", std::string (100000, '[') + std::string (100000, ']'), "nested too deeply" },
        { "config missing", R"({"version": "0.5.4", "architecture": "Linear", "weights": []})", "\"config\"" },
        { "too few weights", modelText ("Linear", "{\"receptive_field\": 4, \"bias\": true}", "[1, 2]"),
          "Weight count mismatch" },
        { "too many weights", modelText ("WaveNet", wnConfig(), weights (43)), "Weight count mismatch" },
        { "no weights", modelText ("LSTM", lstm, "[]"), "Weight count mismatch" },
        { "wrong type of size", modelText ("LSTM", R"({"num_layers": "1", "input_size": 1, "hidden_size": 3})", "[]"),
          "\"num_layers\"" },
        { "fractional size", modelText ("LSTM", R"({"num_layers": 1.5, "input_size": 1, "hidden_size": 3})", "[]"),
          "integer" },
        { "LSTM input size 2", modelText ("LSTM", R"({"num_layers": 1, "input_size": 2, "hidden_size": 3})", "[]"),
          "\"input_size\"" },
        { "huge hidden size",
          modelText ("LSTM", R"({"num_layers": 1, "input_size": 1, "hidden_size": 4000000000})", "[]"),
          "\"hidden_size\"" },
        { "negative channels",
          modelText ("ConvNet", R"({"channels": -3, "dilations": [1], "batchnorm": false, "activation": "Tanh"})",
                     "[]"),
          "\"channels\"" },
        { "huge dilation",
          modelText ("WaveNet",
                     "{\"layers\": [" + std::string (R"({"input_size": 1, "condition_size": 1, "head_size": 1,
              "channels": 2, "kernel_size": 2, "dilations": [1, 99999999], "activation": "Tanh", "gated": false,
              "head_bias": true}], "head": null, "head_scale": 1})"),
                     weights (42)),
          "\"dilations\"" },
        { "too much state",
          modelText ("WaveNet",
                     "{\"layers\": [" + std::string (R"({"input_size": 1, "condition_size": 1, "head_size": 1,
              "channels": 512, "kernel_size": 64, "dilations": [65536], "activation": "Tanh", "gated": false,
              "head_bias": true}], "head": null, "head_scale": 1})"),
                     "[]"),
          "too large" },
        { "unknown activation",
          modelText ("WaveNet",
                     wnConfig (", \"activation\": \"Swoosh\"")
                         .replace (wnConfig().find ("\"activation\": \"Tanh\", "), 22, ""),
                     weights (42)),
          "Swoosh" },
        { "lower-case activation",
          modelText ("ConvNet", R"({"channels": 1, "dilations": [1], "batchnorm": false, "activation": "tanh"})",
                     weights (5)),
          "unknown activation" },
        { "array shapes do not chain",
          modelText ("WaveNet", "{\"layers\": [" + wnArray + "}, " + wnArray + "}], \"head\": null, \"head_scale\": 1}",
                     weights (83)),
          "must equal" },
        { "batchnorm with zero variance",
          modelText ("ConvNet", R"({"channels": 1, "dilations": [1], "batchnorm": true, "activation": "Tanh"})",
                     "[1, 1, 0, 0, 1, 0, 0, 1, 0]"),
          "variance" },
        // Fields of newer formats that change the math.
        { "post-stack head",
          modelText (
              "WaveNet",
              wnConfig ({}, ", \"head\": {\"channels\": 2}").replace (wnConfig().find ("\"head\": null, "), 14, ""),
              weights (42)),
          "\"head\"" },
        { "condition model", modelText ("WaveNet", wnConfig ({}, ", \"condition_dsp\": {}"), weights (42)),
          "\"condition_dsp\"" },
        { "in_channels 2", modelText ("WaveNet", wnConfig ({}, ", \"in_channels\": 2"), weights (42)),
          "\"in_channels\"" },
        { "kernel_sizes", modelText ("WaveNet", wnConfig (", \"kernel_sizes\": [2, 2]"), weights (42)),
          "\"kernel_sizes\"" },
        { "gating_mode", modelText ("WaveNet", wnConfig (", \"gating_mode\": \"blended\""), weights (42)),
          "\"gating_mode\"" },
        { "FiLM", modelText ("WaveNet", wnConfig (", \"conv_pre_film\": {}"), weights (42)), "\"conv_pre_film\"" },
        { "layer head object", modelText ("WaveNet", wnConfig (", \"head\": {\"out_channels\": 1}"), weights (42)),
          "\"head\"" },
        { "activation object",
          modelText ("ConvNet",
                     R"({"channels": 1, "dilations": [1], "batchnorm": false, "activation": {"type": "PReLU"}})",
                     weights (5)),
          "newer-format" },
        { "ConvNet groups",
          modelText ("ConvNet",
                     R"({"channels": 1, "dilations": [1], "batchnorm": false, "activation": "Tanh", "groups": 1})",
                     weights (5)),
          "\"groups\"" },
        { "Linear implementation",
          modelText ("Linear", "{\"receptive_field\": 2, \"bias\": true, \"implementation\": \"fft\"}", "[1, 2, 3]"),
          "\"implementation\"" },
        { "LSTM out_channels",
          modelText ("LSTM", R"({"num_layers": 1, "input_size": 1, "hidden_size": 3, "out_channels": 2})",
                     weights (70)),
          "\"out_channels\"" },
    };
}

TEST (ModelLoader, BadFilesGiveAClearError)
{
    for (auto& c : badCases())
    {
        const auto error = errorOf (c.text);
        EXPECT_FALSE (error.empty()) << c.what << ": accepted";
        // The error must contain the row's message. Rows whose text is a field name in quotes pin
        // the error to that field.
        EXPECT_NE (error.find (c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST (ModelLoader, TheWaveNetOfTheseCasesIsValidWithoutTheBadPart)
{
    // Guards the table above: its base WaveNet and ConvNet load.
    EXPECT_EQ (errorOf (modelText ("WaveNet", wnConfig(), weights (42))), "");
    EXPECT_EQ (errorOf (modelText ("ConvNet",
                                   R"({"channels": 1, "dilations": [1], "batchnorm": false, "activation": "Tanh"})",
                                   weights (5))),
               "");
    // With out_channels 1 the same LSTM and 70 weights load, while the row with out_channels 2 is
    // refused.
    EXPECT_EQ (errorOf (modelText ("LSTM", R"({"num_layers": 1, "input_size": 1, "hidden_size": 3, "out_channels": 1})",
                                   weights (70))),
               "");
}
} // namespace

namespace
{
// Builds `count` copies of `piece` by copying the piece once and then doubling the filled prefix.
// Piece "0," with count 5 makes a 10-byte text: copies of 2, 4 and then min(8, 2) bytes. The
// length is a multiple of the piece, so each copy stays aligned.
std::string repeated (const std::string& piece, size_t count)
{
    std::string text (piece.size() * count, ' ');
    if (count == 0)
        return text;
    std::memcpy (text.data(), piece.data(), piece.size());
    for (size_t done = piece.size(); done < text.size(); done *= 2)
        std::memcpy (text.data() + done, text.data(), std::min (done, text.size() - done));
    return text;
}

// Files up to the size limit that ask for far more memory than they hold: each is read (and
// built, when it is valid) within 256 MB of heap, the file's own bytes included.
TEST (ModelLoader, HostileFilesStayWithinTheMemoryBound)
{
    const size_t limit = (size_t) ModelFileLoader::maxFileBytes;
    // Each "0," is two bytes, leaving 1000 bytes of the limit for the JSON around the list.
    const size_t zeros = (limit - 1000) / 2; // "0," each
    const std::string linear2 = "{\"receptive_field\": 2, \"bias\": false}";
    struct Case
    {
        const char* what;
        std::function<std::string()> text;
        const char* error; // null: the file loads
    };
    // Some rows sit on either side of a limit. maxWeights weights are read and fail only on the
    // count the Linear config needs (2), while maxWeights + 1 is refused while reading. Lists and
    // strings under unread keys must load, while a single over-long token is refused.
    const Case cases[] = {
        { "a list of 33 M numbers in the metadata",
          [&]
          { return tinyLinear (", \"metadata\": {\"loudness\": -20, \"junk\": [" + repeated ("0,", zeros) + "0]}"); },
          "\"metadata\"" },
        { "33 M empty objects in the config",
          [&] { return modelText ("WaveNet", "{\"layers\": [" + repeated ("{},", zeros / 2) + "{}]}", "[]"); },
          "\"config\"" },
        { "a list of 33 M numbers under a key nobody reads",
          [&] { return tinyLinear (", \"notes\": [" + repeated ("0,", zeros) + "0]"); }, nullptr },
        { "a 63 MB text under a key nobody reads",
          [&] { return tinyLinear (", \"notes\": \"" + std::string (limit - 1000, 'x') + "\""); }, "longer than" },
        { "a 63 MB number", [&] { return tinyLinear (", \"notes\": " + std::string (limit - 1000, '1')); },
          "longer than" },
        { "20 texts of 1 MB under a key nobody reads",
          [&]
          {
              // Each text is maxTokenBytes - 8 characters plus quotes and a comma, so each token
              // stays under the limit.
              const std::string text = "\"" + std::string (ModelFileLoader::maxTokenBytes - 8, 'x') + "\",";
              return tinyLinear (", \"notes\": [" + repeated (text, 20) + "0]");
          },
          nullptr },
        { "a 1 MB text as the version",
          [&] { return withVersion (std::string (ModelFileLoader::maxTokenBytes - 8, '5')); }, "\"version\"" },
        { "the largest weight list",
          [&] { return modelText ("Linear", linear2, "[" + repeated ("0,", ModelFileLoader::maxWeights - 1) + "0]"); },
          "Weight count mismatch" },
        { "one weight more",
          [&] { return modelText ("Linear", linear2, "[" + repeated ("0,", ModelFileLoader::maxWeights) + "0]"); },
          "too many weights" },
    };
    for (auto& c : cases)
    {
        // A fresh folder per case, deleted once the case has run.
        const auto file = testkit::freshFolder ("hostile").getChildFile ("model.nam");
        {
            // The generated text is released at the end of this scope, before the heap measurement
            // starts.
            const auto text = c.text();
            ASSERT_LE (text.size(), limit) << c.what;
            ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        }
        std::string error;
        long long peak = 0;
        {
            // The peak covers both the read and the build, the file's bytes held in memory
            // included.
            testkit::HeapPeak heap;
            try
            {
                auto data = ModelFileLoader::readModelFile (file);
                ModelFileLoader::BuildOptions options;
                options.prewarm = false;
                ModelFileLoader::buildModel (data, options);
            }
            catch (const std::exception& e)
            {
                error = e.what();
            }
            peak = heap.peakBytes();
        }
        file.getParentDirectory().deleteRecursively();
        if (c.error == nullptr)
            EXPECT_EQ (error, "") << c.what;
        else
            EXPECT_NE (error.find (c.error), std::string::npos) << c.what << ": " << error;
        // 256ll << 20 is 268435456 bytes, that is 256 MB.
        EXPECT_LT (peak, 256ll << 20) << c.what << ": " << (peak >> 20) << " MB";
    }
}
} // namespace

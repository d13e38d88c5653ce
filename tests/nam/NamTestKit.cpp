/*
 * Builds throwaway model files for the neural model tests: modelText splices the architecture,
 * config and weight JSON into one version 0.5.4 document, tinyLinear fills it with a two-tap
 * Linear model, and writeTemp saves text into a newly numbered folder per call.
 */
#include "tests/nam/NamTestKit.h"
#include "tests/testkit/TestKit.h"

namespace namtest
{
juce::File writeTemp (const juce::String& name, const juce::String& text)
{
    static int counter = 0;
    auto file = testkit::freshFolder ("nam" + juce::String (++counter)).getChildFile (name);
    file.replaceWithText (text);
    return file;
}

std::string modelText (const std::string& architecture, const std::string& config, const std::string& weights,
                       const std::string& extra)
{
    return "{\"version\": \"0.5.4\", \"architecture\": \"" + architecture + "\", \"config\": " + config
           + ", \"weights\": " + weights + extra + "}";
}

std::string tinyLinear (const std::string& extra)
{
    return modelText ("Linear", "{\"receptive_field\": 2, \"bias\": true}", "[0.5, 0.25, 0.0]", extra);
}
} // namespace namtest

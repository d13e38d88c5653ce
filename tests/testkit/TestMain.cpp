// Test entry point: private data folders, JUCE initialised without a display, then GoogleTest.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main (int argc, char** argv)
{
    // Every test process gets its own temporary home for user and shared data.
    char pattern[] = "/tmp/rigtest-XXXXXX";
    const char* root = mkdtemp (pattern);
    if (root == nullptr)
        return 2;
    const std::string base (root);
    setenv ("RIG_TEST_ROOT", root, 1);
    setenv ("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
    setenv ("XDG_DATA_HOME", (base + "/data").c_str(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }
    juce::File (base).deleteRecursively();
    return result;
}

#include <gtest/gtest.h>
#include "core/base/DataFolders.h"
#include <juce_core/juce_core.h>

#ifdef RIG_APP_BINARY
TEST (Application, StartsShowsItsWindowAndQuitsCleanly)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto settings = juce::File (getUserDataFolder() + "settings.ini");
    settings.deleteFile();
    juce::ChildProcess app;
    ASSERT_TRUE (app.start (juce::StringArray { RIG_APP_BINARY, "--quit-after", "2500" },
                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    const auto output = app.readAllProcessOutput();
    ASSERT_TRUE (app.waitForProcessToFinish (90000)) << output;
    EXPECT_EQ (app.getExitCode(), 0u) << output;
    EXPECT_TRUE (settings.existsAsFile());
    EXPECT_TRUE (juce::File (getUserDataFolder() + "Rigmora.settings").existsAsFile());
    EXPECT_FALSE (output.contains ("ERROR: AddressSanitizer")) << output;
}
#endif

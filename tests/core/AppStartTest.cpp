#include <gtest/gtest.h>
#include "base/DataFolders.h"
#include <juce_core/juce_core.h>
#include <cstdlib>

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

#ifdef RIG_DELAYED_THREAD_START
// Every thread the application makes starts 800 ms late (beyond JUCE's 500 ms thread stop): the
// quit, with the editor's close, kills none of them.
TEST (Application, QuitsCleanlyWhenThreadsStartLate)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    const juce::String asan = std::getenv ("ASAN_OPTIONS") != nullptr ? std::getenv ("ASAN_OPTIONS") : "";
    setenv ("LD_PRELOAD", RIG_DELAYED_THREAD_START, 1);
    setenv ("RIG_THREAD_START_DELAY_MS", "800", 1);
    setenv ("ASAN_OPTIONS", (asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0").toRawUTF8(), 1);
    juce::ChildProcess app;
    const bool started = app.start (juce::StringArray { RIG_APP_BINARY, "--quit-after", "2500" },
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    unsetenv ("LD_PRELOAD");
    unsetenv ("RIG_THREAD_START_DELAY_MS");
    setenv ("ASAN_OPTIONS", asan.toRawUTF8(), 1);
    ASSERT_TRUE (started);
    const auto output = app.readAllProcessOutput();
    ASSERT_TRUE (app.waitForProcessToFinish (90000)) << output;
    EXPECT_EQ (app.getExitCode(), 0u) << output;
    EXPECT_FALSE (output.contains ("killing thread")) << output;
    EXPECT_FALSE (output.contains ("ERROR: AddressSanitizer")) << output;
}
#endif
#endif

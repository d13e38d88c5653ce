/*
 * Runs the built application binary as a child process that quits itself after 2500 ms, and checks
 * that it ends within 90 s with exit code 0 and no AddressSanitizer error report in its output.
 * One test starts with no settings.ini and checks that the run writes both settings files. Another
 * seeds Rigmora.settings with a rig whose slot holds a capture player's state, and checks that the
 * same state text is saved back. A third preloads the RIG_DELAYED_THREAD_START library so threads
 * start late. Every test builds only when RIG_APP_BINARY is defined and skips when no DISPLAY is
 * set.
 */
#include <gtest/gtest.h>
#include "base/DataFolders.h"
#include "players/capture/CaptureFolder.h"
#include "toolkit/EmbeddedResources.h"
#include "tests/capture/CaptureTestKit.h"
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <cstdlib>

#ifdef RIG_APP_BINARY
namespace
{
// Runs the application, which quits by itself after 2.5 s, to its end.
void startAndQuit()
{
    juce::ChildProcess app;
    // A failed ASSERT here returns only from this helper, not from the calling test, so the caller
    // goes on to its own checks.
    ASSERT_TRUE (app.start (juce::StringArray { RIG_APP_BINARY, "--quit-after", "2500" },
                            juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    // The output is read in full before the wait, and it is attached to every later failure
    // message.
    const auto output = app.readAllProcessOutput();
    ASSERT_TRUE (app.waitForProcessToFinish (90000)) << output;
    EXPECT_EQ (app.getExitCode(), 0u) << output;
    EXPECT_FALSE (output.contains ("ERROR: AddressSanitizer")) << output;
}
} // namespace

TEST (Application, StartsShowsItsWindowAndQuitsCleanly)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    auto settings = juce::File (getUserDataFolder() + "settings.ini");
    // Deleting the file first means the check below passes only if this run wrote it.
    settings.deleteFile();
    startAndQuit();
    EXPECT_TRUE (settings.existsAsFile());
    EXPECT_TRUE (juce::File (getUserDataFolder() + "Rigmora.settings").existsAsFile());
}

// A rig whose capture player holds a capture that exists, its default capture (no file chosen) or
// a file that is no capture, started with no audio playing it and quit: the settings file keeps
// the player's stored settings.
TEST (Application, KeepsACapturePlayersStoredSettingsThroughAStartAndQuit)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    const auto capture = EmbeddedResources::findByFilename ("DefaultCapture.KVSnapshot");
    ASSERT_NE (capture.first, nullptr);
    const auto folder = ProfilingPlayerGUI::captureFolder();
    ASSERT_TRUE (folder.getChildFile ("Kept").createDirectory());
    ASSERT_TRUE (
        folder.getChildFile ("Kept/Stored.KVSnapshot").replaceWithData (capture.first, (size_t) capture.second));
    ASSERT_TRUE (folder.getChildFile ("Kept/Not A Capture.KVSnapshot").replaceWithText ("<html></html>"));

    // The three stored values are a real capture copied from the embedded resources, the empty
    // string for the default capture, and a file of HTML text that is no capture.
    for (const auto* stored : { "Kept/Stored.KVSnapshot", "", "Kept/Not A Capture.KVSnapshot" })
    {
        SCOPED_TRACE (juce::String ("capture \"") + stored + "\"");
        const auto player = capturetest::playerState (stored, "Disabled", 1);
        juce::ValueTree slot ("Mirabold"), rig ("Vessimov2");
        slot.setProperty ("data", player.toXmlString(), nullptr);
        slot.setProperty ("os", 1, nullptr); // the slot's oversampling, as a saved rig holds it
        rig.setProperty ("amp", slot.toXmlString(), nullptr);
        juce::MemoryOutputStream state;
        rig.writeToStream (state);
        const juce::File settingsFile (getUserDataFolder() + "Rigmora.settings");
        {
            // The inner block ends this PropertiesFile before the child process opens the same
            // file.
            juce::PropertiesFile settings (settingsFile, {});
            settings.setValue ("filterState", state.getMemoryBlock().toBase64Encoding());
            ASSERT_TRUE (settings.save());
        }

        startAndQuit();

        juce::MemoryBlock saved;
        // This fails when the key is missing or its value does not decode.
        ASSERT_TRUE (saved.fromBase64Encoding (juce::PropertiesFile (settingsFile, {}).getValue ("filterState")));
        const auto savedSlot = juce::ValueTree::fromXml (
            juce::ValueTree::readFromData (saved.getData(), saved.getSize())["amp"].toString());
        EXPECT_EQ (savedSlot.getType().toString(), "Mirabold");
        // The saved text must match the seeded XML exactly, for each of the three stored values.
        EXPECT_EQ (savedSlot["data"].toString(), player.toXmlString());
    }
}

#ifdef RIG_DELAYED_THREAD_START
// Every thread the application makes starts 800 ms late (beyond JUCE's 500 ms thread stop): the
// quit, with the editor's close, kills none of them.
TEST (Application, QuitsCleanlyWhenThreadsStartLate)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    // The parent's ASAN_OPTIONS is kept here so it can be restored once the child has started.
    const juce::String asan = std::getenv ("ASAN_OPTIONS") != nullptr ? std::getenv ("ASAN_OPTIONS") : "";
    setenv ("LD_PRELOAD", RIG_DELAYED_THREAD_START, 1);
    setenv ("RIG_THREAD_START_DELAY_MS", "800", 1);
    // For example, "detect_leaks=1" becomes "detect_leaks=1:verify_asan_link_order=0", and an
    // empty value becomes just the new option. This lets the sanitizer runtime accept the
    // preloaded library.
    setenv ("ASAN_OPTIONS", (asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0").toRawUTF8(), 1);
    juce::ChildProcess app;
    const bool started = app.start (juce::StringArray { RIG_APP_BINARY, "--quit-after", "2500" },
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    // The child took these variables when it started. They are removed at once so later tests and
    // their children run without the preload.
    unsetenv ("LD_PRELOAD");
    unsetenv ("RIG_THREAD_START_DELAY_MS");
    setenv ("ASAN_OPTIONS", asan.toRawUTF8(), 1);
    // The start result is checked only after the environment is restored, so a failed start leaves
    // nothing set.
    ASSERT_TRUE (started);
    const auto output = app.readAllProcessOutput();
    ASSERT_TRUE (app.waitForProcessToFinish (90000)) << output;
    EXPECT_EQ (app.getExitCode(), 0u) << output;
    // This text in the output would mean a thread was killed at quit instead of stopping.
    EXPECT_FALSE (output.contains ("killing thread")) << output;
    EXPECT_FALSE (output.contains ("ERROR: AddressSanitizer")) << output;
}
#endif
#endif

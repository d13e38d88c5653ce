// Under JACK the application's client carries its name: a private dummy JACK server is started,
// the audio device the standalone host uses is opened on it, and its ports are looked up.
#include <gtest/gtest.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include "tests/testkit/TestKit.h"
#include <jack/jack.h>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The current environment, handed to posix_spawn so jackd inherits the variables set below.
extern char** environ;

namespace
{
// The names of the ports matching the pattern.
juce::StringArray portsMatching (jack_client_t* client, const char* pattern)
{
    juce::StringArray names;
    // jack_get_ports returns a null-terminated array, or null when nothing matches; the array is
    // released with jack_free.
    if (const char** ports = jack_get_ports (client, pattern, nullptr, 0))
    {
        for (auto** p = ports; *p != nullptr; ++p)
            names.add (*p);
        jack_free (ports);
    }
    return names;
}
} // namespace

TEST (JackClient, PatchbayShowsTheApplicationsName)
{
    const auto jackd = juce::File ("/usr/bin/jackd");
    if (! jackd.existsAsFile())
        GTEST_SKIP() << "jackd (Debian package jackd2) is not installed";

    // The server name holds this process id, so parallel runs start separate servers;
    // JACK_DEFAULT_SERVER makes every client in this process, the probe and JUCE's device alike,
    // connect to it.
    const auto server = "rigtest-" + juce::String ((int) getpid());
    setenv ("JACK_DEFAULT_SERVER", server.toRawUTF8(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);
    // Started with its own process id, to stop it with SIGTERM: it then removes its shared memory.
    std::string name = server.toStdString();
    const char* argv[] = {
        "/usr/bin/jackd", "--no-realtime", "--name", name.c_str(), "-d", "dummy", "-r", "48000", "-p", "256", nullptr
    };
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // jackd's standard output and error go to /dev/null.
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t serverProcess = 0;
    const int spawned = posix_spawn (&serverProcess, argv[0], &actions, nullptr, const_cast<char**> (argv), environ);
    posix_spawn_file_actions_destroy (&actions);
    // A failed spawn leaves no process to stop, so the check comes before Stop is set up.
    ASSERT_EQ (spawned, 0);
    // Stop sends SIGTERM and reaps the server on every way out of the test, including failing
    // ASSERTs below.
    struct Stop
    {
        pid_t pid;
        ~Stop()
        {
            ::kill (pid, SIGTERM);
            int status = 0;
            waitpid (pid, &status, 0);
        }
    } stop { serverProcess };

    jack_client_t* probe = nullptr;
    // The probe is retried until the server accepts clients or the limit passes; JackNoStartServer
    // keeps jack_client_open from launching a server itself.
    testkit::pumpUntil (
        [&]
        {
            probe = jack_client_open ("rigprobe", JackNoStartServer, nullptr);
            return probe != nullptr;
        },
        20000);
    ASSERT_NE (probe, nullptr) << "the dummy JACK server did not start";

    {
        std::unique_ptr<juce::AudioIODeviceType> type (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
        ASSERT_NE (type, nullptr);
        type->scanForDevices();
        const auto outputs = type->getDeviceNames (false), inputs = type->getDeviceNames (true);
        ASSERT_FALSE (outputs.isEmpty());
        std::unique_ptr<juce::AudioIODevice> device (type->createDevice (outputs[0], inputs[0]));
        ASSERT_NE (device, nullptr);
        juce::BigInteger channels;
        channels.setRange (0, 2, true);
        // open returns an empty string on success, here for two inputs and two outputs at the
        // server's 48000 Hz and 256 frames.
        EXPECT_EQ (device->open (channels, channels, 48000.0, 256), juce::String());

        // The device's ports must belong to a client carrying the application's name and none to
        // JUCE's default JUCEJack client; on failure every port is listed.
        EXPECT_FALSE (portsMatching (probe, "^Rigmora:").isEmpty())
            << portsMatching (probe, ".*").joinIntoString (", ");
        EXPECT_TRUE (portsMatching (probe, "^JUCEJack:").isEmpty());
        device->close();
    }

    // The probe closes and the variable is removed before Stop ends the server when the scope
    // closes.
    jack_client_close (probe);
    unsetenv ("JACK_DEFAULT_SERVER");
}

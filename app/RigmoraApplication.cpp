// The desktop application: JUCE's standalone host window around the processor, with its
// settings file "Rigmora.settings" kept in the user data folder.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#include "base/DataFolders.h"
#include "editor/DeviceNotice.h"
#include "editor/PluginEditor.h"
#include "toolkit/FileChoosers.h"
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace
{
constexpr const char* jackTypeName = "JACK";
// While no device is open, how often to look for a JACK server that started meanwhile.
constexpr int jackLookMilliseconds = 5000;

// Looking for a server with none running makes libjack print its connection errors and notes;
// the application says it its own way.
void quietJackErrors()
{
    if (auto* library = dlopen ("libjack.so.0", RTLD_LAZY))
        for (auto* name : { "jack_set_error_function", "jack_set_info_function" })
            if (auto* setter = reinterpret_cast<void (*) (void (*) (const char*))> (dlsym (library, name)))
                setter ([] (const char*) {});
}

// The signals a desktop or a terminal ends a session with: a shutdown or session manager
// (SIGTERM), the terminal closed (SIGHUP), Ctrl+C (SIGINT).
constexpr int endingSignals[] = { SIGTERM, SIGHUP, SIGINT };

bool ignored (int signal)
{
    struct sigaction action
    {};
    return ::sigaction (signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

// Those the application was started with ignored (nohup's SIGHUP, SIGINT in a background job of
// a non-interactive shell) stay ignored, as the user asked. Read before main, as JUCE installs its
// own SIGINT handler before the application exists.
const std::vector<int> ignoredAtStart = []
{
    std::vector<int> signals;
    for (const int signal : endingSignals)
        if (ignored (signal))
            signals.push_back (signal);
    return signals;
}();

// A write to a pipe whose reader has gone (stderr piped to a `tee` that ended) fails as a write
// does, with EPIPE, instead of ending the session. A handler, not SIG_IGN, so that the programs
// the application starts get the default back; set before main, before anything is written.
extern "C" void onBrokenPipe (int)
{}

[[maybe_unused]] const bool brokenPipesFailAsWrites = []
{
    if (ignored (SIGPIPE))
        return true;
    struct sigaction action
    {};
    action.sa_handler = onBrokenPipe;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction (SIGPIPE, &action, nullptr) == 0;
}();

// The handler only writes to this pipe; the message thread reads it and quits. Both ends stay
// open while the process lives, so a signal arriving during the shutdown finds them.
int signalPipe[2] = { -1, -1 };

extern "C" void onEndingSignal (int)
{
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write (signalPipe[1], &byte, 1);
    errno = savedErrno;
}

// Routes the ending signals to onSignal, called on the message thread (in place of JUCE's own
// SIGINT handler, which quits at once).
void handleEndingSignals (std::function<void()> onSignal)
{
    if (signalPipe[0] < 0 && ::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    juce::LinuxEventLoop::registerFdCallback (signalPipe[0],
                                              [onSignal = std::move (onSignal)] (int fd)
                                              {
                                                  char bytes[64];
                                                  while (::read (fd, bytes, sizeof (bytes)) > 0) {}
                                                  onSignal();
                                              });
    struct sigaction action
    {};
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endingSignals)
    {
        const bool keepIgnored =
            std::find (ignoredAtStart.begin(), ignoredAtStart.end(), signal) != ignoredAtStart.end();
        action.sa_handler = keepIgnored ? SIG_IGN : onEndingSignal;
        ::sigaction (signal, &action, nullptr);
    }
}

// How many rounds of closing menus, boxes and dialogs a requested quit waits for at most.
constexpr int maxClosingRounds = 50;

class RigmoraApplication : public juce::JUCEApplication, private juce::ChangeListener, private juce::Timer
{
public:
    RigmoraApplication()
    {
        Vessimov2AudioProcessorEditor::install();
        juce::PropertiesFile::Options options;
        options.applicationName = getApplicationName();
        options.filenameSuffix = ".settings";
        options.osxLibrarySubFolder = "Application Support";
        options.folderName = juce::File (getUserDataFolder()).getFullPathName();
        // JUCE saves the host's settings through a visible temporary sibling.
        DataFolders::removeStaleJuceTemporaryFiles (options.getDefaultFile(), juce::RelativeTime::minutes (1));
        appProperties.setStorageParameters (options);
        handleEndingSignals ([this] { systemRequestedQuit(); });
    }

    const juce::String getApplicationName() override { return JucePlugin_Name; }
    const juce::String getApplicationVersion() override { return JucePlugin_VersionString; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override
    {
        window = std::make_unique<juce::StandaloneFilterWindow> (
            getApplicationName(),
            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
            appProperties.getUserSettings(), false, juce::String(), nullptr,
            juce::Array<juce::StandalonePluginHolder::PluginInOuts>());
        window->setVisible (true);

        // The editor says when no audio device is open and offers the settings or JACK.
        quietJackErrors();
        auto& devices = window->pluginHolder->deviceManager;
        devices.addChangeListener (this);
        AudioDeviceReport::setActions (
            [this]
            {
                if (window != nullptr)
                    window->pluginHolder->showAudioSettingsDialog();
            },
            [this]
            {
                if (window != nullptr)
                    window->pluginHolder->deviceManager.setCurrentAudioDeviceType (jackTypeName, true);
            });
        reportDevice();

        // "--quit-after <ms>": used by the start-up test to open, run and close cleanly.
        const auto args = juce::StringArray::fromTokens (commandLine, true);
        const int quitIndex = args.indexOf ("--quit-after");
        if (quitIndex >= 0)
            juce::Timer::callAfterDelay (args[quitIndex + 1].getIntValue(), [] { quit(); });
    }

    void shutdown() override
    {
        if (signalPipe[0] >= 0)
            juce::LinuxEventLoop::unregisterFdCallback (signalPipe[0]);
        stopTimer();
        AudioDeviceReport::setActions (nullptr, nullptr);
        if (window != nullptr)
            window->pluginHolder->deviceManager.removeChangeListener (this);
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        // Menus, boxes and dialogs still open (a quit by the window's close button, the display's
        // loss) go as at JUCE's own shutdown, but before the window whose devices and state they
        // show (the audio settings dialog holds the device manager). The editor's file dialog,
        // held until its answer comes, closes here; JUCE's other file dialogs go with the
        // components that own them (the host's with the window).
        UiHooks::closeSystemChooser();
        juce::ModalComponentManager::deleteInstance();
        window = nullptr;
        // A failed save (a full disk, a broken link) keeps the previous file whole; it is told on
        // stderr with its reason.
        if (auto* settings = appProperties.getUserSettings())
            DataFolders::savePropertiesAtQuit (*settings);
    }

    // An ending signal, or the system: open menus, boxes and dialogs close as their Cancel does,
    // then the application quits. A further request meanwhile changes nothing.
    void systemRequestedQuit() override
    {
        if (! std::exchange (quitRequested, true))
            closeWindowsThenQuit (0, 0);
    }

private:
    // Each round runs after the messages the previous round's closing posted, so that a window
    // opened by another's closing (a save dialog coming back after its message) is closed too.
    // Two rounds in a row that find nothing open end it; so does the last round.
    void closeWindowsThenQuit (int round, int quietRounds)
    {
        const bool menus = juce::PopupMenu::dismissAllActiveMenus();
        const bool modal = juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        quietRounds = menus || modal ? 0 : quietRounds + 1;
        if (quietRounds >= 2 || round >= maxClosingRounds)
            quit();
        else
            juce::MessageManager::callAsync ([this, round, quietRounds]
                                             { closeWindowsThenQuit (round + 1, quietRounds); });
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { reportDevice(); }
    void timerCallback() override { reportDevice(); }

    // Whether a device is open and, when none is, whether a JACK server answers.
    void reportDevice()
    {
        if (window == nullptr)
            return;
        auto& devices = window->pluginHolder->deviceManager;
        const bool open = devices.getCurrentAudioDevice() != nullptr;
        bool jack = false;
        if (! open)
            for (auto* type : devices.getAvailableDeviceTypes())
                if (type->getTypeName() == jackTypeName)
                {
                    type->scanForDevices();
                    jack = ! type->getDeviceNames (false).isEmpty();
                }
        AudioDeviceReport::set ({ true, open, jack });
        if (open)
            stopTimer();
        else if (! isTimerRunning())
            startTimer (jackLookMilliseconds);
    }

    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
    bool quitRequested = false;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (RigmoraApplication)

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
#include <dlfcn.h>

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
        stopTimer();
        AudioDeviceReport::setActions (nullptr, nullptr);
        if (window != nullptr)
            window->pluginHolder->deviceManager.removeChangeListener (this);
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        window = nullptr;
        // A failed save (a full disk, a broken link) keeps the previous file whole; it is told on
        // stderr with its reason.
        if (auto* settings = appProperties.getUserSettings())
            DataFolders::savePropertiesAtQuit (*settings);
    }

    void systemRequestedQuit() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
            juce::Timer::callAfterDelay (100,
                                         []
                                         {
                                             if (auto* app = JUCEApplicationBase::getInstance())
                                                 app->systemRequestedQuit();
                                         });
        else
            quit();
    }

private:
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
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (RigmoraApplication)

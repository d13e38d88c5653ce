// The desktop application: JUCE's standalone host window around the processor, with its
// settings file "Rigmora.settings" kept in the user data folder.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>
#include "base/DataFolders.h"
#include "editor/PluginEditor.h"

namespace
{
class RigmoraApplication : public juce::JUCEApplication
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

        // "--quit-after <ms>": used by the start-up test to open, run and close cleanly.
        const auto args = juce::StringArray::fromTokens (commandLine, true);
        const int quitIndex = args.indexOf ("--quit-after");
        if (quitIndex >= 0)
            juce::Timer::callAfterDelay (args[quitIndex + 1].getIntValue(), [] { quit(); });
    }

    void shutdown() override
    {
        if (window != nullptr)
            window->pluginHolder->savePluginState();
        window = nullptr;
        appProperties.saveIfNeeded();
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
    juce::ApplicationProperties appProperties;
    std::unique_ptr<juce::StandaloneFilterWindow> window;
};
} // namespace

JUCE_CREATE_APPLICATION_DEFINE (RigmoraApplication)

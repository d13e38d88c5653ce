#include "toolkit/FileChoosers.h"

namespace
{
UiHooks::Chooser& chooserHook()
{
    static UiHooks::Chooser hook;
    return hook;
}

UiHooks::MessageBoxShower& messageBoxHook()
{
    static UiHooks::MessageBoxShower hook;
    return hook;
}

// One system dialog at a time; it lives until its answer came.
std::unique_ptr<juce::FileChooser>& activeChooser()
{
    static std::unique_ptr<juce::FileChooser> chooser;
    return chooser;
}

void runChooser (UiHooks::ChooserRequest request)
{
    if (auto& hook = chooserHook())
    {
        hook (std::move (request));
        return;
    }
    auto& chooser = activeChooser();
    chooser = std::make_unique<juce::FileChooser> (request.title, juce::File (request.initialFolder), request.patterns,
                                                   true, false, nullptr);
    int flags = request.save ? (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting)
                             : juce::FileBrowserComponent::openMode;
    flags |= juce::FileBrowserComponent::canSelectFiles;
    chooser->launchAsync (flags,
                          [onChosen = std::move (request.onChosen)] (const juce::FileChooser& fc)
                          {
                              const auto result = fc.getResult();
                              if (result != juce::File() && onChosen)
                                  onChosen (result.getFullPathName());
                          });
}

// Names in a message stay short enough to read.
constexpr int maxShownNameLength = 40;

juce::String shownName (const juce::File& file)
{
    const auto name = file.getFileNameWithoutExtension();
    return name.length() > maxShownNameLength ? name.substring (0, maxShownNameLength) + juce::String::fromUTF8 ("…")
                                              : name;
}

void tellNotSaved (const juce::File& file, const juce::String& reason)
{
    showFailure ("Preset Not Saved", "The preset \"" + shownName (file) + "\" was not saved", reason);
}

void saveAndTell (const PresetSaveRequest& request, const juce::File& file)
{
    const auto result = request.save (file);
    if (result.failed())
        tellNotSaved (file, result.getErrorMessage());
    else if (request.onSaved)
        request.onSaved (file);
}
} // namespace

void chooseFileToOpen (const juce::String& title, const juce::String& initialFolder, const juce::String& patterns,
                       std::function<void (juce::String)> onChosen)
{
    runChooser ({ false, title, initialFolder, patterns, std::move (onChosen) });
}

void chooseFileToSave (const juce::String& title, const juce::String& initialFolder, const juce::String& patterns,
                       std::function<void (juce::String)> onChosen)
{
    runChooser ({ true, title, initialFolder, patterns, std::move (onChosen) });
}

void showMessageBox (const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                     std::function<void (int)> onResult)
{
    UiHooks::MessageBoxRequest request { title, text, buttons.isEmpty() ? juce::StringArray { "OK" } : buttons,
                                         std::move (onResult) };
    if (auto& hook = messageBoxHook())
    {
        hook (std::move (request));
        return;
    }
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle (request.title)
                       .withMessage (request.text);
    for (const auto& button : request.buttons)
        options = options.withButton (button);
    // AlertWindow numbers its buttons 1, 2, ... and 0 for the last one (the one Escape presses).
    const int count = request.buttons.size();
    juce::AlertWindow::showAsync (options,
                                  [count, onResult = std::move (request.onResult)] (int result)
                                  {
                                      if (onResult)
                                          onResult (result == 0 ? count - 1 : result - 1);
                                  });
}

void showFailure (const juce::String& title, const juce::String& what, const juce::String& reason)
{
    showMessageBox (title, what + ":\n" + reason.substring (0, 1).toUpperCase() + reason.substring (1) + ".");
}

void tellIfNotSaved (const juce::File& file, const juce::Result& saved)
{
    if (saved.failed())
        showFailure ("Not Saved", "\"" + file.getFileName() + "\" was not saved", saved.getErrorMessage());
}

void savePresetFromDialog (PresetSaveRequest request)
{
    if (! juce::File::isAbsolutePath (request.path))
        return;
    auto file = juce::File (request.path);
    if (file.getFileName().startsWithChar ('.'))
    {
        tellNotSaved (file, "a name starting with \".\" is hidden from the preset lists");
        return;
    }
    if (file.hasFileExtension (request.extension))
    {
        // The dialog asked before it returned an existing file.
        saveAndTell (request, file);
        return;
    }
    file = file.withFileExtension (file.getFileExtension() + request.extension);
    if (! file.exists())
    {
        saveAndTell (request, file);
        return;
    }
    // The dialog asked about the name typed, not about this one: the same question here.
    showMessageBox ("File already exists",
                    "There's already a file called: " + file.getFullPathName()
                        + "\n\nAre you sure you want to overwrite it?",
                    { "Overwrite", "Cancel" },
                    [request = std::move (request), file] (int button)
                    {
                        if (button == 0)
                            saveAndTell (request, file);
                    });
}

namespace UiHooks
{
void setChooser (Chooser chooser)
{
    chooserHook() = std::move (chooser);
}

void setMessageBoxShower (MessageBoxShower shower)
{
    messageBoxHook() = std::move (shower);
}
} // namespace UiHooks

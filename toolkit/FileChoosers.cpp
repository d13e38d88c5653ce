#include "toolkit/FileChoosers.h"
#include "base/NativePaths.h"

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

// The window the component lies in, as the user sees it: the nearest one around it (a panel's
// window inside the editor, or the application's), else its desktop window; none when it is not
// on the screen.
juce::Component* windowOf (juce::Component* component)
{
    auto* top = component != nullptr ? component->getTopLevelComponent() : nullptr;
    if (top == nullptr || ! top->isOnDesktop())
        return nullptr;
    if (auto* window = component->findParentComponentOfClass<juce::TopLevelWindow>())
        return window;
    return top;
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
        hook (std::move (request));
    else
        UiHooks::showSystemChooser (std::move (request));
}

// Names in a message stay short enough to read.
constexpr int maxShownNameLength = 40;

// The file's name as the user typed it: without the dialog's extension.
juce::String shownName (const SaveDialog& dialog, const juce::File& file)
{
    auto name = file.getFileName();
    if (name.endsWithIgnoreCase (dialog.extension) && name.length() > dialog.extension.length())
        name = name.dropLastCharacters (dialog.extension.length());
    return name.length() > maxShownNameLength ? name.substring (0, maxShownNameLength) + juce::String::fromUTF8 ("…")
                                              : name;
}

// "scene preset" -> "Scene Preset"
juce::String titleCase (const juce::String& text)
{
    auto words = juce::StringArray::fromTokens (text, " ", {});
    for (auto& word : words)
        word = word.substring (0, 1).toUpperCase() + word.substring (1);
    return words.joinIntoString (" ");
}

// The dialog again, on the name the user typed.
void reopen (const SaveDialog& dialog, const juce::String& typed)
{
    if (dialog.owner != nullptr)
        openSaveDialog (dialog, typed);
}

// Tells why the file was not saved; the dialog comes back when the message is closed.
void tellNotSaved (const SaveDialog& dialog, const juce::String& typed, const juce::File& file,
                   const juce::String& reason)
{
    showFailure (
        titleCase (dialog.kind) + " Not Saved",
        "The " + dialog.kind + " \"" + shownName (dialog, file) + "\" was not saved", reason,
        [dialog, typed] { reopen (dialog, typed); }, dialog.owner);
}

void saveAndTell (const SaveDialog& dialog, const juce::String& typed, const juce::File& file)
{
    if (dialog.owner == nullptr)
        return;
    const auto result = dialog.save (file);
    if (result.failed())
        tellNotSaved (dialog, typed, file, result.getErrorMessage());
    else if (dialog.onSaved)
        dialog.onSaved (file);
}
} // namespace

void chooseFileToOpen (const juce::String& title, const juce::String& initialFolder, const juce::String& patterns,
                       std::function<void (juce::String)> onChosen)
{
    runChooser ({ false, title, initialFolder, patterns, std::move (onChosen), {}, {} });
}

void chooseFileToSave (const juce::String& title, const juce::String& initialFolder, const juce::String& patterns,
                       std::function<void (juce::String)> onChosen)
{
    runChooser ({ true, title, initialFolder, patterns, std::move (onChosen), {}, {} });
}

void showMessageBox (const juce::String& title, const juce::String& text, const juce::StringArray& buttons,
                     std::function<void (int)> onResult, juce::Component* over)
{
    UiHooks::MessageBoxRequest request { title, text, buttons.isEmpty() ? juce::StringArray { "OK" } : buttons,
                                         std::move (onResult), over };
    if (auto& hook = messageBoxHook())
        hook (std::move (request));
    else
        UiHooks::showSystemMessageBox (std::move (request));
}

void showFailure (const juce::String& title, const juce::String& what, const juce::String& reason,
                  std::function<void()> onClosed, juce::Component* over)
{
    showMessageBox (
        title, what + ":\n" + reason.substring (0, 1).toUpperCase() + reason.substring (1) + ".", {},
        [onClosed = std::move (onClosed)] (int)
        {
            if (onClosed)
                onClosed();
        },
        over);
}

void showNotLoaded (const juce::String& kind, const juce::File& file, const juce::Result& loaded, juce::Component* over)
{
    if (loaded.failed())
        showFailure (kind + " Not Loaded", "\"" + NativePaths::displayName (file.getFileName()) + "\" was not loaded",
                     loaded.getErrorMessage(), {}, over);
}

void openSaveDialog (SaveDialog dialog, const juce::String& startAt)
{
    const auto owner = dialog.owner;
    UiHooks::ChooserRequest request { true, dialog.title, dialog.folder, "*" + dialog.extension, {}, startAt, owner };
    request.onChosen = [dialog = std::move (dialog)] (juce::String path) { saveDialogAnswer (dialog, path); };
    runChooser (std::move (request));
}

void saveDialogAnswer (SaveDialog dialog, const juce::String& path)
{
    if (dialog.owner == nullptr || ! juce::File::isAbsolutePath (path))
        return;
    auto file = juce::File (path);
    if (file.getFileName().startsWithChar ('.'))
    {
        tellNotSaved (dialog, path, file, "a name starting with \".\" is hidden from the " + dialog.kind + " lists");
        return;
    }
    if (file.hasFileExtension (dialog.extension))
    {
        // The dialog asked before it returned an existing file.
        saveAndTell (dialog, path, file);
        return;
    }
    file = file.withFileExtension (file.getFileExtension() + dialog.extension);
    if (! file.existsAsFile())
    {
        // A new name, or one that cannot be saved (a folder's): the save says why.
        saveAndTell (dialog, path, file);
        return;
    }
    // The dialog asked about the name typed, not about this one: the same question here.
    showMessageBox (
        "File already exists",
        "There's already a file called: " + file.getFullPathName() + "\n\nAre you sure you want to overwrite it?",
        { "Overwrite", "Cancel" },
        [dialog, path, file] (int button)
        {
            if (button == 0)
                saveAndTell (dialog, path, file);
            else
                reopen (dialog, path);
        },
        dialog.owner);
}

namespace UiHooks
{
void setChooser (Chooser chooser)
{
    chooserHook() = std::move (chooser);
}

void showSystemChooser (ChooserRequest request)
{
    auto& chooser = activeChooser();
    chooser = std::make_unique<juce::FileChooser> (
        request.title, juce::File (request.initialFile.isNotEmpty() ? request.initialFile : request.initialFolder),
        request.patterns, true, false, nullptr);
    int flags = request.save ? (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting)
                             : juce::FileBrowserComponent::openMode;
    flags |= juce::FileBrowserComponent::canSelectFiles;
    // The answer is handed on once the dialog has gone (what follows may open another one).
    chooser->launchAsync (flags,
                          [onChosen = std::move (request.onChosen)] (const juce::FileChooser& fc)
                          {
                              const auto result = fc.getResult();
                              if (result != juce::File() && onChosen)
                                  juce::MessageManager::callAsync ([onChosen, path = result.getFullPathName()]
                                                                   { onChosen (path); });
                          });
    // JUCE's own dialog centres itself over the active window, and right after a message box
    // there may be none: then it came up in the middle of the screen. It goes over its owner's
    // window, where it first opened too. (A desktop's own dialog, zenity or kdialog, is placed
    // by the window manager.)
    if (auto* window = windowOf (request.over))
        if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
            box->centreAroundComponent (window, box->getWidth(), box->getHeight());
}

void closeSystemChooser()
{
    activeChooser().reset();
}

void setMessageBoxShower (MessageBoxShower shower)
{
    messageBoxHook() = std::move (shower);
}

void showSystemMessageBox (MessageBoxRequest request)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::WarningIcon)
                       .withTitle (request.title)
                       .withMessage (request.text);
    for (const auto& button : request.buttons)
        options = options.withButton (button);
    // As the dialogs: not in the middle of the screen when a dialog just closed left no active window.
    if (auto* window = windowOf (request.over))
        options = options.withAssociatedComponent (window);
    // AlertWindow numbers its buttons 1, 2, ... and 0 for the last one (the one Escape presses).
    // The answer is handed on once the box has gone (what follows may show another one).
    const int count = request.buttons.size();
    juce::AlertWindow::showAsync (options,
                                  [count, onResult = std::move (request.onResult)] (int result)
                                  {
                                      if (onResult)
                                          juce::MessageManager::callAsync (
                                              [onResult, button = result == 0 ? count - 1 : result - 1]
                                              { onResult (button); });
                                  });
}
} // namespace UiHooks

#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

// The file choosers and message boxes of the editor. All are asynchronous (no modal loops) and
// each can be replaced, so that tests answer them without a dialog on screen.

// Opens the open dialog; onChosen gets the chosen file's full path, nothing on cancel.
void chooseFileToOpen (const juce::String& title, const juce::String& initialFolder, const juce::String& patterns,
                       std::function<void (juce::String)> onChosen);
// The same with the save dialog, which warns before it overwrites an existing file.
void chooseFileToSave (const juce::String& title, const juce::String& initialFolder, const juce::String& patterns,
                       std::function<void (juce::String)> onChosen);

// Shows a message box with the warning icon and these buttons (one "OK" when none is given);
// onResult gets the index of the button pressed (0 for the first). The box comes up over the
// window of `over` when given, else over the active window.
void showMessageBox (const juce::String& title, const juce::String& text, const juce::StringArray& buttons = {},
                     std::function<void (int)> onResult = {}, juce::Component* over = nullptr);

// Tells that something failed: "what:" and, on the next line, the reason as a sentence; onClosed
// is called when the message is closed.
void showFailure (const juce::String& title, const juce::String& what, const juce::String& reason,
                  std::function<void()> onClosed = {}, juce::Component* over = nullptr);

// Tells that a chosen file loaded nothing: "<kind> Not Loaded" ("Preset", "IR"), the file's
// name and the reason it was refused; nothing when the load worked.
void showNotLoaded (const juce::String& kind, const juce::File& file, const juce::Result& loaded,
                    juce::Component* over = nullptr);

// A save dialog of the editor and what becomes of its answer. The extension is added to a name
// typed without it, a name the file lists would hide (a leading ".") is refused, a file the
// dialog did not ask about is overwritten only after the same question, and a save that fails is
// told with its reason. After a refused or failed save, or a declined overwrite, the dialog comes
// back on the name typed, for the user to correct or cancel. The dialog and its messages come up
// over the owner's window. Nothing happens once the owner (the
// component that opened the dialog) is gone; `save` writes the file, onSaved gets it after a
// save that worked.
struct SaveDialog
{
    juce::String title, folder;
    juce::String extension; // with its dot: ".kvpreset"; the dialog lists "*" + extension
    juce::String kind;      // what is saved, in the messages: "preset", "scene preset", "IR"
    juce::Component::SafePointer<juce::Component> owner;
    std::function<juce::Result (const juce::File&)> save;
    std::function<void (const juce::File&)> onSaved;
};
// Opens the dialog in its folder, or on the file startAt when one is given.
void openSaveDialog (SaveDialog dialog, const juce::String& startAt = {});
// What the dialog's answer (a full path) becomes.
void saveDialogAnswer (SaveDialog dialog, const juce::String& path);

namespace UiHooks
{
struct ChooserRequest
{
    bool save = false;
    juce::String title, initialFolder, patterns;
    std::function<void (juce::String)> onChosen;
    juce::String initialFile; // the file the dialog starts on, empty for none
    // The dialog opens over this component's window; without one, over the active window.
    juce::Component::SafePointer<juce::Component> over;
};
using Chooser = std::function<void (ChooserRequest)>;
// Replaces the file dialogs; an empty function brings the system's dialogs back.
void setChooser (Chooser chooser);
// The system's file dialog, which a replacement may show as well.
void showSystemChooser (ChooserRequest request);
// Closes the system's file dialog when one is open, as its Cancel does (no answer comes). The
// application calls it as it ends, while its windows and the message loop still exist.
void closeSystemChooser();

struct MessageBoxRequest
{
    juce::String title, text;
    juce::StringArray buttons;
    std::function<void (int)> onResult;
    // The box comes up over this component's window; without one, over the active window.
    juce::Component::SafePointer<juce::Component> over;
};
using MessageBoxShower = std::function<void (MessageBoxRequest)>;
// Replaces the message boxes; an empty function brings the alert windows back.
void setMessageBoxShower (MessageBoxShower shower);
// The alert window, which a replacement may show as well.
void showSystemMessageBox (MessageBoxRequest request);
} // namespace UiHooks

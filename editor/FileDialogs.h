#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "toolkit/DesktopLaunch.h"

// The file choosers, popup menus and desktop calls that the main menu, the preset browser and the
// MIDI window share. All are asynchronous (no modal loops) and each can be replaced, so that tests
// answer them without a dialog, a menu on screen or a program started.

// Opens the open dialog; onChosen gets the chosen file's full path, nothing on cancel.
void chooseFileToOpen (const juce::String& title, const juce::String& initialFolder, const juce::String& patterns,
                       std::function<void (juce::String)> onChosen);
// The same with the save dialog, which warns before it overwrites an existing file.
void chooseFileToSave (const juce::String& title, const juce::String& initialFolder, const juce::String& patterns,
                       std::function<void (juce::String)> onChosen);

// User data folder + "Midi/" and + "Scene/", created when missing (a failure is ignored).
juce::String getMidiFolder();
juce::String getSceneFolder();

namespace UiHooks
{
struct ChooserRequest
{
    bool save = false;
    juce::String title, initialFolder, patterns;
    std::function<void (juce::String)> onChosen;
};
using Chooser = std::function<void (ChooserRequest)>;
// Replaces the file dialogs; an empty function brings the system's dialogs back.
void setChooser (Chooser chooser);

// Shows a menu attached to a component and hands the chosen item's id (0: dismissed) to the
// callback. The default is juce::PopupMenu::showMenuAsync.
using MenuShower = std::function<void (const juce::PopupMenu&, juce::PopupMenu::Options, std::function<void (int)>)>;
void showMenu (const juce::PopupMenu& menu, juce::PopupMenu::Options options, std::function<void (int)> onResult);
void setMenuShower (MenuShower shower);

// The id of the menu item with the given text, looked up in submenus too; 0 when missing.
int findMenuItem (const juce::PopupMenu& menu, const juce::String& text);
// The texts of a menu's items in order ("-" for a separator, "[x]" before a ticked item).
juce::StringArray describeMenu (const juce::PopupMenu& menu);
} // namespace UiHooks

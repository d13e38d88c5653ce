#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include "toolkit/DesktopLaunch.h"
#include "toolkit/FileChoosers.h"

// The popup menus and desktop calls that the main menu, the preset browser and the MIDI window
// share (the file choosers and message boxes are in toolkit/FileChoosers.h). All are
// asynchronous (no modal loops) and each can be replaced, so that tests answer them without a
// menu on screen or a program started.

// User data folder + "Midi/" and + "Scene/", created when missing (a failure is ignored).
juce::String getMidiFolder();
juce::String getSceneFolder();

namespace UiHooks
{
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

/*
 * Popup-menu helpers with a replaceable shower. showMenu goes through an installed hook when one
 * is set and otherwise shows the menu asynchronously; findMenuItem and describeMenu read a menu's
 * items so that callers can answer menus without a screen. The folder helpers return the MIDI and
 * scene folders with a trailing slash.
 */
#include "editor/FileDialogs.h"
#include "core/MidiManager.h"

namespace
{
UiHooks::MenuShower& menuHook()
{
    // A function-local static gives one hook per process, empty until setMenuShower installs one.
    static UiHooks::MenuShower hook;
    return hook;
}

void describe (const juce::PopupMenu& menu, juce::StringArray& out, const juce::String& indent)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.isSeparator)
            out.add (indent + "-");
        else
            out.add (indent + (item.isTicked ? "[x] " : "") + item.text);
        // A submenu's items follow the item that opens it, indented two more spaces per level.
        if (item.subMenu != nullptr)
            describe (*item.subMenu, out, indent + "  ");
    }
}
} // namespace

juce::String getMidiFolder()
{
    return MidiManager::getMidiFolder().getFullPathName() + "/";
}
juce::String getSceneFolder()
{
    return MidiManager::getSceneFolder().getFullPathName() + "/";
}

namespace UiHooks
{
void showMenu (const juce::PopupMenu& menu, juce::PopupMenu::Options options, std::function<void (int)> onResult)
{
    // A non-empty hook receives the menu and the callback and decides when, or whether, to answer.
    if (auto& hook = menuHook())
    {
        hook (menu, options, std::move (onResult));
        return;
    }
    // The menu is shown from a copy, and the wrapper skips an empty callback.
    juce::PopupMenu (menu).showMenuAsync (options,
                                          [onResult = std::move (onResult)] (int result)
                                          {
                                              if (onResult)
                                                  onResult (result);
                                          });
}

void setMenuShower (MenuShower shower)
{
    menuHook() = std::move (shower);
}

int findMenuItem (const juce::PopupMenu& menu, const juce::String& text)
{
    // The iterator's second argument searches submenus too. Items that open a submenu are skipped,
    // and the first match in iteration order wins.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().subMenu == nullptr)
            return it.getItem().itemID;
    // 0 is also what a dismissed menu reports, so a missing item reads as no choice.
    return 0;
}

juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    describe (menu, out, {});
    return out;
}
} // namespace UiHooks

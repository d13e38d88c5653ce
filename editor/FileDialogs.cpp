#include "editor/FileDialogs.h"
#include "core/MidiManager.h"

namespace
{
UiHooks::Chooser& chooserHook()
{
    static UiHooks::Chooser hook;
    return hook;
}

UiHooks::MenuShower& menuHook()
{
    static UiHooks::MenuShower hook;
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

void describe (const juce::PopupMenu& menu, juce::StringArray& out, const juce::String& indent)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        if (item.isSeparator)
            out.add (indent + "-");
        else
            out.add (indent + (item.isTicked ? "[x] " : "") + item.text);
        if (item.subMenu != nullptr)
            describe (*item.subMenu, out, indent + "  ");
    }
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
void setChooser (Chooser chooser)
{
    chooserHook() = std::move (chooser);
}

void showMenu (const juce::PopupMenu& menu, juce::PopupMenu::Options options, std::function<void (int)> onResult)
{
    if (auto& hook = menuHook())
    {
        hook (menu, options, std::move (onResult));
        return;
    }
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
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().subMenu == nullptr)
            return it.getItem().itemID;
    return 0;
}

juce::StringArray describeMenu (const juce::PopupMenu& menu)
{
    juce::StringArray out;
    describe (menu, out, {});
    return out;
}
} // namespace UiHooks

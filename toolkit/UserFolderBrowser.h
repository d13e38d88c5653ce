#pragma once
// The folder-list button above the file browsers of the player and cabinet views: a menu with
// the factory folder, the user's own folders (kept in an XML file of the user data folder) and
// a submenu to add and remove them.
#include "toolkit/Buttons.h"
#include "toolkit/FileBrowser.h"
#include "toolkit/UserFolderList.h"

// What differs between the lists of the views.
struct UserFolderKind
{
    const char* caption;          // caption at construction and the factory menu item
    const char* listFileName;     // the list file in the user data folder
    const char* factorySubfolder; // below the shared data folder, ending with "/"
    const char* addItem;          // the submenu's add item
    const char* chooserTitle;     // title of the folder chooser
    bool menuAtLeastButtonWidth;  // the menu is at least as wide as the button
};

namespace UserFolderKinds
{
extern const UserFolderKind impulseResponses; // "UserIRFolders.xml"
extern const UserFolderKind neuralModels;     // "UserNAMFolders.xml"
} // namespace UserFolderKinds

class UserFolderBrowser : public KorvaneGUI::Widgets::Button
{
public:
    explicit UserFolderBrowser (const UserFolderKind& kind);
    ~UserFolderBrowser() override;

    // Any button: the menu (rebuilt when needed), shown asynchronously under the button.
    void mouseDown (const juce::MouseEvent& e) override;

    // Builds `menu` from the list file unless it is up to date.
    void generateMenu();
    // Asks for a folder and appends it to the list.
    void addIRFolder();
    // Re-reads the file, appends the folder (a dropped one) and writes the list.
    void reloadFolders (const juce::File& folder);
    void readFolderFile();
    void writeFolderList();
    void notifyFolderChosen (const juce::String& path);
    // The owning browser opened a folder: the caption shows its name (the factory caption for
    // the factory folder), currentFolder takes the path, the menu is to be rebuilt.
    void showFolder (const juce::String& path);

    juce::File factoryFolder() const;

    // A drop on a view that shows a file browser under this button: only the first path counts;
    // a folder opens and becomes a user folder; a file whose extension, lower-cased, is the
    // given one opens in its folder as if it had been clicked. Anything else is ignored.
    void openDroppedPath (const juce::StringArray& paths, FileBrowser& browser, const juce::String& extension);
    // The folder icon the views draw over the button's left end, never enlarged.
    void drawFolderIcon (juce::Graphics& g, const juce::Image& icon) const;

    const UserFolderKind& kind;
    juce::File listFile;
    juce::String currentFolder;
    std::function<void (juce::String)> onFolderChosen;
    juce::ValueTree folders { "Folders" };
    juce::PopupMenu menu;
    juce::Array<juce::File> userFolders;
    bool menuBuilt = false;

    // Colour of the menu items of folders that no longer exist, and what their text adds.
    static constexpr juce::uint32 missingColour = 0xff8a8a8a;
    static constexpr const char* missingSuffix = " (missing)";

    // Tells the user of a list that could not be written or was kept aside unread; by default
    // an asynchronous alert window.
    std::function<void (const juce::String& text)> showProblem = [] (const juce::String& text)
    { juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "User Folders", text); };

private:
    std::unique_ptr<juce::FileChooser> chooser;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UserFolderBrowser)
};

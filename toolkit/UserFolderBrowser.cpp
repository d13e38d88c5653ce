/*
 * A button that opens a popup menu of the factory folder and the user folders. The menu is built
 * lazily from the list file, and each folder item reports its path through onFolderChosen. The add
 * and remove items change userFolders and save it through UserFolderList::write. Saving and
 * showFolder both clear menuBuilt, so the next press rebuilds the menu. Dropped paths open in a
 * FileBrowser and, for folders, are appended to the stored list.
 */
#include "toolkit/UserFolderBrowser.h"
#include "base/DataFolders.h"
#include "base/SafeText.h"

namespace UserFolderKinds
{
// The two kinds differ only in their texts and list files, and only the IR kind widens its menu to
// the button's width.
const UserFolderKind impulseResponses { "Factory IRs",       "UserIRFolders.xml",  "IRs/",
                                        "Add IR Folder ...", "Add User IR Folder", true };
const UserFolderKind neuralModels { "Factory NAMs",       "UserNAMFolders.xml",  "NAMs/",
                                    "Add NAM Folder ...", "Add User NAM Folder", false };
} // namespace UserFolderKinds

//==============================================================================
UserFolderBrowser::UserFolderBrowser (const UserFolderKind& k)
    : KorvaneGUI::Widgets::Button (k.caption, "DownIcon.png", 4, 0.7f, 2, {}, juce::Justification::centred),
      kind (k),
      listFile (UserFolderList::listFileFor (k.listFileName))
{
    // An empty file counts as nothing to lose when UserFolderList loads it, so a later write
    // replaces it.
    if (! listFile.exists())
        listFile.create();
}

UserFolderBrowser::~UserFolderBrowser() = default;

juce::File UserFolderBrowser::factoryFolder() const
{
    return juce::File (getSharedDataFolder() + "/" + kind.factorySubfolder);
}

void UserFolderBrowser::mouseDown (const juce::MouseEvent&)
{
    // Rebuilds only after menuBuilt was cleared, so changes made to the list file elsewhere appear
    // only after a save or a showFolder.
    generateMenu();
    auto options = juce::PopupMenu::Options().withTargetComponent (this);
    if (kind.menuAtLeastButtonWidth)
        options = options.withMinimumWidth (getWidth());
    // The call returns at once, and the item lambdas run later with this captured.
    menu.showMenuAsync (options);
}

void UserFolderBrowser::readFolderFile()
{
    // A missing or unreadable file leaves the last tree that loaded in use; folders starts as an
    // empty "Folders" tree.
    auto tree = UserFolderList::readTree (listFile);
    if (tree.isValid())
        folders = tree;
}

void UserFolderBrowser::generateMenu()
{
    if (menuBuilt)
        return;
    readFolderFile();
    userFolders = UserFolderList::foldersOf (folders);

    juce::PopupMenu sub;
    sub.addItem (kind.addItem, [this] { addIRFolder(); });
    if (! userFolders.isEmpty())
    {
        // A relative currentFolder adds an entry with an empty path.
        if (currentFolder.isNotEmpty())
            sub.addItem ("Add Current Folder",
                         [this]
                         {
                             userFolders.add (juce::File::isAbsolutePath (currentFolder) ? juce::File (currentFolder)
                                                                                         : juce::File());
                             writeFolderList();
                         });
        sub.addSeparator();
        // Each remove item captures its folder by value and removes the first entry with a
        // case-insensitively equal path, so only one of two duplicates goes per choice.
        for (const auto& folder : userFolders)
            sub.addItem ("Remove " + folder.getFileNameWithoutExtension(),
                         [this, folder]
                         {
                             for (int i = 0; i < userFolders.size(); ++i)
                                 if (userFolders[i].getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
                                 {
                                     userFolders.remove (i);
                                     writeFolderList();
                                     return;
                                 }
                         });
    }

    // Cleared before refilling so that items from the previous build do not pile up.
    menu.clear();
    menu.addItem (kind.caption, [this] { notifyFolderChosen (factoryFolder().getFullPathName()); });
    menu.addSeparator();
    menu.addSubMenu ("Add/Remove User Folders", sub, true);
    if (! userFolders.isEmpty())
    {
        menu.addSeparator();
        for (const auto& folder : userFolders)
        {
            juce::PopupMenu::Item item (folder.getFileNameWithoutExtension());
            // A folder that is gone stays listed, dimmed and marked, and can still be chosen.
            if (! folder.isDirectory())
            {
                item.text << missingSuffix;
                item.colour = juce::Colour (missingColour);
            }
            // The path is captured as text when the menu is built, so the item opens that path
            // even if the list changes before it is chosen.
            item.action = [this, path = folder.getFullPathName()] { notifyFolderChosen (path); };
            menu.addItem (std::move (item));
        }
    }
    menuBuilt = true;
}

void UserFolderBrowser::addIRFolder()
{
    // Kept in a member because launchAsync returns before the user answers; a new request destroys
    // the previous chooser.
    chooser = std::make_unique<juce::FileChooser> (kind.chooserTitle,
                                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                                   "", true);
    // SafePointer becomes null if the button is deleted before the answer, and the callback then
    // does nothing; a cancelled chooser has no results and adds nothing.
    juce::Component::SafePointer<UserFolderBrowser> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [self] (const juce::FileChooser& c)
                          {
                              if (self == nullptr || c.getResults().isEmpty())
                                  return;
                              self->userFolders.add (c.getResult());
                              self->writeFolderList();
                          });
}

void UserFolderBrowser::reloadFolders (const juce::File& folder)
{
    // Reading first makes the dropped folder go after the list as it is stored; a folder that is
    // already listed is added again.
    readFolderFile();
    userFolders = UserFolderList::foldersOf (folders);
    userFolders.add (folder);
    writeFolderList();
}

void UserFolderBrowser::writeFolderList()
{
    juce::File keptAside;
    // A failed write keeps the change in memory only.
    if (UserFolderList::write (listFile, userFolders, &keptAside) && keptAside != juce::File())
        showProblem ("The list of user folders could not be read. It was kept as\n" + keptAside.getFullPathName()
                     + "\nand a new list was started.");
    // Cleared even when the write fails, so the next press rebuilds the menu.
    menuBuilt = false;
}

void UserFolderBrowser::notifyFolderChosen (const juce::String& path)
{
    if (onFolderChosen)
        onFolderChosen (path);
}

void UserFolderBrowser::showFolder (const juce::String& path)
{
    // The factory folder keeps the factory caption; any other shows its name.
    const auto folder = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    // The name loses everything from its last dot, e.g. a folder "/x/Cabs.v2" shows "Cabs".
    setText (folder == factoryFolder() ? juce::String (kind.caption) : folder.getFileNameWithoutExtension(),
             juce::Justification::centred);
    currentFolder = path;
    // currentFolder decides whether the submenu offers "Add Current Folder", so the menu must be
    // rebuilt.
    menuBuilt = false;
    repaint();
}

void UserFolderBrowser::openDroppedPath (const juce::StringArray& paths, FileBrowser& browser,
                                         const juce::String& extension)
{
    // An empty or relative first path is ignored, so no File is ever built from a relative path.
    if (paths.isEmpty() || ! juce::File::isAbsolutePath (paths[0]))
        return;
    const juce::File first (paths[0]);
    if (first.isDirectory())
    {
        browser.readFolder (first.getFullPathName());
        reloadFolders (first);
    }
    else if (first.getFileExtension().toLowerCase() == extension)
    {
        // The folder is read first so that the entry exists when it is selected and opened.
        browser.readFolder (first.getParentDirectory().getFullPathName());
        browser.selectEntry (first); // shown as clicked; the arrows go on from it
        browser.openEntry (first);
    }
}

void UserFolderBrowser::drawFolderIcon (juce::Graphics& g, const juce::Image& icon) const
{
    if (! icon.isValid())
        return;
    const auto b = getBounds();
    // For example, a height of 20 gives iconWidth 30, so the icon is drawn within 18 by 8 at (x -
    // 1, y + 4); heights of 12 or less give no area. getBounds is the button's position in its
    // parent, so g is the parent's context.
    const int iconWidth = (int) ((float) b.getHeight() * 1.5f);
    g.drawImageWithin (icon, b.getX() - 1, b.getY() + 4, iconWidth <= 12 ? 0 : iconWidth - 12,
                       b.getHeight() <= 12 ? 0 : b.getHeight() - 12,
                       juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
}

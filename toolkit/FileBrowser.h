#pragma once
#include "base/FolderWalk.h"
#include "toolkit/Buttons.h"
#include <map>

// One row of the file browser: the parent-folder row, a folder or a file.
class FileBrowserItem : public juce::Component
{
public:
    FileBrowserItem (const juce::File& entry, bool striped, bool isBackEntry);
    ~FileBrowserItem() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The row's fill colour in its current state.
    juce::Colour fillColour() const;

    juce::File file;
    bool striped = false;
    bool selected = false;
    bool isBackEntry = false;
    bool hovered = false;
    juce::Image icon;
    std::function<void()> onOpen;
    std::function<void()> onSelect;
};

// One folder as the browser lists it: its sub-folders, then its files of one extension (all files
// when the extension contains "*"), each group in name order (upper case, then as written);
// hidden entries left out. The extension is matched exactly, case included, as file names on
// Linux are.
struct FolderListing
{
    juce::Array<juce::File> folders, files;

    static FolderListing read (const juce::File& folder, const juce::String& extension);
    // The browser's order of two names of one folder.
    static int compareNames (const juce::String& a, const juce::String& b);
};

// The files the browser lists below a few roots, stepped through one after another in the order
// it lists them: in each folder first its sub-folders (each with all below it), then its files;
// the roots one after another, the last followed by the first. Each folder is read once, when
// first needed, and then kept: one ListedFiles serves one round of steps. A link to a folder that
// holds the one it lies in is not followed; the depth and the folders and names read are bounded.
class ListedFiles
{
public:
    ListedFiles (const juce::Array<juce::File>& roots, const juce::String& extension);

    // The listed file after (direction > 0) or before (direction < 0) the place that `from`
    // takes, took or would take in the lists (a file gone or come since stands where the browser
    // would list it; a folder gone since, where that folder stood). A place below no root steps
    // through the folder it lies in. None when nothing is listed.
    juce::File step (const juce::File& from, int direction);
    // The first file listed below the root; none when it lists none.
    juce::File first (const juce::File& root);

    FolderWalk::Limits limits;

private:
    const FolderListing& listingOf (const juce::File& folder);
    // The first (direction > 0) or last file listed below the folder; `held` are the real
    // folders it lies in.
    juce::File edgeFile (const juce::File& folder, int direction, juce::StringArray& held);

    juce::Array<juce::File> roots;
    juce::String extension;
    std::map<juce::String, FolderListing> listings;
    int entriesRead = 0;
};

// A one-folder browser: the parent row, then the rows of the folder's listing (FolderListing).
class FileBrowser : public juce::Component
{
public:
    FileBrowser (const juce::String& folder, const juce::String& extension);
    ~FileBrowser() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    void readFolder (const juce::String& path);
    void openEntry (const juce::File& entry);
    // Selects the entry's row (clearing the others) without opening it and scrolls it into
    // view, so the arrows go on from there; false when the shown folder lists no such entry.
    bool selectEntry (const juce::File& entry);
    void selectNext();
    void selectPrevious();
    void layoutItems();

    juce::String folder;
    juce::String extension;
    std::function<void (const juce::File&)> onFileChosen;
    juce::String currentFolder;
    std::function<void (const juce::String&)> onFolderChanged;
    juce::Viewport viewport;
    juce::Component list;
    KorvaneGUI::Widgets::Button nextButton, previousButton;
    juce::OwnedArray<FileBrowserItem> items;
    juce::Array<juce::File> files;
    juce::Array<juce::File> folders;

private:
    void selectRow (int index);
    int firstSelected() const;
};

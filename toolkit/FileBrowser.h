#pragma once
#include "toolkit/Buttons.h"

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

// A one-folder browser: the parent row, the sub-folders, then the files of one extension (all
// files when the extension contains "*"), hidden entries left out. The extension is matched
// exactly, case included, as file names on Linux are.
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

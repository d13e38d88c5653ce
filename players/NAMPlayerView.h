#pragma once
// The neural model player's view: the folder-list button ("UserNAMFolders.xml"), a list of the
// ".nam" files of the shown folder, five knobs, the model caption with the loader's message for
// a refused file, and the model's information and metadata. Takes drops of ".nam" files and folders.
#include "gui/toolkit/SimpleListBox.h"
#include "gui/toolkit/VectorKnob.h"
#include "players/NAMPlayer.h"

namespace NAMPlayer
{
// The user folder list kept in an XML file of the user data folder: root "Folders", one "IR"
// child per folder with "name" and "path"; written whole with CR LF line ends.
struct UserFolderList
{
    static juce::File listFileFor (const juce::String& fileName);
    // The listed folders in order; a missing, broken or foreign file gives none.
    static juce::Array<juce::File> read (const juce::File& listFile);
    static bool write (const juce::File& listFile, const juce::Array<juce::File>& folders);
};

// The folder-list button: factory folder, user folders (missing ones marked), add and remove.
class FolderBrowser : public juce::TextButton
{
public:
    FolderBrowser();
    void generateMenu();
    void addIRFolder();
    // Appends a folder (a dropped one) to the list read afresh, and writes it.
    void reloadFolders (const juce::File& folder);
    void writeFolderList();
    void notifyFolderChosen (const juce::String& path);
    static juce::File factoryFolder();

    juce::File listFile;
    juce::String currentFolder;
    std::function<void (juce::String)> onFolderChosen;
    juce::PopupMenu menu;
    juce::Array<juce::File> userFolders;
    bool menuBuilt = false;

private:
    std::unique_ptr<juce::FileChooser> chooser;
};

class NAMPlayerComponent : public juce::Component, private juce::Timer, public juce::FileDragAndDropTarget,
                           private juce::ListBoxModel
{
public:
    explicit NAMPlayerComponent (NAMPlayerInternalProcessor& player);
    ~NAMPlayerComponent() override;

    // Appends the lines of a metadata object: sub-objects by key (those with "date" in the key
    // left out), "loudness" as "normalized", "gain" keys hidden, "_" shown as " ", no quotes.
    static void formatModelMetadata (juce::StringArray& lines, const nlohmann::json& value);

    // Shows a folder's ".nam" files.
    void readFolder (const juce::File& folder);
    // Loads a model file into the player; a refused file leaves the player as it was and shows why.
    bool loadFile (const juce::File& file);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray&, int, int) override;
    void fileDragExit (const juce::StringArray&) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool dragOver = false;
    juce::String shownStatus;
    juce::Rectangle<int> frameArea, metaArea;
    juce::StringArray displayLines;
    juce::File shownFolder;
    juce::Array<juce::File> files;
    juce::ListBox fileList { "NAM files", this };
    juce::Label modelCaption, errorLabel;
    FolderBrowser folderButton;
    juce::TextButton getMoreButton { "Get More NAMs" };
    std::array<KorvaneGUI::Widgets::VectorKnob, 5> knobs;
    std::array<juce::Label, 5> labels;
    SimpleListBox metadataList;
    NAMPlayerInternalProcessor& player;

private:
    int getNumRows() override { return files.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void timerCallback() override;
    void showModel();
};
} // namespace NAMPlayer

#pragma once
// The neural model player's view: the folder-list button ("UserNAMFolders.xml"), a browser of
// the ".nam" files of the shown folder with its arrows, five knobs, the model caption with the
// loader's message for a refused file, and the model's information and metadata. Takes drops
// of ".nam" files and folders.
#include "toolkit/FileBrowser.h"
#include "toolkit/FileDropTarget.h"
#include "toolkit/Meters.h"
#include "toolkit/SimpleListBox.h"
#include "toolkit/UserFolderBrowser.h"
#include "toolkit/VectorKnob.h"
#include "players/NAMPlayer.h"

namespace NAMPlayer
{
// The neural model folder list ("UserNAMFolders.xml").
class FolderBrowser : public UserFolderBrowser
{
public:
    FolderBrowser() : UserFolderBrowser (UserFolderKinds::neuralModels) {}
};

// The view's knob: the vector knob's drawing in the view's blue.
class NAMKnob : public KorvaneGUI::Widgets::VectorKnob
{
public:
    void paint (juce::Graphics& g) override;
};

class NAMPlayerComponent : public juce::Component, private juce::Timer, public FileDropTarget
{
public:
    // Where "Get More NAMs" leads.
    static constexpr const char* modelPageUrl = "https://korvane.example/nam-models";

    explicit NAMPlayerComponent (NAMPlayerInternalProcessor& player);
    ~NAMPlayerComponent() override;

    // Appends the lines of a metadata object: sub-objects by key (those with "date" in the key
    // left out), "loudness" as "normalized", "gain" keys hidden, "_" shown as " ", no quotes.
    static void formatModelMetadata (juce::StringArray& lines, const nlohmann::json& value);

    // Loads a model file into the player; a refused file leaves the player as it was and shows why.
    bool loadFile (const juce::File& file);

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void filesDropped (const juce::StringArray& files, int x, int y) override;

    juce::String shownStatus;
    juce::Rectangle<int> frameArea, metaArea;
    juce::StringArray displayLines;
    juce::Image folderIcon;
    FileBrowser fileBrowser;
    KorvaneGUI::Widgets::Button modelCaption;
    juce::Label errorLabel;
    FolderBrowser folderButton;
    juce::TextButton getMoreButton { "Get More NAMs" };
    std::array<NAMKnob, 5> knobs;
    std::array<KorvaneGUI::Widgets::TextLabel, 5> labels { { { "Gain", juce::Justification::centred, 14 },
                                                             { "Bass", juce::Justification::centred, 14 },
                                                             { "Mid", juce::Justification::centred, 14 },
                                                             { "Treble", juce::Justification::centred, 14 },
                                                             { "Level", juce::Justification::centred, 14 } } };
    SimpleListBox metadataList;
    NAMPlayerInternalProcessor& player;

private:
    void timerCallback() override;
    void showModel();
};
} // namespace NAMPlayer

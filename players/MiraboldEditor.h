#pragma once
// The capture player's editor: top bar (search, filter, group, settings), the capture browser,
// the processor's knob and info panels, the settings menu and the capture pack installer.
#include "toolkit/FileDropTarget.h"
#include "players/Mirabold.h"

namespace ProfilingPlayerGUI
{
// The two colours of the editor's buttons and group box.
struct Colouring
{
    juce::Colour highlightColour { juce::Colours::white };
    juce::Colour accentColour { ProfilingPlayerGUI::accentColour };
};

class SnapshotButton : public juce::TextButton, public Colouring
{
public:
    SnapshotButton (const juce::String& text, int height) : juce::TextButton (text), fontHeight (height) {}
    void paintButton (juce::Graphics& g, bool over, bool down) override;
    int fontHeight;
};

class SnapshotComboBox : public juce::ComboBox, public Colouring
{
public:
    void paint (juce::Graphics& g) override;
};

namespace AmpPlayerGUI
{
class TextLabel : public juce::Component
{
public:
    TextLabel (const juce::String& t, int just, bool under) : justification (just), text (t), underline (under) {}
    void paint (juce::Graphics& g) override;
    int justification; // 0 left, 1 centred, 2 or more right
    juce::String text;
    bool underline;
};
} // namespace AmpPlayerGUI

class RealPlayerEditor : public juce::Component, public FileDropTarget
{
public:
    // Where "Get More Snapshot Packs" leads.
    static constexpr const char* packPageUrl = "https://korvane.example/snapshot-packs";

    explicit RealPlayerEditor (RealPlayerProcessor& processor);
    ~RealPlayerEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void genMenu();

    // Pack installs: from a file, from memory (the embedded base pack), from the chooser. Each
    // runs on the install job's thread with a progress bar over the browser; its completion
    // sets lastInstall and rescans the browser (a file that does not open does neither).
    void extract (const juce::File& packFile);
    void extractFromMemory (const juce::MemoryBlock& pack);
    void installClick();

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    juce::Rectangle<int> bounds;
    SnapshotComboBox groupBox;
    juce::TextEditor searchBox;
    ProfileComponentViewer browser;
    SnapshotButton settingsButton { "Settings ...", 14 };
    SnapshotButton filterButton { "+", 16 };
    juce::PopupMenu settingsMenu;
    std::unique_ptr<juce::FileChooser> packChooser;
    AmpPlayerGUI::TextLabel searchLabel { "Search", 1, false };
    AmpPlayerGUI::TextLabel groupLabel { "Group", 1, false };
    RealPlayerProcessor& processor;
    // The outcome of the last install (nothing shown; kept for inspection).
    PackInstallResult lastInstall;
    double installProgress = 0.0;
    juce::ProgressBar installBar { installProgress };
    PackInstallJob installs;

private:
    void postRescan();
    void startInstall (std::function<std::unique_ptr<juce::InputStream>()> open);
};
} // namespace ProfilingPlayerGUI

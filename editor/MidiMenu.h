#pragma once
#include "core/MidiManager.h"
#include "toolkit/Buttons.h"
#include "toolkit/ShowingWatcher.h"
#include "base/MessageWaker.h"

// The MIDI number a row shows: the number, or "-" when none is assigned.
juce::String midiNumberText (int number);

class MidiMenuItemBase : public juce::Component
{
public:
    std::function<void (MidiMenuItemBase&)> onRemove, onAdd;
};

class MidiMenuHeader : public MidiMenuItemBase
{
public:
    explicit MidiMenuHeader (const juce::String& t) : title (t) {}
    void paint (juce::Graphics&) override;
    juce::String title;
};

// A row that chooses a parameter (or a preset file) and learns its MIDI number.
class MidiMenuItem : public MidiMenuItemBase, private juce::Timer
{
public:
    explicit MidiMenuItem (MidiManager& manager);
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void createMenu();
    void choose (const juce::String& label);
    void startLearning();
    juce::String caption() const { return chooserButton.caption; }
    int shownNumber() const;
    void timerCallback() override;

    MidiManager& midiManager;
    juce::PopupMenu menu;
    KorvaneGUI::Widgets::Button chooserButton, removeButton, learnButton;
};

class MidiMenuPresetItem : public MidiMenuItemBase, private juce::Timer
{
public:
    explicit MidiMenuPresetItem (MidiManager& manager);
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void selectPreset();
    void _selectPreset (const juce::String& folder);
    // Takes a chosen preset path; false (nothing changed) for one that is not an absolute path
    // of an existing ".kvpreset" file.
    bool choosePath (const juce::String& path);
    void startLearning();
    void timerCallback() override;

    MidiManager& midiManager;
    MidiScene scene;
    KorvaneGUI::Widgets::Button chooserButton, removeButton, learnButton;
};

class MidiMenuFooter : public MidiMenuItemBase
{
public:
    explicit MidiMenuFooter (bool presets);
    void resized() override;
    const bool forPresets;
    KorvaneGUI::Widgets::Button addButton;
};

// The MIDI window: parameter rows and preset-switch rows with learn, and the file menu.
class MidiMenu : public juce::Component, private KorvaneBase::MessageWaker::Client
{
public:
    explicit MidiMenu (MidiManager& manager);
    ~MidiMenu() override;

    void generate();
    void layoutRows();
    void callMenu();
    void menuAction (int action);
    void paint (juce::Graphics&) override;
    void resized() override;
    // Rebuilds the rows when the manager says its assignments changed (no timer: a load posts
    // the message thread's waker, and the window looks again when it comes on the screen).
    void refresh();

    MidiManager& midiManager;
    juce::Viewport viewport;
    juce::Component container;
    juce::OwnedArray<MidiMenuItemBase> rows;
    juce::TextButton menuButton { "Menu" };

private:
    void removeRow (MidiMenuItemBase& row);
    void addRow (MidiMenuItemBase& footer);
    void handleWake() override { refresh(); }
    KorvaneGUI::ShowingWatcher showing { *this, [this] (bool on)
                                         {
                                             if (on)
                                                 refresh();
                                         } };
};

#pragma once
#include "editor/EditorBars.h"
#include "editor/FileBrowser.h"
#include "editor/MidiMenu.h"
#include "editor/ToolWindows.h"

// The one floating window over the editor: a child of the editor's canvas, never a desktop window.
class FloatingWindow : public juce::DocumentWindow
{
public:
    FloatingWindow();
    void closeButtonPressed() override
    {
        if (onClose)
            onClose();
    }
    // A window inside the editor: its close button works whether or not it counts as the active
    // window. (Opened from a popup menu, it is often not: the menu's dismissal hands the focus
    // back to the application's window, and an inactive window's title-bar buttons take no click.)
    void activeWindowStatusChanged() override;
    std::function<void()> onClose;
};

// The header's menu pages and tool windows.
class MainMenu
{
public:
    MainMenu (HeaderComponent& header, juce::Component& content);
    ~MainMenu();

    void addParameter (juce::RangedAudioParameter& routing);
    void callMenu (int page);
    void setTuner (std::atomic<float>& frequency, std::atomic<bool>& enabled);
    void setCalibrator (Calibrator& calibrator);
    void setSlots (juce::OwnedArray<Vessimov2::Vessimo>* pedals, Vessimov2::Vessimo* amp,
                   juce::OwnedArray<Vessimov2::Vessimo>* racks);
    void setMidiManager (MidiManager& manager);
    void setPresetManager (PresetManager& manager);
    void showWindow (int id);
    void closeWindow();

    // The page as built at this moment (what callMenu shows); the action runs for a chosen id.
    juce::PopupMenu buildPage (int page, std::function<void (int)>& action);
    // The actions of a page's items, in item order.
    using MenuActions = std::vector<std::function<void()>>;

    static constexpr const char* manualAddress = "https://korvane.com/rigmora/manual";

    HeaderComponent& header;
    juce::Component& content;
    int routing = 3;
    std::unique_ptr<juce::ParameterAttachment> routingAttachment;
    juce::String presetText { "POOP" };
    int presetNumber = 0;
    // The y (in the content) that floating windows end above; 0: the content's bottom.
    int windowFloor = 0;
    juce::OwnedArray<Vessimov2::Vessimo>* pedalSlots = nullptr;
    juce::OwnedArray<Vessimov2::Vessimo>* rackSlots = nullptr;
    Vessimov2::Vessimo* ampSlot = nullptr;
    std::atomic<bool>* tunerEnabled = nullptr;
    std::unique_ptr<TunerGUI> tuner;
    std::unique_ptr<CalibratorGUI> calibratorWindow;
    std::unique_ptr<MidiMenu> midiMenu;
    std::unique_ptr<PresetBrowser> presetBrowser;
    FloatingWindow window;
    AboutBox aboutBox;
    ParameterListComponent moduleSettings;

private:
    juce::Component* buttonForPage (int page) const;
    void addRoutingPage (juce::PopupMenu& menu, MenuActions& actions);
    void addQualityPage (juce::PopupMenu& menu, MenuActions& actions);
    void addHelpPage (juce::PopupMenu& menu, MenuActions& actions);
    void addSettingsPage (juce::PopupMenu& menu, MenuActions& actions);
    void importCabPack();
};

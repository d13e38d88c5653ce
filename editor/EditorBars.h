#pragma once
#include "core/PluginProcessor.h"
#include "editor/GearMenu.h"
#include "toolkit/Buttons.h"
#include "toolkit/Meters.h"
#include "toolkit/VectorKnob.h"

// A group of components shown in one view only.
class ViewSetHelper
{
public:
    virtual ~ViewSetHelper() = default;
    virtual void setView (int view) = 0;
};

// Which of the four views shows (0 pedals, 1 amp, 2 cabs, 3 rack), where the gear menu opens
// and which slot receives its choice.
class ViewAndMenuController
{
public:
    struct MenuPosition
    {
        int dx, dy, dw;
    };

    ViewAndMenuController();

    void setMenu (AmpMenu* menu);
    void setMenuButton (int kind, int index, juce::Button* button);
    void setViewButton (int view, juce::Button* button);
    void addViewComponent (juce::Component* component, int view);
    void switchView (int view);
    void openMenu (int kind, int index);
    void loadChosenGear (const juce::String& gearId);

    // The slot of a kind (0 amp, 1 pedal, 2 rack, 3 cab) and index; null when missing.
    Vessimov2::Vessimo* slotFor (int kind, int index) const;

    juce::Array<MenuPosition> menuPositions;
    int* viewTarget = nullptr;
    int currentView = 1;
    juce::Array<juce::Component*> viewComponents;
    juce::Array<ViewSetHelper*> viewSets;
    juce::Array<int> viewComponentIds;
    AmpMenu* menu = nullptr;
    Vessimov2::Vessimo* ampSlot = nullptr;
    juce::OwnedArray<Vessimov2::Vessimo>* pedalSlots = nullptr;
    juce::OwnedArray<Vessimov2::Vessimo>* fxSlots = nullptr;
    juce::OwnedArray<Vessimov2::Vessimo>* cabSlots = nullptr;
    int menuType = -1; // none before the first opening
    int menuIndex = 0;
    std::function<void (int)> onViewChanged;
};

// The bottom bar: the four view buttons, which also show and (on a double click) toggle the
// section switches, and the amp selector with its arrows.
class FooterComponent : public juce::Component, public VessimoCommunicator
{
public:
    explicit FooterComponent (ViewAndMenuController& controller);
    ~FooterComponent() override;

    void setParameterManager (KorvaneBase::ParameterManager* manager);
    void rebuildAmpList();
    void sectionChanged (int section, float value);
    void viewChanged (int view);
    void stepAmp (int direction);

    int getIndex() override { return -1; }
    void setName (const juce::String& name) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr juce::uint32 tint = 0xffdc8931;

    ViewAndMenuController& viewController;
    KorvaneBase::ParameterManager* parameterManager = nullptr;
    std::unique_ptr<juce::ParameterAttachment> sectionAttachments[4];
    int sectionOn[4] = { 1, 1, 1, 1 };
    int currentView = 1;
    std::function<void (int, float)> onSectionChanged;
    juce::Array<GearCatalogueEntry> ampCatalogue;
    juce::Array<GearCatalogueEntry> ampList;
    KorvaneGUI::Widgets::Button pedalButton, ampButton, cabButton, fxButton;
    KorvaneGUI::Widgets::Button ampNameButton;
    KorvaneGUI::Widgets::Button nextButton, previousButton;
    Vessimov2::Vessimo* ampSlot = nullptr;

    KorvaneGUI::Widgets::Button& viewButton (int view);

private:
    void updateButtons();
};

// The top bar: IN, GATE and OUT knobs, the level meters, the preset name with its arrows and
// the icon buttons of the main menu.
class HeaderComponent : public juce::Component, private juce::Timer, private KorvaneBase::MessageWaker::Client
{
public:
    HeaderComponent (juce::StringArray& presetNames, juce::Array<juce::File>& presetFiles,
                     std::atomic<bool>& presetListReady);
    ~HeaderComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    // The arrows: the next or previous preset as the preset browser lists the files now (user
    // presets, then factory presets), from the preset loaded now, whose file may be gone or have
    // come since the preset list was read; files that do not load are stepped over.
    void nextPreset();
    void previousPreset();
    // The folder of the preset loaded now: its file's, else that of the listed preset of its name;
    // none when neither is known.
    juce::File currentPresetFolder() const;
    // One tick of the timer (public for tests): 30 Hz while the meters or the preset name change.
    // After a second without change the timer stops and the header rests: the level watches are
    // armed, and a wake of the MessageWaker (a level that would look different, a new preset
    // name) looks again and starts the timer when anything changed.
    void timerCallback() override;
    static constexpr int activeRateHz = 30;
    bool isResting() const { return ! isTimerRunning(); }
    int getTickRateHz() const { return isTimerRunning() ? 1000 / juce::jmax (1, getTimerInterval()) : 0; }

    juce::String shownPresetName;
    KorvaneGUI::Widgets::VectorKnob inKnob, gateKnob, outKnob;
    KorvaneGUI::Widgets::TextLabel inCaption { "IN", juce::Justification::centredLeft, 15 };
    KorvaneGUI::Widgets::TextLabel gateCaption { "GATE", juce::Justification::centredLeft, 15 };
    KorvaneGUI::Widgets::TextLabel outCaption { "OUT", juce::Justification::centredLeft, 15 };
    KorvaneGUI::Widgets::Button jackButton, tunerButton, midiButton, arrowF, arrowB, hqButton, wideButton, helpButton,
        cogButton, presetsButton;
    KorvaneGUI::Widgets::VectorMeter inputMeter, outputMeter;
    std::atomic<float>* inputLevel = nullptr;
    std::atomic<float>* outputLevel = nullptr;
    KorvaneBase::LevelWatch* inputWatch = nullptr;
    KorvaneBase::LevelWatch* outputWatch = nullptr;
    juce::Array<juce::File>& presetFiles;
    juce::StringArray& presetNames;
    std::atomic<bool>& presetListReady;
    bool arrowsShown = false;
    PresetManager* presetManager = nullptr;

private:
    // The loaded preset's file, else the listed file of the shown name; none when neither is known.
    juce::File shownPresetFile() const;
    // 1 steps to the next preset, -1 to the previous one; both wrap. With no preset known (a
    // fresh start shows "PRESETS") either starts at the first factory preset, else the first one.
    void stepPreset (int direction);
    // Takes the preset name and the levels; true when anything changed.
    bool look();
    void rest();
    void handleWake() override;
    int quietTicks = 0;
};

// The editor's design-size canvas; paints the background gradients.
class GradientComponent : public juce::Component
{
public:
    GradientComponent() { setOpaque (true); }
    void paint (juce::Graphics& g) override;
};

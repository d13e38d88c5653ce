#pragma once
#include "core/PluginProcessor.h"
#include "gui/toolkit/Buttons.h"
#include "gui/toolkit/Meters.h"
#include "gui/toolkit/VectorKnob.h"

// One row of the gear catalogue: display name, gear id ("info" marks a header row), search
// text, icon name and icon.
struct GearCatalogueEntry
{
    juce::String displayName, gearId, searchText, iconName;
    juce::Image icon;
};

// A group of components shown in one view only.
class ViewSetHelper
{
public:
    virtual ~ViewSetHelper() = default;
    virtual void setView (int view) = 0;
};

// The gear catalogue menu's place in the editor. Until the full catalogue exists it lists the
// amplifiers (and "None" for the other slots) in a popup and hands the choice to onChoose.
class AmpMenu : public juce::Component
{
public:
    explicit AmpMenu (IconCache& cache);

    // Marks the list for the slot kind ("ampArray", "pedalArray", "fxArray", "cabArray") and the
    // name of the slot's current gear; the list is shown when the menu becomes visible.
    void reloadMenu (const juce::String& listKey, const juce::String& currentName);
    void visibilityChanged() override;

    // The amplifier models with their display names, in table order (made once per process).
    static const juce::Array<GearCatalogueEntry>& ampCatalogue();

    IconCache& iconCache;
    GraphicsStore* graphicsStore = nullptr;
    juce::Array<GearCatalogueEntry> ampArray;
    int menuOffsetX = 0, menuOffsetY = 0, menuWidthAdjust = 0;
    bool menuLoaded = false;
    std::function<void (const juce::String&)> onChoose;
    juce::String listKey, currentName;
    int rebuilds = 0; // list builds asked for since construction

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmpMenu)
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

    void setParameterManager (KorvaneGUI::ParameterManager* manager);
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
    KorvaneGUI::ParameterManager* parameterManager = nullptr;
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
class HeaderComponent : public juce::Component, private juce::Timer
{
public:
    HeaderComponent (juce::StringArray& presetNames, juce::Array<juce::File>& presetFiles, std::atomic<bool>& presetListReady);
    ~HeaderComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void nextPreset();
    void previousPreset();
    void updatePresetFolder();
    // One tick of the 30 Hz timer (public for tests).
    void timerCallback() override;

    juce::File presetFolder;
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
    juce::Array<juce::File>& presetFiles;
    juce::StringArray& presetNames;
    std::atomic<bool>& presetListReady;
    bool arrowsShown = false;
    PresetManager* presetManager = nullptr;

private:
    int shownPresetIndex() const;
    void loadPresetAt (int index);
};

// The editor's design-size canvas; paints the background gradients.
class GradientComponent : public juce::Component
{
public:
    GradientComponent() { setOpaque (true); }
    void paint (juce::Graphics& g) override;
};

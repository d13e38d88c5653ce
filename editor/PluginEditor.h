#pragma once
#include "core/PluginProcessor.h"
#include "editor/DeviceNotice.h"
#include "editor/MainMenu.h"
#include "editor/SlotRows.h"
#include "toolkit/NativeTheme.h"
#include "toolkit/TempoControl.h"

// The processor's editor: the whole rig on one canvas of design size 922 x 518, scaled
// uniformly into the window. Header and footer bars, the rows of slot tiles, the amp panel,
// the cab mix slider and, in the standalone application, the tempo control.
class Vessimov2AudioProcessorEditor : public juce::AudioProcessorEditor,
                                      public juce::DragAndDropContainer,
                                      public KorvaneGUI::Widgets::MainEditor,
                                      private juce::Timer
{
public:
    explicit Vessimov2AudioProcessorEditor (Vessimov2AudioProcessor& processor);
    ~Vessimov2AudioProcessorEditor() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void handleCommand (int command) override;
    void installFile (const juce::String& fullPath) override;

    void sectionChanged (int section, float value);
    void stepCab (DraggableHolder& tile, int slotIndex, int direction);
    // The "Reset Size" action: back to the design size.
    void resetSize() { setSize (designWidth, designHeight); }

    static constexpr int designWidth = 922;
    static constexpr int designHeight = 518;
    static constexpr int minWidth = 230, minHeight = 129, maxWidth = 7376, maxHeight = 4144;
    // The no-device notice's distance from the canvas's right edge (the window's 18 px resize
    // corner lies there) and from its bottom edge.
    static constexpr int noticeCornerGap = 20, noticeBottomGap = 2;

    // Makes createEditor build this editor.
    static void install();

    using MySharedLnF = NativeGUI::SharedTheme;

private:
    void timerCallback() override;
    void bindControls();
    void buildCanvas();
    void connectViews();
    void buildMainMenu();

    // Declared first so that it goes last: the children draw with it until they are gone.
    std::shared_ptr<MySharedLnF> theme;
    Vessimov2AudioProcessor& processor;

public:
    bool cabArrowsPending = true;
    juce::Component ampHolder;
    HeaderComponent header;
    AmpMenu gearMenu;
    ViewAndMenuController viewController;
    FooterComponent footer;
    KorvaneGUI::Widgets::PopupManager* popupManager = nullptr;
    GradientComponent content;
    HolderCreator pedalRow, rackRow, cabRow;
    TempoControl tempoControl;
    KorvaneGUI::Widgets::VectorSlider cabMixSlider;
    // Shown while the standalone application has no audio device open.
    DeviceNotice deviceNotice;
    // The header's menus and tool windows; made last, gone first.
    std::unique_ptr<MainMenu> mainMenu;

private:
    juce::OwnedArray<juce::Component> retiredComponents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Vessimov2AudioProcessorEditor)
};

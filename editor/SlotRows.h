#pragma once
#include "editor/EditorBars.h"
#include "toolkit/Background.h"

// The tile of one gear slot: the slot's panel above a strip with the power and name buttons
// (and, on cabinet tiles, two arrows). Every tile is a drop target: a pedal or rack slot
// dropped on another tile of its row exchanges the gear of the two slots.
class DraggableHolder : public KorvaneGUI::Widgets::Background,
                        public juce::DragAndDropTarget,
                        public VessimoCommunicator
{
public:
    explicit DraggableHolder (int type);
    ~DraggableHolder() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override {}
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails& details) override;

    int getIndex() override { return index; }
    void setName (const juce::String& name) override;

    void showArrows();
    static void swapSlots (ViewAndMenuController* owner, int sourceIndex, int targetIndex, int type);
    // The right-button menu of the power button (empty when the gear has no "power").
    juce::PopupMenu createPowerMenu();

    KorvaneGUI::Widgets::Button nameButton, powerButton, nextButton, previousButton;
    juce::Component slotArea;
    bool highlighted = false;
    int index = -1;
    const int type;
    int arrowMode = 0;
    ViewAndMenuController* owner = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableHolder)
};

// One row of tiles (pedal, rack or cab), one per slot of a slot list.
class HolderCreator : public ViewSetHelper
{
public:
    ~HolderCreator() override;

    void populate (int rowType, juce::OwnedArray<Vessimov2::Vessimo>* slotList, juce::Component* parent);
    void attachSlots();
    void setView (int view) override;

    int viewId = 0;
    int rowType = -1;
    juce::OwnedArray<DraggableHolder> tiles;
    juce::OwnedArray<Vessimov2::Vessimo>* slots = nullptr;
};

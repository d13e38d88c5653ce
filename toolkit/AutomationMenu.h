#pragma once
#include <juce_gui_basics/juce_gui_basics.h>
#include "base/ParameterManager.h"

namespace KorvaneGUI::Widgets
{
// The binding triple of every bindable widget and its automation-slot menu. The assignment
// itself lives in the parameter manager; the widget keeps its own copy of the slot, read from
// the manager when bound and changed afterwards only through the menu.
class AutomationTarget
{
public:
    virtual ~AutomationTarget() = default;

    static constexpr int numSlots = 18;

    KorvaneBase::ParameterManager* parameterManager = nullptr; // not owned
    juce::String parameterId;
    int automationSlot = 0; // 0 none, 1..18

    // Stores the manager and id; with a manager, takes the slot the manager holds for the id.
    void setBinding (KorvaneBase::ParameterManager* manager, const juce::String& id);

    // The action of the menu items: stores the slot, then tells the manager when both the id
    // and the manager are present.
    void chooseAutomationSlot (int slot);

    // "Remove Automation" and a separator (only while a slot is assigned), then "Automation 1"
    // to "Automation 18", the assigned one ticked. The actions do nothing once owner is gone.
    juce::PopupMenu createSlotList (juce::Component& owner);

    // The menu of buttons, toggles, hot spots and combo boxes: the slot list as submenu "Automation".
    juce::PopupMenu createShortMenu (juce::Component& owner);
};

// Shows a widget menu asynchronously inside the widget's top-level component.
void showWidgetMenu (juce::PopupMenu menu, juce::Component& widget);

inline bool isRightButtonPress (const juce::MouseEvent& e)
{
    return e.mods.isRightButtonDown();
}
} // namespace KorvaneGUI::Widgets

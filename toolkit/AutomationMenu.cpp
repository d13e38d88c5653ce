/*
 * Binds a widget to a parameter id in a parameter manager and offers a popup menu for picking its
 * automation slot. setBinding reads the current slot from the manager. Each menu item's action
 * goes through chooseAutomationSlot, which stores the slot and writes it back to the manager.
 */
#include "toolkit/AutomationMenu.h"

namespace KorvaneGUI::Widgets
{
void AutomationTarget::setBinding (KorvaneBase::ParameterManager* manager, const juce::String& id)
{
    parameterManager = manager;
    parameterId = id;
    // With a null manager the previous slot is kept.
    if (manager != nullptr)
        automationSlot = manager->getNumberForId (id);
}

void AutomationTarget::chooseAutomationSlot (int slot)
{
    automationSlot = slot;
    // The slot is always stored locally, but it is sent on only when both an id and a manager are
    // bound.
    if (parameterId.isNotEmpty() && parameterManager != nullptr)
        parameterManager->setAutomationSlot ({ parameterId, slot });
}

juce::PopupMenu AutomationTarget::createSlotList (juce::Component& owner)
{
    // The menu runs asynchronously, so each action checks that the owner still exists before it
    // changes the slot.
    juce::Component::SafePointer<juce::Component> alive (&owner);
    auto choose = [this, alive] (int slot)
    {
        return [this, alive, slot]
        {
            if (alive != nullptr)
                chooseAutomationSlot (slot);
        };
    };

    juce::PopupMenu list;
    // "Remove Automation" chooses slot 0 and is offered only when a slot from 1 upward is set.
    if (automationSlot >= 1)
    {
        list.addItem ("Remove Automation", true, false, choose (0));
        list.addSeparator();
    }
    for (int n = 1; n <= numSlots; ++n)
        list.addItem ("Automation " + juce::String (n), true, n == automationSlot, choose (n));
    return list;
}

juce::PopupMenu AutomationTarget::createShortMenu (juce::Component& owner)
{
    juce::PopupMenu menu;
    menu.addSubMenu ("Automation", createSlotList (owner), true);
    return menu;
}

void showWidgetMenu (juce::PopupMenu menu, juce::Component& widget)
{
    // The menu is parented to the widget's top-level component and placed against the widget.
    menu.showMenuAsync (
        juce::PopupMenu::Options().withParentComponent (widget.getTopLevelComponent()).withTargetComponent (&widget));
}
} // namespace KorvaneGUI::Widgets

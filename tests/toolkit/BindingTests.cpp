/*
 * Checks that widgets built from a layout document are tied to the parameters of a TestGear by
 * their component id, and that the tie carries values both ways, leaves non-matching widgets alone
 * and outlives the widgets harmlessly. Each test builds a Panel, which owns the gear, the widgets
 * and their rectangles, and then calls bindWidgetsToParameters or one of the single attach
 * functions before inspecting attachment, parameterManager, parameterId and automationSlot. The
 * menu tests run the actions of menus from createSlotList, createKnobMenu and createShortMenu
 * through choose, and compare describeMenu output with slotItems. Slots set on the manager before
 * binding are copied onto the widgets at binding time.
 */
#include "tests/toolkit/ToolkitTestKit.h"
#include "tests/testkit/TestKit.h"
#include "toolkit/ComponentLayout.h"
#include "toolkit/ParameterBinding.h"

using namespace KorvaneGUI::Widgets;
using namespace toolkittest;

namespace
{
// Every Panel builds a fresh TestGear from testParameterDocument, so parameter values never leak
// between tests; the OwnedArray deletes the widgets when the Panel goes away.
struct Panel
{
    TestGear gear { testParameterDocument };
    ComponentLayout layout;
    juce::OwnedArray<juce::Component> widgets;
    juce::Array<juce::Rectangle<int>> bounds;
    juce::Rectangle<int> background;

    explicit Panel (const juce::String& children)
    {
        // The children are wrapped in a Components root, and no popup manager is passed.
        layout.loadFromXml ("<Components>" + children + "</Components>", widgets, bounds, background, nullptr);
    }

    // Returns the first widget whose id matches exactly and whose dynamic type is T; a widget with
    // the right id but another type is skipped and the search goes on, so several widgets can
    // share an id. The id comparison is case-sensitive, which makes "Gain" a separate id from
    // "gain". Returns nullptr when nothing matches.
    template <typename T>
    T* find (const juce::String& id)
    {
        for (auto* w : widgets)
            if (w->getComponentID() == id)
                if (auto* t = dynamic_cast<T*> (w))
                    return t;
        return nullptr;
    }
};

// The background element adds no widget, so nine widgets are built. The id "gain" appears on a
// knob, a combo and a meter, "Gain" differs only in case, and the hotspot lists four areas.
const char* panelDocument = R"(<background w="100" h="100"/>
    <knob id="gain"/><toggle id="power"/><hotspot id="voice" hotspots="0,0,20,20;0,20,20,20;0,40,20,20;0,60,20,20"/>
    <switch3 id="mode"/><knob id="ghost"/><knob id="unknown"/><combo id="gain"/><vu id="gain"/><knob id="Gain"/>)";
} // namespace

TEST (Binding, BindsByIdAndSkipsIdsWithoutParameter)
{
    Panel p (panelDocument);
    ASSERT_EQ (p.widgets.size(), 9);
    EXPECT_TRUE (p.gear.parameters.parameterIds.contains ("ghost")); // listed, but no parameter behind it
    EXPECT_EQ (p.gear.parameters.valueTreeState.getParameter ("ghost"), nullptr);

    // Of the nine widgets, "ghost", "unknown" and "Gain" stay unbound, and the four checked below
    // are bound, so the combo and the meter that share the id "gain" add nothing to the count of
    // 4.
    EXPECT_EQ (bindWidgetsToParameters (p.widgets, &p.gear.parameters), 4);
    // A null manager binds nothing and leaves the bindings of the first call in place, as the
    // checks below show.
    EXPECT_EQ (bindWidgetsToParameters (p.widgets, nullptr), 0);

    auto* gain = p.find<Knob> ("gain");
    EXPECT_NE (gain->attachment, nullptr);
    EXPECT_EQ (gain->parameterManager, &p.gear.parameters);
    EXPECT_EQ (gain->parameterId, "gain");
    EXPECT_NE (p.find<Toggle> ("power")->attachment, nullptr);
    EXPECT_NE (p.find<HotSpot> ("voice")->attachment, nullptr);
    EXPECT_NE (p.find<Switch3> ("mode")->attachment, nullptr);

    for (const char* unbound : { "ghost", "unknown", "Gain" })
    {
        auto* knob = p.find<Knob> (unbound);
        EXPECT_EQ (knob->attachment, nullptr) << unbound;
        EXPECT_EQ (knob->parameterManager, nullptr) << unbound;
    }
}

TEST (Binding, WidgetsFollowTheirParametersBothWays)
{
    Panel p (panelDocument);
    bindWidgetsToParameters (p.widgets, &p.gear.parameters);

    auto* gain = p.find<Knob> ("gain");
    // Binding also copies the parameter's default into the knob's double-click value, so both read
    // 5.0.
    EXPECT_DOUBLE_EQ (gain->getValue(), 5.0); // the parameter's default
    EXPECT_DOUBLE_EQ (gain->getDoubleClickReturnValue(), 5.0);
    // setReal changes the parameter directly, and the knob follows it without any message pumping.
    p.gear.setReal ("gain", 7.25f);
    EXPECT_NEAR (gain->getValue(), 7.25, 1e-6);
    gain->setValue (3.0, juce::sendNotificationSync);
    EXPECT_NEAR (p.gear.getReal ("gain"), 3.0f, 1e-6f);

    auto* power = p.find<Toggle> ("power");
    EXPECT_TRUE (power->getToggleState());
    // The synchronous notification makes the parameter change before the next check; false becomes
    // 0.0.
    power->setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (p.gear.getReal ("power"), 0.0f);
    p.gear.setReal ("power", 1.0f);
    EXPECT_TRUE (power->getToggleState());

    auto* voice = p.find<HotSpot> ("voice");
    EXPECT_EQ (voice->selectedIndex, 0);
    // The hotspot's selectedIndex tracks the parameter value as an index, so 2.0 selects the third
    // area.
    p.gear.setReal ("voice", 2.0f);
    EXPECT_EQ (voice->selectedIndex, 2);

    auto* mode = p.find<Switch3> ("mode");
    p.gear.setReal ("mode", 2.0f);
    EXPECT_DOUBLE_EQ (mode->getValue(), 2.0);
}

TEST (Binding, ParameterChangesAfterTheWidgetsAreGoneAreHarmless)
{
    // The gear is created outside the block so that it outlives the widgets.
    TestGear gear (testParameterDocument);
    {
        Panel p (panelDocument);
        auto* knob = p.find<Knob> ("gain");
        attachSliderToParameter (*knob, *gear.parameters.valueTreeState.getParameter ("gain"), "gain",
                                 &gear.parameters);
        // A null manager here means the hotspot gets an attachment but no manager.
        p.find<HotSpot> ("voice")->attachToParameter (*gear.parameters.valueTreeState.getParameter ("voice"), "voice",
                                                      nullptr);
        // Binding twice replaces the attachment.
        attachSliderToParameter (*knob, *gear.parameters.valueTreeState.getParameter ("gain"), "gain", nullptr);
        EXPECT_EQ (knob->parameterManager, nullptr);
    }
    // These changes come after every widget is deleted, and drainMessages runs any queued
    // messages, so a callback left pointing at a dead widget would run here.
    gear.setReal ("gain", 9.0f);
    gear.setReal ("voice", 3.0f);
    testkit::drainMessages();
}

TEST (Binding, AutomationSlotIsTakenFromTheManagerWhenBound)
{
    Panel p (panelDocument);
    // The slots must be set before binding, because binding is when a widget reads its slot from
    // the manager.
    p.gear.parameters.setAutomationSlot ({ "gain", 7 });
    p.gear.parameters.setAutomationSlot ({ "power", 18 });
    p.gear.parameters.setAutomationSlot ({ "voice", 3 });
    bindWidgetsToParameters (p.widgets, &p.gear.parameters);
    EXPECT_EQ (p.find<Knob> ("gain")->automationSlot, 7);
    EXPECT_EQ (p.find<Toggle> ("power")->automationSlot, 18);
    EXPECT_EQ (p.find<HotSpot> ("voice")->automationSlot, 3);
    // "mode" has no slot in the manager, so it stays at 0.
    EXPECT_EQ (p.find<Switch3> ("mode")->automationSlot, 0);

    // Without a manager the slot stays as it is.
    auto* spare = p.find<Knob> ("unknown");
    spare->automationSlot = 4;
    attachSliderToParameter (*spare, *p.gear.parameters.valueTreeState.getParameter ("gain"), "gain", nullptr);
    EXPECT_EQ (spare->automationSlot, 4);
}

namespace
{
// Builds the text the slot menu should show when slot `assigned` is taken: "Remove Automation" and
// a separator entry first only when assigned is 1 or more, then 18 "Automation n" items, with
// "[x]" in front of the assigned one. For example, slotItems (5) has 20 entries and "[x]Automation
// 5" is at index 6.
juce::StringArray slotItems (int assigned)
{
    juce::StringArray items;
    if (assigned >= 1)
        items.addArray ({ "Remove Automation", "---" });
    for (int n = 1; n <= 18; ++n)
        items.add ((n == assigned ? "[x]" : "") + juce::String ("Automation ") + juce::String (n));
    return items;
}

// Runs the action of the item with the given text in a menu level.
bool choose (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text && it.getItem().action != nullptr)
        {
            it.getItem().action();
            return true;
        }
    return false;
}

// Returns the submenu of the first item whose text matches, which is null when that item has none;
// the pointer belongs to `menu` and is valid only while `menu` is alive.
const juce::PopupMenu* subMenu (const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (it.getItem().text == text)
            return it.getItem().subMenu.get();
    return nullptr;
}
} // namespace

TEST (AutomationMenu, SlotListAndItsActions)
{
    Panel p (panelDocument);
    bindWidgetsToParameters (p.widgets, &p.gear.parameters);
    auto* knob = p.find<Knob> ("gain");

    EXPECT_EQ (describeMenu (knob->createSlotList (*knob)), slotItems (0));

    // Choosing a slot updates both the widget and the manager's record for "gain".
    ASSERT_TRUE (choose (knob->createSlotList (*knob), "Automation 5"));
    EXPECT_EQ (knob->automationSlot, 5);
    EXPECT_EQ (p.gear.parameters.getNumberForId ("gain"), 5);
    EXPECT_EQ (describeMenu (knob->createSlotList (*knob)), slotItems (5));

    ASSERT_TRUE (choose (knob->createSlotList (*knob), "Automation 18"));
    EXPECT_EQ (describeMenu (knob->createSlotList (*knob)), slotItems (18));

    ASSERT_TRUE (choose (knob->createSlotList (*knob), "Remove Automation"));
    EXPECT_EQ (knob->automationSlot, 0);
    // Removing the slot leaves the manager with an entry of 0 for gain instead of no entry.
    EXPECT_EQ (p.gear.parameters.getAutomationDataText(), "gain;0");
    EXPECT_EQ (describeMenu (knob->createSlotList (*knob)), slotItems (0));

    // The slot moves the parameter once assigned.
    choose (knob->createSlotList (*knob), "Automation 10");
    // Once gain holds slot 10, sending 0.5 to slot 10 lands the gain parameter on 5.0.
    p.gear.parameters.setAutomationValue (10, 0.5f);
    EXPECT_NEAR (p.gear.getReal ("gain"), 5.0f, 1e-4f);
}

TEST (AutomationMenu, UnboundWidgetsKeepTheirOwnSlot)
{
    // The gear is created but never linked to the knob, so the knob has no manager to inform.
    TestGear gear (testParameterDocument);
    Knob knob;
    ASSERT_TRUE (choose (knob.createSlotList (knob), "Automation 5"));
    EXPECT_EQ (knob.automationSlot, 5);
    EXPECT_EQ (describeMenu (knob.createSlotList (knob)), slotItems (5));

    // A manager without an id is not told either.
    HotSpot spot;
    spot.parameterManager = &gear.parameters;
    // The hotspot has a manager but no parameter id, so choosing a slot changes only the widget
    // and the manager's data text stays empty.
    ASSERT_TRUE (choose (spot.createSlotList (spot), "Automation 2"));
    EXPECT_EQ (spot.automationSlot, 2);
    EXPECT_EQ (gear.parameters.getAutomationDataText(), "");
}

TEST (AutomationMenu, ActionsOfAMenuWhoseWidgetIsGoneDoNothing)
{
    TestGear gear (testParameterDocument);
    juce::PopupMenu menu;
    {
        Toggle toggle;
        toggle.setBinding (&gear.parameters, "power");
        // The menu is copied out and outlives the toggle that built it.
        menu = toggle.createSlotList (toggle);
    }
    // The item still has an action, so choose returns true, yet the manager records no slot for
    // "power".
    EXPECT_TRUE (choose (menu, "Automation 3"));
    EXPECT_EQ (gear.parameters.getNumberForId ("power"), 0);
}

TEST (AutomationMenu, KnobAndShortMenus)
{
    Panel p (panelDocument);
    bindWidgetsToParameters (p.widgets, &p.gear.parameters);
    auto* knob = p.find<Knob> ("gain");

    auto menu = knob->createKnobMenu();
    // The knob menu has the Automation submenu, a separator, "Set To Default", another separator
    // and an item with empty text.
    EXPECT_EQ (describeMenu (menu), juce::StringArray ({ "Automation", "---", "Set To Default", "---", "" }));
    ASSERT_NE (subMenu (menu, "Automation"), nullptr);
    EXPECT_EQ (describeMenu (*subMenu (menu, "Automation")), slotItems (0));
    EXPECT_EQ (knob->valueLabel.getText(), knob->getTextFromValue (knob->getValue()));

    knob->setValue (8.0, juce::sendNotificationSync);
    ASSERT_TRUE (choose (knob->createKnobMenu(), "Set To Default"));
    EXPECT_DOUBLE_EQ (knob->getValue(), 5.0);
    // The parameter reaches the default only after messages are pumped, so pumpUntil keeps pumping
    // until gain is within 1e-4 of 5.0.
    EXPECT_TRUE (testkit::pumpUntil ([&] { return std::abs (p.gear.getReal ("gain") - 5.0f) < 1e-4f; }));

    // Typing into the value editor sets the knob through the parameter's text conversion.
    knob->valueLabel.setText ("7.5", juce::sendNotificationSync);
    EXPECT_NEAR (knob->getValue(), 7.5, 1e-9);

    // With showAutomation off, the submenu and the separator after it both disappear.
    knob->showAutomation = false;
    // A separator at the very top is not kept.
    EXPECT_EQ (describeMenu (knob->createKnobMenu()), juce::StringArray ({ "Set To Default", "---", "" }));

    // Both pointers are cast to juce::Component* so that the initializer list has a single element
    // type.
    for (juce::Component* w :
         { (juce::Component*) p.find<Toggle> ("power"), (juce::Component*) p.find<HotSpot> ("voice") })
    {
        auto* target = dynamic_cast<AutomationTarget*> (w);
        auto shortMenu = target->createShortMenu (*w);
        EXPECT_EQ (describeMenu (shortMenu), juce::StringArray ({ "Automation" }));
        EXPECT_EQ (describeMenu (*subMenu (shortMenu, "Automation")), slotItems (0));
    }

    // An unbound knob's "Set To Default" uses the slider's own double-click value, within its range.
    Knob lone;
    // No double-click value is set on this knob, and "Set To Default" gives 2.0, the low end of
    // the 2 to 4 range.
    lone.setRange (2.0, 4.0);
    lone.setValue (3.0);
    choose (lone.createKnobMenu(), "Set To Default");
    EXPECT_DOUBLE_EQ (lone.getValue(), 2.0);
}

TEST (Binding, ComboBoxBindsToChoices)
{
    TestGear gear (testParameterDocument);
    ComboBox box;
    box.setItemsFromText ("A;B;C;D");
    gear.setReal ("voice", 2.0f);
    attachComboBoxToParameter (box, *gear.parameters.valueTreeState.getParameter ("voice"), "voice", &gear.parameters);
    // Combo ids start at 1, so parameter value 2.0 selects id 3, which is "C"; selecting id 4 sets
    // the parameter back to 3.0.
    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (selectedItemText (box, box.items), "C");
    box.setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (gear.getReal ("voice"), 3.0f);
}

/*
 * Builds the tile rows of the slot views. A HolderCreator makes one DraggableHolder per entry of a
 * slot list and ties each power button to its slot. Only after that does attachSlots move the slot
 * panels into the tiles, so populate has to run first. Each tile paints a highlight while a drag
 * hovers over it. A drop goes to swapSlots, which exchanges gear between two entries of the
 * owner's pedal or FX list. The power button's right-click menu assigns the gear's "power"
 * parameter to an automation slot.
 */
#include "editor/SlotRows.h"

namespace
{
const juce::Justification::Flags slotRowsCentred = juce::Justification::centred;
}

// Only the name and power buttons are added here; the arrow buttons stay out of the tile until
// showArrows adds them.
DraggableHolder::DraggableHolder (int rowType)
    : nameButton ("None", "DownIcon.png", 4, 0.7f, 2, {}, slotRowsCentred),
      powerButton ("PowerIconOff.png", 2, 0.7f, false, {}, 1),
      nextButton ("ArrowF.png", 3, 0.7f, false, {}, 1),
      previousButton ("ArrowB.png", 3, 0.7f, false, {}, 1),
      type (rowType)
{
    powerButton.setOnImage ("PowerIconOrange.png", {});
    for (auto* b : { &nameButton, &nextButton, &previousButton })
        b->setClickingTogglesState (false);
    addAndMakeVisible (nameButton);
    addAndMakeVisible (powerButton);
    addAndMakeVisible (slotArea);
    powerButton.onRightClick = [this]
    {
        // The menu is rebuilt on each right click; a tile whose gear has no "power" parameter
        // yields an empty menu, so nothing opens.
        auto menu = createPowerMenu();
        if (menu.getNumItems() > 0)
            menu.showMenuAsync (
                juce::PopupMenu::Options().withParentComponent (getTopLevelComponent()).withTargetComponent (this));
    };
}

DraggableHolder::~DraggableHolder()
{
    // The slot belongs to the processor: it only leaves the tile.
    slotArea.removeAllChildren();
}

void DraggableHolder::paint (juce::Graphics& g)
{
    if (! highlighted)
        return;
    // The highlight covers only the panel area, inset 4 px and above the 32 px strip: a 200 x 150
    // tile gives a 192 x 110 rectangle at (4, 4), and jmax keeps tiny tiles from going negative.
    const juce::Rectangle<float> r (4.0f, 4.0f, (float) juce::jmax (getWidth() - 8, 0),
                                    (float) juce::jmax (getHeight() - 32 - 8, 0));
    g.setColour (juce::Colours::white.withAlpha (0.15f));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.255f));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void DraggableHolder::paintOverChildren (juce::Graphics& g)
{
    // An empty pedal or rack slot says how to fill it.
    if ((type != 1 && type != 2) || highlighted || nameButton.caption != "None")
        return;
    // The hint shows only while the caption is still the constructor's "None", so any other name
    // from setName hides it. The title fills the panel's upper half and the two-line hint sits
    // below the middle, 4 px lower.
    const auto area = slotArea.getBounds().reduced (8);
    g.setColour (juce::Colours::white.withAlpha (0.6f));
    g.setFont (juce::Font (15.0f, juce::Font::bold));
    g.drawFittedText ("Empty slot", area.withTrimmedBottom (area.getHeight() / 2), juce::Justification::centredBottom,
                      1);
    g.setFont (juce::Font (13.0f));
    g.drawFittedText ("click the name below to add", area.withTrimmedTop (area.getHeight() / 2 + 4),
                      juce::Justification::centredTop, 2);
}

void DraggableHolder::resized()
{
    const int W = getWidth(), H = getHeight();
    // The name strip is the bottom 32 px. arrowMode 1 trims 50 px off its right and mode 2 shifts
    // it 50 px right, so with W = 200 mode 1 spans x 0..150 and mode 2 spans x 50..200.
    juce::Rectangle<int> strip (0, H - 32, W, 32);
    if (arrowMode == 1)
        strip.setWidth (juce::jmax (W - 50, 0));
    else if (arrowMode == 2)
        strip = { 50, H - 32, juce::jmax (W - 50, 0), 32 };
    nameButton.setBounds (strip);
    // The power button is a 28 px square inset 2 px at the strip's left. The arrows are squares of
    // the same side at its right end, with next rightmost and previous just before it.
    const int side = juce::jmax (strip.getHeight() - 4, 0);
    powerButton.setBounds (strip.getX() + 2, strip.getY() + 2, side, side);
    slotArea.setBounds (0, 0, W, juce::jmax (H - 32, 0));
    nextButton.setBounds (strip.getRight() - side, strip.getY(), side, strip.getHeight());
    previousButton.setBounds (nextButton.getX() - side, strip.getY(), side, strip.getHeight());
}

void DraggableHolder::itemDragEnter (const SourceDetails&)
{
    highlighted = true;
    repaint();
}

void DraggableHolder::itemDragExit (const SourceDetails&)
{
    highlighted = false;
    repaint();
}

void DraggableHolder::itemDropped (const SourceDetails& details)
{
    highlighted = false;
    const int source = (int) details.description;
    if (owner != nullptr)
        swapSlots (owner, source, index, type);
    repaint();
}

void DraggableHolder::setName (const juce::String& name)
{
    nameButton.setText (name, slotRowsCentred);
    repaint();
}

void DraggableHolder::showArrows()
{
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
    nameButton.setImage ({}, {}, 0, 0, 0, 1.0f, 1);
    nameButton.hasImage = false;
    nameButton.repaint();
}

void DraggableHolder::swapSlots (ViewAndMenuController* owner, int sourceIndex, int targetIndex, int type)
{
    // Same-index drops, other row types, out-of-range indices and empty list entries all leave the
    // slots untouched.
    if (owner == nullptr || sourceIndex == targetIndex || (type != 1 && type != 2))
        return;
    auto* list = type == 2 ? owner->fxSlots : owner->pedalSlots;
    if (list == nullptr || ! juce::isPositiveAndBelow (sourceIndex, list->size())
        || ! juce::isPositiveAndBelow (targetIndex, list->size()))
        return;
    auto* source = (*list)[sourceIndex];
    auto* target = (*list)[targetIndex];
    if (source == nullptr || target == nullptr)
        return;

    // Both states and gear types are read before either setGear call, because the first setGear
    // replaces the source's gear and its state would otherwise be lost.
    const auto sourceState = source->getState();
    const auto targetState = target->getState();
    const auto sourceType = source->getGearType();
    const auto targetType = target->getGearType();
    auto sourceTree = juce::ValueTree::fromXml (sourceState);
    auto targetTree = juce::ValueTree::fromXml (targetState);
    source->setGear (targetType, &targetTree, false);
    target->setGear (sourceType, &sourceTree, false);
}

juce::PopupMenu DraggableHolder::createPowerMenu()
{
    juce::PopupMenu top;
    for (auto* child : slotArea.getChildren())
    {
        auto* slot = dynamic_cast<Vessimov2::Vessimo*> (child);
        auto* gear = slot != nullptr ? slot->getNewestGear() : nullptr;
        auto* manager = gear != nullptr ? gear->getParameterManager() : nullptr;
        if (manager == nullptr || ! manager->parameterIds.contains ("power"))
            continue;
        const int recorded = manager->getNumberForId ("power");
        // The menu is shown asynchronously: act only while the slot still shows the same gear.
        juce::Component::SafePointer<Vessimov2::Vessimo> safeSlot (slot);
        auto assign = [safeSlot, gear] (int n)
        {
            return [safeSlot, gear, n]
            {
                if (safeSlot != nullptr && safeSlot->getNewestGear() == gear)
                    if (auto* m = gear->getParameterManager())
                        m->setAutomationSlot ({ "power", n });
            };
        };
        juce::PopupMenu slots;
        // Remove Automation appears only when a slot is already recorded. Of the 18 items the
        // recorded one is ticked, e.g. recorded 3 ticks Automation 3, and choosing an item passes
        // its n to setAutomationSlot.
        if (recorded >= 1)
        {
            slots.addItem ("Remove Automation", assign (0));
            slots.addSeparator();
        }
        for (int n = 1; n <= 18; ++n)
            slots.addItem ("Automation " + juce::String (n), true, n == recorded, assign (n));
        top.addSubMenu ("Automation", slots, true);
    }
    return top;
}

//==============================================================================
HolderCreator::~HolderCreator()
{
    while (! tiles.isEmpty())
        tiles.removeLast();
}

void HolderCreator::populate (int type, juce::OwnedArray<Vessimov2::Vessimo>* list, juce::Component* parent)
{
    // A null list leaves the row unchanged. Each tile's index is its list position. In a two-slot
    // list the tiles get arrowMode 1 and 2, so tile 0 leaves 50 px free on its right and tile 1 on
    // its left.
    if (list == nullptr)
        return;
    rowType = type;
    slots = list;
    for (int i = 0; i < list->size(); ++i)
    {
        auto* tile = tiles.add (new DraggableHolder (type));
        tile->index = i;
        if (list->size() == 2)
            tile->arrowMode = i + 1;
        tile->powerButton.dimWhenOff = true;
        // referTo ties the toggle to the slot's onValue: a click switches the slot, and a change
        // of onValue moves the button.
        tile->powerButton.getToggleStateValue().referTo ((*list)[i]->onValue);
        parent->addAndMakeVisible (tile);
    }
}

void HolderCreator::attachSlots()
{
    if (slots == nullptr)
        return;
    // Tiles and slots are paired by index up to the shorter list. Each slot takes the panel area's
    // bounds as they are at the moment of this call.
    for (int i = 0; i < tiles.size() && i < slots->size(); ++i)
    {
        auto* tile = tiles[i];
        auto* slot = (*slots)[i];
        tile->slotArea.addAndMakeVisible (slot);
        slot->buildGui();
        slot->setBounds (tile->slotArea.getLocalBounds());
    }
}

void HolderCreator::setView (int view)
{
    for (auto* tile : tiles)
        tile->setVisible (view == viewId);
}

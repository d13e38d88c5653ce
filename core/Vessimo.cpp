#include "core/Vessimo.h"
#include "base/CodePages.h"
#include "core/GearFactory.h"
#include "dsp/NonFinite.h"
#include "core/PresetManager.h"
#include "base/DataFolders.h"
#include "core/PresetManager.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/PanelLayout.h"
#include "toolkit/ParameterBinding.h"
#include "toolkit/Knob.h"
#include "toolkit/PopupManager.h"
#include <cmath>
#include <thread>
#include <utility>

namespace Vessimov2
{
Vessimo::Vessimo (juce::ThreadPool* threadPool, bool isDraggable)
    : pool (threadPool),
      layout (getSharedDataFolder() + "/"),
      draggable (isDraggable)
{
    gears[0] = new BlankFXProcessor();
    gears[1] = new BlankFXProcessor();
    newestGear = gears[0].load();
    layoutText = newestGear.load()->getLayoutXml();
    powerLink.addListener (this);
    onValue.addListener (this);
    KorvaneBase::MessageWaker::attach (*this);
}

Vessimo::~Vessimo()
{
    KorvaneBase::MessageWaker::detach (*this);
    followPowerParameter (nullptr);
    powerLink.removeListener (this);
    onValue.removeListener (this);
    widgets.clear();
    replacedGears.clear();
    delete gears[1].exchange (nullptr);
    delete gears[0].exchange (nullptr);
    gearInfoCallback = nullptr;
    retiredEditors.clear();
    retiredWidgets.clear();
}

void Vessimo::process (juce::dsp::ProcessContextReplacing<float>& context)
{
    if (swappedInGear != nullptr)
        swappedInGear->setOversampling (oversampling.load (std::memory_order_relaxed));

    if (! clearingPanel.load())
    {
        int expected = swapRequested;
        if (swapState.compare_exchange_strong (expected, swapInProgress))
        {
            auto* outgoing = gears[0].load();
            outgoing->deactivate();
            auto* incoming = gears[1].load();
            gears[0].store (incoming);
            gears[1].store (outgoing);
            swappedInGear = incoming;
            swapState.store (swapIdle);
        }
    }

    auto* gear = gears[0].load();
    gear->setBpm (bpm.load (std::memory_order_relaxed));
    auto copy = context;
    gear->process (copy);
    // Non-finite samples a gear makes go no further than its slot.
    ModellingDSP::KorvaneDSP::removeNonFinite (context.getOutputBlock());

    int request = 1;
    if (gear->panelRebuildRequest.compare_exchange_strong (request, 0))
        requestRebuild();
}

PendingWork Vessimo::getPendingWork() const
{
    PendingWork work;
    if (auto* gear = newestGear.load())
        work = gear->getPendingWork();
    if (clearingPanel.load())
        work.offAudioThread = true; // the swap waits for the message thread's clear
    else if (isSwapPending())
        work.awaitingBlocks = true;
    return work;
}

void Vessimo::prepare (const juce::dsp::ProcessSpec& spec)
{
    gears[0].load()->prepare (spec);
    if (newestGear.load() != gears[0].load())
        newestGear.load()->prepare (spec);
    lastSpec = spec;
}

void Vessimo::cancelSwapRequest()
{
    // Withdraws a pending swap. When the audio thread is in the middle of one, waits for it:
    // a swap is a handful of instructions and the audio thread never waits here.
    for (;;)
    {
        int state = swapState.load();
        if (state == swapInProgress)
        {
            std::this_thread::yield();
            continue;
        }
        if (swapState.compare_exchange_weak (state, swapIdle))
            return;
    }
}

void Vessimo::setGear (juce::String name, juce::ValueTree* state, bool keepSettings)
{
    auto* newest = newestGear.load();
    if (keepSettings && newest != nullptr && newest->getParameterManager() != nullptr)
        keptStates.set (newest->getParameterManager()->valueTreeState.state.getType(), getState());

    juce::Component::SafePointer<juce::Component> self (this);
    juce::MessageManager::callAsync (
        [self]
        {
            if (self == nullptr)
                return;
            for (auto* p = self->getParentComponent(); p != nullptr; p = p->getParentComponent())
                if (auto* editor = dynamic_cast<KorvaneGUI::Widgets::MainEditor*> (p))
                {
                    editor->handleCommand (KorvaneGUI::Widgets::MainEditor::deleteRetiredComponents);
                    return;
                }
        });

    filled = true;

    juce::String factoryCab;
    if (name.contains ("CAB:") && newest != nullptr)
    {
        if (newest->getName() != "IR Loader")
        {
            // The cabinet goes to the gear that will play: the standby when a swap waits (the
            // swap stays requested), else the playing gear.
            newest->loadFactoryCab (name.replace ("CAB:", ""));
            // Without an editor the panel waits until the slot is shown.
            if (getParentComponent() != nullptr)
                buildGui();
            else
                requestRebuild();
            return;
        }
        factoryCab = name;
        name = "CabLoader";
    }

    // The standby below is replaced: a swap that still waits must not bring it in.
    cancelSwapRequest();

    // The newest gear may retire below: its power is no longer heard.
    followPowerParameter (nullptr);
    powerLink.referTo (onValue);

    replacedGears.clear();
    // Entry 1 (swapped out at the last swap, or a standby that never played) retires.
    replacedGears.add (gears[1].exchange (nullptr));

    clearGUI();

    auto gear = createGear (name);
    gear->gearInfoCallback = [this] (juce::NamedValueSet info) { notifyGearInfo (std::move (info)); };

    if (auto* manager = gear->getParameterManager())
    {
        if (state != nullptr)
            restoreGearState (*gear, *state);
        else if (keepSettings)
        {
            const auto type = manager->valueTreeState.state.getType();
            if (auto* kept = keptStates.getVarPointer (type))
                restoreGearState (*gear, juce::ValueTree::fromXml (kept->toString()));
        }

        if (manager->parameterIds.contains ("power"))
            if (auto* power = manager->valueTreeState.getParameter ("power"))
            {
                followPowerParameter (power);
                powerLink.referTo (manager->valueTreeState.getParameterAsValue ("power"));
            }
    }

    if (factoryCab.isNotEmpty())
        gear->loadFactoryCab (factoryCab.replace ("CAB:", ""));

    // Prepared last, at the slot's oversampling: the restored settings and the factor are
    // taken up here, so that the first block on the audio thread finds nothing to prepare.
    gear->setOversampling (oversampling.load());
    gear->prepare (lastSpec);
    // Nor code to map: a page of code first run on the audio thread faults (see CodePages).
    KorvaneBase::CodePages::mapLoadedCode();

    auto* installed = gear.release();
    gears[1].store (installed);
    newestGear.store (installed);

    swapState.store (swapRequested);
    requestRebuild();
}

void Vessimo::restoreGearState (GearProcessor& gear, const juce::ValueTree& state)
{
    auto* manager = gear.getParameterManager();
    if (manager == nullptr || ! state.isValid())
        return;

    // The tree's type is not compared with the gear's: the caller chose the gear by it (an
    // alias of a model id may differ). The gear keeps its own type, which its state text and
    // the keep-settings cache name it by.
    juce::ValueTree copy (manager->valueTreeState.state.getType());
    copy.copyPropertiesAndChildrenFrom (state, nullptr);
    manager->valueTreeState.replaceState (copy);
    const auto automation = state.getProperty ("automationData", "").toString();
    if (automation.isNotEmpty())
        manager->setAutomationDataFromText (automation);
    oversampling.store (juce::jlimit (0, 2, (int) state.getProperty ("os", 0)));
    gear.loadFileState();
}

namespace
{
// A state never stores a non-finite number (JUCE's writers turn it into undefined text): a
// parameter's value becomes its default, any other such property is left out.
void replaceNonFiniteValues (juce::ValueTree tree, juce::AudioProcessorValueTreeState& parameters)
{
    for (int i = tree.getNumProperties(); --i >= 0;)
    {
        const auto key = tree.getPropertyName (i);
        const auto& value = tree[key];
        if (! value.isDouble() || std::isfinite ((double) value))
            continue;
        auto* parameter = key == juce::Identifier ("value") ? parameters.getParameter (tree["id"].toString()) : nullptr;
        if (parameter != nullptr)
            tree.setProperty (key, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
        else
            tree.removeProperty (key, nullptr);
    }
    for (auto child : tree)
        replaceNonFiniteValues (child, parameters);
}
} // namespace

juce::String Vessimo::getState()
{
    auto* gear = newestGear.load();
    auto* manager = gear != nullptr ? gear->getParameterManager() : nullptr;
    if (manager == nullptr)
        return {};
    manager->valueTreeState.copyState(); // flushes parameter values into the tree
    auto& tree = manager->valueTreeState.state;
    replaceNonFiniteValues (tree, manager->valueTreeState);
    tree.setProperty ("automationData", manager->getAutomationDataText(), nullptr);
    tree.setProperty ("os", oversampling.load(), nullptr);
    gear->saveFileState();
    return tree.toXmlString();
}

juce::String Vessimo::getGearType()
{
    auto* gear = newestGear.load();
    auto* manager = gear != nullptr ? gear->getParameterManager() : nullptr;
    return manager != nullptr ? manager->valueTreeState.state.getType().toString() : juce::String();
}

void Vessimo::setFromState (const juce::String& text)
{
    // Texts come from files too: parsed only when the markup is safe for the parser.
    auto tree = PresetFiles::treeFromXml (text);
    if (! tree.isValid())
        return;
    setGear (tree.getType().toString(), &tree, false);
}

void Vessimo::deleteRetired()
{
    retiredEditors.clear();
    retiredWidgets.clear();
    clearingPanel.store (false);
    requestRepaint();
}

void Vessimo::clearGUI()
{
    clearingPanel.store (true);
    while (! widgets.isEmpty())
        retiredWidgets.add (widgets.removeAndReturn (widgets.size() - 1));

    // Only a panel this slot showed is retired: asking the gear would make one.
    if (shownEditor != nullptr)
    {
        removeChildComponent (shownEditor);
        retiredEditors.add (std::exchange (shownEditor, nullptr));
        if (auto* gear = newestGear.load())
            gear->customEditorDeleted();
    }

    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        deleteRetired();
    else
    {
        juce::Component::SafePointer<Vessimo> self (this);
        juce::MessageManager::callAsync (
            [self]
            {
                if (self != nullptr)
                    self->deleteRetired();
            });
    }
    backgroundImage = {};
    layout.backgroundImage = {};
}

void Vessimo::tellTileName()
{
    auto* gear = newestGear.load();
    if (gear == nullptr)
        return;
    for (auto* p = getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (auto* tile = dynamic_cast<VessimoCommunicator*> (p))
        {
            tile->setName (gear->getDisplayName());
            return;
        }
    if (communicator != nullptr)
        communicator->setName (gear->getDisplayName());
}

void Vessimo::resized()
{
    if (panelBuilt)
        layOutPanel();
}

void Vessimo::buildGui()
{
    tellTileName();
    if (panelBuilt)
        return;

    layout.loadFromXml (layoutText, widgets, widgetBounds, backgroundBounds, popupManager, true);
    layoutBackgroundBounds = backgroundBounds;
    layOutPanel();
    panelBuilt = true;

    if (auto* gear = newestGear.load())
        if (auto* manager = gear->getParameterManager())
            bindWidgetsToParameters (widgets, manager);

    tellTileName();
}

void Vessimo::layOutPanel()
{
    if (graphics != nullptr)
    {
        layout.backgroundImage = graphics->getImage (layout.backgroundImageName);
        PanelLayout::assignImages (widgets, *graphics);
    }
    backgroundBounds = layoutBackgroundBounds;
    panelScale = PanelLayout::placeWidgets (*this, widgets, widgetBounds, backgroundBounds);
    backgroundImage = layout.backgroundImage;

    if (auto* gear = newestGear.load())
        if (auto* editor = gear->getCustomEditor())
        {
            shownEditor = editor;
            addAndMakeVisible (editor);
            editor->setBounds (getLocalBounds());
            for (auto* child : editor->getChildren())
                if (auto* knob = dynamic_cast<KorvaneGUI::Widgets::Knob*> (child))
                    knob->popupManager = popupManager;
        }

    if (popupManager != nullptr)
        popupManager->toFront (false);
}

void Vessimo::requestRebuild() noexcept
{
    rebuildPending.store (true);
    KorvaneBase::MessageWaker::post();
}

void Vessimo::requestRepaint() noexcept
{
    repaintPending.store (true);
    KorvaneBase::MessageWaker::post();
}

void Vessimo::handleWake()
{
    if (rebuildPending.load() && newestGear.load() != nullptr && getParentComponent() != nullptr)
    {
        widgets.clear();
        panelBuilt = false;
        layoutText = newestGear.load()->getLayoutXml();
        if (popupManager != nullptr)
            popupManager->setVisible (false);
        buildGui();
        repaint();
        rebuildPending.store (false);
    }
    if (repaintPending.exchange (false))
        repaint();
}

void Vessimo::valueChanged (juce::Value& value)
{
    // Notifications arrive asynchronously: the echo of mirroring the gear's power into onValue
    // must not write that (by then possibly stale) value back into the gear.
    if (value.refersToSameSourceAs (onValue))
    {
        if (onValueEchoPending)
            onValueEchoPending = false;
        else if ((bool) onValue.getValue() != (bool) powerLink.getValue())
            powerLink.setValue (onValue.getValue());
    }
    else if (value.refersToSameSourceAs (powerLink))
    {
        const bool on = (bool) powerLink.getValue();
        if ((bool) onValue.getValue() != on)
        {
            onValueEchoPending = true;
            onValue.setValue (on);
        }
        // The parameter itself, when there is one: the tree may not have caught up with it.
        auto* power = powerParameter.load();
        isOn.store (power != nullptr ? isPowerValueOn (*power, power->getValue()) : on);
    }
}

void Vessimo::followPowerParameter (juce::RangedAudioParameter* parameter)
{
    // Removed first: once removeListener returns, the old parameter calls no more.
    if (auto* old = powerParameter.load())
        old->removeListener (this);
    powerParameter.store (parameter);
    if (parameter == nullptr)
        return;
    parameter->addListener (this);
    isOn.store (isPowerValueOn (*parameter, parameter->getValue()));
}

void Vessimo::parameterValueChanged (int, float newValue)
{
    if (auto* power = powerParameter.load())
        isOn.store (isPowerValueOn (*power, newValue));
}

void Vessimo::notifyGearInfo (juce::NamedValueSet info)
{
    if (gearInfoCallback)
        gearInfoCallback (info);
}

void Vessimo::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, backgroundBounds.toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

void Vessimo::mouseDown (const juce::MouseEvent& e)
{
    auto* gear = newestGear.load();
    if (! e.mods.isRightButtonDown() || gear == nullptr || gear->getName() == "None")
        return;

    const auto name = gear->getName();
    juce::Component::SafePointer<Vessimo> self (this);
    auto action = [self] (int code)
    {
        return [self, code]
        {
            if (self != nullptr && self->presetHelper != nullptr)
                self->presetHelper->doAction (self.getComponent(), code);
        };
    };
    juce::PopupMenu menu;
    menu.addSectionHeader (name);
    menu.addItem ("Save " + name + " Preset ...", action (0));
    menu.addItem ("Load " + name + " Preset ...", action (1));
    menu.addSeparator();
    menu.addItem ("Default Preset", action (2));
    menu.showMenuAsync (juce::PopupMenu::Options());
}

void Vessimo::mouseDrag (const juce::MouseEvent& e)
{
    auto* gear = newestGear.load();
    if (! draggable || gear == nullptr || gear->getName() == "None" || e.getDistanceFromDragStart() < 10)
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this);
    if (container == nullptr)
        return;
    VessimoCommunicator* tile = nullptr;
    for (auto* p = getParentComponent(); p != nullptr && tile == nullptr; p = p->getParentComponent())
        tile = dynamic_cast<VessimoCommunicator*> (p);
    if (tile == nullptr)
        return;
    dragIndex = tile->getIndex();
    if (! container->isDragAndDropActive())
        container->startDragging (juce::var (dragIndex), this, juce::ScaledImage(), false);
}
} // namespace Vessimov2

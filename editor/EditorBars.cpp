/*
 * Builds the editor's header and footer bars and the controller that links view buttons, gear menu
 * and gear slots. ViewAndMenuController hides and shows per-view components, positions the shared
 * gear menu for the slot that opened it and sends the menu's choice to that slot. FooterComponent
 * mirrors four section parameters in its view buttons and steps the amp slot through the amp list.
 * HeaderComponent polls the preset name and two levels on a timer that stops after a quiet second
 * and restarts on a MessageWaker wake, and its arrows step through preset files.
 */
#include "editor/EditorBars.h"
#include "core/GearFactory.h"
#include "base/GearRegistry.h"
#include "core/PresetManager.h"
#include "base/NativePaths.h"
#include "toolkit/FileBrowser.h"

using KorvaneGUI::Widgets::Button;

namespace
{
const juce::Justification::Flags centred = juce::Justification::centred;

// Fill and outline shared by the header and the footer.
void paintBar (juce::Graphics& g, juce::Rectangle<int> b)
{
    // The fill is inset by 1 pixel, with its size clamped at zero for tiny bounds; the outline is
    // drawn over the full bounds.
    g.setColour (juce::Colour (0xff282628).withAlpha (0.941f).withMultipliedBrightness (1.2f));
    g.fillRoundedRectangle ((float) b.getX() + 1.0f, (float) b.getY() + 1.0f, (float) juce::jmax (b.getWidth() - 2, 0),
                            (float) juce::jmax (b.getHeight() - 2, 0), 4.0f);
    g.setColour (juce::Colour (0xff424143).withAlpha (0.65f));
    g.drawRoundedRectangle (b.toFloat(), 7.0f, 2.0f);
}
} // namespace

//==============================================================================
ViewAndMenuController::ViewAndMenuController()
{
    // openMenu picks an entry: 0 for the amp, index + 1 for a pedal or rack slot, index + 6 for a
    // cabinet; an entry past the end means no offset.
    menuPositions.addArray ({ MenuPosition { 0, 0, 0 },
                              { -158, -44, -195 },
                              { -131, -44, -41 },
                              { 32, -44, -21 },
                              { 141, -44, 52 },
                              { 257, -44, 107 },
                              { -181, -44, -41 },
                              { 141, -44, 52 } });
}

void ViewAndMenuController::setMenu (AmpMenu* m)
{
    menu = m;
    // The choice goes to whatever slot the last openMenu recorded.
    if (menu != nullptr)
        menu->onChoose = [this] (const juce::String& id) { loadChosenGear (id); };
}

void ViewAndMenuController::setMenuButton (int kind, int index, juce::Button* button)
{
    // The lambda keeps this, so the controller must outlive the button.
    button->onClick = [this, kind, index] { openMenu (kind, index); };
}

void ViewAndMenuController::setViewButton (int view, juce::Button* button)
{
    button->onClick = [this, view] { switchView (view); };
}

void ViewAndMenuController::addViewComponent (juce::Component* component, int view)
{
    viewComponents.add (component);
    viewComponentIds.add (view);
}

void ViewAndMenuController::switchView (int view)
{
    // View sets go first, then the listed components, then the stored view and the onViewChanged
    // callback, which the footer uses to retint its buttons.
    for (auto* set : viewSets)
        set->setView (view);
    for (int i = 0; i < viewComponents.size(); ++i)
        viewComponents[i]->setVisible (viewComponentIds[i] == view);
    currentView = view;
    if (viewTarget != nullptr)
        *viewTarget = view;
    if (onViewChanged)
        onViewChanged (view);
}

Vessimov2::Vessimo* ViewAndMenuController::slotFor (int kind, int index) const
{
    // Kind 0 returns ampSlot as it is, even null; for the lists, an unset list, an unknown kind or
    // an index out of range gives null, e.g. kind 2, index 3 with three rack slots.
    if (kind == 0)
        return ampSlot;
    const auto* list = kind == 1 ? pedalSlots : kind == 2 ? fxSlots : kind == 3 ? cabSlots : nullptr;
    if (list == nullptr || ! juce::isPositiveAndBelow (index, list->size()))
        return nullptr;
    return (*list)[index];
}

void ViewAndMenuController::openMenu (int kind, int index)
{
    if (menu == nullptr)
        return;
    // Opening the amp menu also switches to the amp view.
    if (kind == 0)
        switchView (1);

    const int entry = kind == 3 ? index + 6 : (kind == 1 || kind == 2) ? index + 1 : 0;
    const auto position =
        juce::isPositiveAndBelow (entry, menuPositions.size()) ? menuPositions[entry] : MenuPosition { 0, 0, 0 };
    menu->menuOffsetX = position.dx;
    menu->menuOffsetY = position.dy;
    menu->menuWidthAdjust = position.dw;
    menu->resized();

    // menuType starts at -1, so the first opening always marks the menu not loaded.
    if (kind != menuType)
        menu->menuLoaded = false;
    menu->clearFilters();

    // The row of the slot's own gear: a built-in model's menu name (which may differ from the
    // gear's name), else the gear's name (a cabinet's); none for a slot without gear.
    juce::String name;
    if (auto* slot = slotFor (kind, index))
        if (auto* gear = slot->getNewestGear())
        {
            const auto* model = GearRegistry::find (slot->getGearType());
            name = model != nullptr && model->menu.list != GearMenuList::none ? juce::String (model->menuName())
                                                                              : gear->getDisplayName();
        }
    static const char* const keys[] = { "ampArray", "pedalArray", "fxArray", "cabArray" };
    // A kind outside 0 to 3 passes an empty key.
    menu->reloadMenu (juce::isPositiveAndBelow (kind, 4) ? keys[kind] : "", name);

    // Recorded so that loadChosenGear reaches this slot when a row is chosen.
    menuType = kind;
    menuIndex = index;
    menu->setVisible (true);
    menu->focusSearch();
}

void ViewAndMenuController::loadChosenGear (const juce::String& gearId)
{
    if (auto* slot = slotFor (menuType, menuIndex))
        slot->setGear (gearId, nullptr, menuType != 3);
}

//==============================================================================
FooterComponent::FooterComponent (ViewAndMenuController& controller)
    : viewController (controller),
      pedalButton ("PedalIcon.png", 0, 0.7f, false, {}, 1),
      ampButton ("AmpIcon.png", 0, 0.7f, false, {}, 1),
      cabButton ("CabIcon.png", 0, 0.7f, false, {}, 1),
      fxButton ("FXIcon.png", 0, 0.7f, false, {}, 1),
      ampNameButton ({}, {}, 4, 0.7f, 2, {}, centred),
      nextButton ("ArrowF.png", 3, 0.7f, false, {}, 1),
      previousButton ("ArrowB.png", 3, 0.7f, false, {}, 1)
{
    // Direction 0 steps forward, any other value back.
    nextButton.onClick = [this] { stepAmp (0); };
    previousButton.onClick = [this] { stepAmp (1); };
    for (int k = 0; k < 4; ++k)
    {
        auto& b = viewButton (k);
        b.tintColour = juce::Colour (tint);
        b.setClickingTogglesState (false);
        addAndMakeVisible (b);
        b.onDoubleClick = [this, k]
        {
            // A double click flips the section parameter as one complete host gesture, off to 1
            // and on to 0; nothing happens before setParameterManager has attached that section.
            if (parameterManager != nullptr && sectionAttachments[k] != nullptr)
                sectionAttachments[k]->setValueAsCompleteGesture (sectionOn[k] != 0 ? 0.0f : 1.0f);
        };
    }
    for (auto* b : { &ampNameButton, &nextButton, &previousButton })
        b->setClickingTogglesState (false);
    addAndMakeVisible (ampNameButton);
    // The destructor clears this callback, so the controller never calls into a destroyed footer.
    viewController.onViewChanged = [this] (int v) { viewChanged (v); };
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);
}

FooterComponent::~FooterComponent()
{
    viewController.onViewChanged = nullptr;
    // The attachments' callbacks capture this; resetting them here removes them before any other
    // member is destroyed.
    for (auto& a : sectionAttachments)
        a.reset();
}

Button& FooterComponent::viewButton (int view)
{
    switch (view)
    {
        case 0: return pedalButton;
        case 1: return ampButton;
        case 2: return cabButton;
        // Any view other than 0 to 2 maps to the rack button.
        default: return fxButton;
    }
}

void FooterComponent::setParameterManager (KorvaneBase::ParameterManager* manager)
{
    parameterManager = manager;
    if (manager == nullptr)
        return;
    // Section ids follow view order 0 to 3; a parameter that is not found leaves that attachment
    // slot unchanged.
    static const char* const ids[] = { "pre", "amp", "cab", "post" };
    for (int k = 0; k < 4; ++k)
        if (auto* parameter = manager->valueTreeState.getParameter (ids[k]))
            sectionAttachments[k] = std::make_unique<juce::ParameterAttachment> (
                *parameter, [this, k] (float value) { sectionChanged (k, value); }, nullptr);
    // Initial updates are sent only after all four exist, each calling sectionChanged so that
    // sectionOn and the buttons match the current values.
    for (auto& a : sectionAttachments)
        if (a != nullptr)
            a->sendInitialUpdate();
}

void FooterComponent::rebuildAmpList()
{
    ampList.clear();
    ampList.minimiseStorageOverheads();
    // Entries with gear id "info" are left out, so the arrows never step onto them.
    for (const auto& e : ampCatalogue)
        if (e.gearId != "info")
            ampList.add (e);
}

void FooterComponent::sectionChanged (int section, float value)
{
    // The value is truncated, so 1.0 is on and anything in [0, 1) is off; an out-of-range section
    // still refreshes the buttons and is forwarded.
    if (juce::isPositiveAndBelow (section, 4))
        sectionOn[section] = (int) value;
    updateButtons();
    if (onSectionChanged)
        onSectionChanged (section, value);
}

void FooterComponent::viewChanged (int view)
{
    currentView = view;
    updateButtons();
}

void FooterComponent::updateButtons()
{
    for (int k = 0; k < 4; ++k)
    {
        auto& b = viewButton (k);
        b.tinted = currentView == k;
        // On and current shows 1.0, on elsewhere 0.7, off and current 0.35, off elsewhere 0.245.
        b.imageAlpha = (currentView == k ? 1.0f : 0.7f) * (sectionOn[k] != 0 ? 1.0f : 0.35f);
        b.repaint();
    }
}

void FooterComponent::stepAmp (int direction)
{
    if (ampList.isEmpty())
        return;
    // The shown caption is matched case-insensitively against display names; the first match wins,
    // and a caption not in the list steps nowhere.
    const auto current = ampNameButton.caption.toUpperCase();
    int n = -1;
    for (int i = 0; i < ampList.size() && n < 0; ++i)
        if (ampList[i].displayName.toUpperCase() == current)
            n = i;
    if (n < 0)
        return;
    // Both directions wrap: with five amps, forward from 4 gives 0 and back from 0 gives 4.
    n = direction == 0 ? (n + 1 < ampList.size() ? n + 1 : 0) : (n > 0 ? n - 1 : ampList.size() - 1);
    // Kept settings as the gear menu keeps them: an amp met again comes back as it was left.
    if (ampSlot != nullptr)
        ampSlot->setGear (ampList[n].gearId, nullptr, true);
}

void FooterComponent::setName (const juce::String& name)
{
    // The caption set here is what stepAmp later looks up.
    ampNameButton.setText (name, centred);
    repaint();
}

void FooterComponent::paint (juce::Graphics& g)
{
    paintBar (g, getLocalBounds());
    const auto a = ampButton.getBounds(), n = ampNameButton.getBounds();
    // A panel behind the amp button and the name, from 2 pixels left of the button to 7 past the
    // name, 6 above and 2 below it; at width 900 it spans x 49 to 809 and y 8 to 47.
    const juce::Rectangle<float> r ((float) a.getX() - 2.0f, (float) n.getY() - 6.0f,
                                    (float) (juce::jmax (n.getRight() - a.getX() + 1, 0) + 8),
                                    (float) (juce::jmax (n.getHeight(), -8) + 8));
    g.setColour (juce::Colour (0xff424143).withAlpha (0.4965f));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (0.124f));
    g.drawRoundedRectangle (r, 4.0f, 1.0f);
}

void FooterComponent::resized()
{
    pedalButton.setBounds (11, 10, 35, 39);
    ampButton.setBounds (51, 10, 49, 39);
    cabButton.setBounds (136, 10, 49, 39);
    fxButton.setBounds (191, 10, 35, 39);
    // The rack button is anchored 12 pixels from the right edge and the cabinet button 47 pixels
    // left of it, both before the final nudges.
    fxButton.setTopLeftPosition (getWidth() - fxButton.getWidth() - 12, fxButton.getY());
    cabButton.setTopLeftPosition (fxButton.getX() + cabButton.getX() - 183, cabButton.getY());

    const auto amp = ampButton.getBounds();
    // The name fills the space between the amp and cabinet buttons, 8 pixels from the one and 4
    // from the other: width 900 gives x 108, width 694, height 31; a bar too narrow gives width 0.
    const int gap = cabButton.getX() - amp.getRight() - 4;
    ampNameButton.setBounds (juce::jmin (cabButton.getX(), amp.getRight() + 4) + 4, amp.getY() + 4,
                             gap > 8 ? gap - 8 : 0, juce::jmax (amp.getHeight(), 8) - 8);

    // These nudges come after the name is placed, so they move the buttons without changing its
    // span.
    cabButton.setTopLeftPosition (cabButton.getX() + 6, cabButton.getY());
    fxButton.setTopLeftPosition (fxButton.getX() + 8, fxButton.getY());
    pedalButton.setTopLeftPosition (pedalButton.getX() - 6, pedalButton.getY());

    const auto name = ampNameButton.getBounds();
    const int side = name.getHeight();
    // The arrows are squares of the name's height at its two ends, added after the name and so
    // drawn over it.
    previousButton.setBounds (name.getX(), name.getY(), side, side);
    nextButton.setBounds (name.getRight() - side, name.getY(), side, side);
}

//==============================================================================
HeaderComponent::HeaderComponent (juce::StringArray& names, juce::Array<juce::File>& files,
                                  std::atomic<bool>& listReady)
    : jackButton ("JackIcon.png", 4, 0.7f, false, {}, 1),
      tunerButton ("TunerIcon.png", 5, 0.7f, false, {}, 1),
      midiButton ("MidiIcon.png", 2, 0.7f, false, {}, 1),
      arrowF ("ArrowF.png", 3, 0.7f, false, {}, 1),
      arrowB ("ArrowB.png", 3, 0.7f, false, {}, 1),
      hqButton ("HQIcon.png", 3, 0.7f, false, {}, 1),
      wideButton ("WideIcon.png", 3, 0.7f, false, {}, 1),
      helpButton ("HelpIcon.png", 4, 0.7f, false, {}, 1),
      cogButton ("CogIcon.png", 4, 0.7f, false, {}, 1),
      presetsButton ("PRESETS", {}, 4, 0.7f, 2, {}, centred),
      presetFiles (files),
      presetNames (names),
      presetListReady (listReady)
{
    inKnob.arcMode = 1;
    outKnob.arcMode = 1;
    for (auto* knob : { &inKnob, &gateKnob, &outKnob })
    {
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->showAutomation = false;
    }
    // wideButton is left out and keeps whatever toggle behaviour Button gives it.
    for (auto* b : { &jackButton, &tunerButton, &midiButton, &arrowF, &arrowB, &hqButton, &helpButton, &cogButton,
                     &presetsButton })
        b->setClickingTogglesState (false);

    // The preset arrows are not added here; the first look() adds them.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &inCaption, &gateCaption, &outCaption, &inKnob, &gateKnob, &outKnob, &jackButton, &tunerButton,
             &midiButton, &hqButton, &wideButton, &helpButton, &cogButton, &presetsButton, &inputMeter, &outputMeter })
        addAndMakeVisible (c);
    inputMeter.label = "IN";
    outputMeter.label = "OUT";
    startTimerHz (activeRateHz);
    // Wakes from the MessageWaker reach handleWake; the destructor detaches before the timer
    // stops.
    KorvaneBase::MessageWaker::attach (*this);
    arrowF.onClick = [this] { nextPreset(); };
    arrowB.onClick = [this] { previousPreset(); };
}

HeaderComponent::~HeaderComponent()
{
    KorvaneBase::MessageWaker::detach (*this);
    for (auto* watch : { inputWatch, outputWatch })
        if (watch != nullptr)
            watch->disarm();
    stopTimer();
}

void HeaderComponent::paint (juce::Graphics& g)
{
    paintBar (g, getLocalBounds());
}

void HeaderComponent::resized()
{
    const auto origin = getPosition();
    // Coordinates are given in the parent's space and shifted by the header's own position into
    // local ones.
    auto place = [origin] (juce::Component& c, int x, int y, int w, int h)
    { c.setBounds (x - origin.x, y - origin.y, w, h); };
    place (inKnob, 42, 10, 47, 51);
    place (gateKnob, 130, 10, 47, 51);
    place (outKnob, 857, 10, 47, 51);
    place (inCaption, 23, 8, 47, 47);
    place (gateCaption, 93, 8, 47, 47);
    place (outCaption, 825, 8, 47, 47);
    place (jackButton, 195, 14, 35, 39);
    place (tunerButton, 235, 14, 35, 39);
    place (midiButton, 275, 14, 35, 39);
    place (hqButton, 611, 14, 35, 39);
    place (wideButton, 651, 14, 35, 39);
    place (helpButton, 731, 14, 35, 39);
    place (cogButton, 771, 14, 35, 39);
    place (presetsButton, 336, 14, 250, 39);
    const auto p = presetsButton.getBounds();
    arrowB.setBounds (p.getX(), p.getY(), p.getHeight(), p.getHeight());
    arrowF.setBounds (p.getRight() - p.getHeight(), p.getY(), p.getHeight(), p.getHeight());
    // The meters take the free ends of the bar, each with its label under the bar.
    place (inputMeter, 6, 9, 14, 45);
    place (outputMeter, 905, 9, 12, 45);
}

bool HeaderComponent::look()
{
    bool changed = false;
    if (presetManager != nullptr && presetManager->presetName != shownPresetName)
    {
        shownPresetName = presetManager->presetName;
        presetsButton.setText (shownPresetName, centred);
        presetsButton.repaint();
        changed = true;
    }
    if (! arrowsShown)
    {
        // The arrows appear on the first look only, which also counts as a change.
        arrowsShown = true;
        addAndMakeVisible (arrowB);
        addAndMakeVisible (arrowF);
        changed = true;
    }
    if (inputLevel != nullptr && outputLevel != nullptr)
    {
        // setLevel comes first in each expression, so the || never skips the second meter's update
        // once something has changed.
        changed = inputMeter.setLevel (inputLevel->load()) || changed;
        changed = outputMeter.setLevel (outputLevel->load()) || changed;
    }
    return changed;
}

void HeaderComponent::timerCallback()
{
    // Full rate while anything moves; once all has stayed still for a second, no tick at all
    // until a wake brings a change.
    quietTicks = look() ? 0 : quietTicks + 1;
    // At 30 Hz, 30 quiet ticks make one second; otherwise the timer is restarted only when its
    // interval is not already 1000 / 30 = 33 ms.
    if (quietTicks >= activeRateHz)
        rest();
    else if (getTimerInterval() != 1000 / activeRateHz)
        startTimerHz (activeRateHz);
}

void HeaderComponent::rest()
{
    stopTimer();
    // Each watch is armed with the meter's look function and the look it shows now.
    if (inputWatch != nullptr)
        inputWatch->arm (&KorvaneGUI::Widgets::VectorMeter::lookOf, inputMeter.shownLook());
    if (outputWatch != nullptr)
        outputWatch->arm (&KorvaneGUI::Widgets::VectorMeter::lookOf, outputMeter.shownLook());
}

void HeaderComponent::handleWake()
{
    // Wakes while the timer runs are ignored: the next tick will look anyway.
    if (! isResting())
        return;
    if (look())
    {
        for (auto* watch : { inputWatch, outputWatch })
            if (watch != nullptr)
                watch->disarm();
        quietTicks = 0;
        startTimerHz (activeRateHz);
    }
    else
        rest(); // a wake for someone else, or a level that went back: watch again
}

juce::File HeaderComponent::shownPresetFile() const
{
    if (presetManager == nullptr)
        return {};
    if (const auto file = presetManager->getPresetFile(); file != juce::File())
        return file;
    // A name that came without its file (a stored state): the listed preset of that name, once the
    // scan has made the list complete.
    if (! presetListReady.load())
        return {};
    const int i = presetNames.indexOf (presetManager->presetName);
    // indexOf gives -1 for an unlisted name, and a name index past the end of a shorter files list
    // gives no file as well.
    return juce::isPositiveAndBelow (i, presetFiles.size()) ? presetFiles.getReference (i) : juce::File();
}

juce::File HeaderComponent::currentPresetFolder() const
{
    const auto file = shownPresetFile();
    return file == juce::File() ? juce::File() : file.getParentDirectory();
}

void HeaderComponent::nextPreset()
{
    stepPreset (1);
}

void HeaderComponent::previousPreset()
{
    stepPreset (-1);
}

void HeaderComponent::stepPreset (int direction)
{
    if (presetManager == nullptr)
        return;
    const juce::File factory (presetManager->factoryPresetFolder), user (presetManager->userPresetFolder);
    // The folders are read as the step goes, each once: a preset added, renamed or deleted since
    // the list was read is met where the browser lists it.
    ListedFiles listed ({ user, factory }, ".kvpreset");
    juce::File next;
    // The fallback roots are tried factory first, user second, the second only while nothing was
    // found.
    if (const auto from = shownPresetFile(); from != juce::File())
        next = listed.step (from, direction);
    else if (! presetListReady.load())
        return; // the shown name may be listed once the scan ends
    else
        for (const auto& root : { factory, user })
            if (next == juce::File())
                next = listed.first (root);

    // Files that are not there or do not load (a failed load leaves the rig as it is) are stepped
    // over, once round at most.
    const auto start = next;
    // At most listed.limits.maxEntries attempts; the loop also stops when stepping comes back to
    // the first candidate or runs out of files.
    for (int tried = 0; next != juce::File() && tried < listed.limits.maxEntries; ++tried)
    {
        if (NativePaths::isRegularFile (next)
            && presetManager->loadPresetFile (next, StateKeepOptions { true, true, true }))
            return;
        next = listed.step (next, direction);
        if (next == start)
            return;
    }
}

//==============================================================================
void GradientComponent::paint (juce::Graphics& g)
{
    // Two linear fills: first c1 at top-left to c2 at the centre, then a transparent c1 at the
    // centre to c3 at bottom-right, which tints only the half past the centre over the first.
    const auto c1 = juce::Colours::blue.withBrightness (0.19f).withSaturation (0.125f);
    const auto c2 = juce::Colours::blue.withBrightness (0.1f).withSaturation (0.1f);
    const auto c3 = juce::Colours::red.withBrightness (0.142f).withSaturation (0.131f);
    const auto b = getLocalBounds().toFloat();
    const auto m = b.getCentre();
    g.setGradientFill (juce::ColourGradient (c1, b.getX(), b.getY(), c2, m.x, m.y, false));
    g.fillAll();
    g.setGradientFill (juce::ColourGradient (c1.withAlpha (0.0f), m.x, m.y, c3, b.getRight(), b.getBottom(), false));
    g.fillAll();
}

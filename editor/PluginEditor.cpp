/*
 * Builds and runs the plug-in's editor: a canvas of fixed design size holding the header, footer,
 * three slot rows, amp panel, gear menu and popups, scaled into the resizable window by a
 * transform. The constructor first binds controls to parameters, then builds the canvas, then
 * wires the view controller, and builds the main menu last, after which it lays everything out. A
 * 10 Hz timer waits for the processor's cab list and then gives the cab tiles arrows that step
 * through it. The destructor writes the window size into the processor's settings and clears the
 * pointers that the processor's slots hold into the editor.
 */
#include "editor/PluginEditor.h"
#include "base/DataFolders.h"
#include "cabinet/CabConvert.h"
#include "toolkit/FileChoosers.h"
#include "toolkit/ParameterBinding.h"

Vessimov2AudioProcessorEditor::Vessimov2AudioProcessorEditor (Vessimov2AudioProcessor& p)
    : juce::AudioProcessorEditor (p),
      theme (NativeGUI::getSharedTheme()),
      processor (p),
      header (p.presetNames, p.presetFiles, p.presetListReady),
      gearMenu (p.iconCache),
      footer (viewController),
      popupManager (&p.popupManager),
      tempoControl (p.bpm, p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
{
    bindControls();
    buildCanvas();
    connectViews();

    footer.setParameterManager (&processor.parameters);
    // The timer stops itself once no cab arrows are pending, so it costs nothing afterwards.
    startTimerHz (10);
    footer.onSectionChanged = [this] (int section, float value) { sectionChanged (section, value); };
    // A section already off when the editor opens shows dimmed at once.
    for (int section = 0; section < 4; ++section)
        sectionChanged (section, (float) footer.sectionOn[section]);

    // The tempo control exists only in the standalone app; it is 80 x 26 and placed 8 px in from
    // the content's left, 34 px above its bottom.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        content.addAndMakeVisible (tempoControl);
        tempoControl.setBounds (0, 0, 80, 26);
        tempoControl.setTopLeftPosition (content.getX() + 8, content.getY() + content.getHeight() - 34);
    }

    // The popup manager stays hidden until something shows it.
    popupManager->setVisible (false);

    // setSize in buildCanvas has already run resized while mainMenu was null, so resized runs
    // again to give the new menu its windowFloor.
    buildMainMenu();
    resized();
}

// The footer's amp list, the theme, and the header's knobs on their parameters.
void Vessimov2AudioProcessorEditor::bindControls()
{
    auto& ampSlot = processor.ampSlot;
    auto& parameters = processor.parameters;

    // The amp button shows the newest gear's name only if the slot has gear.
    if (auto* gear = ampSlot.getNewestGear())
        footer.ampNameButton.setText (gear->getDisplayName(), juce::Justification::centred);

    // The footer gets the gear menu's amp list before it rebuilds its amp list from it.
    footer.ampCatalogue = gearMenu.ampArray;
    footer.rebuildAmpList();
    footer.ampSlot = &ampSlot;

    juce::LookAndFeel::setDefaultLookAndFeel (&theme->theme);
    // The shared typeface replaces the default sans-serif one only when the shared data provides
    // one.
    if (processor.sharedData != nullptr && processor.sharedData->typeface != nullptr)
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (processor.sharedData->typeface);

    // A parameter id that is not found leaves its knob unbound, with no error.
    auto bindKnob = [&parameters] (KorvaneGUI::Widgets::Knob& knob, const char* id)
    {
        if (auto* parameter = parameters.valueTreeState.getParameter (id))
            attachSliderToParameter (knob, *parameter, id, &parameters);
    };
    bindKnob (header.inKnob, "inVolume");
    bindKnob (header.outKnob, "outVolume");
    bindKnob (header.gateKnob, "gate");
    if (auto* parameter = parameters.valueTreeState.getParameter ("doubleTracker"))
        header.wideButton.attachToParameter (*parameter, "doubleTracker", &parameters);
    bindKnob (cabMixSlider, "cabmix");

    for (auto* knob : std::initializer_list<KorvaneGUI::Widgets::Knob*> { &header.inKnob, &header.gateKnob,
                                                                          &header.outKnob, &cabMixSlider })
        knob->popupManager = popupManager;
}

// The canvas at its stored size: the slot rows, the amp panel, the bars and the gear menu.
void Vessimov2AudioProcessorEditor::buildCanvas()
{
    auto& ampSlot = processor.ampSlot;

    // Everything on the canvas is positioned in design coordinates; resized scales the whole
    // canvas.
    content.setSize (designWidth, designHeight);

    pedalRow.populate (1, &processor.preSlots, &content);
    rackRow.populate (2, &processor.postSlots, &content);
    cabRow.populate (3, &processor.cabSlots, &content);

    ampSlot.communicator = &footer;
    header.presetManager = &processor.presetManager;
    header.inputLevel = &processor.inputLevel;
    header.outputLevel = &processor.outputLevel;
    header.inputWatch = &processor.inputWatch;
    header.outputWatch = &processor.outputWatch;

    // A stored size comes from a file: bring it within the limits before using it.
    const auto size =
        Vessimov2AudioProcessor::editorSizeFromSettings (processor.settings, { designWidth, designHeight });
    // A stored size is clamped to the limits, and the constrainer then holds the design aspect
    // ratio while the user resizes.
    setSize (juce::jlimit (minWidth, maxWidth, size.x), juce::jlimit (minHeight, maxHeight, size.y));
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio ((double) ((float) designWidth / (float) designHeight));

    addAndMakeVisible (content);

    // Slots are attached only after the content is in the editor.
    pedalRow.attachSlots();
    rackRow.attachSlots();
    cabRow.attachSlots();

    content.addAndMakeVisible (ampHolder);
    ampHolder.setBounds (0, 0, designWidth, designHeight);
    ampHolder.addAndMakeVisible (ampSlot);
    ampSlot.buildGui();
    ampSlot.setBounds (ampHolder.getLocalBounds());

    content.addAndMakeVisible (header);
    content.addAndMakeVisible (footer);
    content.addAndMakeVisible (cabMixSlider);
    // Below the gear menu and every popup and window added later: they come above it.
    content.addChildComponent (deviceNotice);
    content.addChildComponent (gearMenu);
}

// The view controller: its menu and view buttons, the tiles of every row, the views it switches.
void Vessimov2AudioProcessorEditor::connectViews()
{
    auto& ampSlot = processor.ampSlot;

    gearMenu.graphicsStore = &processor.graphics;
    viewController.setMenu (&gearMenu);

    // The footer's amp name is menu button (0, 0); the view buttons 0 to 3 come from the footer.
    viewController.setMenuButton (0, 0, &footer.ampNameButton);
    for (int v = 0; v < 4; ++v)
        viewController.setViewButton (v, &footer.viewButton (v));

    viewController.ampSlot = &ampSlot;
    viewController.pedalSlots = &processor.preSlots;
    viewController.fxSlots = &processor.postSlots;
    viewController.cabSlots = &processor.cabSlots;

    // Each row is tied to a view id (pedals 0, rack 3, cabs 2); the amp holder becomes view 1
    // below. Each tile's name button is registered as the menu button for (rowType, tile index).
    const std::pair<HolderCreator*, int> rows[] = { { &pedalRow, 0 }, { &rackRow, 3 }, { &cabRow, 2 } };
    for (auto [row, view] : rows)
    {
        row->viewId = view;
        for (int i = 0; i < row->tiles.size(); ++i)
        {
            auto* tile = row->tiles[i];
            viewController.setMenuButton (row->rowType, i, &tile->nameButton);
            tile->owner = &viewController;
            // Tiles beyond the slot count are skipped, so a row with more tiles than slots leaves
            // the extra tiles without a slot.
            if (row->slots != nullptr && i < row->slots->size())
                (*row->slots)[i]->popupManager = popupManager;
        }
    }
    ampSlot.popupManager = popupManager;

    // Added after the rows and amp panel, so popups draw above them.
    content.addAndMakeVisible (popupManager);

    viewController.viewSets.add (&pedalRow);
    viewController.viewSets.add (&rackRow);
    viewController.viewSets.add (&cabRow);
    viewController.addViewComponent (&ampHolder, 1);
    viewController.addViewComponent (&cabMixSlider, 2);

    // The view controller writes the view back through viewTarget, and switchView restores the
    // view saved in the preset manager.
    viewController.viewTarget = &processor.presetManager.currentView;
    viewController.switchView (processor.presetManager.currentView);
}

// The header's menus and tool windows.
void Vessimov2AudioProcessorEditor::buildMainMenu()
{
    auto& parameters = processor.parameters;

    mainMenu = std::make_unique<MainMenu> (header, content);
    if (auto* routing = parameters.valueTreeState.getParameter ("routing"))
        mainMenu->addParameter (*routing);
    mainMenu->setTuner (processor.pitchDetector.frequency, processor.pitchDetector.tunerOn);
    mainMenu->setCalibrator (processor.calibrator);
    mainMenu->setSlots (&processor.preSlots, &processor.ampSlot, &processor.postSlots);
    mainMenu->setMidiManager (processor.midiManager);
    mainMenu->setPresetManager (processor.presetManager);
}

Vessimov2AudioProcessorEditor::~Vessimov2AudioProcessorEditor()
{
    // The size saved here is read back through editorSizeFromSettings the next time the editor
    // opens.
    processor.settings.setProperty ("width", getWidth(), nullptr);
    processor.settings.setProperty ("height", getHeight(), nullptr);
    // The main menu and its tool windows go first, while the header and content they refer to
    // still exist.
    mainMenu.reset();
    // The tuner is switched off, since its window has closed with the menu.
    processor.pitchDetector.tunerOn.store (false);
    stopTimer();

    // The slots outlive the editor: they must not keep pointers into it.
    processor.ampSlot.communicator = nullptr;
    footer.onSectionChanged = nullptr;
    popupManager->setVisible (false);
    // The amp slot belongs to the processor, so it is detached from the holder rather than deleted
    // with it.
    ampHolder.removeAllChildren();
}

void Vessimov2AudioProcessorEditor::resized()
{
    // The content stays at design size and is scaled by a centred transform. Example: a window
    // twice the design size gets a scale of 2, and the fixed aspect ratio lets the canvas fill it.
    content.setBounds (0, 0, designWidth, designHeight);
    const auto contentBounds = content.getLocalBounds().toFloat();
    content.setTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                              .getTransformToFit (contentBounds, getLocalBounds().toFloat()));

    const auto c = content.getLocalBounds();
    ampHolder.setBounds (c.getX() + c.getWidth() / 2 - 461, c.getY() + c.getHeight() / 2 - 259, designWidth,
                         designHeight);
    processor.ampSlot.setBounds (ampHolder.getLocalBounds());
    header.setBounds (3, 3, 916, 55);
    footer.setBounds (280, 450, 359, 55);

    const int top = header.getBottom(), bottom = footer.getY();
    // Tiles share the content width equally, with 6 px margins. Example: a width of 900 and 3
    // tiles gives w = 300, so tile 1 sits at x = 306 with width 288. The jmax keeps an empty row
    // from dividing by zero.
    auto layRow = [&c] (HolderCreator& row, int y, int h)
    {
        const int n = juce::jmax (row.tiles.size(), 1);
        const int w = c.getWidth() / n;
        for (int i = 0; i < row.tiles.size(); ++i)
            row.tiles[i]->setBounds (c.getX() + 6 + i * w, y, juce::jmax (w - 12, 0), h);
    };
    layRow (pedalRow, juce::jmin (top, bottom), juce::jmax (bottom - top - 12, 0));
    layRow (rackRow, juce::jmin (top, bottom), juce::jmax (bottom - top - 12, 0));
    // The cab row starts 12 px lower than the others when that is still above top, and is 12 px
    // taller.
    layRow (cabRow, juce::jmin (top, bottom + 12), juce::jmax (bottom - top, 0));

    // A slot takes its tile's slot area whenever the tile is laid out.
    for (auto* row : { &pedalRow, &rackRow, &cabRow })
        if (row->slots != nullptr)
            for (int i = 0; i < row->tiles.size() && i < row->slots->size(); ++i)
                (*row->slots)[i]->setBounds (row->tiles[i]->slotArea.getLocalBounds());

    gearMenu.setBounds (c);
    cabMixSlider.setBounds (400, 419, 123, 26);
    // The free corner right of the footer, clear of the window's resize corner: the notice hides
    // no control in any view.
    deviceNotice.setBounds (c.getRight() - noticeCornerGap - DeviceNotice::width,
                            c.getBottom() - noticeBottomGap - DeviceNotice::height, DeviceNotice::width,
                            DeviceNotice::height);
    // Floating windows end above the footer.
    if (mainMenu != nullptr)
        mainMenu->windowFloor = footer.getY();
}

void Vessimov2AudioProcessorEditor::timerCallback()
{
    // Once the arrows are installed, or if none were pending, the timer stops itself.
    if (! cabArrowsPending)
    {
        stopTimer();
        return;
    }
    // Until the processor reports the cab list ready, each tick only checks again.
    if (! processor.cabListReady.load())
        return;
    cabArrowsPending = false;
    stopTimer();
    // A cab row with fewer than two tiles gets no arrows, but the timer still stops.
    if (cabRow.tiles.size() < 2)
        return;
    for (int i = 0; i < cabRow.tiles.size(); ++i)
    {
        auto* tile = cabRow.tiles[i];
        tile->showArrows();
        // Each tile's arrows step the slot with the same index as the tile.
        tile->previousButton.onClick = [this, tile, i] { stepCab (*tile, i, 0); };
        tile->nextButton.onClick = [this, tile, i] { stepCab (*tile, i, 1); };
    }
}

void Vessimov2AudioProcessorEditor::stepCab (DraggableHolder& tile, int k, int direction)
{
    const auto& list = processor.cabList;
    auto current = tile.nameButton.caption;
    // A tile still captioned "IR Loader" is treated as showing the first cab in the list; with an
    // empty list, no name matches and nothing happens.
    if (current == "IR Loader")
        current = list.isEmpty() ? juce::String() : list.getReference (0).name;

    int i = -1;
    for (int n = 0; n < list.size() && i < 0; ++n)
        if (list.getReference (n).name == current)
            i = n;
    // An unknown cab name or a tile index with no slot does nothing.
    if (i < 0 || ! juce::isPositiveAndBelow (k, processor.cabSlots.size()))
        return;

    // Stepping wraps around. Example: with 4 cabs, previous from 0 goes to 3 and next from 3 goes
    // to 0.
    const int j = direction == 0 ? (i == 0 ? list.size() - 1 : i - 1) : (i == list.size() - 1 ? 0 : i + 1);
    const auto& e = list.getReference (j);
    // Cabs whose pack is "none" are named by their file path alone; cabs from a pack add "_", the
    // cab name and ".kvcab".
    const auto id = e.packName == "none" ? "CAB:" + e.filePath : "CAB:" + e.filePath + "_" + e.name + ".kvcab";
    processor.cabSlots[k]->setGear (id, nullptr, false);
}

void Vessimov2AudioProcessorEditor::sectionChanged (int section, float value)
{
    // Any nonzero value shows the section at full opacity; zero dims it to half.
    const float alpha = (int) value != 0 ? 1.0f : 0.5f;
    auto dim = [alpha] (HolderCreator& row)
    {
        for (auto* tile : row.tiles)
            tile->setAlpha (alpha);
    };
    // Section 0 is the pedal row, 1 the amp panel, 2 the cab row and 3 the rack row.
    switch (section)
    {
        case 0: dim (pedalRow); break;
        case 1: ampHolder.setAlpha (alpha); break;
        case 2: dim (cabRow); break;
        case 3: dim (rackRow); break;
        default: break;
    }
}

void Vessimov2AudioProcessorEditor::handleCommand (int command)
{
    if (command == deleteRetiredComponents)
    {
        // Once the retired components are deleted, the settings panel is emptied so it no longer
        // lists the replaced gear's settings.
        retiredComponents.clear();
        // The settings shown belong to the gear that was replaced.
        if (mainMenu != nullptr)
        {
            SettingsPanelGroup none;
            mainMenu->moduleSettings.setItems (none);
        }
    }
}

void Vessimov2AudioProcessorEditor::installFile (const juce::String& fullPath)
{
    const juce::File file (fullPath);
    // The extension check ignores case, so ".KVCABPACK" is accepted; any other file is ignored.
    if (file.getFileExtension().toLowerCase() != ".kvcabpack")
        return;
    const juce::File folder (getUserDataFolder() + "Cabs/");
    const auto copied = CabConvert::installCabPack (file, folder);
    if (copied.failed())
        showFailure ("Cab Pack Not Installed", "\"" + file.getFileName() + "\" was not installed",
                     copied.getErrorMessage(), {}, this);
    // This runs whether or not the install succeeded, so the gear menu treats its cab list as not
    // loaded.
    gearMenu.menuLoaded = false;
}

void Vessimov2AudioProcessorEditor::install()
{
    // Each call returns a new editor for the given processor; the raw pointer leaves ownership
    // with the caller.
    Vessimov2AudioProcessor::editorFactory = [] (Vessimov2AudioProcessor& p) -> juce::AudioProcessorEditor*
    { return new Vessimov2AudioProcessorEditor (p); };
}

/*
 * Builds the MIDI window, a scrolling column of rows: a header, one parameter row for each label
 * whose number from midiNumbers.get (i, 0) is not negative, a footer that adds parameter rows,
 * then a header, the preset-switch rows and a second footer. Parameter rows pick a label from a
 * popup of the manager's labels and keep its chosen flags and controller numbers in step. Preset
 * rows add a scene to the manager once a loadable preset file is picked. Learn buttons start the
 * manager's learn mode and poll it every 100 ms until it stops, then restore their caption. The
 * window rebuilds every row when the manager's changed flag is set, on a wake or when it comes on
 * the screen; popup and dialog callbacks hold SafePointers, so a row or window deleted meanwhile
 * is skipped.
 */
#include "editor/MidiMenu.h"
#include "core/PresetManager.h"
#include "base/DataFolders.h"
#include "editor/FileDialogs.h"

namespace
{
// Every caption gets the same white, 14-point, centred look; the repaint makes the new text show
// at once.
void setCaption (KorvaneGUI::Widgets::Button& b, const juce::String& text)
{
    b.caption = text;
    b.captionColour = juce::Colour (0xffffffff);
    b.captionFont = juce::Font (14.0f);
    b.captionJustification = juce::Justification::centred;
    b.repaint();
}

// Chooser, number and learn button, and the remove square at the right end.
void layoutRow (juce::Component& row, juce::Component& chooser, juce::Component& learn, juce::Component& remove)
{
    // Worked example for a 300 x 34 row: c = 120, so the chooser is (2, 2, 116, 30); remove is a
    // 30 x 30 square at x = 268; e = 100, so learn sits at x = 166 with width 100. The guards keep
    // sizes at zero rather than negative on tiny rows.
    const int w = row.getWidth(), h = row.getHeight();
    const int c = (int) (w / 2.5);
    chooser.setBounds (2, 2, c > 4 ? c - 4 : 0, h > 4 ? h - 4 : 0);
    remove.setBounds (w - h + 2, 2, h > 4 ? h - 4 : 0, h > 4 ? h - 4 : 0);
    const int e = juce::jmax (0, w / 3);
    learn.setBounds (remove.getX() - e - 2, remove.getY(), e, remove.getHeight());
}

// The number is drawn in the gap between the chooser's right edge and the learn button's left edge
// (118 to 166 in the layoutRow example); jmax keeps the width from going negative on a narrow row.
void paintNumber (juce::Graphics& g, juce::Component& row, juce::Component& chooser, juce::Component& learn, int n)
{
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    g.drawText (midiNumberText (n), chooser.getRight(), 0, juce::jmax (0, learn.getX() - chooser.getRight()),
                row.getHeight(), juce::Justification::centred, true);
}

// Learn starts disabled and is enabled only once the row has a parameter or preset; the chooser's
// caption is left to the caller.
void makeRowButtons (juce::Component& row, KorvaneGUI::Widgets::Button& chooser, KorvaneGUI::Widgets::Button& remove,
                     KorvaneGUI::Widgets::Button& learn)
{
    setCaption (remove, "x");
    setCaption (learn, "Learn");
    learn.setEnabled (false);
    for (auto* b : { &chooser, &learn, &remove })
        row.addAndMakeVisible (b);
}
} // namespace

juce::String midiNumberText (int number)
{
    // Any negative number, not just -1, shows as "-".
    return number < 0 ? juce::String ("-") : juce::String (number);
}

void MidiMenuHeader::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int c = (int) (w / 2.5);
    g.setColour (juce::Colours::white);
    g.setFont (16.0f);
    // The title takes the same left 2.5th of the width as the rows' choosers, inset by 4 px on
    // each side.
    g.drawText (title, 4, 4, c > 8 ? c - 8 : 0, h > 8 ? h - 8 : 0, juce::Justification::centredLeft, true);
}

// ---------------------------------------------------------------- parameter row

MidiMenuItem::MidiMenuItem (MidiManager& m) : midiManager (m)
{
    // An empty caption means no parameter is chosen yet; the caption is the row's only record of
    // its label, read by caption(), shownNumber() and removeRow.
    setCaption (chooserButton, {});
    chooserButton.setImage ("DownIcon.png", {}, 4, 0, 0, 1.0f, 2);
    makeRowButtons (*this, chooserButton, removeButton, learnButton);
    chooserButton.onClick = [this]
    {
        createMenu();
        juce::Component::SafePointer<MidiMenuItem> safe (this);
        // Item ids are label index + 1, so id 0 (menu dismissed) is ignored and id - 1 indexes
        // parameterLabels. The SafePointer covers a row deleted, for example by a rebuild in
        // refresh, while the menu is open.
        UiHooks::showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this).withMinimumNumColumns (3),
                           [safe] (int id)
                           {
                               if (safe != nullptr && id > 0)
                                   safe->choose (safe->midiManager.parameterLabels[id - 1]);
                           });
    };
    // The window's removeRow deletes this row, so nothing may touch the row after onRemove
    // returns.
    removeButton.onClick = [this]
    {
        if (onRemove)
            onRemove (*this);
    };
    learnButton.onClick = [this] { startLearning(); };
}

void MidiMenuItem::createMenu()
{
    // The menu is rebuilt on every click, so it reflects the manager's current labels and flags.
    menu.clear();
    menu.addSectionHeader ("Main Plug-In Parameters");
    bool automation = false;
    const auto& labels = midiManager.parameterLabels;
    for (int i = 0; i < labels.size(); ++i)
    {
        // The "Automation Parameters" section starts at the first label containing "Automation";
        // the flag makes sure the separator and heading are added only once.
        if (! automation && labels[i].contains ("Automation"))
        {
            automation = true;
            menu.addSeparator();
            menu.addSectionHeader ("Automation Parameters");
        }
        // An item is disabled where shownFlags is set for its index, and ticked when it is this
        // row's current label.
        menu.addItem (i + 1, labels[i], ! midiManager.shownFlags.get (i, false), labels[i] == caption());
    }
}

void MidiMenuItem::choose (const juce::String& label)
{
    const auto old = caption();
    // Re-choosing the current label changes nothing.
    if (label == old)
        return;
    // The old label's chosen flag is released before the new label takes it.
    if (old.isNotEmpty())
        midiManager.setParameterChosen (old, false);
    setCaption (chooserButton, label);
    midiManager.setParameterChosen (label, true);
    // The controller number moves with the row. Example: a row on "Gain" with number 7 that picks
    // "Bass" sets Bass to 7 and Gain to -1. With no old label, the lookup yields -1 and nothing
    // moves.
    const int n = midiManager.midiNumbers.get (midiManager.parameterLabels.indexOf (old), -1);
    if (n >= 0 && old.isNotEmpty())
    {
        midiManager.setControllerForParameter (label, n);
        midiManager.setControllerForParameter (old, -1);
    }
    if (label.isNotEmpty())
        learnButton.setEnabled (true);
    repaint();
}

void MidiMenuItem::startLearning()
{
    // The caption shows learning at once; the timer then polls the manager every 100 ms.
    setCaption (learnButton, "Learning...");
    midiManager.startLearn (caption());
    startTimer (100);
    repaint();
}

void MidiMenuItem::timerCallback()
{
    // Learning continues while the manager's learningFlags entry for this label is set; an unknown
    // label (index -1) stops the timer on the first tick. The repaint then draws whatever number
    // was learnt.
    const int i = midiManager.parameterLabels.indexOf (caption());
    if (i >= 0 && midiManager.learningFlags.get (i, false))
        return;
    setCaption (learnButton, "Learn");
    repaint();
    stopTimer();
}

int MidiMenuItem::shownNumber() const
{
    // Looked up by label on each paint, so the row always shows the manager's current number, or
    // -1 ("-") for an empty or unknown label.
    return midiManager.midiNumbers.get (midiManager.parameterLabels.indexOf (caption()), -1);
}

void MidiMenuItem::mouseEnter (const juce::MouseEvent&)
{
    // Hovering re-enables learn for any row that already has a label; mouseExit does the same.
    if (caption().isNotEmpty())
        learnButton.setEnabled (true);
}
void MidiMenuItem::mouseExit (const juce::MouseEvent&)
{
    if (caption().isNotEmpty())
        learnButton.setEnabled (true);
}
void MidiMenuItem::paint (juce::Graphics& g)
{
    paintNumber (g, *this, chooserButton, learnButton, shownNumber());
}
void MidiMenuItem::resized()
{
    layoutRow (*this, chooserButton, learnButton, removeButton);
}

// ---------------------------------------------------------------- preset row

MidiMenuPresetItem::MidiMenuPresetItem (MidiManager& m) : midiManager (m)
{
    // The "Select Preset..." caption doubles as the marker for a row with no preset yet, checked
    // by mouseEnter and generate.
    setCaption (chooserButton, "Select Preset...");
    chooserButton.setImage ("FadersIcon.png", {}, 0, 0, 0, 1.0f, 2);
    makeRowButtons (*this, chooserButton, removeButton, learnButton);
    chooserButton.onClick = [this] { selectPreset(); };
    removeButton.onClick = [this]
    {
        // The scene is dropped from the manager's list only if indexOfScene finds it; onRemove
        // then deletes the row.
        const int index = midiManager.indexOfScene (scene);
        if (index >= 0)
            midiManager.scenes.remove (index);
        if (onRemove)
            onRemove (*this);
    };
    learnButton.onClick = [this] { startLearning(); };
}

void MidiMenuPresetItem::selectPreset()
{
    juce::PopupMenu m;
    m.addItem (1, "Select User Preset ...");
    m.addSeparator();
    m.addItem (2, "Select Factory Preset ...");
    juce::Component::SafePointer<MidiMenuPresetItem> safe (this);
    // Id 1 browses the user preset folder, id 2 the shared data folder's Presets subfolder; id 0
    // (dismissed) does nothing.
    UiHooks::showMenu (m, juce::PopupMenu::Options().withTargetComponent (this),
                       [safe] (int id)
                       {
                           if (safe == nullptr || id <= 0)
                               return;
                           safe->_selectPreset (id == 1 ? getUserPresetFolder()
                                                        : getSharedDataFolder() + "/" + "Presets/");
                       });
}

void MidiMenuPresetItem::_selectPreset (const juce::String& folder)
{
    juce::Component::SafePointer<MidiMenuPresetItem> safe (this);
    // The dialog is asynchronous, so the callback checks that the row still exists before taking
    // the path.
    chooseFileToOpen ("Select Preset", folder, "*.kvpreset",
                      [safe] (juce::String path)
                      {
                          if (safe != nullptr)
                              safe->choosePath (path);
                      });
}

bool MidiMenuPresetItem::choosePath (const juce::String& path)
{
    if (! MidiManager::isLoadableScenePreset (path))
        return false;
    // A new scene has programNumber -1 until a number is learnt for it.
    scene.presetFile = juce::File (path);
    scene.programNumber = -1;
    // If indexOfScene already finds this scene, true is returned without adding a duplicate, and
    // the row keeps its chooser.
    if (midiManager.indexOfScene (scene) >= 0)
        return true;
    midiManager.scenes.add (scene);
    setCaption (chooserButton, scene.presetFile.getFileNameWithoutExtension());
    // Clearing onClick fixes the preset for this row; picking another needs a new row.
    chooserButton.onClick = nullptr;
    learnButton.setEnabled (true); // as a parameter row's does once it has its parameter
    return true;
}

void MidiMenuPresetItem::startLearning()
{
    setCaption (learnButton, "Learning...");
    // The manager learns into the scene; the timer polls for the end of learning every 100 ms.
    midiManager.startSceneLearn (scene);
    startTimer (100);
    repaint();
}

void MidiMenuPresetItem::timerCallback()
{
    // Learning continues while learnTarget holds -2 and learnScene is this scene's index in the
    // manager's list; any other state restores the caption and stops the timer.
    if (midiManager.learnTarget.load() == -2 && midiManager.learnScene.load() == midiManager.indexOfScene (scene))
        return;
    setCaption (learnButton, "Learn");
    repaint();
    stopTimer();
}

void MidiMenuPresetItem::mouseEnter (const juce::MouseEvent&)
{
    // Learn is enabled on hover only once a preset has replaced the placeholder caption.
    if (chooserButton.caption != "Select Preset...")
        learnButton.setEnabled (true);
}
void MidiMenuPresetItem::mouseExit (const juce::MouseEvent& e)
{
    mouseEnter (e);
}
void MidiMenuPresetItem::paint (juce::Graphics& g)
{
    paintNumber (g, *this, chooserButton, learnButton, midiManager.getSceneNumber (scene));
}
void MidiMenuPresetItem::resized()
{
    layoutRow (*this, chooserButton, learnButton, removeButton);
}

// ---------------------------------------------------------------- footers

MidiMenuFooter::MidiMenuFooter (bool presets) : forPresets (presets)
{
    // The footer passes itself to onAdd so the window can insert the new row directly above it.
    setCaption (addButton, "+");
    addAndMakeVisible (addButton);
    addButton.onClick = [this]
    {
        if (onAdd)
            onAdd (*this);
    };
}

void MidiMenuFooter::resized()
{
    const int w = getWidth(), h = getHeight();
    // The add button is a square at the right end, the same size and position as the rows' remove
    // squares: for h = 34 it is 30 x 30 at x = w - 32.
    addButton.setBounds (w - h + 2, 2, h > 4 ? h - 4 : 0, h > 4 ? h - 4 : 0);
}

// ---------------------------------------------------------------- window

MidiMenu::MidiMenu (MidiManager& m) : midiManager (m)
{
    // The rows are generated before the viewport views the container; false leaves the container
    // owned by this window, not by the viewport.
    addAndMakeVisible (menuButton);
    menuButton.onClick = [this] { callMenu(); };
    addAndMakeVisible (viewport);
    generate();
    viewport.setViewedComponent (&container, false);
    viewport.setScrollBarsShown (true, false, false, false);
    // Attaching to the waker routes handleWake to refresh; the destructor detaches so no wake
    // reaches a destroyed window.
    KorvaneBase::MessageWaker::attach (*this);
}

MidiMenu::~MidiMenu()
{
    KorvaneBase::MessageWaker::detach (*this);
}

// Rows are appended, so refresh clears the old rows before calling this.
void MidiMenu::generate()
{
    rows.add (new MidiMenuHeader ("Midi Parameters"));
    const auto labels = midiManager.parameterLabels;
    for (int i = 0; i < labels.size(); ++i)
    {
        // A label is flagged as chosen exactly when a row shows it, also after a rebuild that
        // drops the rows of labels without a number.
        const bool shown = midiManager.midiNumbers.get (i, 0) >= 0;
        midiManager.setParameterChosen (labels[i], shown);
        if (! shown)
            continue;
        auto* row = new MidiMenuItem (midiManager);
        row->onRemove = [this] (MidiMenuItemBase& r) { removeRow (r); };
        setCaption (row->chooserButton, labels[i]);
        if (labels[i].isNotEmpty())
            row->learnButton.setEnabled (true);
        rows.add (row);
    }
    auto* parameterFooter = new MidiMenuFooter (false);
    parameterFooter->onAdd = [this] (MidiMenuItemBase& f) { addRow (f); };
    rows.add (parameterFooter);

    rows.add (new MidiMenuHeader ("Preset Midi Switch"));
    for (auto& s : midiManager.scenes)
    {
        // Scenes with a negative program number get no row on a rebuild, though they stay in the
        // manager's scenes list.
        if (s.programNumber < 0)
            continue;
        auto* row = new MidiMenuPresetItem (midiManager);
        row->onRemove = [this] (MidiMenuItemBase& r) { removeRow (r); };
        row->scene = s;
        setCaption (row->chooserButton, s.presetFile.getFileNameWithoutExtension());
        if (row->chooserButton.caption != "Select Preset...")
            row->learnButton.setEnabled (true);
        rows.add (row);
    }
    auto* presetFooter = new MidiMenuFooter (true);
    presetFooter->onAdd = [this] (MidiMenuItemBase& f) { addRow (f); };
    rows.add (presetFooter);

    // Rows are only added here; positions come from layoutRows, called by resized.
    for (auto* row : rows)
        container.addAndMakeVisible (row);
}

void MidiMenu::removeRow (MidiMenuItemBase& row)
{
    // A parameter row with a label releases its chosen flag and its controller number, so the
    // manager no longer maps that label.
    if (auto* item = dynamic_cast<MidiMenuItem*> (&row))
        if (item->caption().isNotEmpty())
        {
            midiManager.setParameterChosen (item->caption(), false);
            midiManager.setControllerForParameter (item->caption(), -1);
        }
    // removeObject deletes the row, since the OwnedArray owns it; layoutRows then closes the gap.
    rows.removeObject (&row);
    layoutRows();
}

void MidiMenu::addRow (MidiMenuItemBase& footerRow)
{
    // Only footers add rows, and the new row is inserted at the footer's index, just above it, so
    // each kind of row stays in its own section.
    auto* footer = dynamic_cast<MidiMenuFooter*> (&footerRow);
    const int index = rows.indexOf (&footerRow);
    if (footer == nullptr || index < 0)
        return;
    MidiMenuItemBase* row = footer->forPresets ? (MidiMenuItemBase*) new MidiMenuPresetItem (midiManager)
                                               : (MidiMenuItemBase*) new MidiMenuItem (midiManager);
    row->onRemove = [this] (MidiMenuItemBase& r) { removeRow (r); };
    rows.insert (index, row);
    container.addAndMakeVisible (row);
    layoutRows();
}

void MidiMenu::layoutRows()
{
    // Each row is 34 px tall at y = 34 * i, inset 4 px and kept clear of the scroll bar; the
    // container is 34 * n tall so the viewport can scroll. Example: 5 rows make a 170 px
    // container, with row 3 at y = 102.
    const int w = getWidth(), t = viewport.getScrollBarThickness();
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (4, 34 * i, juce::jmax (w - t, 8) - 8, 34);
    container.setBounds (0, 0, w, 34 * rows.size());
}

void MidiMenu::callMenu()
{
    // Ids 1 to 4 become actions 0 to 3 in menuAction; the menu opens upward because its button
    // sits in the bottom strip.
    juce::PopupMenu m;
    m.addItem (1, "Load Midi Preset ...");
    m.addItem (2, "Load Scene Preset...");
    m.addSeparator();
    m.addItem (3, "Save Midi Preset ...");
    m.addItem (4, "Save Scene Preset...");
    juce::Component::SafePointer<MidiMenu> safe (this);
    UiHooks::showMenu (m,
                       juce::PopupMenu::Options()
                           .withTargetComponent (&menuButton)
                           .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::upwards),
                       [safe] (int id)
                       {
                           if (safe != nullptr && id > 0)
                               safe->menuAction (id - 1);
                       });
}

void MidiMenu::menuAction (int action)
{
    juce::Component::SafePointer<MidiMenu> safe (this);
    // Wraps a load so it runs only while the window still exists and only for an absolute path; an
    // empty or relative path is ignored.
    auto withManager = [safe] (std::function<void (MidiManager&, const juce::File&)> f)
    {
        return [safe, f] (juce::String path)
        {
            if (safe != nullptr && juce::File::isAbsolutePath (path))
                f (safe->midiManager, juce::File (path));
        };
    };
    switch (action)
    {
        case 0:
            chooseFileToOpen ("Load Midi Preset", getMidiFolder(), "*.kvmidi",
                              withManager (
                                  [safe] (MidiManager& m, const juce::File& f)
                                  {
                                      // markChanged sets the flag refresh checks, so the rows are
                                      // rebuilt for the loaded map.
                                      showNotLoaded ("Midi Preset", f, m.loadControllerMapFile (f), safe);
                                      m.markChanged();
                                  }));
            break;
        case 1:
            chooseFileToOpen ("Load Scene Preset", getSceneFolder(), "*.kvscene",
                              withManager ([safe] (MidiManager& m, const juce::File& f)
                                           { showNotLoaded ("Scene Preset", f, m.loadScenesFile (f), safe); }));
            break;
        case 2:
            // The save callback returns the manager's result for the dialog to report.
            openSaveDialog ({ "Save Midi Preset",
                              getMidiFolder(),
                              ".kvmidi",
                              "Midi preset",
                              this,
                              [this] (const juce::File& f) { return midiManager.saveControllerMapFile (f); },
                              {} });
            break;
        case 3:
            openSaveDialog ({ "Save Scene Preset",
                              getSceneFolder(),
                              ".kvscene",
                              "scene preset",
                              this,
                              [this] (const juce::File& f) { return midiManager.saveScenesFile (f); },
                              {} });
            break;
        default: break;
    }
}

void MidiMenu::paint (juce::Graphics& g)
{
    // The darker 60 px strip at the bottom matches the viewport ending 60 px above the bottom in
    // resized.
    g.fillAll (juce::Colour (0xff282628));
    g.setColour (juce::Colour (0x4c000000));
    g.fillRect (0, getHeight() - 60, getWidth(), 60);
}

void MidiMenu::resized()
{
    const int w = getWidth(), h = getHeight();
    layoutRows();
    viewport.setBounds (0, 0, w, juce::jmax (0, h - 60));
    // The menu button fills the right quarter. Example: w = 400 gives half = 200 and q = 100, so
    // the button is at x = 304, 92 px wide, 30 px tall at y = h - 45.
    const int half = w / 2, q = (w - half) / 2;
    // A button of the rows' height, centred in the bottom strip.
    menuButton.setBounds (half + q + 4, h - 45, juce::jmax (q, 8) - 8, 30);
}

void MidiMenu::refresh()
{
    // exchange reads and clears the flag in one step, so each change triggers one rebuild.
    if (! midiManager.changed.exchange (false))
        return;
    // Clearing deletes every row; callbacks of popups still open on them find their SafePointers
    // null.
    rows.clear();
    generate();
    resized();
}

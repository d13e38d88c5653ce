/*
 * Preset browser built on the FileBrowser base. The constructor connects the base's file-chosen
 * and folder-changed callbacks to preset loading and to the factory and user radio buttons. The
 * three ignore toggles share their state with juce::Value members, and loadPreset reads those
 * values into StateKeepOptions. The Save button and savePresetTo both use the one description
 * returned by saveDialog, whose completion lists the folder saved to. presetManager.browserFolder
 * carries the listed folder from one browser to the next: the destructor writes it and the
 * constructor reads it back.
 */
#include "editor/FileBrowser.h"
#include "base/DataFolders.h"
#include "editor/FileDialogs.h"

PresetBrowser::PresetBrowser (const juce::String& initialFolder, const juce::String& ext, juce::String&, int&,
                              PresetManager& manager)
    : FileBrowser (initialFolder, ext),
      presetManager (manager)
{
    addAndMakeVisible (saveButton);
    // The three Values start at 0 and are tied to their buttons below, so every ignore switch
    // starts off.
    ignoreLevels = 0;
    ignoreRouting = 0;
    ignoreDoubler = 0;
    // The factory button is ticked silently, so no folder is read here; the folder read happens at
    // the end of the constructor.
    factoryButton.setToggleState (true, juce::dontSendNotification);
    // Sharing one radio group id makes the two folder buttons exclusive, so ticking one unticks
    // the other.
    factoryButton.setRadioGroupId (183);
    userButton.setRadioGroupId (183);
    addAndMakeVisible (factoryButton);
    addAndMakeVisible (userButton);
    addAndMakeVisible (previousButton);
    addAndMakeVisible (nextButton);

    onFileChosen = [this] (const juce::File& file) { loadPreset (file); };
    saveButton.onClick = [this] { openSaveDialog (saveDialog()); };
    // A radio button switched off by the other one is told too: only the one switched on reads.
    factoryButton.onClick = [this]
    {
        if (factoryButton.getToggleState())
            readFolder (presetManager.factoryPresetFolder);
    };
    userButton.onClick = [this]
    {
        if (userButton.getToggleState())
            readFolder (presetManager.userPresetFolder);
    };

    // referTo makes each button's toggle state and the matching Value one shared value, so
    // loadPreset sees a flip without a click handler.
    ignoreLevelsButton.getToggleStateValue().referTo (ignoreLevels);
    ignoreRoutingButton.getToggleStateValue().referTo (ignoreRouting);
    ignoreDoublerButton.getToggleStateValue().referTo (ignoreDoubler);
    addAndMakeVisible (ignoreLevelsButton);
    addAndMakeVisible (ignoreRoutingButton);
    addAndMakeVisible (ignoreDoublerButton);

    // Every folder change that the base reports reticks the root buttons; this is installed before
    // the first readFolder call below.
    onFolderChanged = [this] (const juce::String& path) { tickRootOf (path); };
    // An empty remembered folder, as on a first opening, falls back to the folder passed in.
    readFolder (presetManager.browserFolder.isNotEmpty() ? presetManager.browserFolder : initialFolder);
}

PresetBrowser::~PresetBrowser()
{
    // Stores the listed folder in the manager so that the next browser built with it opens there.
    presetManager.browserFolder = currentFolder;
}

void PresetBrowser::loadPreset (const juce::File& file)
{
    // Each ticked ignore switch keeps that part of the current state instead of taking it from the
    // preset.
    StateKeepOptions keep;
    keep.keepInputOutputGate = (bool) ignoreLevels.getValue();
    keep.keepRouting = (bool) ignoreRouting.getValue();
    keep.keepDoubleTracker = (bool) ignoreDoubler.getValue();
    // An unreadable, oversized or foreign file loads nothing (the state stays as it is) and says why.
    showNotLoaded ("Preset", file, presetManager.loadPresetFile (file, keep));
}

// The second-to-last lambda does the saving; the last one lists the saved file's parent folder so
// that the new preset shows up.
SaveDialog PresetBrowser::saveDialog()
{
    // Called only while the browser is there (the dialog checks its owner).
    return { "Save Preset",
             getUserPresetFolder(),
             ".kvpreset",
             "preset",
             this,
             [this] (const juce::File& file) { return presetManager.savePresetFile (file); },
             [this] (const juce::File& file) { readFolder (file.getParentDirectory().getFullPathName()); } };
}

void PresetBrowser::savePresetTo (const juce::String& fullPath)
{
    // Answers the dialog with the same description the button uses, so a path given here saves and
    // lists the folder exactly as a user's choice would.
    saveDialogAnswer (saveDialog(), fullPath);
}

void PresetBrowser::showOpened (const juce::File& presetFolder)
{
    // Takes the given folder when it exists or when there is no absolute current folder to fall
    // back on; otherwise it takes the folder listed last. Example: presetFolder deleted and
    // currentFolder "/a/b" gives "/a/b".
    auto folder = presetFolder.isDirectory() || ! juce::File::isAbsolutePath (currentFolder)
                      ? presetFolder
                      : juce::File (currentFolder);
    // Climbs to the nearest existing ancestor. The loop stops at a default File or at a root whose
    // parent is itself, so it always ends. Example: "/p/x/y" with only "/p" existing lists "/p".
    while (folder != juce::File() && ! folder.isDirectory() && folder.getParentDirectory() != folder)
        folder = folder.getParentDirectory();
    readFolder (folder.getFullPathName());
}

void PresetBrowser::tickRootOf (const juce::String& path)
{
    // A relative or empty path becomes the default File, which the depth test counts as inside
    // neither root.
    const juce::File folder (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
    const juce::File factory (presetManager.factoryPresetFolder), user (presetManager.userPresetFolder);
    // Returns the length of the root's path when the folder is that root or lies under it, and -1
    // otherwise, so when one root lies inside the other the longer, more specific root wins.
    auto depthUnder = [&folder] (const juce::File& root)
    {
        return folder != juce::File() && (folder == root || folder.isAChildOf (root)) ? root.getFullPathName().length()
                                                                                      : -1;
    };
    const int inFactory = depthUnder (factory), inUser = depthUnder (user);
    // Equal depths go to User, because Factory needs a strict > and User needs only >=. Example:
    // the user root lies inside the factory root and the folder is under the user root, so factory
    // 10 and user 15 tick User only; outside both gives -1 and -1, so neither is ticked. No
    // notification is sent, so onClick does not read the folder again.
    factoryButton.setToggleState (inFactory >= 0 && inFactory > inUser, juce::dontSendNotification);
    userButton.setToggleState (inUser >= 0 && inUser >= inFactory, juce::dontSendNotification);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff282628));
    g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillRoundedRectangle (viewport.getBounds().expanded (2).toFloat(), 4.0f);
}

void PresetBrowser::resized()
{
    const int w = getWidth(), h = getHeight();
    // A component under 64 px high puts the list 28 px above its bottom instead of under the 36 px
    // ignore row; for example, h 50 gives top 22.
    const int top = h < 64 ? h - 28 : 36;
    viewport.setBounds (4, top, juce::jmax (0, w - 8), juce::jmax (0, h - 72));
    const int vb = viewport.getBottom();
    // The save button fills the strip under the viewport less the margins and never gets a
    // negative height. Example: h 400 gives a viewport from 36 to 364, so the button sits at y 372
    // with height 24.
    saveButton.setBounds (w - 112, vb + 8, 104, juce::jmax (0, h - vb - 12));
    // The arrow buttons are square and 4 px taller than the save button.
    const int side = saveButton.getHeight() + 4;
    previousButton.setBounds (6, saveButton.getY(), side, side);
    nextButton.setBounds (previousButton.getRight() + 4, saveButton.getY(), side, side);
    const int fw = saveButton.getWidth() + 16, fh = saveButton.getHeight();
    // The folder buttons straddle the centre: Factory ends at w/2 and User starts 4 px to its
    // right, each 16 px wider than the save button.
    factoryButton.setBounds (w / 2 - fw, saveButton.getY(), fw, fh);
    userButton.setBounds (w / 2 + 4, saveButton.getY(), fw, fh);
    layoutItems();
    juce::ToggleButton* ignores[] = { &ignoreLevelsButton, &ignoreRoutingButton, &ignoreDoublerButton };
    for (int i = 0; i < 3; ++i)
    {
        // Each ignore toggle gets a third of the width, shrinks to fit its text, and is then
        // recentred in its third at y 16, so toggles with texts of different lengths stay evenly
        // spaced. Example: w 600 gives centres at 108, 308 and 508.
        ignores[i]->setBounds (8 + i * (w / 3), 0, w / 3, 32);
        ignores[i]->changeWidthToFitText();
        ignores[i]->setCentrePosition (8 + i * (w / 3) + (w / 3) / 2, 16);
    }
}

#include "players/NAMPlayerView.h"
#include "core/base/DataFolders.h"
#include "core/base/SafeText.h"
#include "gui/toolkit/ParameterBinding.h"

namespace NAMPlayer
{
namespace
{
constexpr juce::uint32 frameColour = 0xff4e83e1;
const char* const warningRows[] = { "Warning! Warning! Warning!", "", "Stereo Mode is supported", "But it consumes 2x cpu",
                                    "To save CPU click on the", "Top-Left guitar jack icon", "and select MONO(L) or MONO(R)",
                                    "Changing your host samplerate to", "the model samplerate will also", "lower CPU" };
const char* const knobIds[] = { "gain", "bass", "mid", "treble", "level" };
const char* const knobNames[] = { "Gain", "Bass", "Mid", "Treble", "Level" };
} // namespace

//==============================================================================
juce::File UserFolderList::listFileFor (const juce::String& fileName)
{
    return juce::File (getUserDataFolder()).getChildFile (fileName);
}

juce::Array<juce::File> UserFolderList::read (const juce::File& listFile)
{
    juce::Array<juce::File> folders;
    // Either line end reads the same: the XML parser takes CR LF and LF alike.
    const auto tree = SafeText::treeFromXml (listFile.loadFileAsString());
    if (! tree.hasType ("Folders"))
        return folders;
    for (const auto& child : tree)
        if (child.hasType ("IR"))
        {
            const auto path = child["path"].toString();
            folders.add (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());
        }
    return folders;
}

bool UserFolderList::write (const juce::File& listFile, const juce::Array<juce::File>& folders)
{
    juce::ValueTree tree ("Folders");
    for (const auto& f : folders)
    {
        juce::ValueTree child ("IR");
        child.setProperty ("name", f.getFileNameWithoutExtension(), nullptr);
        child.setProperty ("path", f.getFullPathName(), nullptr);
        tree.appendChild (child, nullptr);
    }
    const auto text = tree.toXmlString().replace ("\r\n", "\n").replace ("\n", "\r\n");
    listFile.getParentDirectory().createDirectory();
    // Written beside and moved into place, so a failed write keeps the old list.
    return listFile.replaceWithText (text, false, false, nullptr);
}

//==============================================================================
FolderBrowser::FolderBrowser() : juce::TextButton ("Factory NAMs"), listFile (UserFolderList::listFileFor ("UserNAMFolders.xml"))
{
    if (! listFile.exists())
        listFile.create();
    onClick = [this] {
        generateMenu();
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this));
    };
}

juce::File FolderBrowser::factoryFolder()
{
    return juce::File (getSharedDataFolder() + "/NAMs/");
}

void FolderBrowser::generateMenu()
{
    if (menuBuilt)
        return;
    userFolders = UserFolderList::read (listFile);
    juce::PopupMenu sub;
    sub.addItem ("Add NAM Folder ...", [this] { addIRFolder(); });
    if (! userFolders.isEmpty())
    {
        if (currentFolder.isNotEmpty())
            sub.addItem ("Add Current Folder", [this] {
                userFolders.add (juce::File (currentFolder));
                writeFolderList();
            });
        sub.addSeparator();
        for (const auto& folder : userFolders)
            sub.addItem ("Remove " + folder.getFileNameWithoutExtension(), [this, folder] {
                for (int i = 0; i < userFolders.size(); ++i)
                    if (userFolders[i].getFullPathName().equalsIgnoreCase (folder.getFullPathName()))
                    {
                        userFolders.remove (i);
                        writeFolderList();
                        return;
                    }
            });
    }
    menu.clear();
    menu.addItem ("Factory NAMs", [this] { notifyFolderChosen (factoryFolder().getFullPathName()); });
    menu.addSeparator();
    menu.addSubMenu ("Add/Remove User Folders", sub, true);
    if (! userFolders.isEmpty())
    {
        menu.addSeparator();
        for (const auto& folder : userFolders)
        {
            // A folder that is gone stays listed and says so.
            const auto text = folder.getFileNameWithoutExtension() + (folder.isDirectory() ? "" : " (missing)");
            menu.addItem (text, [this, folder] { notifyFolderChosen (folder.getFullPathName()); });
        }
    }
    menuBuilt = true;
}

void FolderBrowser::addIRFolder()
{
    chooser = std::make_unique<juce::FileChooser> ("Add User NAM Folder",
                                                   juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "", true);
    juce::Component::SafePointer<FolderBrowser> self (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [self] (const juce::FileChooser& c) {
                              if (self == nullptr || c.getResults().isEmpty())
                                  return;
                              self->userFolders.add (c.getResult());
                              self->writeFolderList();
                          });
}

void FolderBrowser::reloadFolders (const juce::File& folder)
{
    userFolders = UserFolderList::read (listFile);
    userFolders.add (folder);
    writeFolderList();
}

void FolderBrowser::writeFolderList()
{
    UserFolderList::write (listFile, userFolders);
    menuBuilt = false;
}

void FolderBrowser::notifyFolderChosen (const juce::String& path)
{
    if (onFolderChosen)
        onFolderChosen (path);
}

//==============================================================================
NAMPlayerComponent::NAMPlayerComponent (NAMPlayerInternalProcessor& p) : player (p)
{
    for (auto* row : warningRows)
        metadataList.items.add (row);
    metadataList.listBox.updateContent();

    getMoreButton.onClick = [] { juce::URL ("https://korvane.example/nam-models").launchInDefaultBrowser(); };
    addAndMakeVisible (fileList);
    addAndMakeVisible (metadataList);
    fileList.setRowHeight (22);
    fileList.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    folderButton.onFolderChosen = [this] (juce::String path) { readFolder (juce::File (path)); };
    modelCaption.setInterceptsMouseClicks (false, false);
    modelCaption.setJustificationType (juce::Justification::centred);
    errorLabel.setJustificationType (juce::Justification::centred);
    errorLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff6b5a));
    addAndMakeVisible (getMoreButton);
    addAndMakeVisible (folderButton);
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        addAndMakeVisible (knobs[i]);
        labels[i].setText (knobNames[i], juce::dontSendNotification);
        labels[i].setJustificationType (juce::Justification::centred);
        labels[i].setFont (14.0f);
        addAndMakeVisible (labels[i]);
        if (auto* parameter = player.parameters.valueTreeState.getParameter (knobIds[i]))
            attachSliderToParameter (knobs[i], *parameter, knobIds[i], &player.parameters);
    }
    addAndMakeVisible (modelCaption);
    addChildComponent (errorLabel);
    modelCaption.setText (player.statusText, juce::dontSendNotification);
    shownStatus = player.statusText;
    readFolder (FolderBrowser::factoryFolder());
    startTimerHz (10);
    timerCallback();
}

NAMPlayerComponent::~NAMPlayerComponent()
{
    stopTimer();
}

void NAMPlayerComponent::formatModelMetadata (juce::StringArray& lines, const nlohmann::json& value)
{
    if (! value.is_object())
        return;
    for (auto it = value.begin(); it != value.end(); ++it)
    {
        const auto key = juce::String (juce::CharPointer_UTF8 (it.key().c_str()));
        const auto lower = key.toLowerCase();
        if (it.value().is_object())
        {
            if (! lower.contains ("date"))
            {
                lines.add (key);
                formatModelMetadata (lines, it.value());
            }
        }
        else if (lower.contains ("loudness"))
            lines.add ("normalized");
        else if (! lower.contains ("gain"))
        {
            const auto text = juce::String (juce::CharPointer_UTF8 (it.value().dump (-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str()));
            lines.add (key.replace ("_", " ") + " : " + text.replace ("_", " ").removeCharacters ("\""));
        }
    }
}

void NAMPlayerComponent::readFolder (const juce::File& folder)
{
    shownFolder = folder;
    files.clear();
    if (folder.isDirectory())
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*"))
            if (f.getFileExtension().equalsIgnoreCase (".nam"))
                files.add (f);
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) {
        return a.getFileName().compareNatural (b.getFileName()) < 0;
    });
    fileList.updateContent();
    fileList.repaint();
    const bool factory = folder == FolderBrowser::factoryFolder();
    folderButton.setButtonText (factory ? juce::String ("Factory NAMs")
                                        : folder.getFileNameWithoutExtension() + (folder.isDirectory() ? "" : " (missing)"));
    folderButton.currentFolder = factory ? juce::String() : folder.getFullPathName();
    folderButton.menuBuilt = false;
}

bool NAMPlayerComponent::loadFile (const juce::File& file)
{
    if (! player.loadModelFile (file))
    {
        errorLabel.setText ("Could not load \"" + file.getFileName() + "\": " + player.lastError, juce::dontSendNotification);
        errorLabel.setVisible (true);
        return false;
    }
    errorLabel.setVisible (false);
    showModel();
    return true;
}

void NAMPlayerComponent::showModel()
{
    modelCaption.setText (player.statusText, juce::dontSendNotification);
    shownStatus = player.statusText;
    displayLines = player.infoLines;
    formatModelMetadata (displayLines, player.metadata);
    metadataList.items = displayLines;
    metadataList.listBox.updateContent();
    metadataList.repaint();
    repaint();
}

void NAMPlayerComponent::timerCallback()
{
    if (player.statusText != shownStatus)
    {
        modelCaption.setText (player.statusText, juce::dontSendNotification);
        shownStatus = player.statusText;
    }
    if (player.restoredFromState)
    {
        player.restoredFromState = false;
        showModel();
    }
}

void NAMPlayerComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, files.size()))
        return;
    const bool playing = files[row].getFullPathName() == player.filename;
    g.fillAll (juce::Colours::white.withAlpha (selected ? 0.2f : SimpleListBox::rowShadeAlpha (row)));
    g.setColour (playing ? juce::Colour (frameColour) : juce::Colours::white);
    g.setFont (14.0f);
    g.drawText (files[row].getFileNameWithoutExtension(), 8, 0, width - 16, height, juce::Justification::centredLeft, true);
}

void NAMPlayerComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    returnKeyPressed (row);
}

void NAMPlayerComponent::returnKeyPressed (int row)
{
    if (juce::isPositiveAndBelow (row, files.size()))
        loadFile (files[row]);
}

void NAMPlayerComponent::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void NAMPlayerComponent::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void NAMPlayerComponent::filesDropped (const juce::StringArray& dropped, int, int)
{
    dragOver = false;
    repaint();
    if (dropped.isEmpty() || ! juce::File::isAbsolutePath (dropped[0]))
        return;
    const juce::File first (dropped[0]);
    if (first.isDirectory())
    {
        readFolder (first);
        folderButton.reloadFolders (first);
    }
    else if (first.getFileExtension().equalsIgnoreCase (".nam"))
    {
        readFolder (first.getParentDirectory());
        fileList.selectRow (files.indexOf (first));
        loadFile (first);
    }
}

void NAMPlayerComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    const int top = juce::jmin (H, 124), inner = juce::jmax (W, 16) - 16, low = H > 140 ? H - 140 : 0, low16 = juce::jmax (low, 16);
    const int split = juce::jmax (0, (int) ((float) inner * 0.7f)), side = split > 16 ? split - 16 : 0;
    frameArea = { 8, top - 60, inner, low };
    metaArea = { split + 18, top - 50, juce::jmax (0, inner - split - 20), juce::jmax (0, low - 20) };
    metadataList.setBounds (split + 20, top - 30, juce::jmax (metaArea.getWidth(), 4) - 4,
                            metaArea.getHeight() - 18 >= 5 ? metaArea.getHeight() - 22 : 0);
    getMoreButton.setBounds (metaArea.getX() + 4, metaArea.getBottom() - 26, juce::jmax (metaArea.getWidth(), 8) - 8, 26);
    folderButton.setBounds (18, top - 50, juce::jmax (split - 20, 0), 30);
    fileList.setBounds (18, juce::jmin (top + low16 - 174, top - 18), juce::jmax (side, 4) - 4, juce::jmax (low16 - 156, 0));
    const int rowY0 = fileList.getBottom() + 4;
    modelCaption.setBounds (juce::jmin (side - 16, 18), rowY0, juce::jmax (fileList.getWidth(), 0), 30);
    errorLabel.setBounds (fileList.getX(), fileList.getBottom() - 30, fileList.getWidth(), 30);
    const int first = modelCaption.getBottom() + 4, last = top + low16 - 60;
    const int rowY = juce::jmin (first, last), rowH = last - first >= 5 ? last - first - 4 : 0;
    const int half = (juce::jmax (side, 4) - 4) / 2;
    for (int i = 0; i < 5; ++i)
    {
        knobs[(size_t) i].setBounds (half - 165 + 80 * i, rowY + rowH / 2 - 35, 47, 51);
        labels[(size_t) i].setBounds (knobs[(size_t) i].getX() - 10, knobs[(size_t) i].getBottom() - 8, 67, 26);
    }
}

void NAMPlayerComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff292a2e));
    g.fillRoundedRectangle (frameArea.reduced (1).toFloat(), 4.0f);
    g.setColour (juce::Colour (0xff171719).withAlpha (0.4f));
    g.fillRoundedRectangle (fileList.getBounds().reduced (1).toFloat(), 4.0f);
    g.fillRoundedRectangle (metaArea.toFloat(), 7.0f);
    g.setColour (juce::Colour (frameColour));
    g.drawRoundedRectangle (frameArea.toFloat(), 7.0f, 2.0f);
    g.setColour (juce::Colour (frameColour).withAlpha (0.4f));
    g.drawRoundedRectangle (metaArea.reduced (1).toFloat(), 7.0f, 1.0f);
    const int t = juce::jmin (metadataList.getY() + 2, metaArea.getY()), d = metadataList.getY() + 2 - metaArea.getY();
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    g.drawText ("Meta Data", metaArea.getX() + 4, t + 4, metaArea.getWidth() < 9 ? 0 : metaArea.getWidth() - 8, d <= 8 ? 0 : d - 8,
                juce::Justification::centred, true);
}

void NAMPlayerComponent::paintOverChildren (juce::Graphics& g)
{
    if (! dragOver)
        return;
    g.setColour (juce::Colours::black.withAlpha (0.75f));
    g.fillRoundedRectangle (frameArea.reduced (1).toFloat(), 4.0f);
    g.setColour (juce::Colours::white);
    g.setFont (22.0f);
    g.drawText ("Drag a .nam file or a folder with NAMs here", frameArea, juce::Justification::centred, true);
}
} // namespace NAMPlayer

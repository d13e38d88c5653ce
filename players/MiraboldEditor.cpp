/*
 * Draws the capture player's custom widgets and builds its editor. The editor places the browser,
 * the top bar and the processor-owned knob and info panels, and rebuilds the settings menu on each
 * click. It installs capture packs from the embedded base pack, a file chooser or a dropped file.
 * Every install goes through startInstall, whose completion posts a browser rescan to the message
 * thread.
 */
#include "players/MiraboldEditor.h"
#include "toolkit/DesktopLaunch.h"
#include "toolkit/EmbeddedResources.h"

namespace ProfilingPlayerGUI
{
namespace
{
juce::Colour windowBackground (juce::Component& c)
{
    return c.getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
}

// Insets a rectangle by `by` on every side and clamps the size at zero. For example, (0, 0, 100,
// 30) reduced by 2 gives (2, 2, 96, 26), while a 3-pixel-wide rectangle gets width 0 instead of a
// negative width.
juce::Rectangle<float> reducedFloored (juce::Rectangle<int> r, int by)
{
    return { (float) (r.getX() + by), (float) (r.getY() + by), (float) juce::jmax (0, r.getWidth() - 2 * by),
             (float) juce::jmax (0, r.getHeight() - 2 * by) };
}
} // namespace

void SnapshotButton::paintButton (juce::Graphics& g, bool over, bool down)
{
    const auto area = reducedFloored (getLocalBounds(), 2);
    // The button fills with highlightColour while hovered or pressed and with accentColour
    // otherwise. The text is drawn in the window background colour, so it reads as cut out of the
    // fill.
    g.setColour (over || down ? highlightColour : accentColour);
    g.fillRoundedRectangle (area, 6.0f);
    g.setColour (windowBackground (*this));
    g.setFont ((float) fontHeight);
    g.drawText (getButtonText(), area, juce::Justification::centred, true);
}

void SnapshotComboBox::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    // A zero-sized box has nothing to draw.
    if (w * h == 0)
        return;
    const auto fill = juce::Colour (0x49, 0x49, 0x49);
    // Each channel of the 0x49 grey is divided by 1.4, which gives a darker fill.
    g.setColour (juce::Colour::fromFloatRGBA (fill.getFloatRed() / 1.4f, fill.getFloatGreen() / 1.4f,
                                              fill.getFloatBlue() / 1.4f, 1.0f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 2.0f);
    g.setColour (juce::Colour (0x27, 0x27, 0x27));
    g.drawRoundedRectangle (getLocalBounds().toFloat(), 2.0f, 1.0f);
    // The "+" square sits at the right end, with side h - 4 and a 2-pixel margin. For example, w =
    // 196 and h = 22 give (176, 2, 18, 18).
    const juce::Rectangle<float> square ((float) (w - h + 2), 2.0f, (float) juce::jmax (0, h - 4),
                                         (float) juce::jmax (0, h - 4));
    g.setColour (accentColour);
    g.fillRoundedRectangle (square, 6.0f);
    g.setColour (windowBackground (*this));
    g.setFont (16.0f);
    g.drawText ("+", square, juce::Justification::centred, false);
}

void AmpPlayerGUI::TextLabel::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    const auto flags = justification == 0   ? juce::Justification::centredLeft
                       : justification == 1 ? juce::Justification::centred
                                            : juce::Justification::centredRight;
    g.drawText (text, getLocalBounds(), flags, true);
    // The underline is a 1-pixel white line along the bottom edge, because the colour is still
    // white from above.
    if (underline)
        g.fillRect (0, getHeight() - 1, getWidth(), 1);
}

//==============================================================================
RealPlayerEditor::RealPlayerEditor (RealPlayerProcessor& p)
    : browser (&p.loadCallback, captureFolder().getFullPathName(), &groupBox, &searchBox),
      processor (p)
{
    // The text is set silently before onChange is hooked up.
    groupBox.setText ("Snapshots", juce::dontSendNotification);
    // Highlights the capture the processor already holds, so a reopened editor shows the current
    // selection.
    browser.markLoaded (p.currentFile);
    // The knob and info panels belong to the processor. This editor only adds them as children,
    // and getPanel/getInfoPanel create them on first use.
    for (auto* c : std::initializer_list<juce::Component*> { &browser, &processor.getPanel(), &processor.getInfoPanel(),
                                                             &searchBox, &settingsButton, &groupBox, &searchLabel,
                                                             &groupLabel, &filterButton })
        addAndMakeVisible (c);

    searchBox.onTextChange = [this] { browser.applyFilter (searchBox.getText()); };
    groupBox.onChange = [this] { browser.reapplyFilter(); };
    settingsButton.onClick = [this]
    {
        genMenu();
        settingsMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&settingsButton));
    };
    filterButton.onClick = [this]
    {
        browser.filterMenu.showMenuAsync (
            juce::PopupMenu::Options().withTargetComponent (&searchBox).withMinimumWidth (searchBox.getWidth()));
    };
    addChildComponent (installBar);
    groupBox.setText ("Snapshots", juce::sendNotificationAsync);
    // Rebuilds the info panel text for the current capture, because the panel may have been
    // created just now or may still hold text from an earlier editor.
    processor.getInfoPanel().buildSnapshotDescription();
    processor.getInfoPanel().repaint();

    // The base pack comes back when its folder is gone.
    if (! captureFolder().getChildFile ("Base Pack").exists())
    {
        // If no resource with that name is embedded, entry.first is null and nothing is installed.
        const auto entry = EmbeddedResources::findByFilename ("Base Pack.SnapshotPack");
        if (entry.first != nullptr)
            extractFromMemory (juce::MemoryBlock (entry.first, (size_t) entry.second));
    }
}

RealPlayerEditor::~RealPlayerEditor()
{
    // The panels outlive this editor as members of the processor. They are detached under the
    // message manager lock before the remaining children are removed.
    const juce::MessageManagerLock lock;
    removeChildComponent (&processor.getPanel());
    removeChildComponent (&processor.getInfoPanel());
    removeAllChildren();
}

void RealPlayerEditor::genMenu()
{
    // The menu is rebuilt on every click, so it is cleared first to keep items from piling up.
    settingsMenu.clear();
    settingsMenu.addItem ("Open Snapshot Folder ...", [] { UiHooks::openFolder (captureFolder()); });
    settingsMenu.addSeparator();
    settingsMenu.addItem ("Get More Snapshot Packs", [] { UiHooks::openAddress (packPageUrl); });
    settingsMenu.addSeparator();
    settingsMenu.addItem ("Install Snapshot Pack ...", [this] { installClick(); });
}

void RealPlayerEditor::paint (juce::Graphics& g)
{
    g.setColour (windowBackground (*this));
    g.fillRoundedRectangle (reducedFloored (bounds, 2), 4.0f);
}

void RealPlayerEditor::resized()
{
    const int W = getWidth(), H = getHeight();
    bounds = getLocalBounds();
    auto& panel = processor.getPanel();
    // This first placement only gives the browser a height to end above. The panel is moved again
    // once the browser's right edge is known. For example, with 922 x 382: the panel y is 280, the
    // browser is (6, 32, 611, 270), and the panel is then moved to (257, 294).
    panel.setBounds (W / 2 - 180, H - 82 - 20, 360, 82);
    browser.setBounds (6, 32, juce::jmax (0, W - W / 3 - 4), juce::jmax (0, panel.getY() - 10));
    panel.setBounds (browser.getRight() - 360, H - 88, 360, 82);
    // The info panel fills what is right of the browser. With the example above that is x = 621
    // and width 922 - 611 - 6 - 8 = 297.
    processor.getInfoPanel().setBounds (browser.getRight() + 4, 4,
                                        juce::jmax (0, W - browser.getWidth() - browser.getX() - 8),
                                        juce::jmax (0, H - 10));
    searchBox.setBounds (62, 6, 196, 22);
    searchLabel.setBounds (2, 6, 56, 22);
    groupLabel.setBounds (searchBox.getRight() + 4, searchBox.getY(), 60, searchBox.getHeight());
    groupBox.setBounds (groupLabel.getRight() + 4, searchBox.getY(), searchBox.getWidth(), searchBox.getHeight());
    const int from = groupBox.getRight() + 4, to = processor.getInfoPanel().getX() - 4;
    // The settings button spans the gap between the group box and the info panel (526 to 617 in
    // the example). If the two meet or overlap, it gets zero width at `to`.
    settingsButton.setBounds (juce::jmin (from, to), 6, juce::jmax (0, to - from), 22);
    const int side = searchBox.getHeight();
    // The filter button is a square laid over the right end of the search box.
    filterButton.setBounds (searchBox.getRight() - side, searchBox.getY(), side, side);
    installBar.setBounds (
        browser.getBounds().withSizeKeepingCentre (juce::jmin (320, juce::jmax (0, browser.getWidth() - 20)), 26));
}

//==============================================================================
void RealPlayerEditor::postRescan()
{
    // The rescan runs later on the message thread. The SafePointer skips it if the editor was
    // deleted in the meantime.
    juce::Component::SafePointer<RealPlayerEditor> self (this);
    juce::MessageManager::callAsync (
        [self]
        {
            if (self != nullptr)
                self->browser.browseFiles();
        });
}

void RealPlayerEditor::startInstall (std::function<std::unique_ptr<juce::InputStream>()> open)
{
    // The progress bar reads installProgress by reference, so the value is reset before the bar is
    // shown.
    installProgress = 0.0;
    installBar.setTextToDisplay ("Installing Snapshot Pack ...");
    installBar.setVisible (true);
    installBar.toFront (false);
    installs.start (
        std::move (open), captureFolder(),
        [this] (double progress)
        {
            installProgress = progress;
            // Progress is a fraction. For example, 0.374 is shown as "37%".
            installBar.setTextToDisplay ("Installing Snapshot Pack ... "
                                         + juce::String (juce::roundToInt (progress * 100.0)) + "%");
        },
        [this] (std::optional<PackInstallResult> result)
        {
            // The bar stays up while the job still reports itself busy.
            installBar.setVisible (installs.isBusy());
            // An empty result leaves lastInstall and the browser as they were.
            if (! result.has_value())
                return;
            lastInstall = *result;
            postRescan();
        });
}

void RealPlayerEditor::extract (const juce::File& packFile)
{
    startInstall (
        [packFile]() -> std::unique_ptr<juce::InputStream>
        {
            // The opener runs when the install job calls it, not here. The file is captured by
            // value for that later call.
            auto in = std::make_unique<juce::FileInputStream> (packFile);
            // An unopenable file yields nullptr in place of a stream.
            if (! in->openedOk())
                return nullptr;
            return in;
        });
}

void RealPlayerEditor::extractFromMemory (const juce::MemoryBlock& pack)
{
    // The block is captured by value, so the opener owns its bytes for as long as the job holds
    // it. The stream also keeps its own copy, because the second argument is true.
    startInstall ([pack]() -> std::unique_ptr<juce::InputStream>
                  { return std::make_unique<juce::MemoryInputStream> (pack, true); });
}

void RealPlayerEditor::installClick()
{
    // The chooser is kept as a member because launchAsync returns at once and the dialog needs the
    // object alive until its callback runs.
    packChooser =
        std::make_unique<juce::FileChooser> ("Open Snapshot Pack...",
                                             juce::File::getSpecialLocation (juce::File::userDocumentsDirectory),
                                             "*.SnapshotPack", true);
    juce::Component::SafePointer<RealPlayerEditor> self (this);
    packChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  // A cancelled dialog gives no results, so nothing is extracted.
                                  if (self != nullptr && chooser.getResults().size() > 0)
                                      self->extract (chooser.getResult());
                              });
}

bool RealPlayerEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first dragged path decides whether the editor accepts the drag.
    return ! files.isEmpty() && isSnapshotPackPath (files[0]);
}

void RealPlayerEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // Relative paths are ignored. endDrag is called either way.
    if (! files.isEmpty() && juce::File::isAbsolutePath (files[0]))
        extract (juce::File (files[0]));
    endDrag();
}

void RealPlayerEditor::paintOverChildren (juce::Graphics& g)
{
    // The dark overlay and hint are drawn only while a drag hovers over the editor.
    if (! dragOver)
        return;
    g.fillAll (juce::Colours::black.withAlpha (0.85f));
    g.setColour (juce::Colours::white);
    g.setFont (22.0f);
    g.drawText ("Drop To Install Snapshot Pack!", getLocalBounds(), juce::Justification::centred, true);
}
} // namespace ProfilingPlayerGUI

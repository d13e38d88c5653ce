/*
 * Builds the neural model player's panel around a NAMPlayerInternalProcessor, which it changes
 * only through loadModelFile and the knob attachments. A file can come from the browser's choice,
 * its arrows or a drop, and goes through loadFile. On success, showModel copies the player's
 * status, information lines and formatted metadata into the caption and the list. A ten-per-second
 * timer keeps the caption in step with statusText and picks up a state restore through the
 * player's restoredFromState flag, which it clears. resized derives every bound from the width and
 * height alone and clamps each size at zero.
 */
#include "players/NAMPlayerView.h"
#include "base/DataFolders.h"
#include "base/SafeText.h"
#include "toolkit/DesktopLaunch.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/ParameterBinding.h"

namespace NAMPlayer
{
namespace
{
constexpr juce::uint32 frameColour = 0xff4e83e1;
const char* const warningRows[] = { "Warning! Warning! Warning!",     "",
                                    "Stereo Mode is supported",       "But it consumes 2x cpu",
                                    "To save CPU click on the",       "Top-Left guitar jack icon",
                                    "and select MONO(L) or MONO(R)",  "Changing your host samplerate to",
                                    "the model samplerate will also", "lower CPU" };
// Same order as knobs and labels: entry i of all three belongs together, so reordering one array
// alone attaches knobs to the wrong parameters.
const char* const knobIds[] = { "gain", "bass", "mid", "treble", "level" };
} // namespace

//==============================================================================
void NAMKnob::paint (juce::Graphics& g)
{
    auto body = juce::Colour (0xff585858).darker (0.4f).withMultipliedBrightness (1.09f);
    if (hovered)
        body = body.withMultipliedBrightness (1.4f);
    paintWith (g, { body, juce::Colour (frameColour), 1.0f, juce::Colour (frameColour) });
}

//==============================================================================
NAMPlayerComponent::NAMPlayerComponent (NAMPlayerInternalProcessor& p)
    : folderIcon (resolveWidgetImage ("FolderIcon.png", {})),
      fileBrowser (getSharedDataFolder() + "/" + "NAMs/", ".nam"),
      player (p)
{
    // Until a model is shown the list holds these warning rows; showModel replaces them.
    for (auto* row : warningRows)
        metadataList.items.add (row);
    metadataList.listBox.updateContent();

    getMoreButton.onClick = [] { UiHooks::openAddress (modelPageUrl); };
    addAndMakeVisible (fileBrowser);
    addAndMakeVisible (metadataList);
    folderButton.onFolderChosen = [this] (juce::String path) { fileBrowser.readFolder (path); };
    fileBrowser.onFolderChanged = [this] (const juce::String& path) { folderButton.showFolder (path); };
    modelCaption.setInterceptsMouseClicks (false, false);
    errorLabel.setJustificationType (juce::Justification::centred);
    errorLabel.setColour (juce::Label::textColourId, juce::Colour (0xffff6b5a));
    addAndMakeVisible (getMoreButton);
    addAndMakeVisible (folderButton);
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        addAndMakeVisible (knobs[i]);
        addAndMakeVisible (labels[i]);
        // A knob whose id is missing from the player's parameter tree stays visible but
        // unattached.
        if (auto* parameter = player.parameters.valueTreeState.getParameter (knobIds[i]))
            attachSliderToParameter (knobs[i], *parameter, knobIds[i], &player.parameters);
    }
    addAndMakeVisible (modelCaption);
    addChildComponent (errorLabel);
    fileBrowser.onFileChosen = [this] (const juce::File& file) { loadFile (file); };
    addAndMakeVisible (fileBrowser.previousButton);
    addAndMakeVisible (fileBrowser.nextButton);
    // The caption starts from the player's current status, and the direct timerCallback call shows
    // a state restored before this view existed without waiting for the first tick.
    modelCaption.setText (player.statusText, juce::Justification::centred);
    shownStatus = player.statusText;
    startTimerHz (10);
    timerCallback();
}

NAMPlayerComponent::~NAMPlayerComponent()
{
    // Stops ticks before the members the callback reads are destroyed.
    stopTimer();
}

void NAMPlayerComponent::formatModelMetadata (juce::StringArray& lines, const nlohmann::json& value)
{
    // A non-object value, such as null or an array at the top, adds no lines.
    if (! value.is_object())
        return;
    for (auto it = value.begin(); it != value.end(); ++it)
    {
        const auto key = juce::String (juce::CharPointer_UTF8 (it.key().c_str()));
        const auto lower = key.toLowerCase();
        if (it.value().is_object())
        {
            // Sub-objects whose key holds "date" in any case are dropped with all their contents;
            // others add their key as a heading, followed at once by their own lines, depth first.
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
            // Dumped compactly, with invalid UTF-8 replaced instead of throwing; e.g. key
            // "gear_make" with value "Some_Amp" gives the line "gear make : Some Amp".
            const auto text = juce::String (juce::CharPointer_UTF8 (
                it.value().dump (-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str()));
            lines.add (key.replace ("_", " ") + " : " + text.replace ("_", " ").removeCharacters ("\""));
        }
    }
}

bool NAMPlayerComponent::loadFile (const juce::File& file)
{
    // On refusal the player keeps its model, so only the error label changes, built from the file
    // name and player.lastError.
    if (! player.loadModelFile (file))
    {
        errorLabel.setText ("Could not load \"" + file.getFileName() + "\": " + player.lastError,
                            juce::dontSendNotification);
        errorLabel.setVisible (true);
        return false;
    }
    // A successful load hides any earlier error.
    errorLabel.setVisible (false);
    showModel();
    return true;
}

void NAMPlayerComponent::showModel()
{
    modelCaption.setText (player.statusText, juce::Justification::centred);
    modelCaption.repaint();
    shownStatus = player.statusText;
    // The list is rebuilt from scratch: the player's information lines first, then the metadata
    // lines below them.
    displayLines = player.infoLines;
    formatModelMetadata (displayLines, player.metadata);
    metadataList.items = displayLines;
    metadataList.listBox.updateContent();
    metadataList.repaint();
    repaint();
}

void NAMPlayerComponent::timerCallback()
{
    // Compared by value on every tick, so a status change made elsewhere on the message thread
    // reaches the caption within one tick.
    if (player.statusText != shownStatus)
    {
        modelCaption.setText (player.statusText, juce::Justification::centred);
        modelCaption.repaint();
        shownStatus = player.statusText;
    }
    if (player.restoredFromState)
    {
        // Cleared before showModel, so each restore rebuilds the list once.
        player.restoredFromState = false;
        showModel();
    }
}

void NAMPlayerComponent::filesDropped (const juce::StringArray& dropped, int, int)
{
    // The drop highlight ends first; then the dropped paths, the browser and the ".nam" extension
    // go to the folder button.
    endDrag();
    folderButton.openDroppedPath (dropped, fileBrowser, ".nam");
}

void NAMPlayerComponent::resized()
{
    // 16 pixels come off the width for the side margins, and low is the height below the first 140
    // pixels. E.g. W 800, H 500 gives top 124, inner 784, low 360, split 548 and side 532.
    const int W = getWidth(), H = getHeight();
    const int top = juce::jmin (H, 124), inner = juce::jmax (W, 16) - 16, low = H > 140 ? H - 140 : 0,
              low16 = juce::jmax (low, 16);
    // The left 70% of the inner width holds the browser and knobs, and the rest holds the
    // metadata.
    const int split = juce::jmax (0, (int) ((float) inner * 0.7f)), side = split > 16 ? split - 16 : 0;
    frameArea = { 8, top - 60, inner, low };
    metaArea = { split + 18, top - 50, juce::jmax (0, inner - split - 20), juce::jmax (0, low - 20) };
    metadataList.setBounds (split + 20, top - 30, juce::jmax (metaArea.getWidth(), 4) - 4,
                            metaArea.getHeight() - 18 >= 5 ? metaArea.getHeight() - 22 : 0);
    getMoreButton.setBounds (metaArea.getX() + 4, metaArea.getBottom() - 26, juce::jmax (metaArea.getWidth(), 8) - 8,
                             26);
    folderButton.setBounds (18, top - 50, juce::jmax (split - 20, 0), 30);
    // The browser's top is the smaller of top - 18 and a position measured from the bottom; with
    // the example above it sits at y 106 and is 204 high.
    fileBrowser.setBounds (18, juce::jmin (top + low16 - 174, top - 18), juce::jmax (side, 4) - 4,
                           juce::jmax (low16 - 156, 0));
    // The arrows and the caption share one row under the browser, and the caption fills the space
    // left of the previous arrow.
    const int rowY0 = fileBrowser.getBottom() + 4;
    fileBrowser.nextButton.setBounds (side - 12, rowY0, 26, 30);
    fileBrowser.previousButton.setBounds (side - 42, rowY0, 26, 30);
    const int captionX = juce::jmin (side - 16, 18);
    modelCaption.setBounds (captionX, rowY0, juce::jmax (fileBrowser.previousButton.getX() - 4 - captionX, 0), 30);
    errorLabel.setBounds (fileBrowser.getX(), fileBrowser.getBottom() - 30, fileBrowser.getWidth(), 30);
    // The knobs are centred in the space between the caption row and 60 pixels above the frame's
    // bottom; rowH becomes zero when that space is under 5 pixels.
    const int first = modelCaption.getBottom() + 4, last = top + low16 - 60;
    const int rowY = juce::jmin (first, last), rowH = last - first >= 5 ? last - first - 4 : 0;
    const int half = (juce::jmax (side, 4) - 4) / 2;
    for (int i = 0; i < 5; ++i)
    {
        // The five knobs are 80 pixels apart, starting 165 pixels left of half the browser width,
        // and each label overlaps the bottom 8 pixels of its knob.
        knobs[(size_t) i].setBounds (half - 165 + 80 * i, rowY + rowH / 2 - 35, 47, 51);
        labels[(size_t) i].setBounds (knobs[(size_t) i].getX(), knobs[(size_t) i].getBottom() - 8, 47, 26);
    }
}

void NAMPlayerComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff292a2e));
    g.fillRoundedRectangle (frameArea.reduced (1).toFloat(), 4.0f);
    g.setColour (juce::Colour (0xff171719).withAlpha (0.4f));
    g.fillRoundedRectangle (fileBrowser.getBounds().reduced (1).toFloat(), 4.0f);
    g.fillRoundedRectangle (metaArea.toFloat(), 7.0f);
    g.setColour (juce::Colour (frameColour));
    g.drawRoundedRectangle (frameArea.toFloat(), 7.0f, 2.0f);
    g.setColour (juce::Colour (frameColour).withAlpha (0.4f));
    g.drawRoundedRectangle (metaArea.reduced (1).toFloat(), 7.0f, 1.0f);
    // The "Meta Data" title fills the strip between the metadata area's top and the list. A strip
    // of 8 pixels or less gets zero height and draws nothing.
    const int t = juce::jmin (metadataList.getY() + 2, metaArea.getY()), d = metadataList.getY() + 2 - metaArea.getY();
    g.setColour (juce::Colours::white);
    g.setFont (14.0f);
    g.drawText ("Meta Data", metaArea.getX() + 4, t + 4, metaArea.getWidth() < 9 ? 0 : metaArea.getWidth() - 8,
                d <= 8 ? 0 : d - 8, juce::Justification::centred, true);
}

void NAMPlayerComponent::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children so the icon sits on top of the folder button; the drop veil comes
    // last so it covers everything during a drag.
    folderButton.drawFolderIcon (g, folderIcon);
    if (dragOver)
        paintDropVeil (g, frameArea, "Drag a .nam file or a folder with NAMs here");
}
} // namespace NAMPlayer

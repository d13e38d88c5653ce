/*
 * Builds the impulse-response loader's panel and keeps it in step with the chain it edits. The
 * constructor binds the five knobs, the algorithm box and the polarity button to the processor's
 * parameters by id, and wires the folder list and the file browser to each other, so choosing a
 * folder refills the browser and choosing a file runs loadFile. loadFile changes the processor's
 * fileData, fileName and convolver only after decoding and re-encoding have both succeeded. A 10
 * Hz timer copies processor.fileName into the name button, so a name set anywhere else also shows.
 */
#include "cabinet/IRLoaderView.h"
#include "cabinet/AudioDecode.h"
#include "base/DataFolders.h"
#include "toolkit/FileChoosers.h"
#include "toolkit/GraphicsStore.h"
#include "toolkit/ParameterBinding.h"

namespace
{
// Listed in the same order as knobs() and labels(): index i of all three belongs to one control,
// so reordering one list means reordering all three.
const char* const knobIds[] = { "highpass", "lowpass", "pan", "impact", "level" };
// The arcMode for each knob, indexed like knobIds.
const int knobArcModes[] = { 0, 2, 1, 0, 1 };

void paintPanelFrame (juce::Graphics& g, juce::Rectangle<int> r)
{
    g.setColour (juce::Colour (0xff282628).withAlpha (0.6941f).withMultipliedBrightness (1.2f));
    g.fillRoundedRectangle (
        juce::Rectangle<int> (r.getX() + 1, r.getY() + 5, r.getWidth() - 2, r.getHeight() - 10).toFloat(), 4.0f);
    g.setColour (juce::Colour (0xff424143).withAlpha (0.65f));
    g.drawRoundedRectangle (juce::Rectangle<int> (r.getX(), r.getY() + 4, r.getWidth(), r.getHeight() - 8).toFloat(),
                            7.0f, 2.0f);
}
} // namespace

IRLoaderComponent::IRLoaderComponent (IRLoaderInternalProcessor& p)
    : folderIcon (resolveWidgetImage ("FolderIcon.png", {})),
      fileBrowser (getSharedDataFolder() + "/" + "IRs/", ".wav"),
      processor (p)
{
    // One shadow effect is shared by all five knobs; the destructor detaches it from them.
    knobShadow.setShadowProperties (juce::DropShadow (juce::Colours::black.withAlpha (0.3f), 4, { 0, 5 }));
    addAndMakeVisible (fileBrowser);
    addAndMakeVisible (fileBrowser.previousButton);
    addAndMakeVisible (fileBrowser.nextButton);
    nameButton.setClickingTogglesState (false);
    addAndMakeVisible (nameButton);
    addAndMakeVisible (folderBrowser);
    addAndMakeVisible (phaseButton);
    algorithmBox.setImages ("DownIcon.png", {}, 4, 0, 0, 0.7f, 2);
    algorithmBox.setItemsFromText ("IMPACT I;IMPACT II;IMPACT III;IMPACT IV;IMPACT V;IMPACT VI");
    addAndMakeVisible (algorithmBox);

    auto* manager = &processor.parameters;
    auto& state = processor.parameters.valueTreeState;
    for (size_t i = 0; i < 5; ++i)
    {
        auto* knob = knobs()[i];
        knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob->arcMode = knobArcModes[i];
        knob->setComponentEffect (&knobShadow);
        addAndMakeVisible (knob);
        addAndMakeVisible (labels()[i]);
        // A parameter id that the state lacks leaves that control unbound instead of failing.
        if (auto* parameter = state.getParameter (knobIds[i]))
            attachSliderToParameter (*knob, *parameter, knobIds[i], manager);
    }
    if (auto* parameter = state.getParameter ("impactalgo"))
        attachComboBoxToParameter (algorithmBox, *parameter, "impactalgo", manager);
    if (auto* parameter = state.getParameter ("phase"))
        phaseButton.attachToParameter (*parameter, "phase", manager);

    // The folder list and the file browser feed each other: a folder chosen in the list is read by
    // the browser, and a folder the browser moves to is shown in the list.
    folderBrowser.onFolderChosen = [this] (juce::String path) { fileBrowser.readFolder (path); };
    fileBrowser.onFolderChanged = [this] (const juce::String& path) { folderBrowser.showFolder (path); };
    fileBrowser.onFileChosen = [this] (const juce::File& file) { showNotLoaded ("IR", file, loadFile (file), this); };

    // Starting from the processor's current name means the first timer tick finds nothing to
    // redraw.
    shownName = processor.fileName;
    nameButton.setText (shownName, juce::Justification::centred);
    startTimerHz (10);
}

IRLoaderComponent::~IRLoaderComponent()
{
    stopTimer();
    // knobShadow is declared after the knobs, so it is destroyed before them; detaching it here
    // keeps the knobs from holding a pointer to a destroyed effect.
    for (auto* knob : knobs())
        knob->setComponentEffect (nullptr);
}

std::array<KorvaneGUI::Widgets::VectorKnob*, 5> IRLoaderComponent::knobs()
{
    return { &highPassKnob, &lowPassKnob, &panKnob, &impactKnob, &levelKnob };
}

std::array<KorvaneGUI::Widgets::TextLabel*, 5> IRLoaderComponent::labels()
{
    return { &highPassLabel, &lowPassLabel, &panLabel, &impactLabel, &levelLabel };
}

juce::Result IRLoaderComponent::loadFile (const juce::File& file)
{
    // The rate stays 0 unless the decode sets it, so a decode failure returns early and leaves
    // fileData, fileName and the convolver untouched.
    int rate = 0;
    const auto decoded = decodeAudioFile (file, rate);
    if (rate <= 0 || decoded.getNumSamples() == 0)
        return juce::Result::fail (AudioDecode::lastProblem()); // the current response, name and state stay

    // At 48000 Hz this is 9600 samples. The cleared buffer pads a short file: a 5000-sample file
    // keeps its samples plus 4600 zeros, while a longer file is cut at sample 9600.
    const int length = storedLength (rate);
    const int channels = decoded.getNumChannels();
    juce::AudioBuffer<float> kept (channels, length);
    kept.clear();
    for (int c = 0; c < channels; ++c)
        kept.copyFrom (c, 0, decoded, c, 0, juce::jmin (length, decoded.getNumSamples()));

    // The writer lives in the inner scope so that it is deleted, finishing the WAV data in wav,
    // before wav is moved into the processor.
    juce::MemoryBlock wav;
    {
        auto stream = std::make_unique<juce::MemoryOutputStream> (wav, false);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), rate, (unsigned int) channels, 32, {}, 0));
        const auto notKept = juce::Result::fail ("its first 200 ms could not be kept");
        // When no writer is made, the stream's unique_ptr still owns the stream and frees it on
        // return.
        if (writer == nullptr)
            return notKept;
        (void) stream.release(); // the writer owns it and flushes it when deleted
        if (! writer->writeFromAudioSampleBuffer (kept, 0, length))
            return notKept;
    }
    // This line is reached only after both writes succeed, so a failed encode keeps the previous
    // state data.
    processor.fileData = std::move (wav);

    const auto name = file.getFileNameWithoutExtension();
    nameButton.setText (name, juce::Justification::centred);
    processor.fileName = name;
    // The convolver is given the original file's path, not the trimmed copy kept in the state.
    processor.convolver.loadFile (file.getFullPathName(), 0);
    repaint();
    return juce::Result::ok();
}

void IRLoaderComponent::timerCallback()
{
    // A name changed from somewhere other than this panel reaches the button within about 100 ms.
    if (processor.fileName != shownName)
    {
        shownName = processor.fileName;
        nameButton.setText (shownName, juce::Justification::centred);
        nameButton.repaint();
    }
}

void IRLoaderComponent::filesDropped (const juce::StringArray& files, int, int)
{
    endDrag();
    // The drag veil is ended first; the dropped paths then go to the folder list, filtered to
    // ".wav".
    folderBrowser.openDroppedPath (files, fileBrowser, ".wav");
}

void IRLoaderComponent::paint (juce::Graphics& g)
{
    paintPanelFrame (g, getLocalBounds());
}

void IRLoaderComponent::paintOverChildren (juce::Graphics& g)
{
    folderBrowser.drawFolderIcon (g, folderIcon);
    if (dragOver)
        paintDropVeil (g, getLocalBounds(), "Drag a .wav file or a folder with WAVs here");
}

void IRLoaderComponent::resized()
{
    // Children are placed in the panel's own coordinates.
    const int x = 0, y = 0, w = getWidth(), h = getHeight();
    // H and W are clamped to at least 16 and are used in tests and heights. For a 300 by 400 panel
    // the folder list is (300 - 16) / 2 - 4 = 138 wide, and the browser is 240 tall, with its
    // bottom at 280.
    const int H = juce::jmax (h, 16), W = juce::jmax (w, 16);
    folderBrowser.setBounds (x + 10, y + 10, W < 26 ? 0 : (w - 16) / 2 - 4, 28);
    phaseButton.setBounds (x + W - 34, y + 10, 24, 28);
    algorithmBox.setBounds (phaseButton.getX() - 94, y + 10, 90, 28);
    fileBrowser.setBounds (x + 10, y + 40, W <= 20 ? 0 : w - 20, juce::jmax (0, H - 160));

    // For a 300 by 400 panel, bottomRow is 362 and gap is 82, so knobArea starts at y 278 with
    // height 78. cell is (300 - 4) / 5 = 59, so knob i sits at x 8 + 59i and y 292.
    const int bottomRow = y + H - 38;
    const int gap = bottomRow - fileBrowser.getBottom();
    const int cell = w < 5 ? 0 : (w - 4) / 5;
    knobArea = { x + 2, juce::jmin (fileBrowser.getBottom(), bottomRow) - 2, cell * 5, gap <= 4 ? 0 : gap - 4 };
    for (size_t i = 0; i < 5; ++i)
    {
        auto* knob = knobs()[i];
        knob->setBounds (knobArea.getX() + (int) i * cell + cell / 2 - 23,
                         knobArea.getY() + knobArea.getHeight() / 2 - 25, 47, 51);
        labels()[i]->setBounds (knob->getX(), knob->getBottom() - 8, knob->getWidth(), 26);
    }

    // Next and previous sit in the bottom row under the phase button; the name button fills from x
    // 10 up to 4 px before previous, and is never narrower than 0.
    fileBrowser.nextButton.setBounds (phaseButton.getX(), bottomRow, 24, 28);
    fileBrowser.previousButton.setBounds (phaseButton.getX() - 28, bottomRow, 24, 28);
    nameButton.setBounds (x + 10, bottomRow, juce::jmax (0, fileBrowser.previousButton.getX() - 4 - (x + 10)), 28);
}

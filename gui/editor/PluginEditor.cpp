/*
 * Shows a placeholder editor window and keeps its size in the processor's settings tree. The
 * constructor sizes the window from those settings, locks the design aspect ratio and allows half
 * to four times the design size. The destructor writes the final size back into the settings.
 * install() sets the processor's editor factory so that later editor requests build this class.
 */
#include "gui/editor/PluginEditor.h"

Vessimov2AudioProcessorEditor::Vessimov2AudioProcessorEditor (Vessimov2AudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    const auto size = Vessimov2AudioProcessor::editorSizeFromSettings (processor.settings, { designWidth, designHeight });
    setResizable (true, true);
    // The constrainer may be absent, in which case no aspect ratio is set. Otherwise the ratio is
    // 922/518, about 1.78.
    if (auto* constrainer = getConstrainer())
        constrainer->setFixedAspectRatio ((double) designWidth / designHeight);
    // The window can range from 461x259 up to 3688x2072.
    setResizeLimits (designWidth / 2, designHeight / 2, designWidth * 4, designHeight * 4);
    setSize (size.x, size.y);
}

Vessimov2AudioProcessorEditor::~Vessimov2AudioProcessorEditor()
{
    // The size is written with no undo manager.
    processor.settings.setProperty ("width", getWidth(), nullptr);
    processor.settings.setProperty ("height", getHeight(), nullptr);
}

void Vessimov2AudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1c1f));
    g.setColour (juce::Colours::whitesmoke);
    // The font is a twelfth of the window height, about 43 px at 518, so the title scales with
    // resizing.
    g.setFont (juce::Font ((float) getHeight() / 12.0f, juce::Font::bold));
    g.drawFittedText ("Rigmora", getLocalBounds(), juce::Justification::centred, 1);
}

void Vessimov2AudioProcessorEditor::resized() {}

void Vessimov2AudioProcessorEditor::handleCommand (int command)
{
    // Commands other than deleteRetiredComponents are ignored.
    if (command == deleteRetiredComponents)
        retiredComponents.clear();
}

void Vessimov2AudioProcessorEditor::installFile (const juce::String& fullPath)
{
    juce::ignoreUnused (fullPath);
}

void Vessimov2AudioProcessorEditor::install()
{
    Vessimov2AudioProcessor::editorFactory = [] (Vessimov2AudioProcessor& p) -> juce::AudioProcessorEditor*
    { return new Vessimov2AudioProcessorEditor (p); };
}

#pragma once
// The processor as the standalone host makes it, with the stand-in artwork in the shared data
// folder (when the build names it) and the real editor installed, prepared at 48 kHz.
#include "core/PluginProcessor.h"
#include "base/DataFolders.h"
#include "editor/PluginEditor.h"
#include <memory>

namespace testkit
{
inline std::unique_ptr<Vessimov2AudioProcessor> makeStandaloneProcessor (int blockSize = 256)
{
    Vessimov2AudioProcessor::getSettingsFile().deleteFile();
#ifdef RIG_GFX_ARCHIVE_FILE
    juce::File (RIG_GFX_ARCHIVE_FILE).copyFileTo (juce::File (getSharedDataFolder() + "/newgfx.dat"));
#endif
    Vessimov2AudioProcessorEditor::install();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<Vessimov2AudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->setPlayConfigDetails (2, 2, 48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);
    return processor;
}

// That processor with its editor made (not shown); the editor goes first.
struct StandaloneEditor
{
    // Plays silent blocks of 256 samples (gear swaps and rebuilds happen in blocks).
    void playSilence (int blocks)
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }
    }

    std::unique_ptr<Vessimov2AudioProcessor> processor = makeStandaloneProcessor();
    std::unique_ptr<Vessimov2AudioProcessorEditor> editor { dynamic_cast<Vessimov2AudioProcessorEditor*> (
        processor->createEditor()) };
};
} // namespace testkit

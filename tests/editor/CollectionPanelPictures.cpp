// Collection panels in the editor, with the stand-in artwork: amp and pedal views are saved
// as pictures (tests/screenshots in the build folder) to be looked at.
#include <gtest/gtest.h>
#include "editor/PluginEditor.h"
#include "base/DataFolders.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/TestKit.h"

using namespace gallery;

TEST (CollectionPanelPictures, AmpAndPedalViews)
{
    REQUIRE_DISPLAY();
    // With the settings file deleted, views and sizes start from their defaults rather than from
    // what an earlier run saved.
    Vessimov2AudioProcessor::getSettingsFile().deleteFile();
#ifdef RIG_GFX_ARCHIVE_FILE
    // When the build defines an artwork archive, it is copied to newgfx.dat in the shared data
    // folder, the file the processor loads its graphics from.
    juce::File (RIG_GFX_ARCHIVE_FILE).copyFileTo (juce::File (getSharedDataFolder() + "/newgfx.dat"));
#endif
    Vessimov2AudioProcessorEditor::install();
    // The wrapper type is set just around the constructor and reset right after, so processors
    // made later are not standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<Vessimov2AudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->setPlayConfigDetails (2, 2, 48000.0, 256);
    processor->prepareToPlay (48000.0, 256);

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    auto run = [&]
    {
        // Three cleared blocks give gear swaps the audio blocks they happen on; drainMessages then
        // runs the message-thread work and must report success.
        for (int i = 0; i < 3; ++i)
        {
            buffer.clear();
            processor->processBlock (buffer, midi);
        }
        EXPECT_TRUE (testkit::drainMessages());
    };

    const char* const pedals[] = { "Fentrim", "Lathom", "Quasset", "Kobrin", "Mirvis" };
    // pedals has five entries, one for each pre slot from 0 to 4.
    for (int i = 0; i < 5; ++i)
        processor->preSlots[i]->setGear (pedals[i], nullptr, false);
    processor->ampSlot.setGear ("Norvast", nullptr, false);
    run();

    std::unique_ptr<Vessimov2AudioProcessorEditor> editor (
        dynamic_cast<Vessimov2AudioProcessorEditor*> (processor->createEditor()));
    ASSERT_NE (editor, nullptr);
    run();

    editor->viewController.switchView (0);
    run();
    savePicture (snapshot (*editor), "collection-pedals");

    for (auto* amp : { "Norvast", "Pellsworth", "Saffel_Clean", "Blenvor" })
    {
        processor->ampSlot.setGear (amp, nullptr, false);
        run();
        // View 1 is selected again after each amp loads, and the gear-type check makes sure the
        // picture shows the named amp.
        editor->viewController.switchView (1);
        run();
        EXPECT_EQ (processor->ampSlot.getGearType(), juce::String (amp));
        savePicture (snapshot (*editor), juce::String ("collection-amp-") + amp);
    }
    // The editor is destroyed before the processor that created it.
    editor.reset();
    processor.reset();
}

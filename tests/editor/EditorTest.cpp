/*
 * Checks the editor against the processor's settings tree and graphics store. The window size is
 * read from the "width" and "height" settings and written back when the editor closes. The
 * graphics archive is loaded on the first createEditor and reused by later editors. A processor
 * that was never prepared still shows the default rig, and the tempo is kept across processors
 * through the settings file. A processor reads that file when it is constructed, so tests that
 * depend on it delete or write it before building one.
 */
#include <gtest/gtest.h>
#include "editor/PluginEditor.h"
#include "base/DataFolders.h"
#include "tests/gallery/GalleryKit.h"
#include "tests/testkit/TestKit.h"
#include <limits>

namespace
{
// Record layout written here: the name as a JUCE string, a 64-bit length, then that many PNG
// bytes; replaceWithData overwrites whatever archive was there before.
void writeArchive (const juce::File& file)
{
    // One record: a 4 x 4 red PNG named "Probe.png".
    juce::Image image (juce::Image::ARGB, 4, 4, true);
    image.clear (image.getBounds(), juce::Colours::red);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    juce::MemoryOutputStream out;
    out.writeString ("Probe.png");
    out.writeInt64 ((juce::int64) png.getDataSize());
    out.write (png.getData(), png.getDataSize());
    file.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace

TEST (Editor, SizeComesFromAndReturnsToTheSettings)
{
    Vessimov2AudioProcessorEditor::install();
    struct Case
    {
        juce::var width, height;
        int expectedWidth;
    };
    // A void var leaves that setting unset; 922 is the design width the editor uses when there is
    // no usable size.
    const Case cases[] = {
        { juce::var(), juce::var(), 922 },
        { 1383, 777, 1383 },
        // Sizes that are not numbers within reach give the design size.
        { 99999999, -5, 922 },
        { "junk", juce::var(), 922 },
    };
    for (auto& c : cases)
    {
        // A fresh processor for each case, so no case's settings carry over into the next.
        Vessimov2AudioProcessor processor;
        if (! c.width.isVoid())
            processor.settings.setProperty ("width", c.width, nullptr);
        if (! c.height.isVoid())
            processor.settings.setProperty ("height", c.height, nullptr);
        {
            // The inner scope destroys the editor before the settings are read, so the checks see
            // the size it left, 1000 x 562 in every case.
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
            ASSERT_NE (dynamic_cast<Vessimov2AudioProcessorEditor*> (editor.get()), nullptr);
            EXPECT_EQ (editor->getWidth(), c.expectedWidth);
            editor->setSize (1000, 562);
        }
        EXPECT_EQ ((int) processor.settings["width"], 1000);
        EXPECT_EQ ((int) processor.settings["height"], 562);
    }
}

TEST (Editor, GraphicsArchiveIsReadOnceAtTheFirstEditor)
{
    Vessimov2AudioProcessorEditor::install();
    auto archive = juce::File (getSharedDataFolder() + "/newgfx.dat");
    writeArchive (archive);
    Vessimov2AudioProcessor processor;
    // Constructing the processor alone reads nothing from the archive.
    EXPECT_FALSE (processor.graphicsLoaded.load());
    EXPECT_FALSE (processor.graphics.getImage ("Probe.png").isValid());
    std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()).reset();
    EXPECT_TRUE (processor.graphicsLoaded.load());
    // After loading, both this prefixed path and the bare record name find the 4 x 4 image.
    EXPECT_EQ (processor.graphics.getImage ("@Graphics/Amps/X/Probe.png").getWidth(), 4);

    archive.deleteFile(); // a second editor reuses the store
    // With the file gone, the image can only be found if the second editor keeps the store loaded
    // by the first.
    std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()).reset();
    EXPECT_TRUE (processor.graphics.getImage ("Probe.png").isValid());
}

namespace
{
// A standalone-type processor with no setPlayConfigDetails or prepareToPlay, as at a standalone
// start before an audio device opens.
std::unique_ptr<Vessimov2AudioProcessor> makeUnpreparedStandaloneProcessor()
{
    Vessimov2AudioProcessorEditor::install();
#ifdef RIG_GFX_ARCHIVE_FILE
    juce::File (RIG_GFX_ARCHIVE_FILE).copyFileTo (juce::File (getSharedDataFolder() + "/newgfx.dat"));
#endif
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<Vessimov2AudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// The caller takes ownership of the returned editor.
Vessimov2AudioProcessorEditor* editorOf (Vessimov2AudioProcessor& processor)
{
    return dynamic_cast<Vessimov2AudioProcessorEditor*> (processor.createEditor());
}
} // namespace

TEST (Editor, FirstWindowWithoutAnAudioDeviceShowsTheDefaultRig)
{
    REQUIRE_DISPLAY();
    Vessimov2AudioProcessor::getSettingsFile().deleteFile();
    // Nothing prepares the processor: no audio device.
    auto processor = makeUnpreparedStandaloneProcessor();
    // Before any editor exists, the unprepared processor's amp slot is empty.
    EXPECT_FALSE (processor->ampSlot.isFilled());
    {
        std::unique_ptr<Vessimov2AudioProcessorEditor> editor (editorOf (*processor));
        ASSERT_NE (editor, nullptr);
        // Opening the editor fills the rig with the default amp, even though prepareToPlay never
        // ran.
        EXPECT_EQ (processor->ampSlot.getNewestGear()->getDisplayName(), "Quenlow Haldrun");
        for (auto* cab : processor->cabSlots)
            EXPECT_EQ (cab->getGearType(), "CabLoader");
        EXPECT_EQ (editor->footer.ampNameButton.caption, "Quenlow Haldrun");
        // The picture waits until the panel is built and no rebuild is pending.
        ASSERT_TRUE (testkit::pumpUntil (
            [&] { return processor->ampSlot.panelBuilt && ! processor->ampSlot.rebuildPending.load(); }));
        gallery::savePicture (gallery::snapshot (*editor), "editor-first-window-without-device");
        editor->viewController.switchView (2);
        ASSERT_TRUE (testkit::pumpUntil ([&] { return editor->cabRow.tiles[0]->nameButton.caption != "None"; }));
        gallery::savePicture (gallery::snapshot (*editor), "editor-first-window-without-device-cabs");
        // Both cab slots hold CabLoader, so both tiles show the same cabinet name.
        EXPECT_EQ (editor->cabRow.tiles[1]->nameButton.caption, editor->cabRow.tiles[0]->nameButton.caption);
    }

    // A state the host restores before the first editor and the first prepare keeps its gear.
    juce::MemoryBlock state;
    {
        // A separate processor supplies a state whose amp is Carvash.
        Vessimov2AudioProcessor other;
        other.ampSlot.setGear ("Carvash", nullptr, false);
        other.getStateInformation (state);
    }
    auto restored = makeUnpreparedStandaloneProcessor();
    restored->setStateInformation (state.getData(), (int) state.getSize());
    // Opening an editor, which fills an empty rig with the default gear, must not replace the
    // restored amp, and neither must the later prepareToPlay.
    std::unique_ptr<Vessimov2AudioProcessorEditor> (editorOf (*restored)).reset();
    EXPECT_EQ (restored->ampSlot.getNewestGear()->getDisplayName(), "Carvash");
    restored->prepareToPlay (48000.0, 256);
    EXPECT_EQ (restored->ampSlot.getNewestGear()->getDisplayName(), "Carvash");
}

TEST (Editor, TempoComesBackAfterARestart)
{
    auto settingsFile = Vessimov2AudioProcessor::getSettingsFile();
    settingsFile.deleteFile();
    {
        auto processor = makeUnpreparedStandaloneProcessor();
        // With no settings file, the tempo starts at its default of 120.
        EXPECT_EQ (processor->bpm.load(), 120);
        std::unique_ptr<Vessimov2AudioProcessorEditor> editor (editorOf (*processor));
        EXPECT_EQ (editor->tempoControl.tempoLabel.getText(), "120 BPM");
        // sendNotificationSync delivers the label change at once, so bpm is already 90 at the next
        // check.
        editor->tempoControl.tempoLabel.setText ("90", juce::sendNotificationSync);
        EXPECT_EQ (processor->bpm.load(), 90);
    }
    {
        auto processor = makeUnpreparedStandaloneProcessor();
        // A new processor reads the saved 90 when it is constructed, before any editor exists.
        EXPECT_EQ (processor->bpm.load(), 90);
        std::unique_ptr<Vessimov2AudioProcessorEditor> editor (editorOf (*processor));
        EXPECT_EQ (editor->tempoControl.tempoLabel.getText(), "90 BPM");
    }

    // A kept tempo that is not a number from 30 to 300 gives the default.
    struct Case
    {
        juce::var stored;
        int expected;
    };
    // 300 and 30 are kept as the bounds, and 30.0 shows that a double is accepted; 12 and 5000
    // fall outside the range, and "fast", NaN and 1e300 are not usable numbers.
    const Case cases[] = { { 300, 300 },
                           { 30.0, 30 },
                           { "fast", 120 },
                           { 5000, 120 },
                           { 12, 120 },
                           { -3.5, 120 },
                           { std::numeric_limits<double>::quiet_NaN(), 120 },
                           { 1.0e300, 120 } };
    for (const auto& c : cases)
    {
        // juce::var's text of a NaN casts it to int: clang's sanitizer stops there (float-cast-overflow).
        SCOPED_TRACE (c.stored.isString() ? c.stored.toString().toStdString()
                                          : ::testing::PrintToString ((double) c.stored));
        juce::MemoryOutputStream out;
        // Each case writes a settings file that holds only bpm, then a processor reads it on
        // construction.
        juce::ValueTree ("settings").setProperty ("bpm", c.stored, nullptr).writeToStream (out);
        settingsFile.replaceWithData (out.getData(), out.getDataSize());
        Vessimov2AudioProcessor processor;
        EXPECT_EQ (processor.bpm.load(), c.expected);
    }
    // Deleted at the end so later tests do not start with the last case's tempo.
    settingsFile.deleteFile();
}

#include <gtest/gtest.h>
#include "gui/editor/PluginEditor.h"
#include "core/base/DataFolders.h"
#include "tests/testkit/TestKit.h"

namespace
{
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
    struct Case { juce::var width, height; int expectedWidth; };
    const Case cases[] = {
        { juce::var(), juce::var(), 922 },
        { 1383, 777, 1383 },
        // Sizes that are not numbers within reach give the design size.
        { 99999999, -5, 922 },
        { "junk", juce::var(), 922 },
    };
    for (auto& c : cases)
    {
        Vessimov2AudioProcessor processor;
        if (! c.width.isVoid())
            processor.settings.setProperty ("width", c.width, nullptr);
        if (! c.height.isVoid())
            processor.settings.setProperty ("height", c.height, nullptr);
        {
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
    EXPECT_FALSE (processor.graphicsLoaded.load());
    EXPECT_FALSE (processor.graphics.getImage ("Probe.png").isValid());
    std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()).reset();
    EXPECT_TRUE (processor.graphicsLoaded.load());
    EXPECT_EQ (processor.graphics.getImage ("@Graphics/Amps/X/Probe.png").getWidth(), 4);

    archive.deleteFile(); // a second editor reuses the store
    std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditor()).reset();
    EXPECT_TRUE (processor.graphics.getImage ("Probe.png").isValid());
}

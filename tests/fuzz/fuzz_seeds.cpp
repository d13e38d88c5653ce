// Writes the seed corpora of the fuzz targets: fuzz_seeds <folder> makes <folder>/<target>/.
#include "tests/core_tools/ByteWriter.h"
#include <juce_graphics/juce_graphics.h>

namespace
{
juce::MemoryBlock tinyPng (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 2, 2, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    return png.getMemoryBlock();
}

void write (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& data)
{
    folder.createDirectory();
    folder.getChildFile (name).replaceWithData (data.getData(), data.getSize());
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const juce::File root = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const auto red = tinyPng (juce::Colours::red);

    const auto icons = root.getChildFile ("fuzz_icon_cache");
    write (icons, "v3", ByteWriter().string ("cachev3").string ("a:x,y;").int32 (2)
                            .cacheEntry ("one", "t", 1, red).cacheEntry ("two", "", 2, {}).block());
    write (icons, "v4", ByteWriter().string ("cachev4").string ("k:p;").string ("e1,e2").int32 (1)
                            .cacheEntry ("icon", "text", 7, red).block());

    const auto packs = root.getChildFile ("fuzz_cab_pack_index");
    write (packs, "two", buildCabPack ("Pack", { { "a", "<Cab3D name=\"A\" mic=\"2\"><PARAM id=\"x\" value=\"1\"/></Cab3D>" },
                                                 { "b", "<Cab3D name=\"B\"/>" } }));
    write (packs, "empty", buildCabPack ("Empty", {}));

    const auto archive = root.getChildFile ("fuzz_graphics_store");
    write (archive, "two", ByteWriter().string ("Knob.png").int64 ((juce::int64) red.getSize()).bytes (red)
                               .string ("Broken.png").int64 (3).bytes ("abc", 3).block());
    return 0;
}

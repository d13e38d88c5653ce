// rig_gfxgen <layouts folder> <output file>
//   Writes the graphics archive for every layout document under the folder, in path order.
// rig_gfxgen --preview <layout document> <archive> <output png>
//   Draws the panel of one document from the archive, every knob at mid travel and every toggle
//   on, to check artwork against layouts by eye.
#include "tools/gfxgen/Archive.h"
#include "tools/artkit/ArtKit.h"
#include <juce_events/juce_events.h>
#include <iostream>

namespace
{
// Cuts one frame out of an archive image for the preview. The frame number is clamped to
// 0..frames-1, so a single-frame spec always gives frame 0, and a background is taken whole. The
// cell is clipped to the image, so a spec larger than the decoded picture still yields a valid
// sub-image.
juce::Image frameOf (const juce::Image& image, const gfxgen::ImageSpec& spec, int frame)
{
    auto cell = spec.frameBounds (juce::jlimit (0, juce::jmax (0, spec.frames - 1), frame));
    if (spec.kind == gfxgen::ImageKind::background)
        cell = image.getBounds();
    return image.getClippedImage (cell.getIntersection (image.getBounds()));
}

// Decodes every archive record by name and rebuilds the specs of this one layout to learn each
// image's kind and frame layout. It then draws each element that names a known image at its
// x/y/w/h on a 922×649 canvas. Returns 1 when the layout does not parse or the PNG cannot be
// written, else 0.
int preview (const juce::File& layout, const juce::File& archive, const juce::File& output)
{
    const auto text = layout.loadFileAsString();
    juce::MemoryBlock bytes;
    archive.loadFileAsData (bytes);
    std::map<juce::String, juce::Image> images;
    for (const auto& r : gfxgen::readArchive (bytes))
        images.emplace (r.name, juce::ImageFileFormat::loadFrom (r.data.getData(), r.data.getSize()));

    // The layout goes in under its file stem, with an empty title and no menu icons, so only the
    // images it references get specs.
    const auto specs = gfxgen::collectImages ({ { layout.getFileNameWithoutExtension(), {}, text } }, {});
    auto xml = juce::parseXML (text);
    if (xml == nullptr)
        return 1;

    juce::Image canvas (juce::Image::RGB, 922, 649, true);
    juce::Graphics g (canvas);
    g.fillAll (juce::Colour (0xff303030));
    for (auto* e : xml->getChildIterator())
    {
        const auto name = gfxgen::recordNameFor (e->getStringAttribute ("image"));
        auto found = images.find (name);
        // Elements whose image is missing from the archive or failed to decode are skipped, as are
        // those that have no spec.
        if (found == images.end() || ! found->second.isValid())
            continue;
        const gfxgen::ImageSpec* spec = nullptr;
        for (const auto& s : specs)
            if (s.name == name)
                spec = &s;
        if (spec == nullptr)
            continue;
        const juce::Rectangle<int> bounds ((int) e->getStringAttribute ("x", "0").getFloatValue(),
                                           (int) e->getStringAttribute ("y", "0").getFloatValue(),
                                           (int) e->getStringAttribute ("w", "10").getFloatValue(),
                                           (int) e->getStringAttribute ("h", "10").getFloatValue());
        // Toggles show frame 1, their on state. Every other strip shows its middle frame: 101
        // frames give frame 50, which is proportion 0.5 for a knob.
        const int frame = spec->kind == gfxgen::ImageKind::toggle ? 1 : spec->frames / 2;
        g.drawImage (frameOf (found->second, *spec, frame), bounds.toFloat());
    }
    // FileOutputStream appends to an existing file, so the old file is removed first.
    output.deleteFile();
    juce::FileOutputStream out (output);
    const auto png = artkit::encodePng (canvas);
    return out.openedOk() && out.write (png.getData(), png.getSize()) ? 0 : 1;
}

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Preview mode needs exactly three operands after the flag. Any count of arguments other than
    // these two forms prints the usage text and exits with 2.
    if (argc == 5 && juce::String (argv[1]) == "--preview")
        return preview (cwd.getChildFile (argv[2]), cwd.getChildFile (argv[3]), cwd.getChildFile (argv[4]));
    if (argc != 3)
    {
        std::cerr << "usage: rig_gfxgen <layouts folder> <output file>\n"
                     "       rig_gfxgen --preview <layout document> <archive> <output png>\n";
        return 2;
    }
    const auto folder = cwd.getChildFile (argv[1]);
    const auto output = cwd.getChildFile (argv[2]);

    const auto layouts = gfxgen::readLayoutFolder (folder);
    if (layouts.empty())
    {
        std::cerr << "rig_gfxgen: no layout documents in " << folder.getFullPathName() << "\n";
        return 1;
    }
    // Layout images come first, then menu icons, and renderArchive receives them in that order.
    const auto records = gfxgen::renderArchive (gfxgen::collectImages (layouts, gfxgen::menuIcons()));

    output.getParentDirectory().createDirectory();
    // The archive is written to a ".part" sibling and moved over the output only once the stream
    // reports no failure, so a failed run leaves any earlier archive in place. The old ".part" is
    // deleted first because the stream appends.
    const auto temporary = output.getSiblingFile (output.getFileName() + ".part");
    temporary.deleteFile();
    {
        juce::FileOutputStream out (temporary);
        if (! out.openedOk())
        {
            std::cerr << "rig_gfxgen: cannot write " << temporary.getFullPathName() << "\n";
            return 1;
        }
        gfxgen::writeArchive (out, records);
        out.flush();
        // The inner block closes the stream before the move below.
        if (out.getStatus().failed())
            return 1;
    }
    if (! temporary.moveFileTo (output))
        return 1;
    std::cout << "rig_gfxgen: " << records.size() << " images in " << output.getFullPathName() << "\n";
    return 0;
}

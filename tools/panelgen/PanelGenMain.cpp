// rig_panelgen FOLDER
// Writes the panel layout documents of the collection models from their rows into
// FOLDER/amps/<display name>.xml and FOLDER/pedals/<display name>.xml
// (resources/layouts/collection in the source tree, the paths the collection's registry rows name).
#include "gear/collection/CollectionPanels.h"
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: rig_panelgen FOLDER\n";
        return 2;
    }
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    for (int i = 0; i < Collection::modelCount; ++i)
    {
        const auto& row = Collection::models[i];
        const auto file =
            folder.getChildFile (row.pedal ? "pedals" : "amps").getChildFile (juce::String (row.displayName) + ".xml");
        if (! file.getParentDirectory().createDirectory()
            || ! file.replaceWithText (Collection::makePanelLayout (row), false, false, "\n"))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
    }
    return 0;
}

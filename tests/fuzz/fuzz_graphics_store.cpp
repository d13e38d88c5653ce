// Graphics archive reader: any bytes load without a crash, and records never hold more data
// than the archive has; stored pictures decode within the size limits or not at all.
#include "toolkit/GraphicsStore.h"
#include <cstdint>
#include <utility>

// The embedded resource table is not part of this build; the archive reader never uses it.
namespace EmbeddedResources
{
std::pair<const char*, int> findByFilename (const juce::String&);
}
std::pair<const char*, int> EmbeddedResources::findByFilename (const juce::String&)
{
    return { nullptr, 0 };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::File archive = juce::File::createTempFile ("fuzz-newgfx.dat");
    archive.replaceWithData (data, size);

    GraphicsStore store;
    store.load (archive);

    if (store.imageNames.size() != store.imageData.size())
        __builtin_trap();
    size_t bytes = 0;
    for (const auto& block : store.imageData)
        bytes += block.getSize();
    if (bytes > size)
        __builtin_trap();

    for (int i = 0; i < juce::jmin (store.imageData.size(), 4); ++i)
    {
        const auto& block = store.imageData.getReference (i);
        ImageLimits::decodeBounded (block.getData(), block.getSize());
    }
    return 0;
}

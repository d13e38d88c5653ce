/*
 * Finds an embedded file by its original name with a linear scan. The scan maps each symbol to its
 * file name, then fetches the data by symbol.
 */
#include "toolkit/EmbeddedResources.h"

namespace EmbeddedResources
{
const char* getOriginalFilename (const char* symbolName)
{
    if (symbolName == nullptr)
        return nullptr;
    return getNamedResourceOriginalFilename (symbolName);
}

std::pair<const char*, int> findByFilename (const juce::String& fileName)
{
    for (int i = 0; i < resourceCount; ++i)
    {
        const char* original = getOriginalFilename (resourceNames[i]);
        if (original != nullptr && fileName == juce::String::fromUTF8 (original))
        {
            int size = 0;
            // A matching name whose data lookup fails ends the search with (null, 0).
            if (const char* data = getNamedResource (resourceNames[i], size))
                return { data, size };
            return { nullptr, 0 };
        }
    }
    return { nullptr, 0 };
}
} // namespace EmbeddedResources

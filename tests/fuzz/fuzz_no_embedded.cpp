// The embedded resource table is not part of the fuzz build: no embedded file is found.
#include <juce_core/juce_core.h>
#include <utility>

namespace EmbeddedResources
{
std::pair<const char*, int> findByFilename (const juce::String&);
std::pair<const char*, int> findByFilename (const juce::String&)
{
    return { nullptr, 0 };
}
} // namespace EmbeddedResources

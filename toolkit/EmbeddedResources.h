#pragma once
#include <juce_core/juce_core.h>
#include "EmbeddedResourcesTable.h" // generated: per-entry data, getNamedResource, the two lists
#include <utility>

// Read-only table of the files compiled into the program, in the order of
// resources/EmbeddedResources.txt. The generated part provides, per entry, its data (followed by
// one zero byte that the size does not count) and size as named constants (the symbol name and the
// symbol name + "Size"), and getNamedResource (symbolName, sizeOut): the entry whose symbol name
// has the same 31-hash (bytes taken as signed; the name itself is not compared), or null and
// size 0 for a null, empty or unknown name.
namespace EmbeddedResources
{
// Symbol names and file names, in table order, and their count.
inline const char* const* const resourceNames = namedResourceList;
inline const char* const* const fileNames = originalFilenames;
constexpr int resourceCount = namedResourceListSize;

// The file name of the entry with this symbol name, or null (also for a null argument).
const char* getOriginalFilename (const char* symbolName);

// The data and size of the first entry, in table order, whose file name equals fileName
// exactly; (null, 0) when there is none. Callable from any thread.
std::pair<const char*, int> findByFilename (const juce::String& fileName);
} // namespace EmbeddedResources

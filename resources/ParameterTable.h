#pragma once

// The built-in parameter documents of the gear, compiled from resources/parameters at build time
// (resources/cmake/EmbedLayouts.cmake writes the definitions), in path order.
namespace ParameterTable
{
struct Entry
{
    const char* key;  // the document's path relative to resources/parameters, e.g. "effects/Wah.xml"
    const char* text; // the whole document, zero-terminated
    int size;         // bytes of text, without the terminating zero
};

extern const Entry entries[];
extern const int entryCount;
} // namespace ParameterTable

#pragma once

// The built-in layout documents, compiled from resources/layouts at build time
// (resources/cmake/EmbedLayouts.cmake writes the definitions), in path order.
namespace LayoutTable
{
struct Entry
{
    const char* key;  // the document's path relative to resources/layouts, e.g. "pedals/WAH.xml"
    const char* text; // the whole document, zero-terminated
    int size;         // bytes of text, without the terminating zero
};

extern const Entry entries[];
extern const int entryCount;
} // namespace LayoutTable

#pragma once

// The built-in layout documents, compiled from resources/layouts at build time
// (resources/cmake/EmbedLayouts.cmake writes the definitions).
namespace LayoutTable
{
struct Entry
{
    const char* key;  // model id, collection display name, or "None" for the empty gear
    const char* text; // the whole document, zero-terminated
    int size;         // bytes of text, without the terminating zero
};

extern const Entry entries[];
extern const int entryCount;
} // namespace LayoutTable

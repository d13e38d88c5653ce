/*
 * Compares the path with each ParameterTable key in turn using strcmp and returns the text of the
 * first equal key.
 */
#include "base/BuiltInParameters.h"
#include "resources/ParameterTable.h"
#include <cstring>

namespace BuiltInParameters
{
const char* find (const char* path) noexcept
{
    if (path == nullptr)
        return nullptr;
    for (int i = 0; i < ParameterTable::entryCount; ++i)
        if (std::strcmp (ParameterTable::entries[i].key, path) == 0)
            return ParameterTable::entries[i].text;
    return nullptr;
}
} // namespace BuiltInParameters

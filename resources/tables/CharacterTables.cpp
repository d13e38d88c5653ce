/*
 * Looks up the generated table list by exact string comparison, skipping rows that have no name,
 * and gives a fallback table for unknown names.
 */
#include "resources/tables/CharacterTables.h"
#include <cassert>
#include <cstring>

namespace CharacterTables
{
namespace
{
struct NeutralTable
{
    float values[tableLength] {};
    NeutralTable()
    {
        values[0] = 1.0f;
        values[1024] = 1.0f;
    }
};
} // namespace

const float* find (const char* name) noexcept
{
    if (name == nullptr)
        return nullptr;
    for (int i = 0; i < entryCount; ++i)
        if (entries[i].name != nullptr && std::strcmp (entries[i].name, name) == 0)
            return entries[i].values;
    return nullptr;
}

const float* get (const char* name) noexcept
{
    if (const float* t = find (name))
        return t;
    assert (! "no character table of this name");
    // Built once, on the first miss: it is all zeros except 1 at indices 0 and 1024, the first
    // sample of each response.
    static const NeutralTable neutral;
    return neutral.values;
}
} // namespace CharacterTables

#pragma once
// The character tables of the amplifier channels, collection models and drive pedals:
// 2049 floats recorded at 44100 Hz each (first response 0..1023, second response
// 1024..2047, trailing value 2048). Built by tools/tablegen from the descriptions in
// this folder; constant data, readable from any thread.
namespace CharacterTables
{
constexpr int tableLength = 2049;

struct Entry
{
    const char* name;
    const float* values; // tableLength values
};

// Every table in description order; tables that share their data point to the same values.
extern const Entry entries[];
extern const int entryCount;

// The table of this name, or null.
const float* find (const char* name) noexcept;

// The table of this name; a name without a table (a programming error) gives a neutral
// table whose halves are unit impulses.
const float* get (const char* name) noexcept;
} // namespace CharacterTables

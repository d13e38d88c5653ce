#pragma once
// Synthesises character tables (two short impulse responses and a trailing value, 2049
// floats recorded at 44100 Hz) from small JSON descriptions that record what is known of
// each table: first taps, the peak, the sum, unit impulses, and tables or halves shared
// between models. Everything the description leaves open is filled deterministically
// with a plausible decaying response.
//
// Description file:
//   { "tables": [ table, ... ] }
// table:
//   "name"      identifier, unique over all files (letters, digits, '_')
//   "sameAs"    optional: this table is the named table, value for value
//   "trailing"  entry 2048 (default 0)
//   "first", "second"  the two halves (objects, default {})
//   "note"      free text, ignored
// half:
//   "taps"         used taps, 1..1024 (default 1024); later entries of the half are 0
//   "unitImpulse"  true: 1 followed by zeros
//   "sameAs"       "Table.first" / "Table.second" (or "first" / "second" of this table)
//   "starts"       the first values, exactly
//   "peak"         { "tap": i, "value": v }: the largest magnitude of the half is |v|, at tap i
//   "maxMagnitude" no value of the half exceeds this magnitude (default 1, at most 8: some
//                  recorded responses carry gain)
//   "sum"          the sum of the half's values; "sumTolerance" (default 1e-4) for checks.
//                  A synthesised second half without it sums to 0 (it passes no DC).
//   "decay"        shape: decay time constant of the free tail in taps (default 60)
//   "smoothing"    shape: one-pole smoothing of the tail's noise, 0..0.95 (default 0.6)
//   "tailLevel"    level of the free taps against the default, above 0 and at most 8 (default 1;
//                  "maxMagnitude" still bounds them): in a second response, behind the nonlinear
//                  stages, it sets how loud the model plays
//   "note"         free text, ignored
#include <array>
#include <map>
#include <string>
#include <vector>

namespace tablegen
{
constexpr int halfLength = 1024;
constexpr int tableLength = 2 * halfLength + 1;
constexpr double maxMagnitudeBound = 8.0;

using Table = std::array<float, tableLength>;

struct GeneratedTable
{
    std::string name;
    std::string aliasOf; // non-empty: the same data as that table
    Table values {};
};

struct Result
{
    std::vector<GeneratedTable> tables; // in description order
    std::string error;                  // empty on success
};

// Each source is (file name for messages, JSON text).
Result generate (const std::vector<std::pair<std::string, std::string>>& sources);

// C++ source text defining the table data declared in resources/tables/CharacterTables.h.
std::string writeSource (const std::vector<GeneratedTable>& tables);
} // namespace tablegen

#pragma once

// The built-in parameter documents of the gear, keyed by their path under resources/parameters
// (what a gear registry row's parameters names). Constant data compiled into the program; read
// without locks from any thread, also during static initialisation.
namespace BuiltInParameters
{
// The document at this path (matched exactly, with case), zero-terminated, or null when no
// document has that path.
const char* find (const char* path) noexcept;
} // namespace BuiltInParameters

#pragma once

// The built-in parameter documents of the gear, keyed by model id. Constant data compiled into
// the program; read without locks from any thread, also during static initialisation.
namespace BuiltInParameters
{
// The document of the gear with this model id (matched exactly, with case), zero-terminated,
// or null when no document has that key.
const char* find (const char* modelId) noexcept;
} // namespace BuiltInParameters

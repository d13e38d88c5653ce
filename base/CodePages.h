#pragma once
// The pages of the program's code mapped ahead of use. Code that runs for the first time in the
// process (a gear's first block after a swap, a rare branch of the maths library such as exp's
// underflow path) otherwise takes a page fault on the audio thread; which pages are mapped
// already depends on what ran near them, so such faults come and go from run to run.

namespace KorvaneBase::CodePages
{
// Not on the audio thread. Maps every readable code segment of the loaded objects into the
// process's page tables, reading the files where they are not cached. Only objects loaded
// since the last call cost anything: a call with none is a walk over the list of objects.
// Returns the number of bytes of code mapped by this call.
long long mapLoadedCode();
} // namespace KorvaneBase::CodePages

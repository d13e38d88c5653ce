#include "base/CodePages.h"
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <mutex>

namespace KorvaneBase::CodePages
{
namespace
{
struct CodeWalk
{
    std::uintptr_t pageSize = 4096;
    unsigned long long loadsSeen = 0; // the loader's count of objects loaded, at the last walk
    unsigned long long loadsNow = 0;
    bool mapping = false;
    long long bytes = 0;
};

// Touches one byte of every page where the kernel cannot populate the range itself.
void readEveryPage (std::uintptr_t start, std::uintptr_t end, std::uintptr_t pageSize) noexcept
{
    for (auto page = start; page < end; page += pageSize)
        (void) *reinterpret_cast<const volatile char*> (page);
}

int visitLoadedObject (dl_phdr_info* info, size_t size, void* data)
{
    auto& walk = *static_cast<CodeWalk*> (data);
    // The load counter is there when the structure reaches it (glibc since 2.4).
    if (size >= offsetof (dl_phdr_info, dlpi_adds) + sizeof (info->dlpi_adds))
        walk.loadsNow = info->dlpi_adds;
    if (! walk.mapping)
        return 1; // the first object gave the counter
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const auto& segment = info->dlpi_phdr[i];
        // Code that cannot be read is left alone: reading it would fault.
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0 || (segment.p_flags & PF_R) == 0)
            continue;
        const auto first = (std::uintptr_t) (info->dlpi_addr + segment.p_vaddr);
        const auto start = first & ~(walk.pageSize - 1);
        const auto end = (first + segment.p_memsz + walk.pageSize - 1) & ~(walk.pageSize - 1);
        if (end <= start)
            continue;
#ifdef MADV_POPULATE_READ
        if (madvise (reinterpret_cast<void*> (start), end - start, MADV_POPULATE_READ) != 0)
#endif
            readEveryPage (start, end, walk.pageSize);
        walk.bytes += (long long) (end - start);
    }
    return 0;
}
} // namespace

long long mapLoadedCode()
{
    static std::mutex lock;
    static CodeWalk walk;
    const std::lock_guard<std::mutex> hold (lock);
    if (const long page = sysconf (_SC_PAGESIZE); page > 0)
        walk.pageSize = (std::uintptr_t) page;

    // Without the loader's count every call maps again.
    walk.mapping = false;
    dl_iterate_phdr (visitLoadedObject, &walk);
    if (walk.loadsNow == walk.loadsSeen && walk.loadsSeen != 0)
        return 0;

    walk.mapping = true;
    walk.bytes = 0;
    dl_iterate_phdr (visitLoadedObject, &walk);
    walk.loadsSeen = walk.loadsNow;
    return walk.bytes;
}
} // namespace KorvaneBase::CodePages

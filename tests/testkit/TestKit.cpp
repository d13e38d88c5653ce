/*
 * Replaces the C heap allocators, operator new and delete, and the pthread lock entry points, so
 * that per-thread counters can tally allocations, live heap bytes and lock acquisitions while an
 * AllocationCounter, HeapPeak or LockCounter is alive. Each replacement counts first and then
 * forwards to the next definition found with dlsym (RTLD_NEXT). The guards share thread_local
 * state: a depth that switches counting on, and a running total from which each guard subtracts
 * the value it saw when it was made. The rest is test plumbing: running the JUCE message loop
 * until a condition holds or the queue is empty, starting single test cases in child processes
 * with a changed environment, capturing stderr in a pipe, capping file sizes, and making folders
 * and ZIP archives.
 */
#include "tests/testkit/TestKit.h"
#include <juce_events/juce_events.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <optional>
#include <malloc.h>
#include <sys/resource.h>
#include <new>
#include <pthread.h>
#include <unistd.h>

namespace
{
// Nesting depth of live AllocationCounters on this thread. Allocations count only while it is
// above zero, so counters that nest all see the same allocations.
thread_local int countingDepth = 0;
// A running total that is never reset; each counter reports the difference from the value it
// started at.
thread_local long allocationsOnThread = 0;
// Nesting depth of live HeapPeak trackers; live bytes move only while it is above zero.
thread_local int peakDepth = 0;
// liveBytes can drop below its starting value, or below zero, when a block made before tracking
// began is freed during tracking; this is why HeapPeak measures from its own start.
thread_local long long liveBytes = 0, peakLiveBytes = 0;

// The C allocators are replaced in the test binaries: each call counts on its thread, then
// goes to the next definition (the sanitizer's or the C library's), found on first use.
// Until it is found (dlsym may allocate) requests come from a small static arena.
using MallocFunction = void* (*) (std::size_t);
using CallocFunction = void* (*) (std::size_t, std::size_t);
using ReallocFunction = void* (*) (void*, std::size_t);
using FreeFunction = void (*) (void*);
using AlignedFunction = void* (*) (std::size_t, std::size_t);
using PosixAlignFunction = int (*) (void**, std::size_t, std::size_t);

// Set once by resolveAllocators. A non-null nextFree marks the whole set as resolved.
MallocFunction nextMalloc = nullptr;
CallocFunction nextCalloc = nullptr;
ReallocFunction nextRealloc = nullptr;
FreeFunction nextFree = nullptr;
AlignedFunction nextAlignedAlloc = nullptr;
AlignedFunction nextMemalign = nullptr;
PosixAlignFunction nextPosixMemalign = nullptr;
// Set while dlsym runs, so that an allocation made inside dlsym is served from the arena instead
// of starting the lookup again.
bool resolving = false;

// Static storage starts zero-filled, so calloc can hand out arena memory without clearing it.
// Arena blocks are never given back, because free ignores them.
alignas (64) char arena[16384];
std::size_t arenaUsed = 0;

#define RIG_UNINSTRUMENTED __attribute__ ((no_sanitize ("address", "undefined")))

RIG_UNINSTRUMENTED bool inArena (const void* p)
{
    return p >= (const void*) arena && p < (const void*) (arena + sizeof (arena));
}

// Rounds each request up to a multiple of 16; for example, 20 becomes (20 + 15) & ~15 = 32. With
// the 64-aligned start, every block is therefore 16-byte aligned. Returns null once the 16384
// bytes would be exceeded, since no space is reused.
RIG_UNINSTRUMENTED void* fromArena (std::size_t size)
{
    size = (size + 15) & ~(std::size_t) 15;
    if (arenaUsed + size > sizeof (arena))
        return nullptr;
    void* p = arena + arenaUsed;
    arenaUsed += size;
    return p;
}

// Looks up every next allocator on the first call. Returns false while that lookup is running,
// which is a re-entrant call from inside dlsym, and also when no next free was found; in both
// cases the callers fall back to the arena.
RIG_UNINSTRUMENTED bool resolveAllocators()
{
    if (nextFree != nullptr)
        return true;
    if (resolving)
        return false;
    resolving = true;
    nextMalloc = (MallocFunction) dlsym (RTLD_NEXT, "malloc");
    nextCalloc = (CallocFunction) dlsym (RTLD_NEXT, "calloc");
    nextRealloc = (ReallocFunction) dlsym (RTLD_NEXT, "realloc");
    nextAlignedAlloc = (AlignedFunction) dlsym (RTLD_NEXT, "aligned_alloc");
    nextMemalign = (AlignedFunction) dlsym (RTLD_NEXT, "memalign");
    nextPosixMemalign = (PosixAlignFunction) dlsym (RTLD_NEXT, "posix_memalign");
    nextFree = (FreeFunction) dlsym (RTLD_NEXT, "free");
    resolving = false;
    return nextFree != nullptr;
}

// Counts only inside an AllocationCounter's lifetime on this thread.
RIG_UNINSTRUMENTED inline void countAllocation()
{
    if (countingDepth > 0)
        ++allocationsOnThread;
}

// Adds the size the allocator reports as usable, which can be larger than the request, and raises
// the shared peak. It returns the pointer unchanged so callers can wrap the next allocator's
// result in it.
RIG_UNINSTRUMENTED inline void* holding (void* p)
{
    if (peakDepth > 0 && p != nullptr)
    {
        liveBytes += (long long) malloc_usable_size (p);
        peakLiveBytes = std::max (peakLiveBytes, liveBytes);
    }
    return p;
}

// Arena blocks are skipped: malloc_usable_size knows only the next allocator's blocks, and arena
// blocks were never added by holding.
RIG_UNINSTRUMENTED inline void releasing (void* p)
{
    if (peakDepth > 0 && p != nullptr && ! inArena (p))
        liveBytes -= (long long) malloc_usable_size (p);
}
} // namespace

namespace
{
// Same scheme as the allocation counters: a depth that switches counting on, and a running total
// per thread.
thread_local int lockCountingDepth = 0;
thread_local long locksOnThread = 0;

// The lock functions are replaced the same way: each call counts on its thread, then goes to
// the next definition. glibc's own mutex lock serves while the next ones are being looked up
// (dlsym may lock). Only a sanitizer runtime exports it to programs (GCC 12's and clang 14's do,
// clang 16's does not), so the reference is weak; glibc 2.34 and later lock inside dlsym
// without coming here.
extern "C" int __pthread_mutex_lock (pthread_mutex_t*) __attribute__ ((weak));
// Per thread, so a thread that locks from inside its own dlsym call gets the fallback, while other
// threads can still run their own lookup.
thread_local bool lookingUpLock = false;

// Resolves one lock function on first use. A successful lookup is published with release ordering,
// so other threads that load it with acquire call it directly without dlsym. A failed lookup is
// not stored, so the next call tries again.
template <typename Function>
struct NextLock
{
    const char* name;
    Function fallback;
    std::atomic<Function> function { nullptr };

    RIG_UNINSTRUMENTED Function get()
    {
        if (auto f = function.load (std::memory_order_acquire))
            return f;
        // Re-entered from dlsym's own locking: the fallback is used instead of looking up again.
        if (lookingUpLock)
            return fallback;
        lookingUpLock = true;
        auto f = (Function) dlsym (RTLD_NEXT, name);
        lookingUpLock = false;
        if (f == nullptr)
            return fallback;
        function.store (f, std::memory_order_release);
        return f;
    }
};

using MutexFunction = int (*) (pthread_mutex_t*);
using RwFunction = int (*) (pthread_rwlock_t*);
using TimedFunction = int (*) (pthread_mutex_t*, const struct timespec*);
// Only the plain mutex lock has a fallback, the weak __pthread_mutex_lock; the other three pass
// none.
NextLock<MutexFunction> nextMutexLock { "pthread_mutex_lock", &__pthread_mutex_lock };
NextLock<MutexFunction> nextMutexTryLock { "pthread_mutex_trylock", nullptr };
NextLock<RwFunction> nextReadLock { "pthread_rwlock_rdlock", nullptr };
NextLock<RwFunction> nextWriteLock { "pthread_rwlock_wrlock", nullptr };

// Counts only inside a LockCounter's lifetime on this thread.
RIG_UNINSTRUMENTED inline void countLock()
{
    if (lockCountingDepth > 0)
        ++locksOnThread;
}
} // namespace

// The page fault tests count the audio thread's faults; the sanitizer's fake stack frames for
// finding stack use after return fault at their first use. Off, as in GCC's and clang 14's
// runtimes; clang 16's turns it on by default. ASAN_OPTIONS still decides.
extern "C" RIG_UNINSTRUMENTED const char* __asan_default_options()
{
    return "detect_stack_use_after_return=0";
}

extern "C"
{
    // Each replacement counts before it forwards, so a call counts even when the lock fails, or
    // when trylock finds the mutex busy.
    RIG_UNINSTRUMENTED int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        countLock();
        return nextMutexLock.get() (mutex);
    }

    RIG_UNINSTRUMENTED int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        countLock();
        return nextMutexTryLock.get() (mutex);
    }

    RIG_UNINSTRUMENTED int pthread_mutex_timedlock (pthread_mutex_t* mutex, const struct timespec* time)
    {
        countLock();
        // Looked up on every call instead of being kept in a NextLock like the others.
        auto f = (TimedFunction) dlsym (RTLD_NEXT, "pthread_mutex_timedlock");
        return f (mutex, time);
    }

    RIG_UNINSTRUMENTED int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
    {
        countLock();
        return nextReadLock.get() (lock);
    }

    RIG_UNINSTRUMENTED int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
    {
        countLock();
        return nextWriteLock.get() (lock);
    }
}

extern "C"
{
    // Until the next allocators are known, and while they are being looked up, requests come from
    // the arena and are neither counted nor tracked.
    RIG_UNINSTRUMENTED void* malloc (std::size_t size)
    {
        if (! resolveAllocators())
            return fromArena (size);
        countAllocation();
        return holding (nextMalloc (size));
    }

    RIG_UNINSTRUMENTED void* calloc (std::size_t count, std::size_t size)
    {
        if (! resolveAllocators())
            return fromArena (count * size); // the arena is zero
        countAllocation();
        return holding (nextCalloc (count, size));
    }

    // A block from the arena, or any block while the lookup is unresolved, is moved by allocating
    // anew and copying. The arena does not record block sizes, so the copy is capped at the
    // arena's end. These moves are not counted or tracked.
    RIG_UNINSTRUMENTED void* realloc (void* p, std::size_t size)
    {
        if (! resolveAllocators() || inArena (p))
        {
            void* q = resolveAllocators() ? nextMalloc (size) : fromArena (size);
            if (q != nullptr && p != nullptr)
                std::memcpy (q, p, std::min (size, (std::size_t) (arena + sizeof (arena) - (char*) p)));
            return q;
        }
        countAllocation();
        // The old block's size is released before the call, because realloc may free or move it;
        // holding then adds the size of the block that comes back.
        releasing (p);
        return holding (nextRealloc (p, size));
    }

    RIG_UNINSTRUMENTED void free (void* p)
    {
        // Arena blocks are never freed; the arena only grows.
        if (p == nullptr || inArena (p) || ! resolveAllocators())
            return;
        releasing (p);
        nextFree (p);
    }

    // Before resolution the aligned forms return null (ENOMEM for posix_memalign) instead of using
    // the arena, whose blocks are only 16-byte aligned.
    RIG_UNINSTRUMENTED void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        if (! resolveAllocators())
            return nullptr;
        countAllocation();
        return holding (nextAlignedAlloc (alignment, size));
    }

    RIG_UNINSTRUMENTED void* memalign (std::size_t alignment, std::size_t size)
    {
        if (! resolveAllocators())
            return nullptr;
        countAllocation();
        return holding (nextMemalign (alignment, size));
    }

    RIG_UNINSTRUMENTED int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        if (! resolveAllocators())
            return ENOMEM;
        countAllocation();
        const int error = nextPosixMemalign (result, alignment, size);
        // Only a successful result is tracked; on failure *result is not read.
        if (error == 0)
            holding (*result);
        return error;
    }
}

// operator new takes its memory from malloc, which counts it.
void* operator new (std::size_t size)
{
    // A zero-byte request asks malloc for one byte, so each new returns a distinct non-null
    // pointer, as the language requires. A null from malloc becomes std::bad_alloc.
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    // The array and nothrow forms go through the same single malloc call, so each counts once, not
    // twice.
    return ::operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept
{
    return ::operator new (size, t);
}

// Every delete goes to free, matching the malloc-based new; the sized forms ignore the size.
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}

namespace testkit
{
juce::File programFile()
{
    // Resolves the running executable through the Linux /proc link of this process.
    return juce::File ("/proc/self/exe").getLinkedTarget();
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    // The deadline is the millisecond counter plus the timeout. After the deadline the predicate
    // is checked once more, so a condition met during the last pump still returns true.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return predicate();
        // The predicate is checked again between 5 ms runs of the loop.
        pumpMessages (5);
    }
    return true;
}

bool drainMessages (int timeoutMilliseconds)
{
    auto* messages = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    for (;;)
    {
        // Each round counts the loop's dispatches until its marker ran; a round whose marker
        // came first found the queue empty.
        auto ran = std::make_shared<std::atomic<bool>> (false);
        // The marker is shared through a shared_ptr, so the flag stays valid even if the lambda
        // runs after this round has given up.
        juce::MessageManager::callAsync ([ran] { ran->store (true); });
        int dispatches = 0;
        while (! ran->load())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            // A zero timeout dispatches what is ready and returns; each call counts as one round.
            messages->runDispatchLoopUntil (0);
            ++dispatches;
        }
        // If the marker ran in the first round, nothing else was ahead of it in the queue.
        // Otherwise earlier messages ran and may have posted more, so a new marker is posted and
        // the loop repeats until the deadline.
        if (dispatches <= 1)
            return true;
    }
}

const GearModel& registryRow (const char* modelId)
{
    if (const auto* row = GearRegistry::find (modelId))
        return *row;
    std::fprintf (stderr, "No gear registry row for \"%s\"\n", modelId);
    // A reference has nothing to return here, so the program stops after printing the id it could
    // not find.
    std::abort();
}

bool startCase (juce::ChildProcess& child, const char* testName, const std::map<std::string, std::string>& variables)
{
    // Remembers each variable's earlier value, or that it was unset, so the parent's environment
    // is put back exactly once the child has started. The child inherits the environment as it was
    // at start.
    std::map<std::string, std::optional<std::string>> previous;
    for (const auto& [name, value] : variables)
    {
        const char* was = std::getenv (name.c_str());
        previous[name] = was != nullptr ? std::optional<std::string> (was) : std::nullopt;
        setenv (name.c_str(), value.c_str(), 1);
    }
    // --gtest_also_run_disabled_tests lets the filter pick a DISABLED_ case, which GoogleTest
    // otherwise skips.
    const bool started =
        child.start (juce::StringArray { programFile().getFullPathName(), "--gtest_also_run_disabled_tests",
                                         juce::String ("--gtest_filter=") + testName });
    for (const auto& [name, value] : previous)
        if (value.has_value())
            setenv (name.c_str(), value->c_str(), 1);
        else
            unsetenv (name.c_str());
    return started;
}

juce::String runCase (const char* testName, const std::map<std::string, std::string>& variables)
{
    juce::ChildProcess child;
    if (! startCase (child, testName, variables))
        return "could not start " + juce::String (testName);
    // Reads the output to its end before waiting. The wait is capped at 60 seconds and its result
    // is not checked; the caller receives only the text.
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    return output;
}

std::map<std::string, std::string> preloading (const char* library)
{
    // Appends to any ASAN_OPTIONS already set, with ':' between; for example, "halt_on_error=1"
    // becomes "halt_on_error=1:verify_asan_link_order=0", and an empty value gives the option
    // alone.
    const auto asan = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
    return { { "LD_PRELOAD", library },
             { "ASAN_OPTIONS", (asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0").toStdString() } };
}

StderrCapture::StderrCapture()
{
    int ends[2];
    // If the pipe cannot be made, nothing is redirected and both descriptors stay -1, so text()
    // returns an empty string and the destructor does nothing.
    if (::pipe2 (ends, O_CLOEXEC) != 0)
        return;
    // A pipe, not a file: a NearlyFullDisk does not limit it.
    ::fcntl (ends[0], F_SETFL, O_NONBLOCK);
    // Flushes stdio first, so text buffered before the capture goes to the old stderr and not into
    // the pipe.
    std::fflush (stderr);
    // Keeps a duplicate of the real stderr for the destructor to restore. After dup2 and close,
    // the pipe's write end exists only as descriptor 2.
    savedStderr = ::dup (STDERR_FILENO);
    ::dup2 (ends[1], STDERR_FILENO);
    ::close (ends[1]);
    readEnd = ends[0];
}

StderrCapture::~StderrCapture()
{
    // Flushes pending stdio text into the pipe before descriptor 2 is pointed back at the saved
    // stderr.
    std::fflush (stderr);
    if (savedStderr >= 0)
    {
        ::dup2 (savedStderr, STDERR_FILENO);
        ::close (savedStderr);
    }
    if (readEnd >= 0)
        ::close (readEnd);
}

juce::String StderrCapture::text()
{
    std::fflush (stderr);
    char chunk[4096];
    // The read end is non-blocking, so the loop ends when the pipe is empty instead of waiting for
    // more. What was read builds up in received across calls, so each call returns everything
    // captured so far.
    for (ssize_t n; readEnd >= 0 && (n = ::read (readEnd, chunk, sizeof (chunk))) > 0;)
        received.append (chunk, (size_t) n);
    return received.toString();
}

NearlyFullDisk::NearlyFullDisk (juce::uint64 bytes)
{
    // Both limits and the old SIGXFSZ handler are saved for the destructor. Only the soft limit is
    // lowered and the hard limit is kept, which needs no privilege.
    rlimit saved {};
    getrlimit (RLIMIT_FSIZE, &saved);
    savedSoft = saved.rlim_cur;
    savedHard = saved.rlim_max;
    previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    const rlimit limit { (rlim_t) bytes, saved.rlim_max };
    setrlimit (RLIMIT_FSIZE, &limit);
}

NearlyFullDisk::~NearlyFullDisk()
{
    const rlimit saved { (rlim_t) savedSoft, (rlim_t) savedHard };
    setrlimit (RLIMIT_FSIZE, &saved);
    std::signal (SIGXFSZ, previousHandler);
}

juce::File freshFolder (const juce::String& name)
{
    // The test main sets RIG_TEST_ROOT to a folder made for this process with mkdtemp; /tmp is
    // used when it is unset.
    auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("RIG_TEST_ROOT", "/tmp"));
    // getNonexistentSibling adds a suffix when the name is taken, so repeated calls with one name
    // give distinct folders.
    auto folder = root.getChildFile (name).getNonexistentSibling (false);
    folder.createDirectory();
    return folder;
}

juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& members, int level)
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, data] : members)
        builder.addEntry (new juce::MemoryInputStream (data, true), level, name, juce::Time (2020, 1, 1, 0, 0));
    juce::MemoryOutputStream out;
    builder.writeToStream (out, nullptr);
    return out.getMemoryBlock();
}

// Starts from the thread's running total. count() is the difference, so counters may nest and each
// sees every allocation made since it began.
AllocationCounter::AllocationCounter() : start (allocationsOnThread)
{
    ++countingDepth;
}
AllocationCounter::~AllocationCounter()
{
    --countingDepth;
}
long AllocationCounter::count() const
{
    return allocationsOnThread - start;
}

// Only the outermost tracker resets the shared peak to the current live bytes; inner trackers
// leave it alone, and each reports the peak above its own start. Example: with 100 live bytes, a
// tracker starts; a block of usable size 64 is held and then freed; the peak is 164 and
// peakBytes() is 64.
HeapPeak::HeapPeak() : start (liveBytes)
{
    if (peakDepth++ == 0)
        peakLiveBytes = liveBytes;
}

HeapPeak::~HeapPeak()
{
    --peakDepth;
}

long long HeapPeak::peakBytes() const
{
    return peakLiveBytes - start;
}

// Same difference scheme as AllocationCounter, over the thread's lock total.
LockCounter::LockCounter() : start (locksOnThread)
{
    ++lockCountingDepth;
}
LockCounter::~LockCounter()
{
    --lockCountingDepth;
}
long LockCounter::count() const
{
    return locksOnThread - start;
}
} // namespace testkit

#pragma once
#include "base/GearRegistry.h"
#include <juce_core/juce_core.h>
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace testkit
{
// Runs the message loop for the given time, serving callAsync calls and timers.
void pumpMessages (int milliseconds);

// Runs the message loop until the predicate holds or the timeout passes; returns the predicate.
bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = 30000);

// Serves the messages already posted, and what they post in turn: posts a marker with
// MessageManager::callAsync and runs the loop until the marker ran (the queue is first in,
// first out), then again until a marker runs with nothing dispatched before it. Timers are
// not waited for. Returns false only when the queue never empties within the timeout.
bool drainMessages (int timeoutMilliseconds = 10000);

// The gear registry row of a model id, for tests that build a gear class directly as the factory
// does; an id without a row ends the test program.
const GearModel& registryRow (const char* modelId);

// A fresh, empty folder below this test process's temporary root.
juce::File freshFolder (const juce::String& name);

// A ZIP archive of the members (name, bytes), compressed at the level (0: stored).
juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& members, int level = 9);

// This test program's own file (JUCE's executable lookup names the shared library holding JUCE
// when the libraries are shared objects).
juce::File programFile();

// Starts this test program in a child process that runs one case (a DISABLED_ one, which runs
// only so) with the variables set in its environment; false when it could not start.
bool startCase (juce::ChildProcess& child, const char* testName, const std::map<std::string, std::string>& variables);
// The same, run to its end; returns what it printed.
juce::String runCase (const char* testName, const std::map<std::string, std::string>& variables);
// The variables that preload the library into such a child (the sanitizer allows it there).
std::map<std::string, std::string> preloading (const char* library);

// While it lives, what this process writes to stderr goes to a pipe instead; text() returns what
// came so far.
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();
    juce::String text();

private:
    int savedStderr = -1, readEnd = -1;
    juce::MemoryBlock received;
    JUCE_DECLARE_NON_COPYABLE (StderrCapture)
};

// While it lives, no file of this process grows past `bytes`: a write across that limit writes
// what fits and the next one fails, as on a nearly full disk (SIGXFSZ is ignored meanwhile, so
// the write fails instead of ending the process). Works without root.
class NearlyFullDisk
{
public:
    explicit NearlyFullDisk (juce::uint64 bytes);
    ~NearlyFullDisk();

private:
    juce::uint64 savedSoft = 0, savedHard = 0;
    void (*previousHandler) (int) = nullptr;
    JUCE_DECLARE_NON_COPYABLE (NearlyFullDisk)
};

// Counts the heap allocations (operator new, malloc, calloc, realloc and the aligned
// allocators) made on the calling thread while a counter is alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();
    long count() const;

private:
    long start;
};

// The peak of the heap bytes that blocks allocated and freed on the calling thread hold while
// a tracker is alive, above what they held when it began (sizes as the allocator reports them;
// freeing a block made before lowers the count; trackers alive together share one peak).
class HeapPeak
{
public:
    HeapPeak();
    ~HeapPeak();
    long long peakBytes() const;

private:
    long long start;
};

// Counts the mutex and read-write lock acquisitions (pthread_mutex_lock, its try and timed
// forms, pthread_rwlock_*lock) made on the calling thread while a counter is alive: std::mutex,
// juce::CriticalSection and juce::WaitableEvent all come here.
class LockCounter
{
public:
    LockCounter();
    ~LockCounter();
    long count() const;

private:
    long start;
};
} // namespace testkit

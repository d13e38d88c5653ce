#include "tests/testkit/TestKit.h"
#include <juce_events/juce_events.h>
#include <cstdlib>
#include <new>

namespace
{
thread_local int countingDepth = 0;
thread_local long allocationsOnThread = 0;
}

void* operator new (std::size_t size)
{
    if (countingDepth > 0)
        ++allocationsOnThread;
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return ::operator new (size);
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    if (countingDepth > 0)
        ++allocationsOnThread;
    return std::malloc (size == 0 ? 1 : size);
}

void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept
{
    return ::operator new (size, t);
}

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace testkit
{
void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return predicate();
        pumpMessages (5);
    }
    return true;
}

juce::File freshFolder (const juce::String& name)
{
    auto root = juce::File (juce::SystemStats::getEnvironmentVariable ("RIG_TEST_ROOT", "/tmp"));
    auto folder = root.getChildFile (name).getNonexistentSibling (false);
    folder.createDirectory();
    return folder;
}

AllocationCounter::AllocationCounter() : start (allocationsOnThread) { ++countingDepth; }
AllocationCounter::~AllocationCounter() { --countingDepth; }
long AllocationCounter::count() const { return allocationsOnThread - start; }
} // namespace testkit

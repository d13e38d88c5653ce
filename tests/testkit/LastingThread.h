#pragma once
// Runs jobs on one thread that lives as long as the object, as an audio device's thread does (a
// new thread's first blocks would fault in its own stack). Header only: the benchmark uses it too.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace testkit
{
class LastingThread
{
public:
    // name: the thread's name (for perf --comm), at most 15 characters; empty keeps the default.
    explicit LastingThread (const char* name = "") : thread ([this, name] { run (name); }) {}
    ~LastingThread()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }
        wake.notify_all();
        thread.join();
    }

    // Runs the job on the thread and returns when it has finished.
    void perform (std::function<void()> job)
    {
        std::unique_lock<std::mutex> lock (mutex);
        work = std::move (job);
        wake.notify_all();
        wake.wait (lock, [this] { return ! work; });
    }

private:
    void run (const char* name)
    {
        if (name[0] != 0)
            pthread_setname_np (pthread_self(), name);
        std::unique_lock<std::mutex> lock (mutex);
        for (;;)
        {
            wake.wait (lock, [this] { return quit || work; });
            if (quit)
                return;
            work();
            work = nullptr;
            wake.notify_all();
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> work;
    bool quit = false;
    std::thread thread;
};
} // namespace testkit

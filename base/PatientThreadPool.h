#pragma once
// A juce::ThreadPool whose teardown never kills a thread. JUCE's own teardown gives its jobs 5 s
// and each worker 500 ms to end, then kills it; a worker that the system has not yet started
// (a loaded machine) is killed by force, which takes the process down. This one first waits,
// without a limit, for the jobs to end and for every worker to be running, so that JUCE's stop
// then only wakes idle workers.
#include <juce_core/juce_core.h>
#include <atomic>
#include <vector>

class PatientThreadPool : public juce::ThreadPool
{
public:
    using juce::ThreadPool::ThreadPool;

    ~PatientThreadPool()
    {
        removeAllJobs (true, -1);
        // One job per worker, each held until all have started: then every worker has run.
        const int workers = getNumThreads();
        std::atomic<int> started { 0 };
        juce::WaitableEvent allStarted (true);
        std::vector<std::unique_ptr<juce::ThreadPoolJob>> jobs;
        for (int i = 0; i < workers; ++i)
        {
            jobs.push_back (std::make_unique<StartJob> (started, allStarted, workers));
            addJob (jobs.back().get(), false);
        }
        for (auto& job : jobs)
            waitForJobToFinish (job.get(), -1);
    }

private:
    struct StartJob final : juce::ThreadPoolJob
    {
        StartJob (std::atomic<int>& s, juce::WaitableEvent& all, int n)
            : juce::ThreadPoolJob ("Start check"),
              started (s),
              allStarted (all),
              workers (n)
        {
        }
        JobStatus runJob() override
        {
            if (++started >= workers)
                allStarted.signal();
            allStarted.wait (-1);
            return jobHasFinished;
        }
        std::atomic<int>& started;
        juce::WaitableEvent& allStarted;
        const int workers;
    };

    JUCE_DECLARE_NON_COPYABLE (PatientThreadPool)
};

// Reports how much of one core each registered case needs at 48 kHz.
#include "bench/Bench.h"
#include <juce_events/juce_events.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <ctime>

namespace rigbench
{
std::vector<Case>& registry()
{
    // A function-local static exists before its first use, so RIG_BENCH registrars running in
    // other files' static initialisers can add cases whatever the initialisation order.
    static std::vector<Case> cases;
    return cases;
}
}

// CPU time of the calling thread: on a busy machine, the time the case ran, without the
// time it waited for a core.
static double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

// Resident memory in KiB, taken from the VmRSS line of /proc/self/status. std::stol skips the
// leading spaces and stops at " kB". Returns -1 when the file or line is absent.
static long residentKiB()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stol (line.substr (6));
    return -1;
}

static const char* const usage =
    "usage: rig_bench [filter] [seconds-per-case]   cases whose \"group/name\" contains the filter\n"
    "       rig_bench --swaps [rounds] [seed] [model,model...]\n"
    "       rig_bench --help\n"
    "Writes bench-results.json in the current folder (only when some case ran).";

int main (int argc, char** argv)
{
    // The first argument is either an option or the case filter.
    const std::string argument = argc > 1 ? argv[1] : "";
    if (argument == "--help" || argument == "-h")
    {
        std::printf ("%s\n", usage);
        return 0;
    }
    // A lone "-" is let through as a filter. Any other dash word except --swaps is refused before
    // JUCE starts.
    if (argument.size() > 1 && argument[0] == '-' && argument != "--swaps")
    {
        std::fprintf (stderr, "rig_bench: unknown option %s\n%s\n", argument.c_str(), usage);
        return 2;
    }
    // JUCE is initialised before the swap probe or any case factory runs.
    juce::ScopedJuceInitialiser_GUI juceInit;
    // Missing arguments fall back to these defaults; a non-numeric one becomes 0 through atoi or
    // atol.
    if (argument == "--swaps")
        return rigbench::runSwapProbe (argc > 2 ? std::atoi (argv[2]) : 200,
                                       argc > 3 ? (unsigned) std::atol (argv[3]) : 20261214u,
                                       argc > 4 ? std::string (argv[4]) : std::string());
    const double sampleRate = 48000.0;
    const double secondsPerCase = argc > 2 ? std::atof (argv[2]) : 0.5;
    const std::string filter = argument;
    const int blockSizes[] = { 32, 128, 512 };
    auto selected = [&filter] (const rigbench::Case& c)
    { return filter.empty() || (c.group + "/" + c.name).find (filter) != std::string::npos; };
    // Matching is checked before anything runs, so when nothing matches the old bench-results.json
    // stays as it was.
    bool any = false;
    for (auto& c : rigbench::registry())
        any = any || selected (c);
    if (! any)
    {
        std::fprintf (stderr, "rig_bench: no case matches \"%s\"; bench-results.json left as it was\n", filter.c_str());
        return 1;
    }

    std::ostringstream json;
    json << "{\n  \"sampleRate\": " << sampleRate << ",\n  \"cases\": [";
    bool first = true;
    std::printf ("%-8s %-40s %6s %12s %10s %10s %10s\n", "group", "case", "block", "ns/sample", "core %", "cpu %",
                 "RSS MiB");

    for (auto& c : rigbench::registry())
    {
        if (! selected (c))
            continue;

        for (int block : blockSizes)
        {
            // Each block size builds and prepares a fresh subject through the case's factory.
            auto run = c.make (sampleRate, block);
            // Memory is sampled after the subject is built and before the warm-up.
            const long rss = residentKiB();
            // Twenty warm-up blocks are kept out of the timing.
            for (int i = 0; i < 20; ++i)
                run();

            using clock = std::chrono::steady_clock;
            long blocks = 0;
            const auto start = clock::now();
            const double cpuStart = threadSeconds();
            auto now = start;
            do
            {
                // The clock is read only once per 16 blocks, and at least 16 blocks run even when
                // secondsPerCase is zero.
                for (int i = 0; i < 16; ++i)
                    run();
                blocks += 16;
                now = clock::now();
            } while (std::chrono::duration<double> (now - start).count() < secondsPerCase);

            const double seconds = std::chrono::duration<double> (now - start).count();
            // Thread CPU time divided by the audio time played. For example, 3000 blocks of 128
            // samples are 8 s at 48 kHz, and 0.4 s of CPU gives 5%.
            const double cpuFraction = (threadSeconds() - cpuStart) / ((double) blocks * block / sampleRate);
            const double samples = (double) blocks * block;
            const double nsPerSample = seconds * 1e9 / samples;
            // Wall time over audio time, so waits for a core count here. In that example, 0.5 s of
            // wall time gives 6.25% and about 1302 ns per sample.
            const double coreFraction = seconds / (samples / sampleRate);
            std::printf ("%-8s %-40s %6d %12.2f %9.3f%% %9.3f%% %10.1f\n", c.group.c_str(), c.name.c_str(), block,
                         nsPerSample, coreFraction * 100.0, cpuFraction * 100.0, rss / 1024.0);
            json << (first ? "\n" : ",\n") << "    {\"group\": \"" << c.group << "\", \"case\": \"" << c.name
                 << "\", \"block\": " << block << ", \"nsPerSample\": " << nsPerSample
                 << ", \"coreFraction\": " << coreFraction << ", \"cpuFraction\": " << cpuFraction
                 << ", \"residentKiB\": " << rss << "}";
            first = false;
        }
    }
    json << "\n  ]\n}\n";
    // The file is written only after every selected case has run; the temporary stream closes at
    // the end of the statement.
    std::ofstream ("bench-results.json") << json.str();
    std::printf ("JSON written to bench-results.json\n");
    return 0;
}

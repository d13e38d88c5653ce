#pragma once
// Benchmark cases: each source file of bench/ registers its cases with RIG_BENCH.
// A case's factory builds and prepares its subject at the given rate and block size
// and returns a function that processes one block of audio.
#include <functional>
#include <string>
#include <vector>

namespace rigbench
{
using BlockFn = std::function<void()>;

struct Case
{
    std::string group; // "dsp", "gear", "rig", ...
    std::string name;
    std::function<BlockFn (double sampleRate, int blockSize)> make;
};

std::vector<Case>& registry();

// "rig_bench --swaps [rounds] [seed] [model,model...]": per-block thread CPU time through gear swaps,
// oversampling changes, preset and scene loads (bench_swaps.cpp).
int runSwapProbe (int rounds, unsigned seed, const std::string& models = {});

struct Registrar
{
    Registrar (std::string group, std::string name, std::function<BlockFn (double, int)> make)
    {
        registry().push_back ({ std::move (group), std::move (name), std::move (make) });
    }
};
} // namespace rigbench

#define RIG_BENCH_CAT2(a, b) a##b
#define RIG_BENCH_CAT(a, b) RIG_BENCH_CAT2 (a, b)
// RIG_BENCH("dsp", "Tube", [] (double rate, int block) -> rigbench::BlockFn { ... });
#define RIG_BENCH(group, name, factory)                                                                                \
    static rigbench::Registrar RIG_BENCH_CAT (rigBenchRegistrar_, __COUNTER__) (group, name, factory)

#pragma once
// Mean seconds per iteration of named benchmark runs, kept for the ratios
// a benchmark program prints after its runs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

inline std::map<std::string, double>& benchSeconds()
{
    static std::map<std::string, double> figures;
    return figures;
}

// Runs `work(state)` once per iteration, records its mean under `name` and
// reports `entries` as a counter.
template <class Work> void benchTimedSeconds(benchmark::State& state, const char* name, double entries, Work work)
{
    double total = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        work(state);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    }
    benchSeconds()[name] = total / double(state.iterations());
    state.counters["entries"] = entries;
}

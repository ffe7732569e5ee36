#pragma once
// The mean of a benchmark's timed runs, in milliseconds (0 when there are none).

#include <QtGlobal>

#include <chrono>

struct BenchMean {
    double totalMilliseconds = 0;
    qint64 runs = 0;

    void add(double milliseconds)
    {
        totalMilliseconds += milliseconds;
        ++runs;
    }
    void add(std::chrono::steady_clock::duration elapsed)
    {
        add(std::chrono::duration<double, std::milli>(elapsed).count());
    }
    // The time from `start` until now.
    void add(std::chrono::steady_clock::time_point start) { add(std::chrono::steady_clock::now() - start); }
    double value() const { return runs ? totalMilliseconds / double(runs) : 0; }
};

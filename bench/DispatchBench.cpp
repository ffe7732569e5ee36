// Throughput of the queues every subsystem's background work runs on.
#include "platform/dispatch/DispatchGroup.h"
#include "platform/dispatch/DispatchQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>

using platform::DispatchGroup;
using platform::DispatchQueue;

// Measures how many small blocks per second pass through a serial queue and, by way of a group,
// through the global queue. Each iteration submits its blocks, waits for them and then reads the
// counter they incremented.
static void SerialQueueAsyncThenDrain(benchmark::State& state)
{
    const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("bench.serial"));
    const auto blocks = state.range(0);
    for (auto _ : state) {
        std::atomic<long> ran { 0 };
        for (long i = 0; i < blocks; ++i)
            queue.async([&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
        // The queue is serial, so this empty block gets its turn only after the ones queued before
        // it. Without it, `ran` could leave scope while blocks still write to it by reference.
        queue.sync([] {});
        benchmark::DoNotOptimize(ran.load());
    }
    state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(SerialQueueAsyncThenDrain)->Arg(1000)->Arg(10000);

static void GlobalQueueGroupFanOut(benchmark::State& state)
{
    const DispatchQueue queue = DispatchQueue::global();
    const auto blocks = state.range(0);
    for (auto _ : state) {
        DispatchGroup group;
        std::atomic<long> ran { 0 };
        for (long i = 0; i < blocks; ++i)
            group.async(queue, [&ran] { ran.fetch_add(1, std::memory_order_relaxed); });
        group.wait(std::chrono::seconds(60));
        benchmark::DoNotOptimize(ran.load());
    }
    // Items are blocks, not rounds: 50 iterations of 1000 blocks count as 50,000.
    state.SetItemsProcessed(state.iterations() * blocks);
}
BENCHMARK(GlobalQueueGroupFanOut)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();

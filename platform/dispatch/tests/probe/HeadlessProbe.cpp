// A process without a QCoreApplication: the main queue is run by draining it
// on the main thread and finally by dispatchMain(). The process ends from a
// main-queue block with work still queued everywhere; it must exit cleanly.
// Prints "headless-probe-ok" and exits with 0 when every check passed; an
// exit handler that waits for work queued just before the exit prints
// "exit-handler-ok" once that work has run.

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/dispatch/DispatchTimer.h"
#include "platform/dispatch/MainQueueRunner.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;
using platform::DispatchQueue;

namespace {

// Runs the dispatch library in a plain process and turns the first failed check into exit status
// 1. main() first checks draining, a sync from a worker and a delayed block, each time running the
// main queue itself. It then leaves work pending on other queues and hands the main thread to
// dispatchMain(). A delayed main-queue block queues the work for the exit handler and calls
// std::exit, so the handler runs while the earlier work is still pending. The order matters, since
// the drain counts are exact only while nothing else uses the main queue.
void check(bool condition, const char* what)
{
    if (condition)
        return;
    std::printf("FAIL: %s\n", what);
    // Flushed by hand because _Exit skips exit handlers and static destructors and need not write
    // out buffered output.
    std::fflush(stdout);
    std::_Exit(1);
}

void checkOrderFromManyProducers()
{
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 100;
    // Needs no lock although four threads submit: the blocks that append to it run one after
    // another while the main thread drains.
    std::vector<std::pair<int, int>> seen;
    bool allOnMainThread = true;
    bool allLabelled = true;
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < kPerProducer; ++i) {
                DispatchQueue::main().async([&, p, i] {
                    seen.emplace_back(p, i);
                    allOnMainThread = allOnMainThread && DispatchQueue::isMainThread();
                    allLabelled = allLabelled && DispatchQueue::currentLabel() == platform::DispatchMainQueueLabel;
                });
            }
        });
    }
    // Joined before draining, so all 4 * 100 = 400 blocks are pending and the count returned by a
    // single drain is exact.
    for (auto& producer : producers)
        producer.join();
    check(DispatchQueue::drainMainQueue() == kProducers * kPerProducer, "drain runs every pending block");
    check(seen.size() == kProducers * kPerProducer, "every block ran");
    // Holds the index expected next from each producer. The order (0,0), (2,0), (0,1) passes, as
    // producers may interleave, while (0,1) coming first fails because next[0] is still 0.
    std::vector<int> next(kProducers, 0);
    for (const auto& [producer, index] : seen) {
        check(index == next[producer], "blocks of one producer run in submission order");
        ++next[producer];
    }
    check(allOnMainThread, "main-queue blocks run on the main thread");
    check(allLabelled, "currentLabel in a main-queue block is the main label");
    check(DispatchQueue::drainMainQueue() == 0, "a second drain finds nothing");
}

void checkSyncFromWorkerThread()
{
    std::atomic<int> result { 0 };
    std::thread worker(
        [&] { result = DispatchQueue::main().sync([] { return DispatchQueue::isMainThread() ? 42 : 1; }); });
    const bool done = platform::runMainQueueUntil([&] { return result.load() != 0; }, 30s);
    worker.join();
    check(done && result == 42, "sync onto the main queue from a worker runs on the main thread");
}

void checkDelayedBlock()
{
    // Taken before the block is scheduled, so the measured time cannot come out shorter than the
    // real delay.
    const auto start = std::chrono::steady_clock::now();
    std::optional<std::chrono::steady_clock::duration> elapsed;
    DispatchQueue::main().after(30ms, [&] { elapsed = std::chrono::steady_clock::now() - start; });
    check(platform::runMainQueueUntil([&] { return elapsed.has_value(); }, 30s), "a delayed main-queue block runs");
    check(*elapsed >= 30ms, "a delayed block runs no earlier than its delay");
}

// Work that is still queued, running or blocked when the process exits.
void leaveWorkBehind()
{
    // Static, so the handle outlives this function and the blocks and timer can go on using it
    // during the exit.
    static const DispatchQueue busy = DispatchQueue::serial(QStringLiteral("probe.busy"));
    // At 1 ms or more each, these take at least half a second, far longer than the 20 ms until the
    // exit block is due.
    for (int i = 0; i < 500; ++i)
        busy.async([] { std::this_thread::sleep_for(1ms); });
    static const platform::DispatchSemaphore never(0);
    // Nothing signals this semaphore, so the block is still waiting inside a worker when the
    // process exits.
    DispatchQueue::global().async([] { never.wait(); });
    // Due only after an hour; if it ran during the exit, the status would be 3 instead of 0.
    DispatchQueue::global(platform::QualityOfService::Background).after(1h, [] { std::_Exit(3); });
    static const platform::DispatchTimer ticking = platform::DispatchTimer::repeating(busy, 1ms, [] {});
    ticking.start();
}

// Work queued just before the exit, which an exit handler waits for.
const DispatchQueue& exitQueue()
{
    static const DispatchQueue queue = DispatchQueue::serial(QStringLiteral("probe.exit"));
    return queue;
}
std::atomic<int> g_exitWorkDone { 0 };
const platform::DispatchSemaphore& delayedAtExit()
{
    static const platform::DispatchSemaphore fired(0);
    return fired;
}

void waitForWorkQueuedBeforeExit()
{
    // Queued behind the twenty counting blocks, so once it returns the count must be exactly 20.
    exitQueue().sync([] {});
    check(g_exitWorkDone.load() == 20, "work queued before the exit runs for an exit handler");
    check(delayedAtExit().wait(30s), "a delayed block fires for an exit handler");
    std::printf("exit-handler-ok\n");
    std::fflush(stdout);
}

void queueWorkForExitHandler()
{
    // These two calls build the function-local statics before the handler is registered, so
    // neither is built for the first time during the exit.
    exitQueue();
    delayedAtExit();
    DispatchQueue::atExitWhileRunning(&waitForWorkQueuedBeforeExit);
    for (int i = 0; i < 20; ++i)
        exitQueue().async([] {
            std::this_thread::sleep_for(5ms);
            ++g_exitWorkDone;
        });
    // Due 50 ms from now, while std::exit follows at once, so the timer normally has to fire while
    // the exit handler is waiting for it.
    DispatchQueue::global().after(50ms, [] { delayedAtExit().signal(); });
}

} // namespace

int main()
{
    check(QCoreApplication::instance() == nullptr, "no application object");
    check(DispatchQueue::isMainThread(), "main() runs on the main thread");
    check(DispatchQueue::currentLabel() == platform::DispatchMainQueueLabel, "the main thread has the main label");

    checkOrderFromManyProducers();
    checkSyncFromWorkerThread();
    checkDelayedBlock();
    leaveWorkBehind();

    // Only scheduled here; it runs once dispatchMain() below takes over the main queue, and its
    // std::exit is what ends the process.
    DispatchQueue::main().after(20ms, [] {
        std::printf("headless-probe-ok\n");
        std::fflush(stdout);
        queueWorkForExitHandler();
        std::exit(0);
    });
    DispatchQueue::dispatchMain();
}

// The worker pool's stop at exit: it returns once the threads it ended have ended, their thread-local
// data freed, so nothing of theirs is left for the leak check or for exit to race with.
#include "platform/dispatch/internal/WorkerPool.h"

#include "platform/dispatch/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <future>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using dispatchtest::Counter;
using dispatchtest::kHangGuard;
using platform::QualityOfService;

namespace {

// Data a worker's thread keeps, as Qt keeps some for a thread it did not
// start once that thread touched it: freed only as the thread ends, after
// its job and the pool's loop have returned, and slowly, as on a busy
// machine.
struct ThreadEndMark {
    explicit ThreadEndMark(std::shared_ptr<std::atomic<int>> counter)
        : freed(std::move(counter))
    {
    }
    ThreadEndMark(const ThreadEndMark&) = delete;
    ThreadEndMark& operator=(const ThreadEndMark&) = delete;
    ~ThreadEndMark()
    {
        std::this_thread::sleep_for(50ms);
        freed->fetch_add(1);
    }
    // Shared: a thread still ending past a failed check outlives the test.
    std::shared_ptr<std::atomic<int>> freed;
};
thread_local std::optional<ThreadEndMark> t_endMark;

} // namespace

TEST(WorkerPoolShutdown, returns_once_the_workers_it_stopped_have_ended_their_threads)
{
    constexpr int kWorkers = 3;
    auto freed = std::make_shared<std::atomic<int>>(0);
    platform::detail::WorkerPool pool(kWorkers, kWorkers);
    // One job per worker, held together so that each runs on its own thread.
    std::promise<void> open;
    std::shared_future<void> gate = open.get_future().share();
    Counter started;
    for (int i = 0; i < kWorkers; ++i) {
        pool.submit(QualityOfService::Default, [&, gate] {
            QThread::currentThread(); // the thread now has Qt's data too
            t_endMark.emplace(freed);
            started.increment();
            gate.wait();
        });
    }
    ASSERT_TRUE(started.waitFor(kWorkers));
    open.set_value();

    pool.shutdown(kHangGuard);

    EXPECT_EQ(freed->load(), kWorkers) << "the stop returned while its workers' threads were still ending";
    EXPECT_EQ(pool.threadCount(), 0);
}

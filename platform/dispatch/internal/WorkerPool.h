#pragma once
// The one thread pool behind every dispatch queue except the main queue.
//
// Waiting jobs of a higher quality of service are taken first. The pool keeps
// about one running worker per core. A worker that blocks in one of this
// library's waits (sync, semaphores, groups, operations) is replaced at once,
// and a pool that takes no new job for a while although work is waiting grows
// by one worker at a time up to a hard limit, so blocks that wait for each
// other do not starve the pool. Surplus workers retire after an idle period.

#include "platform_dispatch_export.h"
#include "platform/dispatch/QualityOfService.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform::detail {

class PLATFORM_DISPATCH_TESTING_EXPORT WorkerPool {
public:
    using Job = std::function<void()>;

    // The process-wide pool, created on first use and never destroyed: it is
    // stopped at process exit (see shutdown) but its memory stays valid for
    // workers that are still running then.
    static WorkerPool& shared();

    // A separate pool with its own limits (tests). Its destructor stops it and
    // waits for every worker to end.
    WorkerPool(int targetThreads, int threadLimit);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Queues `job`; any thread. After shutdown the job is kept but never run.
    void submit(QualityOfService qos, Job job);

    // Number of live workers (diagnostics and tests).
    int threadCount() const;

    // True once shutdown has begun; long-running jobs (queue drains) check it
    // to stop between blocks.
    bool isStopping() const { return m_stoppingFlag.load(std::memory_order_relaxed); }

    // Stops the pool: no job starts any more, idle workers end, and the caller
    // waits up to `grace` for running jobs to return, then for the threads
    // that have left their loop to end (joined: their thread-local data, Qt's
    // for a thread it did not start among it, is freed before exit goes on).
    // Jobs still queued are neither run nor destroyed, so their captures
    // cannot touch objects that exit has already torn down.
    void shutdown(std::chrono::milliseconds grace);

    // Declares the calling worker blocked for the scope's lifetime so the pool
    // may start a replacement; does nothing on threads outside the pool.
    class BlockingScope {
    public:
        BlockingScope();
        ~BlockingScope();
        BlockingScope(const BlockingScope&) = delete;
        BlockingScope& operator=(const BlockingScope&) = delete;

    private:
        WorkerPool* m_pool;
    };

private:
    void workerLoop();
    void monitorLoop();
    Job takeJobLocked();
    bool wantsWorkerLocked() const;
    void spawnWorkerLocked();
    // The calling worker leaves the pool: its thread is joined by the stop
    // that ended it, or detached when it retires.
    void endWorkerLocked();
    // The threads the stop ended, to join with the lock let go.
    std::vector<std::thread> takeEndedLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_monitorWake;
    std::condition_variable m_threadEnded;
    std::array<std::deque<Job>, QualityOfServiceCount> m_jobs;
    std::size_t m_pending = 0;
    int m_threads = 0;
    int m_idle = 0;
    int m_blocked = 0;
    std::uint64_t m_taken = 0;
    bool m_monitorRunning = false;
    bool m_stopping = false;
    std::atomic<bool> m_stoppingFlag { false };
    // Every worker's thread by its ID while it works; then, once the stop
    // has ended its loop, among the threads to join.
    std::unordered_map<std::thread::id, std::thread> m_workers;
    std::vector<std::thread> m_ended;
    const int m_target;
    const int m_limit;
};

} // namespace platform::detail

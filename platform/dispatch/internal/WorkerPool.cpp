// The shared worker pool: jobs by service quality, about one worker per core, replaced when
// blocked, grown when stalled, retired when idle.
#include "platform/dispatch/internal/WorkerPool.h"

#include <QtGlobal>

#include <algorithm>
#include <system_error>
#include <thread>

namespace platform::detail {

namespace {

// How long a worker above the core count stays idle before it retires.
constexpr auto kIdleRetirement = std::chrono::seconds(10);
// How long waiting work may see no job taken before the pool adds a worker.
constexpr auto kStarvationInterval = std::chrono::milliseconds(200);
// How long exit waits for running jobs.
constexpr auto kExitGrace = std::chrono::milliseconds(1000);

// The pool the calling thread works for, if any.
thread_local WorkerPool* t_workerOf = nullptr;

void joinAll(std::vector<std::thread>& threads)
{
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
}

struct PoolExitShutdown {
    WorkerPool* pool;
    ~PoolExitShutdown() { pool->shutdown(kExitGrace); }
};

} // namespace

WorkerPool& WorkerPool::shared()
{
    static WorkerPool* const pool
        = new WorkerPool(std::max(2, static_cast<int>(std::thread::hardware_concurrency())), 0);
    static PoolExitShutdown atExit { pool };
    return *pool;
}

// A limit of 0 picks the default: four workers per core, at least 64.
WorkerPool::WorkerPool(int targetThreads, int threadLimit)
    : m_target(std::max(1, targetThreads))
    , m_limit(threadLimit > 0 ? std::max(threadLimit, m_target) : std::max(64, 4 * m_target))
{
}

WorkerPool::~WorkerPool()
{
    shutdown(std::chrono::milliseconds::zero());
    std::vector<std::thread> ended;
    {
        std::unique_lock lock(m_mutex);
        m_threadEnded.wait(lock, [this] { return m_threads == 0 && !m_monitorRunning; });
        ended = takeEndedLocked();
    }
    joinAll(ended);
}

void WorkerPool::submit(QualityOfService qos, Job job)
{
    std::lock_guard lock(m_mutex);
    m_jobs[priorityIndex(qos)].push_back(std::move(job));
    ++m_pending;
    if (m_stopping)
        return;
    if (m_idle > 0)
        m_workAvailable.notify_one();
    if (wantsWorkerLocked())
        spawnWorkerLocked();
    if (m_pending == 1) {
        if (!m_monitorRunning) {
            m_monitorRunning = true;
            try {
                std::thread([this] { monitorLoop(); }).detach();
            } catch (const std::system_error&) {
                m_monitorRunning = false;
            }
        }
        m_monitorWake.notify_one();
    }
}

int WorkerPool::threadCount() const
{
    std::lock_guard lock(m_mutex);
    return m_threads;
}

bool WorkerPool::wantsWorkerLocked() const
{
    // More waiting jobs than idle workers to take them, and fewer unblocked
    // workers than cores.
    return !m_stopping && m_pending > static_cast<std::size_t>(m_idle) && m_threads - m_blocked < m_target
        && m_threads < m_limit;
}

void WorkerPool::spawnWorkerLocked()
{
    if (m_stopping || m_threads >= m_limit)
        return;
    ++m_threads;
    try {
        // The worker waits for the lock held here before it can end, so it
        // is in the map before it looks for itself there.
        std::thread worker([this] { workerLoop(); });
        const std::thread::id id = worker.get_id();
        m_workers.emplace(id, std::move(worker));
    } catch (const std::system_error& error) {
        --m_threads;
        qWarning("Dispatch worker pool: cannot start a worker thread (%s)", error.what());
    }
}

WorkerPool::Job WorkerPool::takeJobLocked()
{
    for (auto& jobs : m_jobs) {
        if (!jobs.empty()) {
            Job job = std::move(jobs.front());
            jobs.pop_front();
            --m_pending;
            ++m_taken;
            return job;
        }
    }
    return {};
}

void WorkerPool::workerLoop()
{
    t_workerOf = this;
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (m_pending == 0 && !m_stopping) {
            ++m_idle;
            const bool surplus = m_threads - m_blocked > m_target;
            bool timedOut = false;
            if (surplus)
                timedOut = m_workAvailable.wait_for(lock, kIdleRetirement) == std::cv_status::timeout;
            else
                m_workAvailable.wait(lock);
            --m_idle;
            if (timedOut && m_pending == 0 && !m_stopping && m_threads - m_blocked > m_target) {
                endWorkerLocked();
                return;
            }
        }
        if (m_stopping)
            break;
        Job job = takeJobLocked();
        lock.unlock();
        job();
        // The job and its captures die before the lock is taken again: their
        // destructors may submit more work.
        job = nullptr;
        lock.lock();
    }
    endWorkerLocked();
}

void WorkerPool::endWorkerLocked()
{
    auto node = m_workers.extract(std::this_thread::get_id());
    if (!node.empty()) {
        // One the stop ended is joined by it; one that retired ends on its
        // own while the pool goes on.
        if (m_stopping)
            m_ended.push_back(std::move(node.mapped()));
        else
            node.mapped().detach();
    }
    --m_threads;
    m_threadEnded.notify_all();
}

std::vector<std::thread> WorkerPool::takeEndedLocked()
{
    std::vector<std::thread> ended;
    ended.swap(m_ended);
    return ended;
}

void WorkerPool::monitorLoop()
{
    std::unique_lock lock(m_mutex);
    std::uint64_t lastTaken = m_taken;
    while (!m_stopping) {
        if (m_pending == 0) {
            m_monitorWake.wait(lock);
            lastTaken = m_taken;
            continue;
        }
        m_monitorWake.wait_for(lock, kStarvationInterval);
        if (m_stopping)
            break;
        if (m_pending > 0 && m_idle == 0 && m_taken == lastTaken)
            spawnWorkerLocked();
        lastTaken = m_taken;
    }
    m_monitorRunning = false;
    m_threadEnded.notify_all();
}

void WorkerPool::shutdown(std::chrono::milliseconds grace)
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_stoppingFlag = true;
    m_workAvailable.notify_all();
    m_monitorWake.notify_all();
    // A worker that calls exit() cannot wait for itself.
    const int self = t_workerOf == this ? 1 : 0;
    m_threadEnded.wait_for(lock, grace, [&] { return m_threads <= self && !m_monitorRunning; });
    // The workers still running a job past the grace are left to end on
    // their own; the others are joined, the calling one never among them.
    std::vector<std::thread> ended = takeEndedLocked();
    lock.unlock();
    joinAll(ended);
}

WorkerPool::BlockingScope::BlockingScope()
    : m_pool(t_workerOf)
{
    if (!m_pool)
        return;
    std::lock_guard lock(m_pool->m_mutex);
    ++m_pool->m_blocked;
    if (m_pool->wantsWorkerLocked())
        m_pool->spawnWorkerLocked();
}

WorkerPool::BlockingScope::~BlockingScope()
{
    if (!m_pool)
        return;
    std::lock_guard lock(m_pool->m_mutex);
    --m_pool->m_blocked;
}

} // namespace platform::detail

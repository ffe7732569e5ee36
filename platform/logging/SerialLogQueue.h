#pragma once
// The one serial queue on which every log message reaches the loggers.
// Blocks run in submission order on a dedicated thread. A synchronous block
// runs after every block submitted before it and before sync() returns.
// The queue is never destroyed; at process exit pending blocks are drained.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class SerialLogQueue {
public:
    // Producers wait while this many blocks are pending, so a burst of
    // asynchronous messages cannot grow memory without bound.
    static constexpr std::size_t kMaximumPending = 1000;

    SerialLogQueue();
    SerialLogQueue(const SerialLogQueue&) = delete;
    SerialLogQueue& operator=(const SerialLogQueue&) = delete;

    void async(std::function<void()> block);
    void sync(const std::function<void()>& block);
    // True on the queue's own thread (blocks submitted from there run inline
    // when synchronous, so a logger that logs cannot deadlock the queue).
    bool isCurrent() const;

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_spaceAvailable;
    std::deque<std::function<void()>> m_blocks;
    std::thread::id m_threadID;
    std::thread m_thread;
};

} // namespace platform

// The one logging queue: blocks in order on a dedicated thread, synchronous blocks, and draining at
// exit.
#include "platform/logging/SerialLogQueue.h"

#include <pthread.h>

namespace platform {

SerialLogQueue::SerialLogQueue()
{
    m_thread = std::thread([this] { run(); });
    m_threadID = m_thread.get_id();
    // The thread lives as long as the process; it is never joined.
    m_thread.detach();
}

void SerialLogQueue::async(std::function<void()> block)
{
    std::unique_lock lock(m_mutex);
    if (!isCurrent())
        m_spaceAvailable.wait(lock, [this] { return m_blocks.size() < kMaximumPending; });
    m_blocks.push_back(std::move(block));
    m_workAvailable.notify_one();
}

void SerialLogQueue::sync(const std::function<void()>& block)
{
    if (isCurrent()) {
        block();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCondition;
    bool done = false;
    async([&] {
        block();
        std::lock_guard doneLock(doneMutex);
        done = true;
        doneCondition.notify_one();
    });
    std::unique_lock doneLock(doneMutex);
    doneCondition.wait(doneLock, [&] { return done; });
}

bool SerialLogQueue::isCurrent() const
{
    return std::this_thread::get_id() == m_threadID;
}

void SerialLogQueue::run()
{
    pthread_setname_np(pthread_self(), "quillmark.log");
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(m_mutex);
            m_workAvailable.wait(lock, [this] { return !m_blocks.empty(); });
            block = std::move(m_blocks.front());
            m_blocks.pop_front();
            m_spaceAvailable.notify_all();
        }
        block();
    }
}

} // namespace platform

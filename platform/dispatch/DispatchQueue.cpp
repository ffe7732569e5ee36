// Dispatch queue handles: the main, global, serial and concurrent queues, their labels and service
// quality, and submitting work.
#include "platform/dispatch/DispatchQueue.h"

#include "platform/dispatch/internal/ConcurrentQueueCore.h"
#include "platform/dispatch/internal/DelayScheduler.h"
#include "platform/dispatch/internal/ExecutionContext.h"
#include "platform/dispatch/internal/GlobalQueueCore.h"
#include "platform/dispatch/internal/MainQueueCore.h"
#include "platform/dispatch/internal/SerialQueueCore.h"
#include "platform/dispatch/internal/WorkerPool.h"

#include <QCoreApplication>

#include <cstdlib>

namespace platform {

// Gives queues of different kinds the same light handle: the factories pick a core, and the
// instance methods forward to it through a shared pointer. Copies of a handle therefore mean the
// same queue, and the closures made by after() and executor() capture the core so that it lives as
// long as they do. The static methods at the end serve the main thread's queue and process exit,
// where the order of steps matters.
DispatchQueue::DispatchQueue(std::shared_ptr<detail::QueueCore> core)
    : m_core(std::move(core))
{
}

DispatchQueue DispatchQueue::main()
{
    return DispatchQueue(detail::MainQueueCore::shared());
}

DispatchQueue DispatchQueue::global(QualityOfService qos)
{
    return DispatchQueue(detail::GlobalQueueCore::forQualityOfService(qos));
}

DispatchQueue DispatchQueue::serial(const QString& label, QualityOfService qos)
{
    // Each call makes a new queue: two queues with the same label are still separate.
    return DispatchQueue(std::make_shared<detail::SerialQueueCore>(label, qos));
}

DispatchQueue DispatchQueue::concurrent(const QString& label, QualityOfService qos)
{
    return DispatchQueue(std::make_shared<detail::ConcurrentQueueCore>(label, qos));
}

QString DispatchQueue::label() const
{
    return m_core->label();
}

QualityOfService DispatchQueue::qualityOfService() const
{
    return m_core->qualityOfService();
}

void DispatchQueue::async(Block block) const
{
    m_core->async(std::move(block));
}

void DispatchQueue::syncBlock(const Block& block) const
{
    m_core->sync(block);
}

void DispatchQueue::syncReentrantBlock(const Block& block) const
{
    m_core->syncReentrant(block);
}

void DispatchQueue::barrierAsync(Block block) const
{
    m_core->barrierAsync(std::move(block));
}

void DispatchQueue::barrierSyncBlock(const Block& block) const
{
    m_core->barrierSync(block);
}

void DispatchQueue::after(std::chrono::nanoseconds delay, Block block) const
{
    // The deadline is worked out now, so the delay counts from this call; when it passes, the
    // block is submitted through the core's ordinary async. mutable lets the closure move the
    // block out instead of copying it, so the closure is good for one run.
    detail::DelayScheduler::shared().schedule(dispatchDeadline(delay),
        [core = m_core, block = std::move(block)]() mutable { core->async(std::move(block)); });
}

void DispatchQueue::suspend() const
{
    m_core->suspend();
}

void DispatchQueue::resume() const
{
    m_core->resume();
}

bool DispatchQueue::isCurrent() const
{
    return m_core->isCurrent();
}

Executor DispatchQueue::executor() const
{
    return [core = m_core](std::function<void()> block) { core->async(std::move(block)); };
}

QString DispatchQueue::currentLabel()
{
    // The queue whose block is running comes first; the main thread outside such a block still
    // reports the main label, and other threads get an empty string.
    if (const detail::QueueCore* queue = detail::currentQueue())
        return queue->label();
    if (detail::isMainThread())
        return DispatchMainQueueLabel;
    return {};
}

bool DispatchQueue::isMainThread()
{
    return detail::isMainThread();
}

int DispatchQueue::drainMainQueue()
{
    return detail::MainQueueCore::shared()->drain();
}

void DispatchQueue::dispatchMain()
{
    if (!detail::isMainThread()) {
        qFatal("DispatchQueue::dispatchMain must be called on the main thread");
        std::abort();
    }
    // With an application object its event loop takes over, and the process exits with the loop's
    // result. Without one, the loop below waits for work and drains it. Neither path returns.
    if (QCoreApplication::instance())
        std::exit(QCoreApplication::exec());
    const auto core = detail::MainQueueCore::shared();
    for (;;) {
        core->waitForWork(DispatchForever);
        core->drain();
    }
}

void DispatchQueue::atExitWhileRunning(void (*handler)())
{
    // The workers and the delay scheduler stop from the destructors of
    // statics made on their first use: made here, before the handler is
    // registered, they stop only after it has run.
    detail::WorkerPool::shared();
    detail::DelayScheduler::shared();
    // Exit runs handlers and static destructors in reverse order of registration, which is why
    // this call comes last.
    std::atexit(handler);
}

} // namespace platform

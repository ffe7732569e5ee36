// The main queue: blocks in order on the main thread, from the application's event loop or drained
// without one.
#include "platform/dispatch/internal/MainQueueCore.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdlib>

namespace platform::detail {

std::shared_ptr<MainQueueCore> MainQueueCore::shared()
{
    // Never destroyed: other threads may still submit during exit.
    static const auto* const queue = new std::shared_ptr<MainQueueCore>(std::make_shared<MainQueueCore>());
    return *queue;
}

MainQueueCore::MainQueueCore()
    : QueueCore(DispatchMainQueueLabel, QualityOfService::UserInteractive)
{
}

bool MainQueueCore::isCurrent() const
{
    return isMainThread();
}

QCoreApplication* MainQueueCore::applicationLocked()
{
    if (m_application)
        return m_application;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    m_application = application;
    // Direct connection: runs inside the application's destructor, after
    // which wake-ups go nowhere until another application exists.
    QObject::connect(application, &QObject::destroyed, [this] {
        std::lock_guard lock(m_mutex);
        m_application = nullptr;
        m_wakePosted = false;
    });
    return m_application;
}

void MainQueueCore::wakeLocked()
{
    m_workArrived.notify_all();
    if (m_wakePosted)
        return;
    QCoreApplication* application = applicationLocked();
    if (!application)
        return;
    m_wakePosted = true;
    // The posted call carries nothing: Qt hands it to the main thread under
    // its own lock, which a thread checker cannot see, while everything the
    // main thread reads of ours it reads under m_mutex (the one queue).
    QMetaObject::invokeMethod(
        application, [] { shared()->drainFromEventLoop(); }, Qt::QueuedConnection);
}

void MainQueueCore::applicationStarted()
{
    std::lock_guard lock(m_mutex);
    if (!m_items.empty())
        wakeLocked();
    else
        applicationLocked();
}

void MainQueueCore::enqueue(Item item)
{
    std::lock_guard lock(m_mutex);
    m_items.push_back(std::move(item));
    wakeLocked();
}

void MainQueueCore::async(Block block)
{
    enqueue({ std::move(block), nullptr, {} });
}

void MainQueueCore::sync(const Block& block)
{
    if (isMainThread())
        reportDeadlock("sync");
    auto done = std::make_shared<CompletionLatch>();
    // The block is referenced, not copied: the caller waits until it has run.
    enqueue({ [&block] { block(); }, done, currentFrames() });
    done->wait();
    done->rethrowIfFailed();
}

void MainQueueCore::syncReentrant(const Block& block)
{
    if (isMainThread())
        runInline(block);
    else
        sync(block);
}

void MainQueueCore::drainFromEventLoop()
{
    {
        std::lock_guard lock(m_mutex);
        m_wakePosted = false;
    }
    drain();
}

int MainQueueCore::drain()
{
    if (!isMainThread()) {
        qFatal("The main queue can only be drained on the main thread");
        std::abort();
    }
    std::size_t budget;
    {
        std::lock_guard lock(m_mutex);
        budget = m_items.size();
    }
    // Items are taken one at a time so that a block which drains the queue
    // again (a nested event loop) keeps the submission order.
    int ran = 0;
    for (; budget > 0; --budget) {
        Item item;
        {
            std::lock_guard lock(m_mutex);
            if (m_items.empty())
                break;
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        run(item);
        ++ran;
    }
    {
        // What arrived meanwhile runs on the next turn of the event loop.
        std::lock_guard lock(m_mutex);
        if (!m_items.empty())
            wakeLocked();
    }
    return ran;
}

void MainQueueCore::run(Item& item)
{
    InheritedFramesScope inherited(item.callerFrames);
    FrameScope frame(this);
    if (!item.done) {
        item.block();
        return;
    }
    try {
        item.block();
    } catch (...) {
        item.done->openWithException(std::current_exception());
        return;
    }
    item.done->open();
}

void MainQueueCore::waitForWork(std::chrono::nanoseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_workArrived.wait_until(lock, dispatchDeadline(timeout), [this] { return !m_items.empty(); });
}

} // namespace platform::detail

namespace {

void attachMainQueueToApplication()
{
    platform::detail::MainQueueCore::shared()->applicationStarted();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(attachMainQueueToApplication)

// The holds of the store's background work, and the end that refuses new work and waits for them.
#include "core/model/Store/QMStoreWork.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/dispatch/DispatchQueue.h"

#include <condition_variable>
#include <mutex>

namespace {

struct StoreWorkState {
    std::mutex mutex;
    std::condition_variable released;
    int held = 0;
    bool ending = false;
};

// Never destroyed: holds may be let go while the process exits.
StoreWorkState& state()
{
    static StoreWorkState* made = new StoreWorkState;
    return *made;
}

void releaseHold(void*)
{
    StoreWorkState& work = state();
    {
        std::lock_guard lock(work.mutex);
        --work.held;
    }
    work.released.notify_all();
}

} // namespace

QMStoreWork::Hold QMStoreWork::hold()
{
    StoreWorkState& work = state();
    std::lock_guard lock(work.mutex);
    Hold made;
    ++work.held;
    made.m_token = std::shared_ptr<void>(static_cast<void*>(&work), &releaseHold);
    return made;
}

bool QMStoreWork::ending()
{
    StoreWorkState& work = state();
    std::lock_guard lock(work.mutex);
    return work.ending;
}

QMError QMStoreWork::endedError()
{
    return QMError(QMCocoaErrorDomain, QMUserCancelledError);
}

bool QMStoreWork::isEndedError(const QMError& error)
{
    return error.is(QMCocoaErrorDomain, QMUserCancelledError);
}

void QMStoreWork::beginEnd()
{
    StoreWorkState& work = state();
    std::lock_guard lock(work.mutex);
    work.ending = true;
}

bool QMStoreWork::waitForHolds(std::chrono::milliseconds timeout)
{
    StoreWorkState& work = state();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const bool onMainThread = platform::DispatchQueue::isMainThread();
    for (;;) {
        // What the work waits for on the main queue runs here.
        if (onMainThread)
            platform::DispatchQueue::drainMainQueue();
        std::unique_lock lock(work.mutex);
        if (work.held == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline) {
            const int held = work.held;
            lock.unlock();
            QMLogError("%@ pieces of store work still ran %@ ms after the end began; the process ends anyway.",
                QString::number(held), QString::number(timeout.count()));
            return false;
        }
        // Woken by a release; the short wait lets main-queue blocks in.
        work.released.wait_for(lock, std::chrono::milliseconds(5));
    }
}

void QMStoreWork::finishEnd()
{
    StoreWorkState& work = state();
    std::lock_guard lock(work.mutex);
    work.ending = false;
}

int QMStoreWork::heldCount()
{
    StoreWorkState& work = state();
    std::lock_guard lock(work.mutex);
    return work.held;
}

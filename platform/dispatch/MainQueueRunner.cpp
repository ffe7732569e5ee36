// Waiting on the main thread for main-queue work without an event loop of its own.
#include "platform/dispatch/MainQueueRunner.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchTime.h"
#include "platform/dispatch/internal/ExecutionContext.h"
#include "platform/dispatch/internal/MainQueueCore.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// Longest pause between two looks at the Qt event queue and at `done`.
constexpr auto kPollSlice = std::chrono::milliseconds(2);

} // namespace

bool runMainQueueUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    if (!detail::isMainThread()) {
        qFatal("runMainQueueUntil must be called on the main thread");
        std::abort();
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = dispatchDeadline(timeout);
    const auto mainQueue = detail::MainQueueCore::shared();
    for (;;) {
        if (done())
            return true;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        mainQueue->drain();
        if (done())
            return true;
        const Clock::time_point now = Clock::now();
        if (now >= deadline)
            return false;
        mainQueue->waitForWork(std::min<Clock::duration>(kPollSlice, deadline - now));
    }
}

bool runMainQueueUntilCaughtUp(std::chrono::milliseconds timeout)
{
    // Shared: a block left behind by a timeout still has its flag.
    const auto reached = std::make_shared<std::atomic<bool>>(false);
    DispatchQueue::main().async([reached] { reached->store(true); });
    return runMainQueueUntil([&] { return reached->load(); }, timeout);
}

} // namespace platform

#pragma once
// Waits for something another thread or process will do. The timeout only
// guards against hangs; no test depends on how fast anything happens.

#include "platform/testsupport/WaitUntil.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>

namespace defaults_test {

// Runs this thread's events (file watchers, timers) while it waits.
inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = testsupport::kWaitLimit)
{
    return testsupport::waitUntil(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            return done();
        },
        timeout);
}

} // namespace defaults_test

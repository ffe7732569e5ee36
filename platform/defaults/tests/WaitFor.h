#pragma once
// Waits for something another thread or process will do. The timeout only
// guards against hangs; no test depends on how fast anything happens.

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>

namespace defaults_test {

inline bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace defaults_test

#pragma once
// The time source of windows: now, and one-shot timers on the main thread.
// Windows that wait (throttled saves, delayed checks) take a UiClock so their
// tests move a fake one (platform/ui/testing/FakeUiClock.h) instead of
// waiting.
//
// Main thread only.

#include "platform_ui_export.h"
#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace platform {

class PLATFORM_UI_EXPORT UiClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::milliseconds;

    // Cancels its timer when it goes, or on cancel().
    class Timer {
    public:
        virtual ~Timer() = default;
        virtual void cancel() = 0;
        virtual bool isActive() const = 0;
    };

    virtual ~UiClock() = default;
    virtual TimePoint now() const = 0;
    // Runs `block` once, `delay` from now, on the main thread; never while
    // `context` is gone. Keep the timer: dropping it cancels.
    virtual std::unique_ptr<Timer> schedule(Duration delay, QObject* context, std::function<void()> block) = 0;

    // steady_clock and QTimer.
    static UiClock& system();
};

} // namespace platform

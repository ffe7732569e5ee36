#pragma once
// A one-shot timer that calls back once the whole desktop has had no user
// input for a given time. It does not poll: it sleeps for the time still
// missing, reads the idle time again when it wakes, and sleeps again for the
// rest when there was input in between.
//
// IdleTime() is the desktop's idle time in seconds: on X11 from the
// screen-saver extension, elsewhere (Wayland) from the session's idle
// interfaces on the session bus (SessionBusIdleTime); -1 when it cannot be
// read, and then no idle timer can be made. Tests give the timer their own idle source and a
// fake clock.
//
// Main thread only.

#include "qmxkit_export.h"
#include "platform/ui/UiClock.h"

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

QMXKIT_EXPORT int64_t IdleTime();
// The session's idle time in seconds as the desktop tells it on `bus`:
// GNOME's org.gnome.Mutter.IdleMonitor (GetIdletime, milliseconds), else
// org.freedesktop.ScreenSaver (GetSessionIdleTime, seconds); -1 when
// neither answers.
QMXKIT_EXPORT int64_t SessionBusIdleTime(const QDBusConnection& bus);

using QMXIdleTimeSource = std::function<int64_t()>;

class QMXKIT_EXPORT QMXSystemIdleTimer {
public:
    using Callback = std::function<void(QMXSystemIdleTimer* timer)>;

    // None when the idle time cannot be read. `context` bounds the timer's
    // life as a receiver: nothing fires once it is gone.
    static std::unique_ptr<QMXSystemIdleTimer> create(double idleSeconds, Callback callback, QObject* context = nullptr,
        platform::UiClock& clock = platform::UiClock::system(), QMXIdleTimeSource idleTime = IdleTime);
    ~QMXSystemIdleTimer();
    QMXSystemIdleTimer(const QMXSystemIdleTimer&) = delete;
    QMXSystemIdleTimer& operator=(const QMXSystemIdleTimer&) = delete;

    double timeInterval() const { return m_interval; }
    // Whether a wake-up is pending (false after the callback and invalidate).
    bool isValid() const;
    void invalidate();

private:
    QMXSystemIdleTimer(
        double interval, Callback callback, QObject* context, platform::UiClock& clock, QMXIdleTimeSource idleTime);
    void scheduleAfter(double seconds);
    void fire();

    double m_interval;
    Callback m_callback;
    QObject* m_context;
    platform::UiClock& m_clock;
    QMXIdleTimeSource m_idleTime;
    std::unique_ptr<QObject> m_receiver; // the timer's context when the caller gives none
    std::unique_ptr<platform::UiClock::Timer> m_timer;
};

// A one-shot timer firing after the whole desktop has had no input for a given time, without
// polling.
#include "QMXKit/Locking/QMXSystemIdleTimer.h"

#include "QMXKit/Logging/QMXLog.h"

#include <QTimer>

#include <cmath>

std::unique_ptr<QMXSystemIdleTimer> QMXSystemIdleTimer::create(
    double idleSeconds, Callback callback, QObject* context, platform::UiClock& clock, QMXIdleTimeSource idleTime)
{
    if (!idleTime || idleTime() < 0)
        return nullptr;
    return std::unique_ptr<QMXSystemIdleTimer>(
        new QMXSystemIdleTimer(idleSeconds, std::move(callback), context, clock, std::move(idleTime)));
}

QMXSystemIdleTimer::QMXSystemIdleTimer(
    double interval, Callback callback, QObject* context, platform::UiClock& clock, QMXIdleTimeSource idleTime)
    : m_interval(interval)
    , m_callback(std::move(callback))
    , m_context(context)
    , m_clock(clock)
    , m_idleTime(std::move(idleTime))
{
    if (!m_context) {
        m_receiver = std::make_unique<QObject>();
        m_context = m_receiver.get();
    }
    const double idle = static_cast<double>(m_idleTime());
    scheduleAfter(idle < m_interval ? m_interval - idle : 0.0);
}

QMXSystemIdleTimer::~QMXSystemIdleTimer() = default;

bool QMXSystemIdleTimer::isValid() const
{
    return m_timer && m_timer->isActive();
}

void QMXSystemIdleTimer::invalidate()
{
    m_timer.reset();
}

void QMXSystemIdleTimer::scheduleAfter(double seconds)
{
    const auto delay = platform::UiClock::Duration(static_cast<long long>(std::ceil(seconds * 1000.0)));
    m_timer = m_clock.schedule(delay, m_context, [this] { fire(); });
}

void QMXSystemIdleTimer::fire()
{
    // The firing timer is still inside its own signal: let it go once that
    // is over, not now.
    std::shared_ptr<platform::UiClock::Timer> spent(std::move(m_timer));
    QTimer::singleShot(0, [spent] {});

    const int64_t idle = m_idleTime();
    if (idle >= 0 && static_cast<double>(idle) < m_interval) {
        const double remainder = m_interval - static_cast<double>(idle);
        QMXLogInfo("Rescheduling idle timer for %f seconds.", remainder);
        scheduleAfter(remainder);
        return;
    }
    if (m_callback)
        m_callback(this); // may delete this timer: nothing after it
}

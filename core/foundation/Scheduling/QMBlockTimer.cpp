// One-shot block timers on the calling thread's event loop: scheduling by interval or date, firing
// and invalidating.
#include "core/foundation/Scheduling/QMBlockTimer.h"

#include "core/foundation/Scheduling/QMClock.h"

#include <algorithm>
#include <climits>
#include <cmath>

QMBlockTimer::QMBlockTimer(const QDateTime& fireDate, Block block)
    : m_userInfo(std::move(block))
    , m_fireDate(fireDate)
{
    setSingleShot(true);
    setTimerType(Qt::PreciseTimer);
    connect(this, &QTimer::timeout, this, [this] { fired(); });
}

QPointer<QMBlockTimer> QMBlockTimer::scheduledTimerWithTimeInterval(double seconds, Block block)
{
    // Keeping a fire date rather than an interval lets delays longer than one
    // QTimer period (about 24 days) re-arm instead of overflowing.
    const double milliseconds = std::isnan(seconds) ? 0.0 : std::clamp(seconds * 1000, 0.0, 1e15);
    const QDateTime fireDate = QMClock::currentDateUtc().addMSecs(static_cast<qint64>(milliseconds));
    return scheduledTimerWithFireDate(fireDate, std::move(block));
}

QPointer<QMBlockTimer> QMBlockTimer::scheduledTimerWithFireDate(const QDateTime& fireDate, Block block)
{
    auto* timer = new QMBlockTimer(fireDate, std::move(block));
    timer->armForRemainingTime();
    return timer;
}

void QMBlockTimer::armForRemainingTime()
{
    const qint64 remaining = std::max<qint64>(0, QMClock::currentDateUtc().msecsTo(m_fireDate));
    start(static_cast<int>(std::min<qint64>(remaining, INT_MAX)));
}

void QMBlockTimer::fired()
{
    if (!m_valid)
        return;
    if (QMClock::currentDateUtc() < m_fireDate) {
        armForRemainingTime();
        return;
    }
    m_valid = false;
    qm__ExecuteBlock(this);
    deleteLater();
}

void QMBlockTimer::qm__ExecuteBlock(QMBlockTimer* timer)
{
    if (timer && timer->m_userInfo)
        timer->m_userInfo();
}

void QMBlockTimer::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    stop();
    m_userInfo = nullptr;
    deleteLater();
}

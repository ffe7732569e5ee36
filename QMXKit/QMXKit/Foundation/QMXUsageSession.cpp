#include "QMXKit/Foundation/QMXUsageSession.h"

#include "QMCore/Analytics/QMEventTrackingManager.h"

#include <QElapsedTimer>

namespace {

double monotonicSeconds()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

QMXUsageSession::QMXUsageSession(QMSessionType type, Clock clock)
    : m_type(type)
    , m_clock(clock ? std::move(clock) : Clock(monotonicSeconds))
{
}

void QMXUsageSession::begin(qint64 sessionCount)
{
    if (m_startedAt)
        return;
    m_startedAt = m_clock();
    QMEventTrackingManager::trackSessionStarted(m_type, sessionCount);
}

void QMXUsageSession::end()
{
    if (!m_startedAt)
        return;
    const double duration = m_clock() - *m_startedAt;
    m_startedAt.reset();
    QMEventTrackingManager::trackSessionEnded(duration);
}

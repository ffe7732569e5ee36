// One usage session's start and end reported once each, with its duration in whole seconds.
#include "QMXKit/Foundation/QMXUsageSession.h"

#include "core/services/Analytics/QMEventTrackingManager.h"

#include <QElapsedTimer>

namespace {

// Times a session with one optional clock reading, m_startedAt, which is also the open flag:
// begin() fills it, end() takes the difference and clears it. With a queue the start is posted and
// the end is waited for; without one both are recorded on the caller's thread.
double monotonicSeconds()
{
    // Started by the first call, so readings count from there and only their differences mean
    // anything.
    static const QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

QMXUsageSession::QMXUsageSession(QMSessionType type, Clock clock, std::optional<platform::DispatchQueue> recordingQueue)
    : m_type(type)
    , m_clock(clock ? std::move(clock) : Clock(monotonicSeconds))
    , m_recordingQueue(std::move(recordingQueue))
{
}

void QMXUsageSession::begin(qint64 sessionCount)
{
    if (m_startedAt)
        return;
    m_startedAt = m_clock();
    if (m_recordingQueue) {
        // The type is copied in, so the block doesn't touch the session object.
        m_recordingQueue->async(
            [type = m_type, sessionCount] { QMEventTrackingManager::trackSessionStarted(type, sessionCount); });
        return;
    }
    QMEventTrackingManager::trackSessionStarted(m_type, sessionCount);
}

void QMXUsageSession::waitUntilRecorded() const
{
    // On a serial queue the empty block runs only after those queued before it.
    if (m_recordingQueue)
        m_recordingQueue->sync([] {});
}

void QMXUsageSession::end()
{
    if (!m_startedAt)
        return;
    const double duration = m_clock() - *m_startedAt;
    m_startedAt.reset();
    if (m_recordingQueue) {
        m_recordingQueue->sync([duration] { QMEventTrackingManager::trackSessionEnded(duration); });
        return;
    }
    QMEventTrackingManager::trackSessionEnded(duration);
}

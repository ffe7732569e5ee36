// The queue of untaken intent calls: submitting, finishing, and starting waiting calls within the
// running and waiting limits.
#include "QMIntentsExtension/QMIntentCallQueue.h"

QMIntentCallQueue::QMIntentCallQueue(Limits limits, std::function<qint64()> nowMilliseconds)
    : m_limits(limits)
    , m_now(std::move(nowMilliseconds))
{
}

bool QMIntentCallQueue::submit(Call call)
{
    if (m_running >= m_limits.running && int(m_waiting.size()) >= m_limits.waiting)
        return false;
    m_waiting.push_back({ std::move(call), m_now() });
    startWaitingCalls();
    return true;
}

void QMIntentCallQueue::finished()
{
    if (m_running > 0)
        --m_running;
    // A call answered from within its start: the loop below goes on.
    if (!m_starting)
        startWaitingCalls();
}

void QMIntentCallQueue::startWaitingCalls()
{
    m_starting = true;
    while (m_running < m_limits.running && !m_waiting.empty()) {
        Waiting next = std::move(m_waiting.front());
        m_waiting.pop_front();
        const bool timedOut = m_now() - next.arrived > m_limits.callerTimeoutMilliseconds;
        if (timedOut || (next.call.callerWaits && !next.call.callerWaits())) {
            if (next.call.drop)
                next.call.drop();
            continue;
        }
        ++m_running;
        // The start may answer at once and call finished() from within.
        next.call.start();
    }
    m_starting = false;
}

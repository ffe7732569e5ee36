#pragma once
// One usage session of a desktop process: its start and its end reach the
// usage catalogue once each, with the time in between as the duration in
// whole seconds. A start while a session is open, or an end without one,
// changes nothing, so repeated activation signals make one session.
// Given a queue, the events are recorded on it (they count the whole store):
// a start returns at once, an end waits until both are recorded, so a
// process that ends right after still reports them, in order.

#include "qmxkit_export.h"
#include "core/services/Analytics/QMAnalyticsVocabulary.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QtGlobal>

#include <functional>
#include <optional>

class QMXKIT_EXPORT QMXUsageSession {
public:
    // Seconds on a steady clock; the process's monotonic clock when empty.
    using Clock = std::function<double()>;

    explicit QMXUsageSession(
        QMSessionType type, Clock clock = {}, std::optional<platform::DispatchQueue> recordingQueue = std::nullopt);

    // `sessionCount`: the launches counted so far (the kit preference).
    void begin(qint64 sessionCount);
    void end();
    bool isOpen() const { return m_startedAt.has_value(); }
    // Returns once the events given so far are recorded (at once without a queue).
    void waitUntilRecorded() const;

private:
    QMSessionType m_type;
    Clock m_clock;
    std::optional<platform::DispatchQueue> m_recordingQueue;
    std::optional<double> m_startedAt;
};

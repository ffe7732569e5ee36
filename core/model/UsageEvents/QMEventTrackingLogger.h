#pragma once
// Writes every tracked analytics event into the log (debug level, core
// context) as "🔵 Tracked: <name> <<properties>>", the properties sorted by
// key as "key: value" joined with ", ", or "None" when there are none.
//
// One instance per process (sharedLogger()). start() replaces any earlier
// subscription, so an event is never logged twice; the subscription holds
// the logger weakly. Events are logged on the thread that publishes them.

#include "qmcoremodel_export.h"
#include "core/model/UsageEvents/QMAnalyticsEventPublisher.h"

#include <QString>

#include <memory>
#include <mutex>

class QMCOREMODEL_EXPORT QMEventTrackingLogger {
public:
    static QMEventTrackingLogger& sharedLogger();

    QMEventTrackingLogger(const QMEventTrackingLogger&) = delete;
    QMEventTrackingLogger& operator=(const QMEventTrackingLogger&) = delete;

    void start();

    // The publisher taken at creation (the analytics front end's); may be null.
    const std::shared_ptr<QMAnalyticsEventPublisher>& subject() const { return m_subject; }

    // The log line for one event.
    static QString lineForEvent(const QMPathlogEvent& event);

private:
    explicit QMEventTrackingLogger(std::shared_ptr<QMAnalyticsEventPublisher> subject);
    friend struct QMEventTrackingLoggerFactory;

    std::shared_ptr<QMAnalyticsEventPublisher> m_subject;
    std::mutex m_mutex;
    QMAnalyticsSubscription m_cancellable;
};

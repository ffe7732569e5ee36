// The event tracking logger: its shared instance, the "🔵 Tracked:" line of each event, and starting
// it once.
#include "core/model/UsageEvents/QMEventTrackingLogger.h"

#include "core/foundation/Logging/QMLog.h"

#include <QStringList>

// Turns published events into log lines through one subscription. The logger is built on first use
// with the shared publisher; start() then subscribes a callback that formats each event with
// lineForEvent() and writes it at debug level. The callback refers to the logger weakly, so the
// subscription does not keep its own holder alive.
struct QMEventTrackingLoggerFactory {
    static std::shared_ptr<QMEventTrackingLogger> make()
    {
        // make_shared cannot reach the private constructor, which is open to this friend, hence
        // the plain new.
        return std::shared_ptr<QMEventTrackingLogger>(new QMEventTrackingLogger(QMAnalyticsEventPublisher::shared()));
    }
};

namespace {

const std::shared_ptr<QMEventTrackingLogger>& sharedInstance()
{
    static const std::shared_ptr<QMEventTrackingLogger> logger = QMEventTrackingLoggerFactory::make();
    return logger;
}

} // namespace

QMEventTrackingLogger& QMEventTrackingLogger::sharedLogger()
{
    return *sharedInstance();
}

QMEventTrackingLogger::QMEventTrackingLogger(std::shared_ptr<QMAnalyticsEventPublisher> subject)
    : m_subject(std::move(subject))
{
}

QString QMEventTrackingLogger::lineForEvent(const QMPathlogEvent& event)
{
    QString properties = QStringLiteral("None");
    // Missing and empty properties both read None; b = 2 and a = 1 give <a: 1, b: 2>.
    if (event.properties && !event.properties->isEmpty()) {
        QStringList pairs;
        // QMap keeps its keys in ascending order.
        for (auto it = event.properties->constBegin(); it != event.properties->constEnd(); ++it)
            pairs.append(it.key() + QStringLiteral(": ") + it.value());
        properties = pairs.join(QStringLiteral(", "));
    }
    return QStringLiteral("\U0001F535 Tracked: ") + event.name + QStringLiteral(" <") + properties + QLatin1Char('>');
}

void QMEventTrackingLogger::start()
{
    std::lock_guard lock(m_mutex);
    // Ending the earlier subscription under the same lock means that two start() calls at once
    // cannot leave two behind.
    m_cancellable.cancel();
    if (!m_subject)
        return;
    const std::weak_ptr<QMEventTrackingLogger> weakSelf = sharedInstance();
    m_cancellable = m_subject->subscribe([weakSelf](const QMPathlogEvent& event) {
        // lineForEvent() is static and needs no logger, so checking that it still exists is enough
        // and no strong reference is taken.
        if (weakSelf.expired())
            return;
        QMLogDebug("%@", lineForEvent(event));
    });
}

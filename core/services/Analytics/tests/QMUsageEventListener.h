#pragma once
// Listens to the usage events the tracking manager publishes, with the
// user's consent given for its lifetime; the consent is put back after.

#include "core/services/Analytics/QMEventTrackingManager.h"
#include "core/sync/NetServices/tests/QMNetServicesTestSupport.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/UsageEvents/QMAnalyticsEventPublisher.h"

#include <QList>
#include <QMap>
#include <QString>

class QMUsageEventListener {
public:
    using Properties = QMap<QString, QString>;

    QMUsageEventListener()
    {
        net_services_test_support::ensureSharedPrefs();
        m_savedConsent = QMPrefs::shared().reportUsageMetrics();
        QMPrefs::shared().setReportUsageMetrics(true);
        m_subscription = QMEventTrackingManager::eventsSubject()->subscribe(
            [this](const QMPathlogEvent& event) { events.append(event); });
    }
    ~QMUsageEventListener() { QMPrefs::shared().setReportUsageMetrics(m_savedConsent); }
    QMUsageEventListener(const QMUsageEventListener&) = delete;
    QMUsageEventListener& operator=(const QMUsageEventListener&) = delete;

    // The last event's properties without the date every recorded event gets.
    Properties last() const { return events.isEmpty() ? Properties() : propertiesOf(events.last()); }
    static Properties propertiesOf(const QMPathlogEvent& event)
    {
        Properties properties = event.properties.value_or(Properties());
        properties.remove(QMLocalDateEventPropertyKey);
        return properties;
    }
    // The properties of each event of `name`, in order.
    QList<Properties> named(const QString& name) const
    {
        QList<Properties> found;
        for (const QMPathlogEvent& event : events) {
            if (event.name == name)
                found.append(propertiesOf(event));
        }
        return found;
    }
    QStringList names() const
    {
        QStringList all;
        for (const QMPathlogEvent& event : events)
            all.append(event.name);
        return all;
    }

    QList<QMPathlogEvent> events;

private:
    QMAnalyticsSubscription m_subscription;
    bool m_savedConsent = false;
};

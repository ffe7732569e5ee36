#pragma once
// Records, in one list, the taps and screens reported to analytics while it
// lives ("tap:<identifier>", "screen:<name>") with usage reporting on, and
// whatever a test appends itself, so the order of actions and reports shows.

#include "core/model/UsageEvents/QMAnalyticsEventPublisher.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include <QStringList>

class ConflictNoticeEvents {
public:
    ConflictNoticeEvents()
    {
        if (!QMPrefs::sharedPrefs()) {
            auto created = QMPrefs::createWithSuiteName<QMPrefs>(
                QStringLiteral("com.quillmark.tests.conflictnotice"), QStringLiteral("QM"));
            if (created.ok())
                QMPrefs::setSharedPrefs(*created);
        }
        m_prefs = QMPrefs::sharedPrefs();
        m_savedReporting = m_prefs && m_prefs->reportUsageMetrics();
        if (m_prefs)
            m_prefs->setReportUsageMetrics(true);
        m_subscription = QMAnalyticsEventPublisher::shared()->subscribe([this](const QMPathlogEvent& event) {
            const QMap<QString, QString> properties = event.properties.value_or(QMap<QString, QString>());
            if (event.name == QStringLiteral("mac_button_tap"))
                lines.append(QStringLiteral("tap:") + properties.value(QStringLiteral("button_identifier")));
            else if (event.name == QStringLiteral("mac_screen_view"))
                lines.append(QStringLiteral("screen:") + properties.value(QStringLiteral("screen")));
        });
    }
    ~ConflictNoticeEvents()
    {
        if (m_prefs)
            m_prefs->setReportUsageMetrics(m_savedReporting);
    }
    ConflictNoticeEvents(const ConflictNoticeEvents&) = delete;
    ConflictNoticeEvents& operator=(const ConflictNoticeEvents&) = delete;

    QStringList lines;

private:
    QMPrefs* m_prefs = nullptr;
    bool m_savedReporting = false;
    QMAnalyticsSubscription m_subscription;
};

/*
 * Listens to the shared analytics publisher and turns each "mac_attachment_import" event into a
 * short text such as "image:failed", kept in order of arrival. The constructor saves the reporting
 * preference and turns it on before subscribing, and the destructor puts the saved value back, so
 * an instance has to be created before the import it is to observe.
 */
#pragma once
// Captures the attachment-import analytics events ("<type>:<status>")
// published while it lives, with usage reporting switched on meanwhile.

#include "core/model/UsageEvents/QMAnalyticsEventPublisher.h"
#include "core/foundation/Preferences/QMPrefs.h"

#include <QStringList>

class QMAttachmentImportEvents {
public:
    QMAttachmentImportEvents()
    {
        QMPrefs* prefs = QMPrefs::sharedPrefs();
        if (!prefs) {
            // Prefs created here become the shared instance and remain so after this object is
            // gone.
            auto created = QMPrefs::createWithSuiteName<QMPrefs>(
                QStringLiteral("com.quillmark.tests.pdfimport"), QStringLiteral("QM"));
            if (created.ok())
                QMPrefs::setSharedPrefs(*created);
            prefs = QMPrefs::sharedPrefs();
        }
        m_prefs = prefs;
        m_savedReporting = prefs && prefs->reportUsageMetrics();
        if (prefs)
            prefs->setReportUsageMetrics(true);
        m_subscription = QMAnalyticsEventPublisher::shared()->subscribe([this](const QMPathlogEvent& event) {
            if (event.name == QStringLiteral("mac_attachment_import"))
                m_statuses.append(
                    event.properties.value_or(QMap<QString, QString>()).value(QStringLiteral("attachment_type"))
                    + QLatin1Char(':')
                    + event.properties.value_or(QMap<QString, QString>()).value(QStringLiteral("status")));
        });
    }
    ~QMAttachmentImportEvents()
    {
        if (m_prefs)
            m_prefs->setReportUsageMetrics(m_savedReporting);
    }
    QStringList statuses() const { return m_statuses; }

private:
    QMPrefs* m_prefs = nullptr;
    bool m_savedReporting = false;
    QStringList m_statuses;
    // Declared last, so it is destroyed before `m_statuses`, which the handler appends to through
    // `this`.
    QMAnalyticsSubscription m_subscription;
};

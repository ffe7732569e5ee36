#pragma once
// One diagnostics report: the support mail's recipient, subject and body,
// and where the report's ZIP archive is. Every accessor is thread-safe.

#include "qmcoreservices_export.h"
#include <QString>
#include <QUrl>

#include <mutex>

class QMCORESERVICES_EXPORT QMDiagnosticReport {
public:
    QString emailRecipient() const;
    void setEmailRecipient(const QString& value);
    QString emailSubject() const;
    void setEmailSubject(const QString& value);
    QString body() const;
    void setBody(const QString& value);
    // Empty until the archive location is known; no archive need exist there
    // when packing failed.
    QUrl diagnosticsZipURL() const;
    void setDiagnosticsZipURL(const QUrl& value);

private:
    mutable std::mutex m_mutex;
    QString m_emailRecipient;
    QString m_emailSubject;
    QString m_body;
    QUrl m_diagnosticsZipURL;
};

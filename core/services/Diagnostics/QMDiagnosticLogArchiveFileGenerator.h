#pragma once
// "logs.zip": the contents of a log folder as one ZIP archive. No built-in
// registration adds it; callers add it to a report's generators themselves.

#include "qmcoreservices_export.h"
#include "core/services/Diagnostics/QMDiagnosticFileGenerator.h"

#include <QUrl>

#include <mutex>

class QMCORESERVICES_TESTING_EXPORT QMDiagnosticLogArchiveFileGenerator : public QMDiagnosticFileGenerator {
public:
    explicit QMDiagnosticLogArchiveFileGenerator(QUrl logDirectory = {})
        : m_logDirectory(std::move(logDirectory))
    {
    }

    static QString mimeType() { return QStringLiteral("application/zip"); }

    // Thread-safe.
    QUrl logDirectory() const;
    void setLogDirectory(const QUrl& url);

    QString fileName() const override { return QStringLiteral("logs.zip"); }
    QString className() const override { return QStringLiteral("QMDiagnosticLogArchiveFileGenerator"); }
    // Blocks until the archive is written; anything but regular files and
    // folders is left out (logged). On failure: QMCocoaErrorDomain,
    // QMFileWriteUnknownError, with "SourcePath" and "DestinationPath".
    QMStatus generateFileAtURL(const QUrl& url) override;

private:
    mutable std::mutex m_mutex;
    QUrl m_logDirectory;
};

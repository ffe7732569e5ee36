#pragma once
// A copy of one file or folder in the report, under its last path component.
// A failed copy is logged as a warning and does not fail the report.

#include "qmcoreservices_export.h"
#include "core/services/Diagnostics/QMDiagnosticFileGenerator.h"

#include <QUrl>

class QMCORESERVICES_TESTING_EXPORT QMDiagnosticCopyItemFileGenerator : public QMDiagnosticFileGenerator {
public:
    explicit QMDiagnosticCopyItemFileGenerator(QUrl sourceURL)
        : m_sourceURL(std::move(sourceURL))
    {
    }

    QUrl sourceURL() const { return m_sourceURL; }

    QString fileName() const override;
    QString className() const override { return QStringLiteral("QMDiagnosticCopyItemFileGenerator"); }
    // Copies the item (a folder with everything below it; links are copied
    // as links, never followed); always succeeds.
    QMStatus generateFileAtURL(const QUrl& url) override;

private:
    QUrl m_sourceURL;
};

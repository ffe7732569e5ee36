#pragma once
// "syncStatus.json" of the diagnostics report: the detailed sync status of
// the store, indented, dates in ISO 8601; null when there is no store.
// generateFileAtURL blocks until the status has been collected.

#include "qmcoreservices_export.h"
#include "core/services/Diagnostics/QMDiagnosticFileGenerator.h"
#include "core/sync/Sync/QMDetailedSyncStatus.h"

class QMCORESERVICES_EXPORT QMDiagnosticSyncStatusFileGenerator : public QMDiagnosticFileGenerator {
public:
    explicit QMDiagnosticSyncStatusFileGenerator(
        QMDetailedSyncStatus::Environment environment = QMDetailedSyncStatus::Environment::standard());

    QString fileName() const override { return QStringLiteral("syncStatus.json"); }
    QMStatus generateFileAtURL(const QUrl& url) override;
    QString className() const override { return QStringLiteral("QMDiagnosticSyncStatusFileGenerator"); }

    // Makes the report include this file; the application calls it once at
    // start.
    static void install();

private:
    QMDetailedSyncStatus::Environment m_environment;
};

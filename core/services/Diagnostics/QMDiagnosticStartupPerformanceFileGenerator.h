#pragma once
// "startupPerformance.json": every recorded launch, newest first, with its
// duration and one aligned line per checkpoint.

#include "qmcoreservices_export.h"
#include "core/services/Diagnostics/QMDiagnosticFileGenerator.h"
#include "core/services/Diagnostics/QMStartupTimingSource.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

class QMCORESERVICES_TESTING_EXPORT QMDiagnosticStartupPerformanceFileGenerator : public QMDiagnosticFileGenerator {
public:
    // Absent values (null strings, invalid date) are left out of the object.
    struct StartupEntry {
        QString version;
        QDateTime date;
        QString duration;
        QString notes;
        QStringList checkpoints;
        nlohmann::json toJSON() const;
    };

    // Width of a checkpoint's name column, the colon included.
    static constexpr int checkpointNameWidth = 25;

    // Reads the shared data model.
    QMDiagnosticStartupPerformanceFileGenerator();
    explicit QMDiagnosticStartupPerformanceFileGenerator(QMDiagnosticContextProvider provider);

    QString fileName() const override { return QStringLiteral("startupPerformance.json"); }
    QString className() const override { return QStringLiteral("QMDiagnosticStartupPerformanceFileGenerator"); }
    // Without a store nothing is written and the call succeeds; otherwise the
    // fetch, encoding or write error.
    QMStatus generateFileAtURL(const QUrl& url) override;

    static StartupEntry entryForRecord(const QMStartupTimingRecord& record);
    // "<name>:" padded or cut to 25 characters, a blank, "1.25s (+0.50s)".
    static QString checkpointLine(const QMStartupTimingCheckpoint& checkpoint);
    // "%0.2fs" with a full stop whatever the locale.
    static QString formatSeconds(double seconds);

private:
    QMDiagnosticContextProvider m_contextProvider;
};

#pragma once
// Assembles a diagnostics report: runs the file generators side by side into
// a fresh temporary folder, packs the folder into
// "QuillmarkDiagnostics-<device type>-<yyyy-MM-dd>.zip" in a second fresh
// folder, and hands the report (mail fields and archive location) to the
// caller.
//
// One generator makes one report: configure it, call
// generateReportWithCompletionHandler once, drop it. The call registers the
// built-in generators itself, so a second call would run them twice. The
// work keeps its own state alive, so the generator may be dropped before the
// callback. Neither the report folder nor the archive is removed here.

#include "qmcoreservices_export.h"
#include "core/services/Diagnostics/QMDiagnosticFileGenerator.h"
#include "core/services/Diagnostics/QMDiagnosticReport.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>

#include <functional>
#include <future>
#include <memory>
#include <optional>

class QMStoreStack;

inline const QString QMDiagnosticReportQueueLabel = QStringLiteral("com.quillmarkapp.diagnostics-report");

class QMCORESERVICES_EXPORT QMDiagnosticReportGenerator {
public:
    using Completion = std::function<void(std::shared_ptr<QMDiagnosticReport>)>;

    QMDiagnosticReportGenerator();

    // All accessors are thread-safe.
    // The store stack (a data model) whose statistics the summary lists.
    std::shared_ptr<QMStoreStack> dataModel() const;
    void setDataModel(std::shared_ptr<QMStoreStack> dataModel);
    // Folders listed in "filesizes.plist"; none by default.
    QList<QUrl> fileStatisticDirectories() const;
    void setFileStatisticDirectories(const QList<QUrl>& directories);
    QMap<QString, QString> customSections() const;
    // The concurrent queue all report work runs on.
    platform::DispatchQueue queue() const;
    QList<std::shared_ptr<QMDiagnosticFileGenerator>> fileGenerators() const;
    void addFileGenerator(std::shared_ptr<QMDiagnosticFileGenerator> generator);

    // Stores `body` under `title`, replacing an earlier body; no body removes
    // the section.
    void addCustomSectionWithTitle(const QString& title, const std::optional<QString>& body);
    // The report carries a copy of the file or folder under its last path
    // component.
    void attachURL(const QUrl& url);

    void registerSummaryGenerator();
    // Only when fileStatisticDirectories is not empty.
    void registerFileStatisticDirectories();
    void registerEntryIDsGenerator();
    // Only when the sync subsystem installed its generator
    // (QMDiagnosticServices).
    void registerSyncStatusGenerator();
    void registerStartupPerformanceGenerator();
    // The five registrations above, in that order.
    void registerAllFileGenerators();

    // The device and account lines of the mail body. Reads the current user
    // on the shared data model's main context, blocking: do not call it from
    // the main thread while waiting for the main queue.
    QString additionalBodyText() const;
    // Recipient, subject and body; no archive.
    std::shared_ptr<QMDiagnosticReport> generateReport() const;
    // Returns at once. The callback runs once, on a background queue, with
    // the report whose diagnosticsZipURL names the archive; when packing
    // failed (logged) the report has no diagnosticsZipURL. A failing
    // generator is logged and its file is missing; the others still run.
    void generateReportWithCompletionHandler(Completion completion);
    // The same for callers that wait: the future is fulfilled exactly once,
    // with the report the callback receives. When no temporary folder can be
    // made the report comes without archive location (logged).
    std::future<std::shared_ptr<QMDiagnosticReport>> generateReportAsync();

    // "QuillmarkDiagnostics-<device type>-<date>.zip"; "/" in the device type
    // becomes "-" so the name stays one path component. `date` is taken in
    // UTC.
    static QString archiveName(const QString& deviceType, const QDateTime& date);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// Uploading a diagnostics report when the server asks for this device's logs, one upload at a time.
#include "Quillmark/Developer/QMXRequestedDiagnosticsUpload.h"

#include "QMXKit/Preferences/QMXMacDiagnosticReport.h"

#include "core/services/Diagnostics/QMDiagnosticsUploader.h"
#include "core/sync/NetServices/QMClientConfigurationUpdater.h"

#include "platform/foundation/Notifications/NotificationCenter.h"

// Hands a diagnostics report to the uploader when the notification that device logs were requested
// arrives. startObserving registers the handler, which calls the one-argument overload, and that
// one supplies the Mac generator to the overload here. The uploader's uploading flag is the shared
// state that turns away a request during a running upload.
void QMXRequestedDiagnosticsUpload::uploadMacDiagnosticReport(
    QMDiagnosticsUploader& uploader, const GeneratorFactory& makeGenerator)
{
    if (uploader.uploading())
        return;
    // Set before the report is built, so a request arriving during the building already returns
    // above.
    uploader.setUploading(true);
    std::shared_ptr<QMDiagnosticReportGenerator> generator = makeGenerator ? makeGenerator() : nullptr;
    if (!generator) {
        uploader.queueReportForUpload(nullptr);
        return;
    }
    QMDiagnosticsUploader* target = &uploader;
    // The generator lives until its report is made.
    generator->generateReportWithCompletionHandler(
        [generator, target](std::shared_ptr<QMDiagnosticReport> report) { target->queueReportForUpload(report); });
}

void QMXRequestedDiagnosticsUpload::uploadMacDiagnosticReport(QMDiagnosticsUploader& uploader)
{
    uploadMacDiagnosticReport(uploader, [] { return QMDiagnosticReportGeneratorForMac(); });
}

platform::ObserverToken& QMXRequestedDiagnosticsUpload::token()
{
    static platform::ObserverToken observer;
    return observer;
}

void QMXRequestedDiagnosticsUpload::startObserving()
{
    // A valid token means the observer is registered; a second one would handle each request
    // twice.
    if (token().isValid())
        return;
    token() = platform::NotificationCenter::defaultCenter().addObserver(QMDeviceLogsWereRequestedNotification, nullptr,
        {}, [](const platform::Notification&) { uploadMacDiagnosticReport(QMDiagnosticsUploader::shared()); });
}

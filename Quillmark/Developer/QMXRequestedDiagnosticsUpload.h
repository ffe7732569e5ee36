#pragma once
// When the server asks for this device's logs ("deviceLogsWereRequested"),
// a diagnostics report of the desktop processes is built and handed to the
// core's encrypted log upload. One upload at a time: a request that finds
// the uploader busy does nothing.

#include "core/services/Diagnostics/QMDiagnosticReportGenerator.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <functional>
#include <memory>

class QMDiagnosticsUploader;

class QMXRequestedDiagnosticsUpload {
public:
    using GeneratorFactory = std::function<std::shared_ptr<QMDiagnosticReportGenerator>()>;

    // Builds the report and queues it on `uploader` unless it is uploading.
    static void uploadMacDiagnosticReport(QMDiagnosticsUploader& uploader, const GeneratorFactory& makeGenerator);
    static void uploadMacDiagnosticReport(QMDiagnosticsUploader& uploader);

    // Answers every request of the process's lifetime with the shared uploader.
    static void startObserving();

private:
    static platform::ObserverToken& token();
};

#pragma once
// Sends the crash reports waiting in a directory to the crash-report service.
//
// Each report goes as one POST of multipart/form-data to the address's
// report URL: a part "event" (application/json: an "event_id", the report's
// "timestamp", "platform" "native", "level" "fatal", the file name under
// "report_file", plus the caller's facts such as release, environment and
// user) and a part "report" with the report file's raw bytes. The public key
// travels in the "X-Quillmark-Crash-Key" header. A report file is removed
// only after the service answered 2xx; any other answer keeps it for the next
// launch, and a transport failure (service unreachable) stops the run.

#include "QMCore/HTTP/QMHTTPClient.h"
#include "QMCore/CrashReporting/CrashReportDSN.h"

#include <QStringList>
#include <QVariantMap>

#include <chrono>
#include <memory>

namespace platform {

class CrashReportSender {
public:
    CrashReportSender(std::shared_ptr<QMHTTPClient> client, CrashReportDSN dsn, std::chrono::milliseconds timeout);

    // The finished reports in `directory`, oldest name first (hidden partial
    // files are not reports).
    static QStringList pendingReports(const QString& directory);

    // Sends every pending report; returns how many were accepted (and removed).
    int sendPendingReports(const QString& directory, const QVariantMap& eventFacts);

    // The request body for one report, and its content type.
    struct Body {
        QByteArray contentType;
        QByteArray data;
    };
    static Body makeBody(const QString& reportFileName, const QByteArray& report, const QVariantMap& eventFacts);

private:
    std::shared_ptr<QMHTTPClient> m_client;
    CrashReportDSN m_dsn;
    std::chrono::milliseconds m_timeout;
};

} // namespace platform

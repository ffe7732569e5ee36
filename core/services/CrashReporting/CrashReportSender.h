#pragma once
// Sends one event to the crash-report service.
//
// Each event goes as one POST of multipart/form-data to the address's report
// URL: a part "event" (application/json: "event_id", "timestamp", "platform"
// "native", "level" by name, "message", "environment", "release", and when
// present "extra", "tags", "user" (only "id", "username" and "data": no
// e-mail address ever leaves), "exception" with the error's "domain" and
// "code", and "report_file") and, for the crash of an earlier run, a part
// "report" with the report file's raw bytes. The public key travels in the
// "X-Quillmark-Crash-Key" header. Events are scrubbed
// (FaultlineEventScrubber.h) before they are written.

#include "qmcoreservices_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/services/CrashReporting/CrashReportDSN.h"
#include "core/services/CrashReporting/FaultlineEvent.h"

#include <QStringList>

#include <chrono>
#include <memory>

namespace platform {

class QMCORESERVICES_TESTING_EXPORT CrashReportSender {
public:
    CrashReportSender(std::shared_ptr<QMHTTPClient> client, CrashReportDSN dsn, std::chrono::milliseconds timeout);

    // The finished reports in `directory`, oldest name first (hidden partial
    // files are not reports).
    static QStringList pendingReports(const QString& directory);

    // The fatal event of a report file: its time from the file's name
    // ("<seconds since 1970>-<pid>.qmcrash"), its message from the report's
    // signal line, the bytes attached.
    static FaultlineEvent crashEvent(const QString& fileName, const QByteArray& report);

    enum class Outcome {
        accepted, // 2xx
        refused, // any other status
        unreachable, // no answer
    };
    Outcome send(const FaultlineEvent& event);

    // The event part's JSON, after scrubbing.
    static QByteArray eventJSON(const FaultlineEvent& event);
    // The request body for one event, and its content type.
    struct Body {
        QByteArray contentType;
        QByteArray data;
    };
    static Body makeBody(const FaultlineEvent& event);

private:
    std::shared_ptr<QMHTTPClient> m_client;
    CrashReportDSN m_dsn;
    std::chrono::milliseconds m_timeout;
};

} // namespace platform

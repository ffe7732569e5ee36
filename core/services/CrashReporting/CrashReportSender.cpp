// Sending crash events: pending report files oldest first, their fatal events, the JSON and the
// multipart body posted.
#include "core/services/CrashReporting/CrashReportSender.h"
#include "core/services/CrashReporting/CrashSignalHandler.h"
#include "core/services/CrashReporting/FaultlineEventScrubber.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Support/QMISO8601.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

// Reads the digits before the first "-": "1700000000-812.qmcrash" gives 1700000000 seconds. A name
// that doesn't start with a number gives no time, and the event then goes out without a
// "timestamp".
std::optional<QDateTime> reportTime(const QString& fileName)
{
    bool ok = false;
    const qint64 seconds = fileName.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// The name is placed between quotes in a part header, where a quote would end it early and a line
// break would start another header line. Each becomes an underscore: a"b turns into a_b.
QByteArray quotedFileName(const QString& name)
{
    QByteArray safe = name.toUtf8();
    safe.replace('"', '_').replace('\r', '_').replace('\n', '_');
    return safe;
}

QVariantMap faultlineEventMap(const FaultlineEvent& event)
{
    QVariantMap map {
        { QStringLiteral("event_id"), event.eventID },
        { QStringLiteral("platform"), QStringLiteral("native") },
        { QStringLiteral("level"), FaultlineLevelName(event.level) },
        { QStringLiteral("message"), event.message },
        { QStringLiteral("environment"), event.environment },
        { QStringLiteral("release"), event.release },
    };
    if (event.timestamp)
        map.insert(QStringLiteral("timestamp"), QMISO8601SecondsString(*event.timestamp));
    if (event.extra)
        map.insert(QStringLiteral("extra"), *event.extra);
    if (event.tags) {
        QVariantMap tags;
        for (auto it = event.tags->cbegin(); it != event.tags->cend(); ++it)
            tags.insert(it.key(), it.value());
        map.insert(QStringLiteral("tags"), tags);
    }
    // A user with none of these fields still yields an empty "user" object.
    if (event.user) {
        QVariantMap user;
        if (event.user->userID)
            user.insert(QStringLiteral("id"), *event.user->userID);
        if (event.user->username)
            user.insert(QStringLiteral("username"), *event.user->username);
        if (!event.user->data.isEmpty())
            user.insert(QStringLiteral("data"), event.user->data);
        map.insert(QStringLiteral("user"), user);
    }
    // Either value is enough to write the object; the other is filled with an empty domain or code
    // 0, so both keys are present whenever "exception" is.
    if (event.errorDomain || event.errorCode) {
        map.insert(QStringLiteral("exception"),
            QVariantMap { { QStringLiteral("domain"), event.errorDomain.value_or(QString()) },
                { QStringLiteral("code"), event.errorCode.value_or(0) } });
    }
    // Tests the same condition as makeBody() does for the "report" part, so the JSON names a file
    // exactly when one is attached. Keep the two in step.
    if (!event.crashReportFileName.isEmpty())
        map.insert(QStringLiteral("report_file"), event.crashReportFileName);
    return map;
}

} // namespace

CrashReportSender::CrashReportSender(
    std::shared_ptr<QMHTTPClient> client, CrashReportDSN dsn, std::chrono::milliseconds timeout)
    : m_client(std::move(client))
    , m_dsn(std::move(dsn))
    , m_timeout(timeout)
{
}

// QDir::Hidden isn't asked for, which leaves out the dot-named files a crash writes to before
// renaming them. Names sort as text, which matches age as long as their seconds have equally many
// digits.
QStringList CrashReportSender::pendingReports(const QString& directory)
{
    const QDir dir(directory);
    QStringList paths;
    for (const QString& name : dir.entryList({ QStringLiteral("*") + QLatin1String(CrashSignalHandler::reportSuffix) },
             QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

FaultlineEvent CrashReportSender::crashEvent(const QString& fileName, const QByteArray& report)
{
    FaultlineEvent event;
    event.level = FaultlineLevel::fatal;
    event.timestamp = reportTime(fileName);
    QString signal = QStringLiteral("a signal");
    // The leading newline ties the match to the start of a line, and the marker is 9 characters
    // long. With the marker at 40 and the next newline at 61, mid(49, 12) yields "11 (SIGSEGV)".
    // The search for the end starts at at + 1 to pass over the marker's own newline. A report cut
    // off inside this line gives the rest of the bytes, and one without the line keeps "a signal".
    const qsizetype at = report.indexOf("\nsignal: ");
    if (at >= 0) {
        const qsizetype end = report.indexOf('\n', at + 1);
        signal = QString::fromUtf8(report.mid(at + 9, end < 0 ? -1 : end - at - 9));
    }
    event.message = QStringLiteral("The process crashed with %1").arg(signal);
    event.crashReportFileName = fileName;
    event.crashReport = report;
    return event;
}

QByteArray CrashReportSender::eventJSON(const FaultlineEvent& event)
{
    // Scrubbing comes before the map is built, so every value in the JSON is taken from the
    // scrubbed copy. If the conversion fails, the event part is an empty object and the request
    // keeps its shape.
    const QMResult<nlohmann::json> json = qm_LenientJSONFromVariant(faultlineEventMap(faultlineScrubbedEvent(event)));
    return qm_CompactJSONText(json ? *json : nlohmann::json::object());
}

CrashReportSender::Body CrashReportSender::makeBody(const FaultlineEvent& event)
{
    const QByteArray json = eventJSON(event);
    QByteArray boundary;
    // A boundary that also occurs in the content would end a part early, so a new random one is
    // drawn until neither the report nor the JSON contains it.
    do {
        boundary = "qm-crash-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    } while (event.crashReport.contains(boundary) || json.contains(boundary));

    QByteArray data;
    data += "--" + boundary + "\r\n";
    data += "Content-Disposition: form-data; name=\"event\"\r\n";
    data += "Content-Type: application/json\r\n\r\n";
    // The line break after the content belongs to the next delimiter, not to the part, so the
    // report's bytes arrive unchanged. The last delimiter is marked by its closing "--".
    data += json + "\r\n";
    if (!event.crashReportFileName.isEmpty()) {
        data += "--" + boundary + "\r\n";
        data += "Content-Disposition: form-data; name=\"report\"; filename=\""
            + quotedFileName(event.crashReportFileName) + "\"\r\n";
        data += "Content-Type: text/plain\r\n\r\n";
        data += event.crashReport + "\r\n";
    }
    data += "--" + boundary + "--\r\n";
    return { "multipart/form-data; boundary=" + boundary, data };
}

// Makes one attempt and leaves the report file alone; what becomes of it is up to the caller,
// judging by the outcome.
CrashReportSender::Outcome CrashReportSender::send(const FaultlineEvent& event)
{
    // Content type and data must come from the same makeBody() call, since each call draws a new
    // boundary.
    const Body body = makeBody(event);
    QMHTTPRequest request;
    request.method = "POST";
    request.url = m_dsn.reportURL;
    request.timeout = m_timeout;
    request.headers = { { "Content-Type", body.contentType }, { "X-Quillmark-Crash-Key", m_dsn.publicKey.toLatin1() } };
    request.body = body.data;
    const QMResult<QMHTTPResponse> response = m_client->send(request);
    if (!response) {
        QMLogWarn("The crash-report service could not be reached: %@", response.error().description());
        return Outcome::unreachable;
    }
    // Any answer with a status outside success counts as refused, so a 500 is told apart from a
    // service that gave no answer.
    if (!response->isSuccess()) {
        QMLogWarn("The crash-report service refused an event with status %d", response->statusCode);
        return Outcome::refused;
    }
    return Outcome::accepted;
}

} // namespace platform

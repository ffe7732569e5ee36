/*
 * Uploads waiting crash reports one at a time. sendPendingReports() lists the directory, wraps
 * each file with the event facts through makeBody(), posts it and deletes it on acceptance. The
 * report files are the only queue, so whatever is not deleted is found again by the next run.
 */
#include "QMCore/CrashReporting/CrashReportSender.h"
#include "QMCore/CrashReporting/CrashSignalHandler.h"

#include "QMCore/Logging/QMLog.h"

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/QMVariantJSON.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

    // Reports are named "<seconds since 1970>-<pid>.qmcrash".
    QDateTime reportTime(const QString& fileName, const QString& path)
    {
        bool ok = false;
        // The digits before the first dash are the time: "1700000000-4211.qmcrash" gives
        // 2023-11-14T22:13:20Z.
        const qint64 seconds = fileName.section(QLatin1Char('-'), 0, 0).toLongLong(&ok);
        if (ok)
            return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
        return QFileInfo(path).lastModified().toUTC();
    }

    // Makes a name fit between the quotes that makeBody() writes, where a quote or line break
    // would end the value or the header line early. The name a"b becomes a_b; no quotes are added
    // here.
    QByteArray quotedFileName(const QString& name)
    {
        QByteArray safe = name.toUtf8();
        safe.replace('"', '_').replace('\r', '_').replace('\n', '_');
        return safe;
    }

} // namespace

CrashReportSender::CrashReportSender(
    std::shared_ptr<QMHTTPClient> client, CrashReportDSN dsn, std::chrono::milliseconds timeout)
    : m_client(std::move(client))
    , m_dsn(std::move(dsn))
    , m_timeout(timeout)
{
}

QStringList CrashReportSender::pendingReports(const QString& directory)
{
    // Text order equals time order while the leading second counts have the same number of digits.
    const QDir dir(directory);
    QStringList paths;
    for (const QString& name : dir.entryList({ QStringLiteral("*") + QLatin1String(CrashSignalHandler::reportSuffix) },
             QDir::Files | QDir::NoDotAndDotDot, QDir::Name))
        paths.append(dir.filePath(name));
    return paths;
}

CrashReportSender::Body CrashReportSender::makeBody(
    const QString& reportFileName, const QByteArray& report, const QVariantMap& eventFacts)
{
    // Starts from the caller's facts and inserts the report's own keys over them, so a fact named
    // "level" or "platform" is replaced.
    QVariantMap event = eventFacts;
    event.insert(QStringLiteral("event_id"), QUuid::createUuid().toString(QUuid::Id128));
    event.insert(QStringLiteral("timestamp"), reportTime(reportFileName, {}).toString(Qt::ISODate));
    event.insert(QStringLiteral("platform"), QStringLiteral("native"));
    event.insert(QStringLiteral("level"), QStringLiteral("fatal"));
    event.insert(QStringLiteral("report_file"), reportFileName);
    const QMResult<nlohmann::json> eventJSON = qm_LenientJSONFromVariant(event);
    // If the facts cannot be turned into JSON, the event part is an empty object and the report
    // itself still goes out.
    const QByteArray json = qm_CompactJSONText(eventJSON ? *eventJSON : nlohmann::json::object());

    QByteArray boundary;
    // The boundary must not occur inside either part, or the receiver would split the body there;
    // a new one is drawn until neither contains it.
    do {
        boundary = "qm-crash-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    } while (report.contains(boundary) || json.contains(boundary));

    QByteArray data;
    data += "--" + boundary + "\r\n";
    data += "Content-Disposition: form-data; name=\"event\"\r\n";
    data += "Content-Type: application/json\r\n\r\n";
    data += json + "\r\n";
    data += "--" + boundary + "\r\n";
    data += "Content-Disposition: form-data; name=\"report\"; filename=\"" + quotedFileName(reportFileName) + "\"\r\n";
    data += "Content-Type: text/plain\r\n\r\n";
    // In multipart bodies the line break before a delimiter belongs to the delimiter, so the
    // report's bytes arrive unchanged.
    data += report + "\r\n";
    data += "--" + boundary + "--\r\n";
    return { "multipart/form-data; boundary=" + boundary, data };
}

// A file that cannot be read or is refused is skipped, while a transport failure ends the loop, as
// later requests would likely meet it too. With three reports answered 200, 500 and 200 it returns
// 2 and the second file stays; if the second request gets no answer, it returns 1 and two files
// stay.
int CrashReportSender::sendPendingReports(const QString& directory, const QVariantMap& eventFacts)
{
    int sent = 0;
    for (const QString& path : pendingReports(directory)) {
        const QMResult<QByteArray> report = AtomicFile::read(path);
        if (!report) {
            QMLogWarn("Unable to read crash report %@: %@", path, report.error().description());
            continue;
        }
        const Body body = makeBody(QFileInfo(path).fileName(), *report, eventFacts);
        QMHTTPRequest request;
        request.method = "POST";
        request.url = m_dsn.reportURL;
        request.timeout = m_timeout;
        request.headers
            = { { "Content-Type", body.contentType }, { "X-Quillmark-Crash-Key", m_dsn.publicKey.toLatin1() } };
        request.body = body.data;
        const QMResult<QMHTTPResponse> response = m_client->send(request);
        if (!response) {
            QMLogWarn("Crash reports could not be sent: %@", response.error().description());
            break;
        }
        if (!response->isSuccess()) {
            QMLogWarn(
                "The crash-report service refused %@ with status %d", QFileInfo(path).fileName(), response->statusCode);
            continue;
        }
        if (!QFile::remove(path))
            QMLogWarn("Unable to remove the sent crash report %@", path);
        ++sent;
    }
    return sent;
}

} // namespace platform

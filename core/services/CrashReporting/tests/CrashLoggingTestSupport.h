#pragma once
// A data provider with settable answers and the events a fake crash-report
// service on 127.0.0.1 received.

#include "core/services/CrashReporting/CrashLoggingDataProvider.h"
#include "core/model/HTTP/tests/FakeHTTPServer.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <mutex>

namespace crashlogging_test {

inline const QString kReportKey = QStringLiteral("0123456789abcdef0123456789ABCDEF");

inline QString dsnFor(const QUrl& base)
{
    return QStringLiteral("http://%1@127.0.0.1:%2/42").arg(kReportKey).arg(base.port());
}

class TestProvider : public CrashLoggingDataProvider {
public:
    QString reportingDSN() const override
    {
        std::lock_guard lock(mutex);
        return dsn;
    }
    bool userDidOptOut() const override { return optedOut.load(); }
    QString environmentName() const override { return QStringLiteral("release"); }
    QString releaseName() const override { return QStringLiteral("com.example.test@1.0+7"); }
    std::optional<PathlogUser> crashReportUser() const override
    {
        std::lock_guard lock(mutex);
        return user;
    }
    QVariantMap additionalUserData() const override
    {
        std::lock_guard lock(mutex);
        return extra;
    }
    PerformanceTracking performanceTracking() const override
    {
        std::lock_guard lock(mutex);
        return tracking;
    }

    mutable std::mutex mutex;
    QString dsn;
    std::atomic<bool> optedOut { false };
    std::optional<PathlogUser> user;
    QVariantMap extra;
    PerformanceTracking tracking;
};

// The named parts of a multipart/form-data body.
inline QMap<QByteArray, QByteArray> multipartParts(const testsupport::FakeHTTPRequest& request)
{
    QMap<QByteArray, QByteArray> parts;
    const QByteArray type = request.headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    const QByteArray delimiter = "--" + type.mid(at + 9);
    qsizetype position = request.body.indexOf(delimiter);
    while (position >= 0) {
        const qsizetype start = position + delimiter.size();
        if (request.body.mid(start, 2) == "--")
            break;
        const qsizetype next = request.body.indexOf(delimiter, start);
        if (next < 0)
            break;
        const QByteArray part = request.body.mid(start + 2, next - start - 4);
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        const QByteArray headers = part.left(headerEnd);
        const qsizetype nameAt = headers.indexOf("name=\"");
        const QByteArray name = headers.mid(nameAt + 6, headers.indexOf('"', nameAt + 6) - nameAt - 6);
        parts.insert(name, part.mid(headerEnd + 4));
        position = next;
    }
    return parts;
}

inline QJsonObject eventOf(const testsupport::FakeHTTPRequest& request)
{
    return QJsonDocument::fromJson(multipartParts(request).value("event")).object();
}

} // namespace crashlogging_test

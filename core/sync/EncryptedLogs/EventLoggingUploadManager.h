#pragma once
// One upload of an envelope: POST of the file's bytes to the data source's
// upload URL with the headers "log-uuid" (the log's uuid) and
// "Authorization" (the upload token, verbatim), 60 seconds without progress
// at most. A status from 200 to 299 is success; any other is an httpError
// with the reply's "error" and "message" when it is that JSON object, else
// with the status's reason phrase and the reply as text.

#include "qmcoresync_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/sync/EncryptedLogs/EventLoggingProtocols.h"

#include <QByteArray>

#include <functional>
#include <memory>

// Sends one request and turns the reply into success (its body) or an
// error.
class QMCORESYNC_EXPORT EventLoggingNetworkService {
public:
    explicit EventLoggingNetworkService(std::shared_ptr<QMHTTPClient> http)
        : m_http(std::move(http))
    {
    }

    QMResult<QByteArray> transferFile(QMHTTPRequest request, const QString& filePath) const;

private:
    std::shared_ptr<QMHTTPClient> m_http;
};

class QMCORESYNC_EXPORT EventLoggingUploadManager {
public:
    EventLoggingUploadManager(
        EventLoggingDataSource& dataSource, EventLoggingDelegate& delegate, EventLoggingNetworkService networkService)
        : m_dataSource(dataSource)
        , m_delegate(delegate)
        , m_networkService(std::move(networkService))
    {
    }

    // Uploads the envelope `envelope`. The completion runs before the
    // delegate hears of the outcome (uploadFailed or didFinishUploadingLog);
    // a refusal by the delegate tells it uploadCancelledByDelegate and fails
    // with cancelledByDelegate, a missing envelope fails with fileMissing.
    void sendLogFile(const LogFile& envelope, const std::function<void(const QMStatus&)>& completion) const;

private:
    EventLoggingDataSource& m_dataSource;
    EventLoggingDelegate& m_delegate;
    EventLoggingNetworkService m_networkService;
};

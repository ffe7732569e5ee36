/*
 * Seals log files into a queue folder and uploads them one at a time. enqueueLogForUpload does the
 * reading, sealing and writing on the caller's thread, then hands the log and the sealed file's
 * path to a serial queue, where upload posts the bytes and deletes the file. The delegate
 * therefore hears of queuing on the caller's thread and of the later stages on the queue. The
 * default endpoint is shared by the whole process and guarded by one mutex.
 */
#include "QMCore/EncryptedLogs/EventLogging.h"

#include "QMCore/Configuration/QMNetworkHTTPClient.h"
#include "QMCore/EncryptedLogs/LogFileSealing.h"
#include "QMCore/Logging/QMLog.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Container.h"

#include <QDir>
#include <QFile>

#include <mutex>

namespace {

std::mutex& endpointMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to the shared URL, so callers must hold endpointMutex() for as long as
// they use it.
QUrl& endpoint()
{
    static QUrl url;
    return url;
}

// The text is inserted last and so replaces a description already present in `extra`.
QMError serviceError(int code, const QString& text, QVariantMap extra = {})
{
    extra.insert(QMLocalizedDescriptionKey, text);
    return QMError(EventLoggingErrorDomain, code, extra);
}

} // namespace

struct EventLogging::Queue {
    platform::DispatchQueue serial = platform::DispatchQueue::serial(QStringLiteral("com.quillmark.encrypted-logs"));
};

QUrl EventLoggingDataSource::logUploadURL() const
{
    return EventLogging::defaultLogUploadURL();
}

// Without a container root the URL is empty, its local path is too, and enqueueLogForUpload then
// fails with EventLoggingQueueUnavailable.
QUrl EventLoggingDataSource::logUploadQueueStorageURL() const
{
    QMResult<QString> root = platform::Container::root();
    return root ? QUrl::fromLocalFile(QDir(*root).filePath(QStringLiteral("EncryptedLogQueue"))) : QUrl();
}

std::optional<QUrl> EventLoggingDataSource::logFilePath(int, const QDateTime&) const
{
    return std::nullopt;
}

void EventLoggingDelegate::logError(const QMError& error, const QVariantMap&)
{
    QMLogError("EventLogging: %@", error.description());
}

QUrl EventLogging::defaultLogUploadURL()
{
    std::lock_guard lock(endpointMutex());
    return endpoint();
}

void EventLogging::setDefaultLogUploadURL(const QUrl& url)
{
    std::lock_guard lock(endpointMutex());
    endpoint() = url;
}

// Creation goes through a shared_ptr because enqueueLogForUpload calls shared_from_this(), which
// throws on an object that no shared_ptr owns.
std::shared_ptr<EventLogging> EventLogging::create(EventLoggingDataSource& dataSource, EventLoggingDelegate& delegate,
                                                   std::shared_ptr<QMHTTPClient> http)
{
    if (!http)
        http = std::make_shared<QMNetworkHTTPClient>();
    return std::make_shared<EventLogging>(Passkey {}, dataSource, delegate, std::move(http));
}

EventLogging::EventLogging(Passkey, EventLoggingDataSource& dataSource, EventLoggingDelegate& delegate,
                           std::shared_ptr<QMHTTPClient> http)
    : m_dataSource(dataSource), m_delegate(delegate), m_http(std::move(http)), m_queue(std::make_shared<Queue>())
{
}

QMStatus EventLogging::enqueueLogForUpload(const LogFile& log)
{
    QFile source(log.url.toLocalFile());
    if (!log.url.isLocalFile() || !source.open(QIODevice::ReadOnly)) {
        return serviceError(EventLoggingUnreadableLogFile,
                            QStringLiteral("The log file cannot be read: ") + source.errorString(),
                            {{QMFilePathErrorKey, log.url.toLocalFile()}});
    }
    const QByteArray key = QByteArray::fromBase64(m_dataSource.loggingEncryptionKey().toLatin1(),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    // Also catches malformed Base64, for which the decoder returns an empty array. A 32-byte key
    // is 44 characters of Base64 with its padding.
    if (key.size() != 32)
        return serviceError(EventLoggingInvalidEncryptionKey,
                            QStringLiteral("The log encryption key is not Base64 text of a 32-byte key."));
    QMResult<QByteArray> sealed = sealLogData(source.readAll(), key);
    if (!sealed)
        return sealed.error();

    const QString folder = m_dataSource.logUploadQueueStorageURL().toLocalFile();
    const QString sealedPath = QDir(folder).filePath(log.uuid + QStringLiteral(".log"));
    QFile queued(sealedPath);
    // The checks run left to right, so no folder or file is created for an empty folder path, an
    // empty uuid or one with a slash, which would name a place outside the folder. NewOnly refuses
    // an existing file: a second log with the same uuid fails while the first is still queued.
    if (folder.isEmpty() || log.uuid.isEmpty() || log.uuid.contains(QLatin1Char('/')) || !QDir().mkpath(folder) ||
        !queued.open(QIODevice::WriteOnly | QIODevice::NewOnly) || queued.write(*sealed) != sealed->size() ||
        !queued.flush()) {
        return serviceError(EventLoggingQueueUnavailable,
                            QStringLiteral("The log cannot be added to the upload queue: ") + queued.errorString(),
                            {{QMFilePathErrorKey, sealedPath}});
    }
    // The upload opens the file again by its path, so the contents must be written out and the
    // file closed before the block is queued.
    queued.close();

    // Told before the block is queued, so that this call always comes ahead of
    // didStartUploadingLog.
    m_delegate.didQueueLogForUpload(log);
    std::shared_ptr<EventLogging> self = shared_from_this();
    m_queue->serial.async([self, log, sealedPath] { self->upload(log, sealedPath); });
    return {};
}

void EventLogging::upload(const LogFile& log, const QString& sealedPath)
{
    // Asked when the log's turn comes, not when it is queued, so a changed answer also affects
    // logs already waiting.
    if (!m_delegate.shouldUploadLogFiles()) {
        QFile::remove(sealedPath);
        m_delegate.uploadCancelledByDelegate(log);
        return;
    }
    m_delegate.didStartUploadingLog(log);

    const QUrl url = m_dataSource.logUploadURL();
    QFile sealed(sealedPath);
    std::optional<QMError> error;
    if (!url.isValid() || url.isEmpty()) {
        error = serviceError(EventLoggingNoUploadEndpoint, QStringLiteral("No log upload endpoint is configured."));
    } else if (!sealed.open(QIODevice::ReadOnly)) {
        error = serviceError(EventLoggingUnreadableLogFile,
                             QStringLiteral("The queued log cannot be read: ") + sealed.errorString());
    } else {
        const QMHTTPHeaders headers {
            {"Content-Type", "application/octet-stream"},
            {"Authorization", "Bearer " + m_dataSource.loggingAuthenticationToken().toUtf8()},
            {"Log-UUID", log.uuid.toUtf8()},
        };
        // The call returns the response itself, so the next log waits until this one is done. A
        // transport error is passed on as it is, while a status such as 503 becomes
        // EventLoggingUploadRejected with 503 under "statusCode".
        QMResult<QMHTTPResponse> response = m_http->post(url, headers, sealed.readAll());
        if (!response)
            error = response.error();
        else if (!response->isSuccess())
            error = serviceError(EventLoggingUploadRejected,
                                 QStringLiteral("The log upload was rejected with status %1.").arg(response->statusCode),
                                 {{QStringLiteral("statusCode"), response->statusCode}});
    }
    sealed.close();
    // The sealed file goes whether the upload worked or not, and before the delegate hears the
    // outcome.
    QFile::remove(sealedPath);
    if (error)
        m_delegate.uploadFailed(*error, log);
    else
        m_delegate.didFinishUploadingLog(log);
}

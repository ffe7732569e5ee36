// The encrypted-log host's defaults: the data source's upload URL, queue storage and log path, the
// delegate, and upload errors.
#include "core/sync/EncryptedLogs/EventLoggingProtocols.h"

#include "core/model/ClientConfiguration/Secrets.h"
#include "core/foundation/Localization/QMLocalizedString.h"

#include <QDir>
#include <QStandardPaths>

#include <mutex>

namespace {

// Both function-local statics are built on first use, which C++ makes thread-safe, so a logger can
// be installed even during another unit's static initialisation.
std::mutex& defaultErrorLoggerMutex()
{
    static std::mutex mutex;
    return mutex;
}

EventLoggingDefaultErrorLogger& defaultErrorLogger()
{
    static EventLoggingDefaultErrorLogger logger;
    return logger;
}

} // namespace

// Replaces the previous logger for all delegates that keep the default logError. An empty function
// switches reporting off. A call that copied the old logger beforehand may still run it after this
// returns.
void setEventLoggingDefaultErrorLogger(EventLoggingDefaultErrorLogger logger)
{
    std::lock_guard lock(defaultErrorLoggerMutex());
    defaultErrorLogger() = std::move(logger);
}

void EventLoggingDelegate::logError(const QMError& error, const QVariantMap& userInfo)
{
    // The logger is copied under the lock and called outside it, so a slow logger blocks nobody
    // and one that installs another logger does not deadlock on the non-recursive mutex.
    EventLoggingDefaultErrorLogger logger;
    {
        std::lock_guard lock(defaultErrorLoggerMutex());
        logger = defaultErrorLogger();
    }
    // Calling an empty std::function would throw, so with no logger installed the error is
    // dropped.
    if (logger)
        logger(error, userInfo);
}

QMError eventLoggingHTTPError(const QString& description, const QString& reason, int status)
{
    // The HTTP status itself becomes the error code, so a 404 reply gives code 404 in the upload
    // error domain.
    return QMError(EventLoggingFileUploadErrorDomain, QMHTTPStatusCode(status),
        { { QMLocalizedDescriptionKey, description }, { EventLoggingFailureReasonKey, reason } });
}

QMError eventLoggingFileMissingError()
{
    return QMError::withDescription(EventLoggingFileUploadErrorDomain, EventLoggingFileMissing,
        QMCoreLocalizedString(QStringLiteral("File not found"),
            QStringLiteral("A message indicating that a file queued for upload could not be found")));
}

QMError eventLoggingCancelledByDelegateError()
{
    return QMError::withDescription(EventLoggingFileUploadErrorDomain, EventLoggingCancelledByDelegate,
        QMCoreLocalizedString(QStringLiteral("System Cancelled Upload"),
            QStringLiteral("A message indicating that a file queued for upload was cancelled by the system")));
}

QUrl EventLoggingDataSource::defaultLogUploadURL()
{
    const QString service = Secrets::encryptedLoggingServiceURL();
    if (service.isEmpty())
        return {};
    QUrl url(service);
    // QUrl accepts plain words as a relative path, so the host is checked too; a setting without
    // one gives an empty URL, just like a missing setting.
    if (!url.isValid() || url.host().isEmpty())
        return {};
    // Replaces whatever path the setting had: one ending in "/api" loses that part.
    url.setPath(QStringLiteral("/rest/v1.1/encrypted-logging"));
    return url;
}

QUrl EventLoggingDataSource::logUploadURL() const
{
    return defaultLogUploadURL();
}

QUrl EventLoggingDataSource::logUploadQueueStorageURL() const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QUrl::fromLocalFile(QDir(documents).filePath(QStringLiteral("log-upload-queue")));
}

std::optional<QUrl> EventLoggingDataSource::logFilePath(EventLoggingErrorType, const QDateTime&) const
{
    return std::nullopt;
}

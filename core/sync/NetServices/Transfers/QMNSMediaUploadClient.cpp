// The media upload client: the PUT of each file to object storage with its headers, and its
// completed response.
#include "core/sync/NetServices/Transfers/QMNSMediaUploadClient.h"

#include "core/sync/Encryption/QMDataDigests.h"
#include "platform/foundation/Archives/QMBase64.h"
#include "core/model/SyncRecords/QMSyncError.h"
#include "core/model/SyncRecords/QMSyncLog.h"
#include "core/sync/WebClient/QMWebClient.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Builds the PUT of one media file, starts it, and clears up the temporary copy afterwards.
// taskForRequest() asks the delegate whether to go ahead and then for the file, stores the answer
// on the request, and hands the finished PUT and the file's path to the session.
// responseForCompletedTask() reads the stored contents back to learn which file to delete, so the
// request object carries the state between the two ends. The delegate is held weakly, and once it
// is gone no further upload is started.
constexpr std::chrono::seconds kMediaUploadTimeout { 900 };

// The base URL with one more path component.
QUrl appendingMediaPathComponent(QUrl base, const QString& component)
{
    // Read in encoded form so that escapes already in the base, such as %2F, keep their meaning
    // when the path is set again. Bases ending in "/media" and "/media/" both give
    // "/media/v2-a-b-c" for the component "v2-a-b-c".
    QString path = base.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    // StrictMode takes the text as already encoded; it does not repair stray percent signs.
    base.setPath(path + QMPathSegment(component), QUrl::StrictMode);
    return base;
}

} // namespace

// The base gets a copy of the delegate because it is initialised before the members. Moving the
// pointer there would leave m_uploadDelegate empty, and uploads would then be skipped.
QMNSMediaUploadClient::QMNSMediaUploadClient(Passkey, QMURLSessionConfiguration configuration,
    std::shared_ptr<QMWebClient> webClient, std::weak_ptr<QMNSMediaUploadClientDelegate> delegate,
    std::shared_ptr<platform::OperationQueue> delegateQueue, QUrl mediaUploadEndpoint, Options options)
    : QMNSMediaClient(
        std::move(configuration), std::move(webClient), delegate, std::move(delegateQueue), std::move(options))
    , m_mediaUploadEndpoint(std::move(mediaUploadEndpoint))
    , m_uploadDelegate(std::move(delegate))
{
}

std::shared_ptr<QMNSMediaUploadClient> QMNSMediaUploadClient::create(const QMURLSessionConfiguration& configuration,
    std::shared_ptr<QMWebClient> webClient, std::weak_ptr<QMNSMediaUploadClientDelegate> delegate,
    std::shared_ptr<platform::OperationQueue> delegateQueue, const QUrl& mediaUploadEndpoint, Options options)
{
    if (!webClient) {
        QMLogError("Invalid parameter not satisfying: %@", "webClient");
        return nullptr;
    }
    // A URL without a scheme, such as "storage/media", is valid to QUrl but relative, so it needs
    // the second test. The endpoint must stand alone because it is the fallback for requests
    // without a base URL.
    if (!mediaUploadEndpoint.isValid() || mediaUploadEndpoint.isRelative()) {
        QMLogError("Invalid parameter not satisfying: %@", "endpoint");
        return nullptr;
    }
    auto client = std::make_shared<QMNSMediaUploadClient>(Passkey(), configuration, std::move(webClient),
        std::move(delegate), std::move(delegateQueue), mediaUploadEndpoint, std::move(options));
    client->startSessionClient();
    return client;
}

std::optional<QMHTTPRequest> QMNSMediaUploadClient::urlRequest(
    const QMNSMediaUploadClientRequest& request, const QMMediaUploadContents& contents) const
{
    const std::optional<QByteArray> digest = dataWithHexString(contents.md5());
    // Hexadecimal text of the wrong length is refused as well: an MD5 is 16 bytes, so 32 digits
    // are needed.
    if (!digest || digest->size() != 16)
        return std::nullopt;
    const QUrl base = request.syncUploadBaseUrl().value_or(m_mediaUploadEndpoint);
    QMHTTPRequest http;
    http.method = "PUT";
    // The three-argument arg() fills the places in one pass, so an ID that itself contains "%2" is
    // not expanded again.
    http.url = appendingMediaPathComponent(
        base, QStringLiteral("v2-%1-%2-%3").arg(request.journalID(), request.entryID(), request.momentID()));
    // A background session keeps its own time-outs.
    http.timeout = sessionConfiguration().isBackground()
        ? std::chrono::milliseconds(qint64(sessionConfiguration().timeoutIntervalForRequest * 1000))
        : std::chrono::milliseconds(kMediaUploadTimeout);
    // The MD5 goes out in two forms: the hexadecimal text as metadata, and the base64 of its 16
    // raw bytes (24 characters) in Content-MD5, as HTTP defines that header.
    http.headers = {
        { "Content-Type", contents.contentType().toUtf8() },
        { "x-amz-meta-entry-id", request.entryID().toUtf8() },
        { "x-amz-meta-journal-id", request.journalID().toUtf8() },
        { "x-amz-meta-moment-id", request.momentID().toUtf8() },
        { "x-amz-meta-md5", contents.md5().toUtf8() },
        { "Content-MD5", QMBase64Encode(*digest) },
        { "x-amz-acl", "bucket-owner-full-control" },
        { "x-amz-server-side-encryption", "AES256" },
    };
    return http;
}

QMNSSessionTaskResult QMNSMediaUploadClient::taskForRequest(
    const std::shared_ptr<QMNSMediaClientRequest>& request, QMURLSession& session)
{
    // Unlike the download client, a request of another kind ends the process here, so upload is
    // not null below.
    auto upload = std::dynamic_pointer_cast<QMNSMediaUploadClientRequest>(request);
    if (!upload)
        qFatal("Expected subclass %s, got %s", "QMNSMediaUploadClientRequest", qPrintable(request->className()));
    // The locked pointer keeps the delegate alive across both calls to it.
    const std::shared_ptr<QMNSMediaUploadClientDelegate> uploadDelegate = m_uploadDelegate.lock();
    // A vanished delegate counts as a refusal: the result has neither task nor error, which tells
    // a skipped upload from a failed one.
    if (!uploadDelegate || !uploadDelegate->mediaClientShouldStartRequest(*this, request)) {
        QMSyncEngineLogVerbose(
            "MEDIA UPLOAD - Skipping upload of %@ because we were told it should not start", upload->momentID());
        return {};
    }
    QMResult<QMMediaUploadContents> contents = uploadDelegate->contentsForUploadRequest(*upload);
    if (!contents) {
        QMSyncEngineLogWarn("Error preparing media upload contents for %@: %@", upload->absoluteIdentifier(),
            contents.error().description());
        return { nullptr, contents.error() };
    }
    // responseForCompletedTask() finds the file to delete through this, and encode() archives it
    // with the request.
    upload->setUploadContents(*contents);
    const std::optional<QMHTTPRequest> http = urlRequest(*upload, *contents);
    if (!http) {
        QMSyncEngineLogWarn("Unable to create url request for upload.");
        QMSyncEngineLogWarn("Exception when creating task - %@", QStringLiteral("no URL request"));
        return { nullptr, QMSyncErrorMake(QMSyncError::undefinedClientError) };
    }
    QMResult<QMURLSessionTaskPtr> task = session.uploadTask(*http, contents->sourcePath());
    if (!task) {
        QMSyncEngineLogWarn("Exception when creating task - %@", task.error().description());
        // The session's own error goes to the log; the caller gets the general client error.
        return { nullptr, QMSyncErrorMake(QMSyncError::undefinedClientError) };
    }
    QMSyncEngineLogInfo("MEDIA UPLOAD - Uploading media for %@/%@", upload->entryID(), upload->momentID());
    return { *task, std::nullopt };
}

std::shared_ptr<QMNSMediaClientResponse> QMNSMediaUploadClient::responseForCompletedTask(
    const QMURLSessionTaskPtr& task, const std::shared_ptr<QMNSMediaClientRequest>& request,
    const std::optional<QMError>& error)
{
    // The error is not consulted, so the temporary copy goes after a failed upload too. A failed
    // removal is logged and does not change the response.
    if (auto upload = std::dynamic_pointer_cast<QMNSMediaUploadClientRequest>(request)) {
        const std::optional<QMMediaUploadContents> contents = upload->uploadContents();
        if (contents && contents->deleteAfterUpload()) {
            const QFileInfo file(contents->sourcePath());
            // A file that is already gone is no cause for a warning, and a directory is left
            // alone.
            if (file.exists() && !file.isDir()) {
                QFile copy(contents->sourcePath());
                if (!copy.remove())
                    QMSyncEngineLogWarn("Unable to clean up temporary file after media upload: %@", copy.errorString());
            }
        }
    }
    return QMNSMediaClient::responseForCompletedTask(task, request, error);
}

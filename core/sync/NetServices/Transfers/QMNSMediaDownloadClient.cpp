// The media download client: one download task per request into a temporary file, and reading the
// completed task's response.
#include "core/sync/NetServices/Transfers/QMNSMediaDownloadClient.h"

#include "core/foundation/Logging/QMLog.h"

#include "core/sync/NetServices/Sessions/QMURLSession.h"
#include "core/sync/WebClient/QMHTTPResponseParser.h"
#include "core/sync/WebClient/QMWebClient.h"

#include <QFile>
#include <QFileInfo>

// Turns a download request into a session download task, and the finished task into a response
// with the file's path, an error, or both. create() checks its input, builds the client and starts
// its session. taskForRequest() then supplies the task, and responseForCompletedTask() reads the
// file and reply which that task reports. The file on disk is the link between the two ends: its
// body serves as the media on success and as a possible error document on failure.
QMNSMediaDownloadClient::QMNSMediaDownloadClient(Passkey, QMURLSessionConfiguration configuration,
    std::shared_ptr<QMWebClient> webClient, std::weak_ptr<QMNSMediaClientDelegate> delegate,
    std::shared_ptr<platform::OperationQueue> delegateQueue, Options options)
    : QMNSMediaClient(std::move(configuration), std::move(webClient), std::move(delegate), std::move(delegateQueue),
        std::move(options))
{
}

std::shared_ptr<QMNSMediaDownloadClient> QMNSMediaDownloadClient::create(const QMURLSessionConfiguration& configuration,
    std::shared_ptr<QMWebClient> webClient, std::weak_ptr<QMNSMediaClientDelegate> delegate,
    std::shared_ptr<platform::OperationQueue> delegateQueue, Options options)
{
    if (!webClient) {
        QMLogError("Invalid parameter not satisfying: %@", "webClient");
        return nullptr;
    }
    // make_shared needs a public constructor; the private Passkey type keeps outside code from
    // calling it, so clients come from here.
    auto client = std::make_shared<QMNSMediaDownloadClient>(Passkey(), configuration, std::move(webClient),
        std::move(delegate), std::move(delegateQueue), std::move(options));
    // Called on the finished object, because virtual calls made from the base constructor would
    // not reach this class's overrides.
    client->startSessionClient();
    return client;
}

QMNSSessionTaskResult QMNSMediaDownloadClient::taskForRequest(
    const std::shared_ptr<QMNSMediaClientRequest>& request, QMURLSession& session)
{
    auto download = std::dynamic_pointer_cast<QMNSMediaDownloadClientRequest>(request);
    // A request of another kind gives an empty result, with neither task nor error.
    if (!download)
        return {};
    // An empty journal ID is passed on as no ID at all, not as an empty string.
    const std::optional<QMURLRequest> built = webClient()->requestForMedia(
        download->remoteFileHash, download->journalID.isEmpty() ? std::nullopt : std::optional(download->journalID));
    if (!built)
        return {};
    return { session.downloadTask(QMHTTPRequestForURLRequest(*built)), std::nullopt };
}

std::shared_ptr<QMNSMediaClientResponse> QMNSMediaDownloadClient::responseForCompletedTask(
    const QMURLSessionTaskPtr& task, const std::shared_ptr<QMNSMediaClientRequest>&,
    const std::optional<QMError>& error)
{
    auto response = std::make_shared<QMNSMediaDownloadClientResponse>();
    std::optional<QMError> reported = error;
    // Without a task both the path and the reply stay empty, so the parsing below is skipped and
    // the caller's error is reported unchanged.
    const QString downloaded = task ? task->clientDownloadPath() : QString();
    const std::optional<QMHTTPResponse> http = task ? task->response() : std::nullopt;
    // The body of a failed download is the server's reply: its error
    // document names the failure better than the status alone.
    if (error && http && !downloaded.isEmpty() && QFileInfo(downloaded).size() <= maximumErrorDocumentBytes) {
        // QFileInfo gives size 0 for a missing file, which passes the size test; open() then fails
        // and the original error stands.
        QFile file(downloaded);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray body = file.readAll();
            QMURLResponse urlResponse;
            urlResponse.url = task->originalRequest().url;
            urlResponse.statusCode = http->statusCode;
            urlResponse.headerFields = http->headers;
            const QMURLRequest sent = QMURLRequestForHTTPRequest(task->originalRequest());
            QMError parsed;
            // The parsed value is ignored, since just the error matters here. An empty domain
            // means that the parser named none, and the original error is kept.
            QMWebResponseParser::sharedParser().parseResponse(
                &urlResponse, body, sent, &parsed, webClient()->baseURL());
            if (!parsed.domain().isEmpty())
                reported = parsed;
        }
    }
    fillResponse(*response, task, reported);
    // Set for failed downloads too, provided that the file is on disk at this moment.
    if (!downloaded.isEmpty() && QFileInfo::exists(downloaded))
        response->downloadedFilePath = downloaded;
    return response;
}

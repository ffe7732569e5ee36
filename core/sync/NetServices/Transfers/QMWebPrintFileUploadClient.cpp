// Uploading a print order's rendered files: one PUT per file to its given URL, with progress and
// errors.
#include "core/sync/NetServices/Transfers/QMWebPrintFileUploadClient.h"

#include "core/sync/WebClient/QMHTTPErrors.h"
#include "core/sync/WebClient/QMNetwork.h"

#include "platform/dispatch/OperationQueue.h"

#include <QUrl>

#include <chrono>

namespace {

// Enough of a storage refusal to explain it; the rest is dropped.
constexpr qsizetype replyCap = 64 * 1024;

// A print body may be hundreds of megabytes on a slow line: the whole
// upload may take this long before it counts as failed.
constexpr double uploadTimeoutSeconds = 4 * 60 * 60;

std::shared_ptr<platform::OperationQueue> mainQueue()
{
    return std::shared_ptr<platform::OperationQueue>(&platform::OperationQueue::main(), [](auto*) {});
}

QMError unsupportedDestination(const QString& destination, const QString& why)
{
    return QMError(NSURLErrorDomain, QMURLErrorUnsupportedURL,
        { { QMLocalizedDescriptionKey, QStringLiteral("The print file cannot be sent there: %1.").arg(why) },
            { QMURLErrorFailingURLStringErrorKey, destination } });
}

} // namespace

std::shared_ptr<QMWebPrintFileUploadClient> QMWebPrintFileUploadClient::create(
    const QString& identifier, Options options)
{
    auto client = std::make_shared<QMWebPrintFileUploadClient>(Passkey(), identifier);
    // Uploads end with the process: a later one has no completion to give
    // a finished upload to, so the session keeps no task table.
    QMURLSessionConfiguration configuration = QMURLSessionConfiguration::defaultConfiguration();
    configuration.additionalCACertificates = std::move(options.additionalCACertificates);
    configuration.timeoutIntervalForRequest = uploadTimeoutSeconds;
    const QMURLSession::Factory make = options.sessionFactory ? options.sessionFactory : QMURLSession::create;
    client->m_session = make(configuration, client, mainQueue());
    return client;
}

QMWebPrintFileUploadClient::QMWebPrintFileUploadClient(Passkey, QString identifier)
    : m_identifier(std::move(identifier))
{
}

QMWebPrintFileUploadClient::~QMWebPrintFileUploadClient()
{
    // The session's callbacks find no delegate from here on.
    if (m_session)
        m_session->invalidateAndCancel();
}

std::shared_ptr<QMNSProgress> QMWebPrintFileUploadClient::createProgress()
{
    m_progress = std::make_shared<QMNSProgress>(100);
    return m_progress;
}

std::optional<QMError> QMWebPrintFileUploadClient::destinationError(const QString& destination)
{
    const QUrl url(destination, QUrl::StrictMode);
    if (destination.isEmpty() || !url.isValid())
        return unsupportedDestination(destination, QStringLiteral("the address is not a URL"));
    if (url.scheme() != QStringLiteral("https"))
        return unsupportedDestination(destination, QStringLiteral("only https addresses are used"));
    if (url.host().isEmpty())
        return unsupportedDestination(destination, QStringLiteral("the address names no host"));
    if (!url.userInfo().isEmpty())
        return unsupportedDestination(destination, QStringLiteral("the address carries credentials"));
    return std::nullopt;
}

void QMWebPrintFileUploadClient::completeLater(Completion completion, QMError error)
{
    // Never from inside the call: a caller's completion may start the next
    // upload.
    if (!completion)
        return;
    platform::OperationQueue::main().addOperation(
        [completion = std::move(completion), error = std::move(error)] { completion(error); });
}

void QMWebPrintFileUploadClient::uploadData(
    const QMWebPrintOrderFile& destination, const QString& localPath, Completion completion)
{
    const QString text = destination.url.value_or(QString());
    if (std::optional<QMError> refused = destinationError(text))
        return completeLater(std::move(completion), *refused);

    QMHTTPRequest request;
    request.method = "PUT";
    request.url = QUrl(text, QUrl::StrictMode);
    request.headers = { { "Connection", "Keep-Alive" }, { "x-amz-acl", "bucket-owner-full-control" } };
    // The session's time-out applies.
    request.timeout = std::chrono::milliseconds(0);
    QMResult<QMURLSessionTaskPtr> made = m_session->uploadTask(request, localPath);
    if (!made)
        return completeLater(std::move(completion), made.error());
    const QMURLSessionTaskPtr task = *made;
    const quint64 identifier = task->taskIdentifier();

    Upload upload;
    upload.completion = std::move(completion);
    // The task's progress moves on the network thread; the client's state
    // lives on the main queue, where the completion will come after it.
    std::weak_ptr<QMWebPrintFileUploadClient> weakSelf = weak_from_this();
    upload.progressObservation = task->progress()->observeFractionCompleted([weakSelf, identifier](double fraction) {
        platform::OperationQueue::main().addOperation([weakSelf, identifier, fraction] {
            if (auto self = weakSelf.lock())
                self->noteFractionSent(identifier, static_cast<float>(fraction));
        });
    });
    m_uploads.insert(identifier, std::move(upload));
    m_fractions.insert(identifier, 0.0f);
    updateProgress();
    task->resume();
}

void QMWebPrintFileUploadClient::cancel()
{
    for (const QMURLSessionTaskPtr& task : m_session->allTasks())
        if (task->kind() == QMURLSessionTask::Kind::upload)
            task->cancel();
}

int QMWebPrintFileUploadClient::overallPercentage(const QList<float>& fractions)
{
    if (fractions.isEmpty())
        return 0;
    float sum = 0;
    for (float fraction : fractions)
        sum += fraction;
    return static_cast<int>(sum / static_cast<float>(fractions.size()) * 100.0f);
}

void QMWebPrintFileUploadClient::noteFractionSent(quint64 taskIdentifier, float fraction)
{
    if (!m_uploads.contains(taskIdentifier))
        return;
    m_fractions.insert(taskIdentifier, fraction);
    updateProgress();
}

void QMWebPrintFileUploadClient::updateProgress()
{
    m_progress->setCompletedUnitCount(overallPercentage(m_fractions.values()));
}

void QMWebPrintFileUploadClient::sessionTaskDidReceiveData(
    QMURLSession&, const QMURLSessionTaskPtr& task, const QByteArray& data)
{
    auto upload = m_uploads.find(task->taskIdentifier());
    if (upload == m_uploads.end() || upload->reply.size() >= replyCap)
        return;
    upload->reply.append(data.left(replyCap - upload->reply.size()));
}

void QMWebPrintFileUploadClient::sessionTaskDidComplete(
    QMURLSession&, const QMURLSessionTaskPtr& task, const std::optional<QMError>& error)
{
    auto found = m_uploads.find(task->taskIdentifier());
    if (found == m_uploads.end())
        return;
    Upload upload = std::move(*found);
    m_uploads.erase(found);

    std::optional<QMError> failure = error;
    if (!failure) {
        const std::optional<QMHTTPResponse> response = task->response();
        if (!response) {
            failure = QMError(QMURLErrorDomain, QMURLErrorBadServerResponse,
                { { QMURLErrorFailingURLStringKey, task->originalRequest().url.toString() } });
        } else if (!response->isSuccess()) {
            QMURLResponse urlResponse;
            urlResponse.url = task->originalRequest().url;
            urlResponse.statusCode = response->statusCode;
            urlResponse.headerFields = response->headers;
            failure = QMHTTPErrorFromResponse(urlResponse, upload.reply);
        }
    }
    // A file the storage took was sent whole, also an empty one whose
    // transfer never told a fraction.
    if (!failure)
        m_fractions.insert(task->taskIdentifier(), 1.0f);
    updateProgress();
    if (m_uploads.isEmpty())
        m_fractions.clear();
    if (upload.completion)
        upload.completion(failure);
}

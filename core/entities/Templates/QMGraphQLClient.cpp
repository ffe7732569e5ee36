// The small GraphQL client: the JSON request body, the POST, reading the answer and its errors on
// the main queue.
#include "core/entities/Templates/QMGraphQLClient.h"

#include "core/model/HTTP/QMHTTPStatus.h"
#include "core/model/HTTP/QMHTTPCallbackClient.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <QHash>
#include <QNetworkReply>

#include <chrono>

namespace {

QMError clientError(QMGraphQLClientErrorCode code, const QString& description)
{
    return QMError::withDescription(QMGraphQLClientErrorDomain, code, description);
}

// The document and the selections are not part of the key, so two operations that share a name and
// variables also share a cached answer: an operation name must stand for one document. Absent
// variables give the bare name, which differs from the key for an empty variables object.
QByteArray cacheKey(const QMGraphQLOperation& operation)
{
    QByteArray key = operation.operationName.toUtf8();
    if (operation.variables)
        key += '\n' + qm_CompactJSONText(*operation.variables);
    return key;
}

} // namespace

struct QMGraphQLClient::Impl {
    // Main thread only. The cache is declared first so that it is still
    // there while the transport's destruction ends its replies.
    QHash<QByteArray, QMGraphQLAnswer> cache;
    // Made on first use.
    std::unique_ptr<QMHTTPCallbackClient> network;

    void send(const QUrl& endpoint, std::chrono::milliseconds deadline, const QMGraphQLOperation& operation,
        Completion completion);
};

QString QMGraphQLAnswer::errorsDescription() const
{
    QStringList messages;
    // An error that is not an object, or has no text message, still adds an empty entry, so the
    // number of entries matches the number of errors: one "Not found" and one without a message
    // read "[Not found, ]".
    for (const nlohmann::json& error : errors) {
        const auto message = error.is_object() ? error.find("message") : error.end();
        messages.append(message != error.end() && message->is_string()
                ? QString::fromStdString(message->get<std::string>())
                : QString());
    }
    return QStringLiteral("[") + messages.join(QStringLiteral(", ")) + QStringLiteral("]");
}

QMGraphQLClient::QMGraphQLClient(QUrl endpoint, std::chrono::milliseconds deadline)
    : m_endpoint(std::move(endpoint))
    , m_deadline(deadline)
    , m_impl(std::make_shared<Impl>())
{
}

QMGraphQLClient::~QMGraphQLClient()
{
    // The transport belongs to the main thread.
    if (m_impl->network && !platform::DispatchQueue::isMainThread()) {
        auto* network = m_impl->network.release();
        platform::DispatchQueue::main().async([network] { delete network; });
    }
}

QByteArray QMGraphQLClient::requestBody(const QMGraphQLOperation& operation)
{
    // The JSON library turns a braced list of pairs that each start with a string into an object,
    // so this is a map with two members and not an array.
    nlohmann::json body {
        { "operationName", operation.operationName.toStdString() },
        { "query", operation.document.toStdString() },
    };
    if (operation.variables)
        body["variables"] = *operation.variables;
    return qm_CompactJSONText(body);
}

QMResult<QMGraphQLAnswer> QMGraphQLClient::answerFromResponse(
    int statusCode, const QByteArray& body, const QList<QMGraphQLField>& selections)
{
    // The status is judged before the body is parsed, so GraphQL errors sent with a status such as
    // 400 are not read; the caller gets only the status number.
    if (!QMHTTPStatusIsSuccess(statusCode))
        return clientError(QMGraphQLClientErrorCode::httpStatus,
            QStringLiteral("The content service answered with HTTP status %1").arg(statusCode));
    QMResult<nlohmann::json> document = qm_ParseJSON(body);
    if (!document || !document->is_object())
        return clientError(QMGraphQLClientErrorCode::unreadableAnswer,
            QStringLiteral("The content service's answer is not a JSON object"));
    nlohmann::json& root = *document;
    QMGraphQLAnswer answer;
    // An "errors" member that is not an array is ignored, and the answer keeps its empty array.
    if (const auto errors = root.find("errors"); errors != root.end() && errors->is_array())
        answer.errors = std::move(*errors);
    const auto data = root.find("data");
    if (data != root.end() && data->is_object()) {
        // Checked before the data is handed on, because the records read non-null fields without
        // looking. One missing field fails the whole answer, even when the service also sent
        // errors that explain it.
        if (const std::optional<QString> missing = validateSelection(*data, selections))
            return clientError(QMGraphQLClientErrorCode::missingNonNullField,
                QStringLiteral("The content service's answer lacks the non-null field ") + *missing);
        answer.data = std::move(*data);
    } else if (data != root.end() && !data->is_null()) {
        return clientError(
            QMGraphQLClientErrorCode::unreadableAnswer, QStringLiteral("The content service's data is not an object"));
    }
    // Missing or null data is not a failure here: the answer goes out with `data` absent, and the
    // caller has to look at `errors`.
    return answer;
}

// All the work is queued to the main queue, since the cache and the transport belong to that
// thread. The endpoint and deadline are copied because the client may be gone when the block runs.
void QMGraphQLClient::fetch(const QMGraphQLOperation& operation, Completion completion)
{
    std::weak_ptr<Impl> weak = m_impl;
    const QUrl endpoint = m_endpoint;
    const std::chrono::milliseconds deadline = m_deadline;
    platform::DispatchQueue::main().async(
        [weak, endpoint, deadline, operation, completion = std::move(completion)]() mutable {
            // The strong reference keeps the cache and transport alive until the block ends, even
            // if the completion destroys the client.
            const std::shared_ptr<Impl> impl = weak.lock();
            if (!impl)
                return;
            if (!endpoint.isValid() || endpoint.isEmpty()) {
                completion(clientError(
                    QMGraphQLClientErrorCode::unavailable, QStringLiteral("The content service is not configured")));
                return;
            }
            const auto cached = impl->cache.constFind(cacheKey(operation));
            if (cached != impl->cache.constEnd()) {
                // Copied out of the cache first, so the completion may use the client freely
                // without disturbing the answer it was given.
                const QMGraphQLAnswer answer = *cached;
                completion(answer);
                return;
            }
            // Requests still under way are not looked for: two equal fetches made before the first
            // answer arrives both go to the service.
            impl->send(endpoint, deadline, operation, std::move(completion));
        });
}

void QMGraphQLClient::Impl::send(const QUrl& endpoint, std::chrono::milliseconds deadline,
    const QMGraphQLOperation& operation, Completion completion)
{
    // Made here and not in the constructor, so that the transport is created on the main thread
    // wherever the client itself was constructed.
    if (!network)
        network = std::make_unique<QMHTTPCallbackClient>();
    QMHTTPRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = endpoint;
    request.headers = { { QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json") },
        { QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json") } };
    request.body = requestBody(operation);
    // The deadline holds however the answer trickles in.
    request.timeout = deadline;
    network->send(request,
        [this, operation, completion = std::move(completion)](
            const QMTransportOutcome& outcome, const QByteArray& body) {
            // Only a response goes on past the switch. Every other kind completes with an error
            // and returns, so one outcome leads to one call of the completion.
            switch (outcome.kind) {
            case QMTransportOutcome::Kind::response:
                break;
            // Reported under Qt's own timeout number, so callers can test for it like any other
            // network error.
            case QMTransportOutcome::Kind::timedOut:
                completion(QMError::withDescription(
                    QMGraphQLClientErrorDomain, QNetworkReply::TimeoutError, outcome.description));
                return;
            case QMTransportOutcome::Kind::tooLarge:
                completion(QMError::withDescription(
                    QMGraphQLClientErrorDomain, QMGraphQLClientErrorCode::replyTooLarge, outcome.description));
                return;
            case QMTransportOutcome::Kind::redirectRefused:
            case QMTransportOutcome::Kind::failed:
                completion(
                    QMError::withDescription(QMGraphQLClientErrorDomain, outcome.networkError, outcome.description));
                return;
            }
            QMResult<QMGraphQLAnswer> result = answerFromResponse(outcome.statusCode, body, operation.selections);
            // Failures and answers without data are not stored, so the next fetch asks again. An
            // answer with both data and errors is stored with its errors. Storing comes before the
            // completion because the result is moved away there, and a repeated fetch made from
            // the completion already finds it.
            if (result && result->data)
                cache.insert(cacheKey(operation), *result);
            completion(std::move(result));
        });
}

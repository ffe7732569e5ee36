#pragma once
// A small GraphQL-over-HTTP client for the content service: POSTs
// {"operationName", "query", "variables"} as JSON to one endpoint through an
// HTTP transport of the main thread, and hands every outcome to the
// caller on the main queue.
//
// An outcome is a failure (QMGraphQLClientErrorDomain: transport errors with
// the QtNetwork error number, QNetworkReply::TimeoutError for a request not
// done within its deadline, a reply past the in-memory cap of QMReplyGuard, an
// HTTP status outside 2xx, a body that is not a JSON object, or an answer
// whose data lacks a field the selection declares non-null) or an answer,
// which may carry data, GraphQL errors or both.
// Answers with data are kept in memory for the life of the client, keyed by
// operation name and variables, and returned without a request the next time.
//
// fetch() may be called from any thread. Outcomes of requests still out
// when the client is destroyed are dropped (their completions never run).

#include "qmcoreentities_export.h"
#include "core/entities/Templates/QMGraphQLSelection.h"

#include "platform/foundation/QMError.h"

#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

enum class QMGraphQLClientErrorCode : int;
inline const QMErrorDomainOf<QMGraphQLClientErrorCode> QMGraphQLClientErrorDomain
    = QStringLiteral("QMGraphQLClientErrorDomain");

// Transport failures carry QNetworkReply's error number (below 1000).
enum class QMGraphQLClientErrorCode : int {
    httpStatus = 1001,
    unreadableAnswer = 1002,
    missingNonNullField = 1003,
    unavailable = 1004,
    replyTooLarge = 1005,
};
template <> inline constexpr bool QMErrorCodeBelongsTo<QNetworkReply::NetworkError, QMGraphQLClientErrorCode> = true;

// A text as a GraphQL variable value: the JSON string of the text itself.
inline nlohmann::json QMGraphQLValue(const QString& text)
{
    return nlohmann::json(text.toStdString());
}

// One operation as the client sends it.
struct QMGraphQLOperation {
    QString operationName;
    QString document;
    // An object; absent: the body carries no "variables" member at all.
    std::optional<nlohmann::json> variables;
    QList<QMGraphQLField> selections;
};

struct QMCOREENTITIES_EXPORT QMGraphQLAnswer {
    // An object; absent when the service sent none (or null).
    std::optional<nlohmann::json> data;
    // An array (empty when the service sent none).
    nlohmann::json errors = nlohmann::json::array();

    // The GraphQL errors' messages, for the log.
    QString errorsDescription() const;
};

class QMCOREENTITIES_EXPORT QMGraphQLClient {
public:
    using Completion = std::function<void(QMResult<QMGraphQLAnswer>)>;

    // `endpoint` is the full URL of the GraphQL endpoint; an invalid or empty
    // URL makes every fetch fail with `unavailable`. `deadline` bounds each
    // request from its start to the end of its answer.
    explicit QMGraphQLClient(QUrl endpoint, std::chrono::milliseconds deadline = std::chrono::seconds(30));
    ~QMGraphQLClient();
    QMGraphQLClient(const QMGraphQLClient&) = delete;
    QMGraphQLClient& operator=(const QMGraphQLClient&) = delete;

    const QUrl& endpoint() const { return m_endpoint; }

    void fetch(const QMGraphQLOperation& operation, Completion completion);

    // The exact request body of `operation`.
    static QByteArray requestBody(const QMGraphQLOperation& operation);
    // Reads one HTTP answer; a failure as described above.
    static QMResult<QMGraphQLAnswer> answerFromResponse(
        int statusCode, const QByteArray& body, const QList<QMGraphQLField>& selections);

private:
    struct Impl;

    QUrl m_endpoint;
    std::chrono::milliseconds m_deadline;
    // Shared with queued blocks, which hold it weakly.
    std::shared_ptr<Impl> m_impl;
};

// Shared-journal endpoints of the web client.
#include "core/sync/WebClient/QMWebClient.h"

#include "platform/foundation/Archives/QMBase64.h"

#include <nlohmann/json.hpp>

// Removes unread markers and posts or lists the comments on an entry. The marker call runs the
// network task itself so that it can report the HTTP status, while the comment calls go through
// execute and share one path helper. Comment content is sent as base64 text in a JSON body.
QMStatus QMWebClient::removeUnreadMarkers(const QStringList& markers, std::optional<int>* statusCode)
{
    nlohmann::json ids = nlohmann::json::array();
    for (const QString& marker : markers)
        ids.push_back(marker.toStdString());
    // DELETE carries its parameters in the query, so the body is given as is.
    const QByteArray body = QByteArray::fromStdString(nlohmann::json { { "ids", ids } }.dump());
    const QMURLRequest request = buildRequest(HTTPMethod::Delete, QStringLiteral("/api/shares/unread-entries"),
        std::nullopt, QMap<QByteArray, QByteArray> { { "Content-Type", "application/json; charset=utf-8" } }, body);
    // Goes straight to the network layer because the status code has to be read from the raw
    // result, before the checks reduce it to bytes or an error.
    const QMDataTaskResult result = network()->data(request);
    // The pointer may be null when the caller has no use for the code. It is written before the
    // checks, so a reply they reject still reports its status; a failed transfer or a non-HTTP
    // response clears it.
    if (statusCode)
        *statusCode = result.response && result.response->isHTTP && !result.error
            ? std::optional(result.response->statusCode)
            : std::nullopt;
    QMResult<QByteArray> checked = QMResponseChecks::passthru(request, result);
    if (!checked)
        return checked.error();
    return {};
}

namespace {

QString entryCommentsPath(const QString& journalID, const QString& entryID)
{
    return QStringLiteral("/api/journals/") + QMPathSegment(journalID) + QStringLiteral("/entries/")
        + QMPathSegment(entryID) + QStringLiteral("/comments");
}

} // namespace

QMResult<QMWebEntryComment> QMWebClient::postEntryComment(
    const QString& journalID, const QString& entryID, const QByteArray& content)
{
    // The content is arbitrary bytes, which a JSON string cannot hold unencoded.
    const QByteArray body
        = QByteArray::fromStdString(nlohmann::json { { "content", QMBase64Encode(content).toStdString() } }.dump());
    return execute<QMWebEntryComment>(
        buildRequest(HTTPMethod::Post, entryCommentsPath(journalID, entryID), std::nullopt, std::nullopt, body),
        QMJSONDecoder::basaltRecordDecoder());
}

QMResult<QList<QMWebEntryComment>> QMWebClient::getEntryComments(const QString& journalID, const QString& entryID)
{
    QMResult<QMWebEntryCommentWrapper> wrapper = execute<QMWebEntryCommentWrapper>(
        buildRequest(HTTPMethod::Get, entryCommentsPath(journalID, entryID) + QLatin1Char('/')),
        QMJSONDecoder::basaltRecordDecoder());
    if (!wrapper)
        return wrapper.error();
    // The explicit move is needed to avoid copying the list, since a member of a local is not
    // moved on return by itself.
    return std::move(wrapper->comments);
}

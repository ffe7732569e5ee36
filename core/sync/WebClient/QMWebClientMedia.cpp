// The media endpoints of the web client.
#include "core/sync/WebClient/QMWebClient.h"

#include "core/model/SyncRecords/Coding/QMJSONDecoding.h"

namespace {

// Uploads media, asks about stored media and builds requests for media and avatars. The
// requestFor... methods only build a request and leave sending it to the caller; the others send
// theirs. uploadMediaData returns its result directly, while the remaining sending calls report
// through a completion.
constexpr double kMediaRequestTimeout = 900;

// The stored media's identifier in the reply of PUT "/api/media".
struct WebObjectWithID {
    static constexpr const char* jsonTypeName = "WebObjectWithID";
    QString id;
    // The decoder fills the struct through this method; only "id" is read from the reply.
    void decodeJSON(QMJSONKeyedDecoder& container) { container.decode("id", id); }
};

} // namespace

QMResult<QString> QMWebClient::uploadMediaData(const QByteArray& bytes, const QString& contentType)
{
    // The bytes are the whole body, without a JSON or form wrapper, so the Content-Type header is
    // what tells the server their format.
    const QMURLRequest request = buildRequest(HTTPMethod::Put, QStringLiteral("/api/media"), std::nullopt,
        QMap<QByteArray, QByteArray> { { "Content-Type", contentType.toUtf8() } }, bytes);
    QMResult<WebObjectWithID> reply = execute<WebObjectWithID>(request, QMJSONDecoder::basaltRecordDecoder());
    if (!reply)
        return reply.error();
    return reply->id;
}

void QMWebClient::unfulfillMediaPromise(const QString& journalID, const QString& entryID, const QString& momentID,
    std::function<void(std::optional<QMError>)> completion)
{
    // The three-argument arg() fills all places in one pass. With chained calls, a segment such as
    // "a%2Fb" would have its own "%2" taken for the next place.
    const QMURLRequest request = buildRequest(HTTPMethod::Put,
        QStringLiteral("/api/v2/sync/media/unfulfill-promise/%1/%2/%3")
            .arg(QMPathSegment(journalID), QMPathSegment(entryID), QMPathSegment(momentID)));
    executeDataTask(request, [completion = std::move(completion)](QMResult<QByteArray> reply) {
        completeWithResult(reply ? QMStatus() : QMStatus(reply.error()), completion);
    });
}

void QMWebClient::fetchMediaInfo(const QString& journalID, const QString& entryID, qint64 byteCount,
    std::function<void(QMResult<QMWebMediaValidationInfoByMoment>)> completion)
{
    const QMURLRequest request = buildRequest(HTTPMethod::Get,
        QStringLiteral("/api/v2/sync/media/media-info/%1/%2").arg(QMPathSegment(journalID), QMPathSegment(entryID)),
        nlohmann::json { { "bytes", byteCount } });
    executeDecoding<QMWebMediaValidationInfoByMoment>(
        request, QMJSONDecoder::basaltRecordDecoder(), std::move(completion));
}

QMURLRequest QMWebClient::requestForMediaRecovery(const QString& key) const
{
    return buildRequest(
        HTTPMethod::Get, QStringLiteral("/api/media/recover"), nlohmann::json { { "key", key.toStdString() } });
}

// A given journal ID decides the path, with or without a signed-in user. Without one the path
// needs the user ID from the auth token, so the result is std::nullopt when there is no token.
// Callers must handle that case.
std::optional<QMURLRequest> QMWebClient::requestForMedia(
    const QString& hash, const std::optional<QString>& journalID) const
{
    // Relative paths: a base URL with a folder keeps it.
    QString path;
    if (journalID) {
        path = QStringLiteral("api/v4/sync/media/%1/%2").arg(QMPathSegment(*journalID), QMPathSegment(hash));
    } else if (const std::optional<QMWebAuthToken> token = authToken()) {
        path = QStringLiteral("api/sync/media/%1/%2").arg(QMPathSegment(token->userID), QMPathSegment(hash));
    } else {
        return std::nullopt;
    }
    // The long timeout is passed for this request alone; the other requests built here give none.
    return buildRequest(HTTPMethod::Get, path, std::nullopt, std::nullopt, std::nullopt, kMediaRequestTimeout);
}

QMURLRequest QMWebClient::requestForAvatarImage(
    const QString& avatarID, const std::optional<QString>& inviteToken) const
{
    // Left unset without an invite token, so no header map is passed at all instead of one with an
    // empty value.
    std::optional<QMap<QByteArray, QByteArray>> headers;
    if (inviteToken)
        headers = QMap<QByteArray, QByteArray> { { "Invite-Token", inviteToken->toUtf8() } };
    return buildRequest(
        HTTPMethod::Get, QStringLiteral("/api/v2/media/") + QMPathSegment(avatarID), std::nullopt, headers);
}

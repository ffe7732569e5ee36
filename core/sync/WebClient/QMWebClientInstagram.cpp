// The link between journals and Instagram accounts.
#include "core/sync/WebClient/QMWebClient.h"

#include "core/model/SyncRecords/QMSyncError.h"

#include <QStringDecoder>

// Lists, links and unlinks Instagram accounts through asynchronous requests. Linking takes two
// calls: getInstagramAuthorizationURL supplies the address, and verifyInstagramAuthorization sends
// the code and state token. Account lists reach the caller through pairCompletion, which adapts
// its completion to a QMResult.
void QMWebClient::getInstagramAccountsForCurrentUser(InstagramAccountsCompletion completion)
{
    executeDecoding<QList<QMWebInstagramAccount>>(buildRequest(HTTPMethod::Get, QStringLiteral("/instagram/all")),
        QMJSONDecoder::basaltRecordDecoder(), pairCompletion(std::move(completion)));
}

void QMWebClient::verifyInstagramAuthorization(
    const QString& code, const QString& stateToken, bool includeTags, InstagramAccountsCompletion completion)
{
    // The query rides in the path; the code and state token go in the body.
    const QString path = QStringLiteral("/instagram/verifyInstaAuth?source=client&includeTags=")
        + (includeTags ? QStringLiteral("true") : QStringLiteral("false"));
    executeDecoding<QList<QMWebInstagramAccount>>(
        buildRequest(HTTPMethod::Post, path,
            nlohmann::json { { "code", code.toStdString() }, { "stateToken", stateToken.toStdString() } }),
        QMJSONDecoder::basaltRecordDecoder(), pairCompletion(std::move(completion)));
}

// The reply is the URL itself as plain text, not JSON, so it is decoded by hand. The completion
// gets either a URL or an error, never both.
void QMWebClient::getInstagramAuthorizationURL(
    std::function<void(std::optional<QUrl>, std::optional<QMError>)> completion)
{
    executeDataTask(buildRequest(HTTPMethod::Get, QStringLiteral("/instagram/getInstaAuthUrl"),
                        nlohmann::json { { "source", "client" } }),
        [completion = std::move(completion)](QMResult<QByteArray> body) {
            if (!completion)
                return;
            if (!body) {
                completion(std::nullopt, body.error());
                return;
            }
            QStringDecoder utf8(QStringDecoder::Utf8);
            // The decoder works lazily: the conversion to QString does the decoding. The result
            // must be a QString and not auto, or hasError() below would be read before any byte
            // was decoded.
            const QString text = utf8(*body);
            // Strict mode refuses malformed text, which the default tolerant mode would try to
            // repair.
            const QUrl url(text, QUrl::StrictMode);
            if (utf8.hasError() || text.isEmpty() || !url.isValid())
                completion(std::nullopt, QMSyncErrorMake(QMSyncError::undefinedClientError));
            else
                completion(url, std::nullopt);
        });
}

void QMWebClient::unlinkInstagramAccount(const QString& journalID, StatusCompletion completion)
{
    // The reply's account list is decoded and then dropped. Decoding still matters, because a
    // reply that is not such a list counts as a failed unlink.
    executeDecoding<QList<QMWebInstagramAccount>>(
        buildRequest(HTTPMethod::Delete, QStringLiteral("/instagram/unlinkInsta"),
            nlohmann::json { { "journalId", journalID.toStdString() } }),
        QMJSONDecoder::basaltRecordDecoder(),
        std::function<void(QMResult<QList<QMWebInstagramAccount>>)>(
            [completion = std::move(completion)](QMResult<QList<QMWebInstagramAccount>> accounts) {
                completeWithResult(accounts ? QMStatus() : QMStatus(accounts.error()), completion);
            }));
}

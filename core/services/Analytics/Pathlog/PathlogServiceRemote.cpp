// Posting one analytics batch to "/rest/v1.1/pathlog/record": the body it sends and the reply check
// for "Accepted".
#include "core/services/Analytics/Pathlog/PathlogServiceRemote.h"

#include "core/services/Analytics/Pathlog/PathlogEvent.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

PathlogServiceRemote::PathlogServiceRemote(std::shared_ptr<QMHTTPClient> client, QUrl baseURL)
    : m_client(std::move(client))
    , m_baseURL(std::move(baseURL))
{
}

QByteArray PathlogServiceRemote::batchBody(
    const nlohmann::ordered_json& events, const nlohmann::ordered_json& commonProps)
{
    // ordered_json keeps keys in insertion order, so "events" is written before "commonProps"; a
    // plain json object would sort them the other way round.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["events"] = events;
    body["commonProps"] = commonProps;
    return qm_CompactJSONText(body);
}

QMStatus PathlogServiceRemote::checkReply(const QMResult<QMHTTPResponse>& reply)
{
    // Must come first: the checks below dereference the reply, which holds no response after a
    // transport error.
    if (!reply)
        return reply.error();
    if (!reply->isSuccess())
        return PathlogError(PathlogErrorInvalidHTTPResponse);
    // The comparison is exact, so the word without its quotes, or with a newline after it, counts
    // as refused even under a 2xx status.
    if (QString::fromUtf8(reply->body) != QStringLiteral("\"Accepted\""))
        return PathlogError(PathlogErrorInvalidResponse);
    return {};
}

QMStatus PathlogServiceRemote::sendBatchOfEvents(
    const nlohmann::ordered_json& events, const nlohmann::ordered_json& commonProps)
{
    // Uses the same error code as a status outside 2xx; only the description tells the two apart.
    if (!isAvailable() || !m_client)
        return QMError::withDescription(PathlogErrorDomain, PathlogErrorInvalidHTTPResponse,
            QStringLiteral("The analytics service is unavailable: no host is set."));
    QMHTTPRequest request;
    request.method = "POST";
    // Works on a copy, and setPath() replaces any path the base URL already has.
    QUrl url = m_baseURL;
    url.setPath(PathlogRecordPath);
    request.url = url;
    request.headers = { { "Content-Type", "application/json" }, { "Accept", "application/json" } };
    if (pathlogUserAgent)
        request.headers.append({ "User-Agent", pathlogUserAgent->toUtf8() });
    request.body = batchBody(events, commonProps);
    return checkReply(m_client->send(request));
}

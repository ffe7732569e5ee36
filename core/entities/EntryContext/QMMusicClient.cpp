// Finding a track's music store link through the public search service, with the affiliate
// parameters appended.
#include "core/entities/EntryContext/QMMusicClient.h"

#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

namespace {

// Looks up a track in the store's search service and turns the first hit into a link with
// affiliate parameters. `iTunesURLForTrack` builds the address with `searchURL`, sends it from a
// background queue, lets `storeURLFromReply` read the body and posts the outcome to the callback
// queue. Transport errors, unreadable replies and empty results all travel the same way, as the
// error of a `QMResult`.
const QString kMusicNoResultsText = QStringLiteral("No results found when searching iTunes store for this track.");

QMError noResultsError()
{
    return QMError(QMErrorDomain, QMMusicClientNoResultsError,
        { { QMLocalizedDescriptionKey, kMusicNoResultsText },
            { QStringLiteral("NSLocalizedFailureReason"), kMusicNoResultsText },
            { QStringLiteral("NSLocalizedRecoverySuggestion"), kMusicNoResultsText } });
}

} // namespace

QMMusicClient::QMMusicClient(
    QUrl baseURL, QString affiliateSiteID, std::shared_ptr<QMHTTPClient> http, platform::DispatchQueue callbackQueue)
    : m_baseURL(std::move(baseURL))
    , m_affiliateSiteID(std::move(affiliateSiteID))
    , m_http(http ? std::move(http) : std::make_shared<QMNetworkHTTPClient>())
    , m_callbackQueue(std::move(callbackQueue))
{
}

// Created on the first call, which is when the settings are read, and never deleted.
QMMusicClient& QMMusicClient::sharedClient()
{
    static QMMusicClient* client
        = new QMMusicClient(QUrl(Secrets::musicStoreServiceURL()), Secrets::musicStoreAffiliateSiteID());
    return *client;
}

QUrl QMMusicClient::searchURL(const QUrl& baseURL, const QString& term)
{
    // The leading slash makes the path absolute, so a base path such as "/v1/api" is replaced
    // rather than extended.
    QUrl url = baseURL.resolved(QUrl(QStringLiteral("/search")));
    QMSetQueryItems(url, { { QStringLiteral("term"), term } });
    return url;
}

QMResult<QUrl> QMMusicClient::storeURLFromReply(const QByteArray& body, const QString& affiliateSiteID)
{
    const QMResult<nlohmann::json> document = qm_ParseJSON(body);
    if (!document)
        return QMError::withDescription(
            QMMusicClientReplyErrorDomain, QMMusicClientUnreadableReplyError, document.error().description());
    // Stays null when the document is no object or "results" is missing or not an array; these
    // cases then end like an empty array, as no result.
    const nlohmann::json* results = nullptr;
    if (document->is_object()) {
        const auto found = document->find("results");
        if (found != document->end() && found->is_array())
            results = &*found;
    }
    if (!results || results->empty())
        return noResultsError();
    const nlohmann::json& first = results->front();
    QString link;
    if (first.is_object()) {
        const auto found = first.find("trackViewUrl");
        if (found != first.end() && found->is_string())
            link = QString::fromStdString(found->get<std::string>());
    }
    const QUrl linkURL(link);
    // A link ending in "/track?x=1" continues with "&partnerId=30", one ending in "/track" with
    // "?partnerId=30".
    const QString separator
        = linkURL.hasQuery() && !linkURL.query().isEmpty() ? QStringLiteral("&") : QStringLiteral("?");
    return QUrl(link + separator + QStringLiteral("partnerId=30&siteID=") + affiliateSiteID);
}

void QMMusicClient::iTunesURLForTrack(
    const QString& track, const QString& album, const QString& artist, Success success, Failure failure)
{
    QMHTTPRequest request;
    // The three-argument `arg` fills the places in one pass, so a track title that itself contains
    // "%2" is left as it is.
    request.url = searchURL(m_baseURL, QStringLiteral("%1 %2 %3").arg(track, album, artist));
    request.headers = { { "Accept", "application/json" }, { "User-Agent", QMUserAgent().toUtf8() } };
    // Local copies keep the block from capturing `this`, so the lookup does not depend on the
    // client still existing when it runs.
    const std::shared_ptr<QMHTTPClient> http = m_http;
    const QString siteID = m_affiliateSiteID;
    const platform::DispatchQueue callbackQueue = m_callbackQueue;
    platform::DispatchQueue::global(platform::QualityOfService::Utility).async([=] {
        // The reply is the return value, so the wait for it falls on this worker and not on the
        // caller's thread.
        const QMResult<QMHTTPResponse> response = http->send(request);
        std::optional<QMResult<QUrl>> outcome;
        if (!response) {
            QMLogWarn("Music store search %@ failed: %@", request.url.toString(QUrl::RemoveQuery),
                response.error().description());
            outcome = QMResult<QUrl>(response.error());
        } else {
            outcome = storeURLFromReply(response->body, siteID);
        }
        // One of the branches above has filled `outcome`. The block takes its own copy of the
        // result, since the worker may finish first.
        callbackQueue.async([success, failure, result = *outcome] {
            if (result.ok()) {
                if (success)
                    success(*result);
            } else if (failure) {
                failure(result.error());
            }
        });
    });
}

#pragma once
// Finds the music store's page of a track through the store's public search
// service and hands back its link with the affiliate parameters appended.
//
// GET <base>/search?term=<track album artist>; the first of "results" gives
// "trackViewUrl". The search text goes out only as a query item. The base
// address and the affiliate site identifier are settings (Secrets); the
// identifier never reaches the log, and requests are logged without their
// query.

#include "qmcoreentities_export.h"
#include "core/entities/Journals/QMErrorDomain.h"
#include "core/model/HTTP/QMHTTPClient.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/QMError.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// No result for the track: QMErrorDomain's QMMusicClientNoResultsError.
// A reply that is no JSON document:
enum QMMusicClientReplyErrorCode : int;
inline const QMErrorDomainOf<QMMusicClientReplyErrorCode> QMMusicClientReplyErrorDomain
    = QStringLiteral("QMMusicClientReplyErrorDomain");
enum QMMusicClientReplyErrorCode : int {
    QMMusicClientUnreadableReplyError = 1,
};

class QMCOREENTITIES_TESTING_EXPORT QMMusicClient {
public:
    using Success = std::function<void(const QUrl& storeURL)>;
    using Failure = std::function<void(const QMError& error)>;

    // Requests go through `http` (the network client by default) with
    // "Accept: application/json" and the core's user agent; the blocks are
    // called on `callbackQueue` (the main queue by default).
    QMMusicClient(QUrl baseURL, QString affiliateSiteID, std::shared_ptr<QMHTTPClient> http = {},
        platform::DispatchQueue callbackQueue = platform::DispatchQueue::main());

    // The process's client over the settings' service and identifier.
    static QMMusicClient& sharedClient();

    const QUrl& baseURL() const { return m_baseURL; }

    // Starts the lookup and returns at once; exactly one of the blocks is
    // called (a missing one is skipped): transport failures and unreadable
    // replies as they come, no result as QMMusicClientNoResultsError.
    void iTunesURLForTrack(
        const QString& track, const QString& album, const QString& artist, Success success, Failure failure);

    // The search address: the base's origin, path "/search", query item
    // "term".
    static QUrl searchURL(const QUrl& baseURL, const QString& term);
    // The store link of a search reply with "partnerId=30&siteID=<id>"
    // appended ("?" or "&" as the link needs).
    static QMResult<QUrl> storeURLFromReply(const QByteArray& body, const QString& affiliateSiteID);

private:
    QUrl m_baseURL;
    QString m_affiliateSiteID;
    std::shared_ptr<QMHTTPClient> m_http;
    platform::DispatchQueue m_callbackQueue;
};

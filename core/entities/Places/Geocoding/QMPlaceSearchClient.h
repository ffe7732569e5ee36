#pragma once
// The place search service of the location picker: places by name around a
// centre, and points of interest very close to one. The service's address
// is the setting placeSearchServiceURL (Secrets); without one nothing is
// sent and the only places offered are the journal's own.
//
// Protocol (HTTPS, JSON replies; every value a query item):
//   GET <base>/places/search?q=<text>[&latitude=<deg>&longitude=<deg>&span=<metres>]
//   GET <base>/places/nearby?latitude=<deg>&longitude=<deg>&radius=<metres>
//   200 {"results": [{"name": "…", "address": "…", "latitude": 47.3,
//                      "longitude": 8.5}, …]}
// "span" is the height and width of the region searched. A result without a
// finite latitude and longitude in range is left out; "name" and "address"
// may be missing. Any other status, or a body that is not such an object, is
// a failure. Requests are logged without their query.

#include "qmcoreentities_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/entities/Places/QMLocationCoordinate.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/QMError.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

enum QMPlaceSearchErrorCode : int;
inline const QMErrorDomainOf<QMPlaceSearchErrorCode> QMPlaceSearchErrorDomain
    = QStringLiteral("QMPlaceSearchErrorDomain");
enum QMPlaceSearchErrorCode : int {
    // The reply's status (in the user info under "statusCode") was not 2xx.
    QMPlaceSearchErrorStatus = 1,
    QMPlaceSearchErrorMalformedReply = 2,
};

// One place the service found: the counterpart of a map item.
struct QMPlaceSearchResult {
    QString name;
    QString address;
    QMLocationCoordinate2D coordinate;
    bool operator==(const QMPlaceSearchResult&) const = default;
};

class QMCOREENTITIES_EXPORT QMPlaceSearchClient {
public:
    using Completion = std::function<void(const QMResult<QList<QMPlaceSearchResult>>& results)>;

    // Requests go through `http` (the network client by default); answers
    // come on `callbackQueue` (the main queue by default).
    explicit QMPlaceSearchClient(QUrl baseURL, std::shared_ptr<QMHTTPClient> http = {},
        platform::DispatchQueue callbackQueue = platform::DispatchQueue::main());
    // A client of the setting's service.
    static std::shared_ptr<QMPlaceSearchClient> fromSettings();

    // False without a base address: the calls below then answer nothing.
    bool isAvailable() const;

    // Both return at once and answer exactly once, unless `cancelled` reads
    // true by the time the answer is ready.
    void search(const QString& text, const std::optional<QMLocationCoordinate2D>& centre, double spanMetres,
        Completion completion, std::function<bool()> cancelled = {});
    void nearby(const QMLocationCoordinate2D& centre, double radiusMetres, Completion completion);

    static QUrl searchURL(const QUrl& baseURL, const QString& text, const std::optional<QMLocationCoordinate2D>& centre,
        double spanMetres);
    static QUrl nearbyURL(const QUrl& baseURL, const QMLocationCoordinate2D& centre, double radiusMetres);
    static QMResult<QList<QMPlaceSearchResult>> resultsFromReply(const QMHTTPResponse& response);

private:
    void send(const QUrl& url, Completion completion, std::function<bool()> cancelled);

    QUrl m_baseURL;
    std::shared_ptr<QMHTTPClient> m_http;
    platform::DispatchQueue m_callbackQueue;
};

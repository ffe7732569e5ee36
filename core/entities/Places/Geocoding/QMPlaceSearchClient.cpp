// The location picker's place search: availability from settings, search and nearby addresses, and
// reading results.
#include "core/entities/Places/Geocoding/QMPlaceSearchClient.h"

#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Positioning/QMLocationFix.h"
#include "core/entities/Places/Geocoding/QMPlaceServiceReply.h"
#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"

#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Finds places by text or around a point through an HTTP service. search and nearby differ in the
// address they build and share one send, which reads the reply on a worker queue and passes the
// outcome to the callback queue. The completion is not called when the base address is unusable or
// the search was cancelled, so callers must not depend on an answer to each call. A request keeps
// copies of what it uses and can outlast the client.
QString placeSearchNumber(double value)
{
    return QString::number(value, 'g', 17);
}

// The given path replaces the one in the base address, so a base path of /v1 does not survive.
QUrl placeSearchEndpoint(const QUrl& baseURL, const QString& path)
{
    QUrl url = baseURL;
    url.setPath(path);
    return url;
}

} // namespace

// A null client becomes the network client. The address is accepted as it is; isAvailable() judges
// it later.
QMPlaceSearchClient::QMPlaceSearchClient(
    QUrl baseURL, std::shared_ptr<QMHTTPClient> http, platform::DispatchQueue callbackQueue)
    : m_baseURL(std::move(baseURL))
    , m_http(http ? std::move(http) : std::make_shared<QMNetworkHTTPClient>())
    , m_callbackQueue(std::move(callbackQueue))
{
}

// There is no fallback here: a setting without a usable address still gives a client, but one that
// is not available and sends nothing.
std::shared_ptr<QMPlaceSearchClient> QMPlaceSearchClient::fromSettings()
{
    return std::make_shared<QMPlaceSearchClient>(QUrl(Secrets::placeSearchServiceURL()));
}

bool QMPlaceSearchClient::isAvailable() const
{
    // The host is needed too, since a relative address can be valid without naming a server.
    return m_baseURL.isValid() && !m_baseURL.host().isEmpty();
}

QUrl QMPlaceSearchClient::searchURL(
    const QUrl& baseURL, const QString& text, const std::optional<QMLocationCoordinate2D>& centre, double spanMetres)
{
    QUrl url = placeSearchEndpoint(baseURL, QStringLiteral("/places/search"));
    QList<QPair<QString, QString>> items { { QStringLiteral("q"), text } };
    // The span has a meaning only around a centre, so without one spanMetres is ignored and the
    // address carries q alone.
    if (centre) {
        items.append({ QStringLiteral("latitude"), placeSearchNumber(centre->latitude) });
        items.append({ QStringLiteral("longitude"), placeSearchNumber(centre->longitude) });
        items.append({ QStringLiteral("span"), placeSearchNumber(spanMetres) });
    }
    QMSetQueryItems(url, items);
    return url;
}

QUrl QMPlaceSearchClient::nearbyURL(const QUrl& baseURL, const QMLocationCoordinate2D& centre, double radiusMetres)
{
    QUrl url = placeSearchEndpoint(baseURL, QStringLiteral("/places/nearby"));
    QMSetQueryItems(url,
        { { QStringLiteral("latitude"), placeSearchNumber(centre.latitude) },
            { QStringLiteral("longitude"), placeSearchNumber(centre.longitude) },
            { QStringLiteral("radius"), placeSearchNumber(radiusMetres) } });
    return url;
}

QMResult<QList<QMPlaceSearchResult>> QMPlaceSearchClient::resultsFromReply(const QMHTTPResponse& response)
{
    const QMResult<nlohmann::json> results = QMPlaceServiceResults(response,
        { QMError(QMPlaceSearchErrorDomain, QMPlaceSearchErrorStatus),
            QMError(QMPlaceSearchErrorDomain, QMPlaceSearchErrorMalformedReply),
            QStringLiteral("place search service") });
    // A failed reply is passed on as an error, which keeps it distinct from a reply that lists no
    // places; that one gives an empty list.
    if (!results)
        return results.error();
    const auto text = QMPlaceServiceText;
    QList<QMPlaceSearchResult> places;
    for (const nlohmann::json& object : *results) {
        if (!object.is_object())
            continue;
        const auto latitude = object.find("latitude");
        const auto longitude = object.find("longitude");
        // The checks against end() come first because a missing member must not be dereferenced.
        // With no position to fall back on, a result lacking either number is dropped.
        if (latitude == object.end() || longitude == object.end() || !latitude->is_number() || !longitude->is_number())
            continue;
        const QMLocationCoordinate2D coordinate { latitude->get<double>(), longitude->get<double>() };
        // Drops numbers that are no position, such as a latitude of 95, and goes on with the
        // remaining results.
        if (!QMLocationCoordinateIsValid(coordinate))
            continue;
        // Name and address are not checked, so a result with just a coordinate is kept.
        places.append({ text(object, "name"), text(object, "address"), coordinate });
    }
    return places;
}

void QMPlaceSearchClient::search(const QString& text, const std::optional<QMLocationCoordinate2D>& centre,
    double spanMetres, Completion completion, std::function<bool()> cancelled)
{
    // cancelled is handed on, not asked here; it is consulted once the reply has been read and
    // does not stop the request.
    send(searchURL(m_baseURL, text, centre, spanMetres), std::move(completion), std::move(cancelled));
}

void QMPlaceSearchClient::nearby(const QMLocationCoordinate2D& centre, double radiusMetres, Completion completion)
{
    // An empty function in place of cancelled means that a nearby search cannot be called off.
    send(nearbyURL(m_baseURL, centre, radiusMetres), std::move(completion), {});
}

void QMPlaceSearchClient::send(const QUrl& url, Completion completion, std::function<bool()> cancelled)
{
    // Returns without a request or a callback, so a caller that shows progress should ask
    // isAvailable() first.
    if (!isAvailable())
        return;
    QMHTTPRequest request;
    request.url = url;
    request.headers = { { "Accept", "application/json" }, { "User-Agent", QMUserAgent().toUtf8() } };
    // The client and the queue are copied to locals so that the block captures them and not this.
    const std::shared_ptr<QMHTTPClient> http = m_http;
    const platform::DispatchQueue callbackQueue = m_callbackQueue;
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([=] {
        const QMResult<QMHTTPResponse> response = http->send(request);
        QMResult<QList<QMPlaceSearchResult>> results
            = response ? resultsFromReply(*response) : QMResult<QList<QMPlaceSearchResult>>(response.error());
        // Logged before cancellation is considered, so a failed search shows up in the log even if
        // its caller has lost interest.
        if (!results)
            QMLogWarn(
                "Place search %@ failed: %@", request.url.toString(QUrl::RemoveQuery), results.error().description());
        callbackQueue.async([completion, cancelled, results] {
            // Asked on the callback queue right before delivery, so a search cancelled while its
            // reply was under way is still dropped. Both functions are tested first because
            // calling an empty std::function throws.
            if (cancelled && cancelled())
                return;
            if (completion)
                completion(results);
        });
    });
}

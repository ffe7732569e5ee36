// Reverse geocoding through the place search service: its address from settings, the request, and
// placemarks with offline zones.
#include "core/entities/Places/Geocoding/QMPlaceReverseGeocodingService.h"

#include "core/foundation/BuildAndDevice/QMRequestHeaders.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Geocoding/QMPlaceServiceReply.h"
#include "core/entities/Places/Geocoding/TimeZoneFallback.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Archives/QMVariantJSON.h"

#include <nlohmann/json.hpp>

namespace {

// Looks up the names of a place over HTTP and adds the time zone offline. The request is put
// together on the caller's thread, then sent and read on a worker queue, where the completion also
// runs, so a caller that needs the main queue must switch itself. One result object becomes one
// placemark, and its coordinate has to be settled before the zone lookup that uses it.
QMPlacemark reverseGeocodedPlacemark(const nlohmann::json& object, const QMLocationCoordinate2D& asked)
{
    QMPlacemark placemark;
    placemark.coordinate = asked;
    const auto latitude = object.find("latitude");
    const auto longitude = object.find("longitude");
    // Both members must be numbers, since reading another JSON type as a double throws. A latitude
    // without a longitude, or a latitude of 95, leaves the placemark at the asked coordinate.
    if (latitude != object.end() && longitude != object.end() && latitude->is_number() && longitude->is_number()) {
        const QMLocationCoordinate2D coordinate { latitude->get<double>(), longitude->get<double>() };
        if (QMLocationCoordinateIsValid(coordinate))
            placemark.coordinate = coordinate;
    }
    placemark.name = QMPlaceServiceText(object, "name");
    placemark.locality = QMPlaceServiceText(object, "locality");
    placemark.administrativeArea = QMPlaceServiceText(object, "administrativeArea");
    placemark.subAdministrativeArea = QMPlaceServiceText(object, "subAdministrativeArea");
    placemark.subLocality = QMPlaceServiceText(object, "subLocality");
    placemark.postalCode = QMPlaceServiceText(object, "postalCode");
    placemark.country = QMPlaceServiceText(object, "country");
    placemark.ocean = QMPlaceServiceText(object, "ocean");
    placemark.inlandWater = QMPlaceServiceText(object, "inlandWater");
    // A missing or non-array member leaves the list empty, and elements that are not strings are
    // passed over.
    if (const auto areas = object.find("areasOfInterest"); areas != object.end() && areas->is_array()) {
        for (const nlohmann::json& area : *areas) {
            if (area.is_string())
                placemark.areasOfInterest.append(QString::fromStdString(area.get<std::string>()));
        }
    }
    // Uses the placemark's coordinate, which may differ from the one asked for, so this has to
    // follow the block that sets it.
    const QTimeZone zone = TimeZoneFallback::timeZoneForCoordinate(placemark.coordinate);
    if (zone.isValid())
        placemark.timeZone = zone;
    return placemark;
}

} // namespace

// A null client is replaced by the network client, so m_http can be used later without a check.
QMPlaceReverseGeocodingService::QMPlaceReverseGeocodingService(QUrl baseURL, std::shared_ptr<QMHTTPClient> http)
    : m_baseURL(std::move(baseURL))
    , m_http(http ? std::move(http) : std::make_shared<QMNetworkHTTPClient>())
{
}

std::shared_ptr<QMReverseGeocodingService> QMPlaceReverseGeocodingService::fromSettings()
{
    const QUrl base(Secrets::placeSearchServiceURL());
    // The host is checked as well because a bare word such as "places" parses as a valid relative
    // URL, yet names no server.
    if (!base.isValid() || base.host().isEmpty())
        return builtIn();
    return std::make_shared<QMPlaceReverseGeocodingService>(base);
}

QUrl QMPlaceReverseGeocodingService::reverseURL(const QUrl& baseURL, const QMLocationCoordinate2D& coordinate)
{
    QUrl url = baseURL;
    // Replaces the path of the base address instead of extending it: a base path of /v1 would be
    // lost.
    url.setPath(QStringLiteral("/places/reverse"));
    QMSetQueryItems(url,
        { { QStringLiteral("latitude"), QString::number(coordinate.latitude, 'g', 17) },
            { QStringLiteral("longitude"), QString::number(coordinate.longitude, 'g', 17) } });
    return url;
}

QMResult<QList<QMPlacemark>> QMPlaceReverseGeocodingService::placemarksFromReply(
    const QMHTTPResponse& response, const QMLocationCoordinate2D& asked)
{
    const QMResult<nlohmann::json> results = QMPlaceServiceResults(response,
        { QMError(QMPlaceReverseGeocodingErrorDomain, QMPlaceReverseGeocodingErrorStatus),
            QMError(QMPlaceReverseGeocodingErrorDomain, QMPlaceReverseGeocodingErrorMalformedReply),
            QStringLiteral("place service") });
    if (!results)
        return results.error();
    QList<QMPlacemark> placemarks;
    // Elements that are not objects are skipped without failing the reply, so a list of one object
    // and the number 5 gives one placemark. An empty list is a success with no placemarks.
    for (const nlohmann::json& object : *results) {
        if (object.is_object())
            placemarks.append(reverseGeocodedPlacemark(object, asked));
    }
    return placemarks;
}

void QMPlaceReverseGeocodingService::reverseGeocode(const QMLocationCoordinate2D& coordinate, Completion completion)
{
    QMHTTPRequest request;
    request.url = reverseURL(m_baseURL, coordinate);
    request.headers = { { "Accept", "application/json" }, { "User-Agent", QMUserAgent().toUtf8() } };
    // Copied to a local so that the block captures the client and not this. The service may then
    // be destroyed while a request is out; using a member inside the block would end that.
    const std::shared_ptr<QMHTTPClient> http = m_http;
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated).async([=] {
        // Blocks the worker until the client returns its result.
        const QMResult<QMHTTPResponse> response = http->send(request);
        // A failed send is turned into a failed placemark result, so both kinds of failure share
        // the branch below.
        const QMResult<QList<QMPlacemark>> placemarks
            = response ? placemarksFromReply(*response, coordinate) : QMResult<QList<QMPlacemark>>(response.error());
        if (!placemarks) {
            QMLogWarn("Reverse geocoding %@ failed: %@", request.url.toString(QUrl::RemoveQuery),
                placemarks.error().description());
            completion({}, placemarks.error());
            // Without this return the completion would be called a second time, with a result that
            // holds no value.
            return;
        }
        completion(*placemarks, std::nullopt);
    });
}

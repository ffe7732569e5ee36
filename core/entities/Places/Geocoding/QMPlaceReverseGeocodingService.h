#pragma once
// Reverse geocoding through the place search service (the setting
// placeSearchServiceURL): the names of the place at a coordinate. The zone
// of a placemark comes from the offline time-zone polygons, as the built-in
// service's does, so a service that knows no zones still gives one.
//
// Protocol (HTTPS, JSON reply; every value a query item):
//   GET <base>/places/reverse?latitude=<deg>&longitude=<deg>
//   200 {"results": [{"name": "…", "locality": "…", "administrativeArea": "…",
//        "subAdministrativeArea": "…", "subLocality": "…", "postalCode": "…",
//        "country": "…", "ocean": "…", "inlandWater": "…",
//        "areasOfInterest": ["…"], "latitude": 47.3, "longitude": 8.5}, …]}
// Every member of a result may be missing; a result without a finite
// coordinate in range is placed at the asked coordinate. Any other status,
// or a body that is not such an object, is an error. Requests are logged
// without their query (a user's position).

#include "qmcoreentities_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/entities/Places/Geocoding/QMLocationGeocoder.h"
#include "platform/foundation/QMError.h"

#include <QUrl>

#include <memory>

enum QMPlaceReverseGeocodingErrorCode : int;
inline const QMErrorDomainOf<QMPlaceReverseGeocodingErrorCode> QMPlaceReverseGeocodingErrorDomain
    = QStringLiteral("QMPlaceReverseGeocodingErrorDomain");
enum QMPlaceReverseGeocodingErrorCode : int {
    // The reply's status (in the user info under "statusCode") was not 2xx.
    QMPlaceReverseGeocodingErrorStatus = 1,
    QMPlaceReverseGeocodingErrorMalformedReply = 2,
};

class QMCOREENTITIES_EXPORT QMPlaceReverseGeocodingService : public QMReverseGeocodingService {
public:
    // Requests go through `http` (the network client by default).
    explicit QMPlaceReverseGeocodingService(QUrl baseURL, std::shared_ptr<QMHTTPClient> http = {});

    // The service of the setting when it holds an address, else the
    // built-in one (no names).
    static std::shared_ptr<QMReverseGeocodingService> fromSettings();

    // Answers once, on a worker thread.
    void reverseGeocode(const QMLocationCoordinate2D& coordinate, Completion completion) override;

    static QUrl reverseURL(const QUrl& baseURL, const QMLocationCoordinate2D& coordinate);
    static QMResult<QList<QMPlacemark>> placemarksFromReply(
        const QMHTTPResponse& response, const QMLocationCoordinate2D& asked);

private:
    QUrl m_baseURL;
    std::shared_ptr<QMHTTPClient> m_http;
};

// The summary page map: entry places fitted into a region, thinned to 80 markers and fetched as one
// static image.
#include "core/services/Books/QMSummaryPageMap.h"

#include "core/foundation/Appearance/QMColor.h"
#include "core/services/Books/QMMapMarkerClustering.h"
#include "core/model/HTTP/QMNetworkHTTPClient.h"
#include "core/model/ClientConfiguration/Secrets.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Places/Records/QMLocation.h"

#include <QThread>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace {

// Beyond this diagonal the service fits the markers itself.
constexpr double kExplicitPositionMaximumDistance = 65000;
// clusterCoordinates() asks for no more than 80 centres, so the cut at 100 in mapImageURL()
// matters when clustering yields nothing and the raw coordinates go through, or when a caller
// passes its own longer list.
constexpr qsizetype kMaximumClusters = 80;
constexpr qsizetype kMaximumMarkers = 100;
constexpr double kMarkerSizeInPoints = 20;
const QString kAccessTokenItem = QStringLiteral("access_token");

// Longitude comes first, the order the service reads: latitude 52.5 and longitude 13.4 give
// "13.400000,52.500000".
QString lonLat(const QMLocationCoordinate2D& coordinate)
{
    return QString::asprintf("%0.6f,%0.6f", coordinate.longitude, coordinate.latitude);
}

} // namespace

QMSummaryPageMapSettings QMSummaryPageMapSettings::fromServiceKeys()
{
    QMSummaryPageMapSettings settings;
    settings.serviceURL = QUrl(Secrets::mapBoxServiceURL(), QUrl::StrictMode);
    settings.accessToken = Secrets::mapBoxLegacyAccessToken();
    return settings;
}

QMSummaryPageMap::QMSummaryPageMap(Page page, QSizeF pageSize, bool useMaps, QMSummaryPageMapSettings settings,
    std::shared_ptr<QMHTTPClient> client, DebugLog debugLog)
    : m_page(std::move(page))
    , m_pageSize(pageSize)
    , m_useMaps(useMaps)
    , m_settings(std::move(settings))
    , m_client(client ? std::move(client) : std::make_shared<QMNetworkHTTPClient>())
    , m_debugLog(std::move(debugLog))
{
}

void QMSummaryPageMap::log(const QString& message) const
{
    if (m_debugLog)
        m_debugLog(message);
}

// The page height is a divisor, so an empty page size must be turned away first, as
// fetchMapImage() does. A 396 × 612 page with a map height of 1280 gives about 828.2 points.
double QMSummaryPageMap::imageWidth(QSizeF pageSize) const
{
    return m_page.mapHeightInPoints * pageSize.width() / pageSize.height();
}

std::optional<QImage> QMSummaryPageMap::fetchMapImage() const
{
    Coordinates usable;
    for (const QMLocationCoordinate2D& coordinate : m_page.coordinates) {
        // Exactly 0,0 counts as a place without a position. A place on the equator or on the prime
        // meridian stays, since its other value is not zero.
        if (coordinate.latitude != 0 || coordinate.longitude != 0)
            usable.append(coordinate);
    }
    // isEmpty() is true as soon as one side is zero or less, which keeps the aspect ratio and
    // imageWidth() below from dividing by zero.
    if (usable.isEmpty() || m_pageSize.isEmpty())
        return std::nullopt;
    if (!m_useMaps || !m_settings.isAvailable()) {
        log(QStringLiteral("Map service not configured or maps off; no map requested."));
        return std::nullopt;
    }

    // Both completions run before their callers return, so the lambdas can hold references to
    // these locals. Making either step asynchronous would leave them dangling and return an empty
    // result.
    std::optional<QImage> result;
    const MKCoordinateRegion region = mapRegion(usable, m_pageSize);
    clusterCoordinates(usable, region, m_pageSize, [&](const Coordinates& markers, const MKCoordinateRegion& fitted) {
        requestMapImage(markers, fitted, m_pageSize, [&result](const std::optional<QImage>& image) { result = image; });
    });
    return result;
}

MKCoordinateRegion QMSummaryPageMap::mapRegion(const Coordinates& coordinates, QSizeF pageSize) const
{
    MKCoordinateRegion region = QMLocation::boundingRegionForCoordinates(coordinates);
    // For a maximum zoom level of 14 this is 360 / 16384, about 0.022 degrees. It keeps a single
    // place or a tight group from shrinking the region to nothing.
    const double minSpan = 360.0 * std::pow(2.0, -m_page.maximumZoomLevel);
    const double aspect = pageSize.width() / pageSize.height();
    MKCoordinateSpan& span = region.span;
    // The side that is too long for the page stays and the other is widened to match. With an
    // aspect of 0.5, spans of 4 degrees longitude and 2 latitude become 4 and 8. Two zero spans
    // divide to NaN, which compares false, so the else branch raises the latitude to minSpan.
    if (span.longitudeDelta / span.latitudeDelta > aspect) {
        span.longitudeDelta = std::max(span.longitudeDelta, minSpan);
        span.latitudeDelta = span.longitudeDelta / aspect;
    } else {
        span.latitudeDelta = std::max(span.latitudeDelta, minSpan);
        span.longitudeDelta = aspect * span.latitudeDelta;
    }
    // From here on, centre and spans are the normalised ones; the growth must be measured against
    // the region that is really returned.
    const MKCoordinateRegion normalized = QMMKCoordinateRegionNormalize(region, false);
    const QMLocationCoordinate2D c = normalized.center;
    const MKCoordinateSpan s = normalized.span;

    const MKCoordinateRegion inner { c, { 0.9 * s.latitudeDelta, 0.9 * s.longitudeDelta } };
    // One factor serves both spans, so growing keeps the page's shape. 0.45 is half of the central
    // 90 %: with a latitude span of 10, a place 6 degrees from the centre needs 6 / 4.5 = 1.33,
    // and half of 90 % of 13.3 is 6 again.
    double growth = 1;
    for (const QMLocationCoordinate2D& coordinate : coordinates) {
        if (QMMKCoordinateRegionContainsCoordinate(inner, coordinate))
            continue;
        // A plain difference: the 180th meridian is not wrapped here.
        growth = std::max({ growth, std::abs(coordinate.latitude - c.latitude) / (0.45 * s.latitudeDelta),
            std::abs(coordinate.longitude - c.longitude) / (0.45 * s.longitudeDelta) });
    }
    return QMMKCoordinateRegionNormalize({ c, { growth * s.latitudeDelta, growth * s.longitudeDelta } }, false);
}

void QMSummaryPageMap::clusterCoordinates(const Coordinates& coordinates, const MKCoordinateRegion& region,
    QSizeF pageSize,
    const std::function<void(const Coordinates& markers, const MKCoordinateRegion& region)>& completion) const
{
    const MKMapRect mapRect = QMMKMapRectFromCoordinateRegion(region);
    std::vector<MKMapPoint> points;
    points.reserve(static_cast<std::size_t>(coordinates.size()));
    for (const QMLocationCoordinate2D& coordinate : coordinates)
        points.push_back(MKMapPointForCoordinate(coordinate));
    // The marker's size as a share of the image, carried over to map points: at a map height of
    // 1280, 20 points are 1/64 of the region's height. Clustering then works in one unit for
    // points, box and region.
    const MKMapSize markerBox { kMarkerSizeInPoints / imageWidth(pageSize) * mapRect.size.width,
        kMarkerSizeInPoints / m_page.mapHeightInPoints * mapRect.size.height };

    const std::vector<MKMapPoint> centres = QMClusterMapPoints(points, markerBox, mapRect, kMaximumClusters);
    // Without centres every coordinate is passed on, which may be more than 80.
    if (centres.empty()) {
        completion(coordinates, region);
        return;
    }
    Coordinates markers;
    for (const MKMapPoint& centre : centres)
        markers.append(MKCoordinateForMapPoint(centre));
    completion(markers, region);
}

int QMSummaryPageMap::mapZoomLevel(const MKCoordinateRegion& region) const
{
    // The floor of 0.01 avoids dividing by zero and the cast drops the fraction: a span of 10
    // degrees gives log2(36) = 5.17, so 5 + 2 = 7.
    const auto zoomFor = [](double span) { return static_cast<int>(std::log2(360.0 / std::max(0.01, span))) + 2; };
    // The smaller zoom wins, so the wider span decides. std::clamp() needs the page's minimum
    // level to be no higher than its maximum.
    const int zoom = std::min(zoomFor(region.span.longitudeDelta), zoomFor(region.span.latitudeDelta));
    return std::clamp(zoom, m_page.minimumZoomLevel, m_page.maximumZoomLevel);
}

double QMSummaryPageMap::regionDiagonal(const MKCoordinateRegion& region)
{
    const QMLocationCoordinate2D& c = region.center;
    const MKCoordinateSpan& s = region.span;
    return QMLocationCoordinateDistance({ c.latitude - s.latitudeDelta / 2, c.longitude - s.longitudeDelta / 2 },
        { c.latitude + s.latitudeDelta / 2, c.longitude + s.longitudeDelta / 2 });
}

QUrl QMSummaryPageMap::mapImageURL(const Coordinates& markers, const MKCoordinateRegion& region, QSizeF pageSize) const
{
    // A single marker gets an explicit centre and zoom whatever the diagonal; several markers do
    // so only below the limit in metres.
    const bool fitted = markers.size() == 1 || regionDiagonal(region) < kExplicitPositionMaximumDistance;
    const QString position = fitted ? lonLat(region.center) + QLatin1Char(',') + QString::number(mapZoomLevel(region))
                                    : QStringLiteral("auto");

    QStringList pins;
    const QString colour = hexString(m_page.entryPinColor).toUpper();
    for (qsizetype i = 0; i < std::min(markers.size(), kMaximumMarkers); ++i)
        pins.append(QStringLiteral("pin-s+") + colour + QLatin1Char('(') + lonLat(markers[i]) + QLatin1Char(')'));

    // The path starts with a slash, so a trailing one in the setting has to go or the URL would
    // hold two.
    QString endpoint = m_settings.serviceURL.toString(QUrl::StripTrailingSlash);
    const QString path = QStringLiteral("/styles/v1/mapbox/streets-v11/static/") + pins.join(QLatin1Char(','))
        + QLatin1Char('/') + position + QLatin1Char('/') + QString::number(static_cast<long long>(imageWidth(pageSize)))
        + QLatin1Char('x') + QString::number(m_page.mapHeightInPoints) + QStringLiteral("@2x");
    // The token is percent-encoded because a plain & or + in it would change how the query is
    // read.
    QString query = QStringLiteral("?") + kAccessTokenItem + QLatin1Char('=')
        + QString::fromLatin1(QUrl::toPercentEncoding(m_settings.accessToken));
    if (!fitted)
        query += QStringLiteral("&padding=50");
    return QUrl(endpoint + path + query);
}

QString QMSummaryPageMap::loggableURL(const QUrl& url)
{
    QUrl shown(url);
    QUrlQuery query(shown);
    query.removeAllQueryItems(kAccessTokenItem);
    // A null string removes the query with its question mark. Otherwise the rest stays: a token
    // followed by padding=50 is logged with ?padding=50 alone.
    shown.setQuery(query.isEmpty() ? QString() : query.query(QUrl::FullyEncoded));
    return shown.toString(QUrl::FullyEncoded);
}

void QMSummaryPageMap::requestMapImage(const Coordinates& markers, const MKCoordinateRegion& region, QSizeF pageSize,
    const std::function<void(const std::optional<QImage>& image)>& completion) const
{
    const QUrl url = mapImageURL(markers, region, pageSize);
    log(QStringLiteral("Grabbing Map - Distance (") + QString::number(regionDiagonal(region), 'f', 1)
        + QStringLiteral(") - (") + loggableURL(url) + QStringLiteral(")"));

    QMHTTPRequest request;
    request.url = url;
    request.timeout = m_settings.timeout;
    // A thread of its own with its own network manager (made inside send):
    // the caller's thread is blocked and runs no event loop meanwhile.
    std::optional<QMResult<QMHTTPResponse>> response;
    // The lambda writes to a local of this method, which works because wait() returns only after
    // the thread has ended; response can then be read without a lock.
    const std::unique_ptr<QThread> worker(QThread::create([&] { response = m_client->send(request); }));
    worker->start();
    worker->wait();

    QImage image;
    if (response && *response && image.loadFromData((*response)->body)) {
        completion(image);
        return;
    }
    // "nil" also covers a response that did arrive but whose body could not be decoded as an
    // image.
    const QString reason = response && !*response ? response->error().localizedDescription() : QStringLiteral("nil");
    QMLogWarn("Failed to generate map for URL %@: %@", loggableURL(url), reason);
    completion(std::nullopt);
}

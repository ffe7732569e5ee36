#pragma once
// The map image behind a summary page: the page's entry places fitted into a
// region of the page's shape, thinned to at most 80 markers and fetched as
// one static map image of the page's aspect ratio from the map-tile service.
//
// The fetch blocks the calling thread until the image is in or the request
// failed: the download runs on a worker thread of its own, with its own
// network manager and the settings' time-out, so it never depends on an event
// loop of the blocked caller. A page without usable places, a service that is
// not configured, and maps switched off give no image without any request:
// places leave the machine only then. Every failure gives no image (the
// summary page then fills itself with its colour); none is an error.
//
// The access token is never logged: logged URLs carry no token.

#include "qmcoreservices_export.h"
#include "core/model/HTTP/QMHTTPClient.h"
#include "core/entities/Places/QMCoordinateRegion.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Where and how the map images are fetched. Both the endpoint and the token
// are settings, empty by default: without them there is no map.
struct QMCORESERVICES_TESTING_EXPORT QMSummaryPageMapSettings {
    // Scheme and host (and port) of the map-tile service; the path is ours.
    QUrl serviceURL;
    QString accessToken;
    // The longest wait without progress before the download fails.
    std::chrono::milliseconds timeout { 30000 };

    // The service keys' map endpoint and public map-tiles token.
    static QMSummaryPageMapSettings fromServiceKeys();
    bool isAvailable() const { return serviceURL.isValid() && !serviceURL.isEmpty() && !accessToken.isEmpty(); }
};

class QMCORESERVICES_TESTING_EXPORT QMSummaryPageMap {
public:
    using Coordinates = QList<QMLocationCoordinate2D>;
    using DebugLog = std::function<void(const QString& message)>;

    // The summary page's values the map uses.
    struct Page {
        Coordinates coordinates;
        QColor entryPinColor = QColor(69, 192, 254);
        int mapHeightInPoints = 1280;
        int maximumZoomLevel = 14;
        int minimumZoomLevel = 2;
    };

    // `pageSize` is the paper's size in points; `useMaps` the style's switch.
    // A null `client` fetches over the network; `debugLog` receives the
    // renderer's diagnostic lines (the PDF context's debugLog).
    QMSummaryPageMap(Page page, QSizeF pageSize, bool useMaps,
        QMSummaryPageMapSettings settings = QMSummaryPageMapSettings::fromServiceKeys(),
        std::shared_ptr<QMHTTPClient> client = nullptr, DebugLog debugLog = {});

    // The map image, or none. Blocks until the request has finished.
    std::optional<QImage> fetchMapImage() const;

    // The region the image shows: the places' bounding region widened to the
    // page's aspect ratio (at least the span of the highest zoom level), then
    // grown so that every place lies within its central 90 %.
    MKCoordinateRegion mapRegion(const Coordinates& coordinates, QSizeF pageSize) const;
    // The marker positions: cluster centres whose 20 × 20-point markers never
    // overlap on the image, at most 80; the coordinates themselves when
    // clustering gives nothing. Calls `completion` before it returns.
    void clusterCoordinates(const Coordinates& coordinates, const MKCoordinateRegion& region, QSizeF pageSize,
        const std::function<void(const Coordinates& markers, const MKCoordinateRegion& region)>& completion) const;
    // The zoom level of a region, kept within the page's zoom range.
    int mapZoomLevel(const MKCoordinateRegion& region) const;
    // Downloads the image for the markers (the first 100) and calls
    // `completion` with it, or with none, before it returns.
    void requestMapImage(const Coordinates& markers, const MKCoordinateRegion& region, QSizeF pageSize,
        const std::function<void(const std::optional<QImage>& image)>& completion) const;

    // The request URL, with the token.
    QUrl mapImageURL(const Coordinates& markers, const MKCoordinateRegion& region, QSizeF pageSize) const;
    // `url` as it may be logged: without its access token.
    static QString loggableURL(const QUrl& url);
    // Metres between the region's south-west and north-east corners.
    static double regionDiagonal(const MKCoordinateRegion& region);

private:
    // The image width in points for a page: height × page width ÷ page height.
    double imageWidth(QSizeF pageSize) const;
    void log(const QString& message) const;

    Page m_page;
    QSizeF m_pageSize;
    bool m_useMaps;
    QMSummaryPageMapSettings m_settings;
    std::shared_ptr<QMHTTPClient> m_client;
    DebugLog m_debugLog;
};

#pragma once
// The maths of the tile map: Web-Mercator map points (the core's flat world
// of 2^28 points a side) seen through a viewport of a given pixel size at a
// continuous zoom level, the 256-pixel tiles that cover it, camera altitudes
// and fitting a map rectangle into the view.
//
// Zoom z shows the world as 256 x 2^z pixels a side; a tile (z, x, y) is the
// 256-pixel square x from the west and y from the north at zoom round(z).
// A camera's altitude is the ground distance, in metres at the centre's
// latitude, that the view's height covers.

#include "qmxkit_export.h"
#include "core/entities/Places/QMCoordinateRegion.h"

#include <QList>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

inline constexpr double kQMMTileSide = 256.0;
inline constexpr double kQMMMinimumZoom = 0.0;
inline constexpr double kQMMMaximumZoom = 20.0;
// The deepest tile level asked of a tile server.
inline constexpr int kQMMMaximumTileZoom = 19;

// Map points one pixel stands for at `zoom`.
QMXKIT_EXPORT double QMMMapPointsPerPixel(double zoom);
QMXKIT_EXPORT double QMMZoomForMapPointsPerPixel(double mapPointsPerPixel);
// Ground metres one map point stands for at `latitude` (the Mercator scale).
QMXKIT_EXPORT double QMMMetersPerMapPointAtLatitude(double latitude);

struct QMMTileKey {
    int z = 0;
    int x = 0;
    int y = 0;
    bool operator==(const QMMTileKey&) const = default;
};
QMXKIT_EXPORT size_t qHash(const QMMTileKey& key, size_t seed = 0);

// The tile level drawn at a zoom: the nearest whole level within
// [0, kQMMMaximumTileZoom].
QMXKIT_EXPORT int QMMTileZoomForZoom(double zoom);

// What one pixel rectangle of the view shows.
class QMXKIT_EXPORT QMMMapViewport {
public:
    QMMMapViewport() = default;
    QMMMapViewport(const MKMapPoint& center, double zoom, const QSizeF& size);

    MKMapPoint center() const { return m_center; }
    double zoom() const { return m_zoom; }
    QSizeF size() const { return m_size; }

    // The centre's x is wrapped into the world, its y kept inside it, the
    // zoom kept within [kQMMMinimumZoom, kQMMMaximumZoom].
    void setCenter(const MKMapPoint& center);
    void setZoom(double zoom);
    void setSize(const QSizeF& size) { m_size = size; }

    double mapPointsPerPixel() const { return QMMMapPointsPerPixel(m_zoom); }
    // The map point under a view point, x not wrapped (west of the world's
    // edge it is negative).
    MKMapPoint mapPointForViewPoint(const QPointF& point) const;
    // The view point of a map point, taking the copy of the world nearest
    // the centre, so a point just across the 180th meridian is drawn beside
    // the centre.
    QPointF viewPointForMapPoint(const MKMapPoint& point) const;
    QMLocationCoordinate2D coordinateForViewPoint(const QPointF& point) const;
    QPointF viewPointForCoordinate(const QMLocationCoordinate2D& coordinate) const;

    // The map rectangle the view shows (x not wrapped).
    MKMapRect visibleMapRect() const;
    // The region it shows; spans capped at the whole world.
    MKCoordinateRegion region() const;

    // Keeps the map point under `viewPoint` where it is while zooming to
    // `zoom` (the wheel and the zoom buttons).
    void zoomAroundViewPoint(double zoom, const QPointF& viewPoint);
    // Moves the map with the pointer by a pixel offset.
    void panByPixels(const QPointF& delta);

    // Ground metres the view's height covers at the centre.
    double altitude() const;
    void setAltitude(double altitude);

    // The viewport showing `rect` whole, inside `padding` pixels from each
    // edge, centred; never zoomed in further than `minimumMeters` of ground
    // over the shorter side of the view (0: no floor) nor beyond the
    // maximum zoom.
    static QMMMapViewport fitting(
        const MKMapRect& rect, const QSizeF& size, const QMarginsF& padding, double minimumMeters);

    // The tiles of level `tileZoom` covering the visible rectangle, from the
    // centre outwards; x wrapped into the level (the same tile may stand for
    // two copies of the world at low zoom, each returned once per copy).
    struct PlacedTile {
        QMMTileKey key;
        QRectF rect; // in view pixels
    };
    QList<PlacedTile> tilesCovering(int tileZoom) const;

private:
    MKMapPoint m_center { kQMMapWorldSide / 2, kQMMapWorldSide / 2 };
    double m_zoom = 2;
    QSizeF m_size;
};

// The map rectangle framing the coordinates (the shortest way round in
// longitude); an empty list gives an empty rectangle at the origin.
QMXKIT_EXPORT MKMapRect QMMMapRectForCoordinates(const QList<QMLocationCoordinate2D>& coordinates);

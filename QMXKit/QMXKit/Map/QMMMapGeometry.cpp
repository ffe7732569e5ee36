// The tile map's maths: Web-Mercator points through a zoomed viewport, covering tiles, altitudes
// and fitting rectangles.
#include "QMXKit/Map/QMMMapGeometry.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace {

// The sphere of Web Mercator.
constexpr double kMercatorEarthRadius = 6378137.0;
constexpr double kMercatorPi = 3.14159265358979323846;

// Folds an x distance into [-half a world, half a world), so that it leads to the nearest copy of
// the world. An offset of 0.75 worlds becomes 1.25, then 0.25, then -0.25: a quarter world west
// instead of three quarters east.
double wrapWorldOffset(double dx)
{
    dx = std::fmod(dx + kQMMapWorldSide / 2, kQMMapWorldSide);
    // fmod keeps the sign of its first argument, so an offset far to the west is still negative
    // here and needs one world added.
    if (dx < 0)
        dx += kQMMapWorldSide;
    return dx - kQMMapWorldSide / 2;
}

double latitudeForMapY(double y)
{
    // Latitude does not depend on x, so the middle of the world serves. Clamping y gives a view
    // reaching past the top or bottom the latitude of the world's edge.
    return MKCoordinateForMapPoint(MKMapPoint { kQMMapWorldSide / 2, std::clamp(y, 0.0, kQMMapWorldSide) }).latitude;
}

} // namespace

double QMMMapPointsPerPixel(double zoom)
{
    // With a world of 2^28 points, zoom 0 gives 1048576 points per pixel, each level halves that,
    // and zoom 20 comes to exactly 1.
    return kQMMapWorldSide / (kQMMTileSide * std::exp2(zoom));
}

double QMMZoomForMapPointsPerPixel(double mapPointsPerPixel)
{
    // The negated comparison also catches NaN. A zero scale arises from fitting a rectangle
    // without extent, and closest zoom is the answer to it.
    if (!(mapPointsPerPixel > 0))
        return kQMMMaximumZoom;
    // The result is not limited here; setZoom brings it into range.
    return std::log2(kQMMapWorldSide / (kQMMTileSide * mapPointsPerPixel));
}

double QMMMetersPerMapPointAtLatitude(double latitude)
{
    // The length of the parallel at this latitude divided by the world's side: about 0.149 m per
    // point on the equator and half of that at 60 degrees, where the cosine is 0.5.
    return 2 * kMercatorPi * kMercatorEarthRadius * std::cos(latitude * kMercatorPi / 180) / kQMMapWorldSide;
}

size_t qHash(const QMMTileKey& key, size_t seed)
{
    return qHashMulti(seed, key.z, key.x, key.y);
}

int QMMTileZoomForZoom(double zoom)
{
    // Rounding NaN or infinity to an integer has no defined result, so these are turned away
    // first.
    if (!std::isfinite(zoom))
        return 0;
    // Zoom 2.4 draws level 2 and zoom 2.5 level 3. From 19.5 upwards the cap holds level 19, whose
    // tiles are then drawn enlarged.
    return std::clamp(int(std::lround(zoom)), 0, kQMMMaximumTileZoom);
}

QMMMapViewport::QMMMapViewport(const MKMapPoint& center, double zoom, const QSizeF& size)
    : m_size(size)
{
    // Going through the setters applies their limits to the constructor's arguments too.
    setZoom(zoom);
    setCenter(center);
}

void QMMMapViewport::setCenter(const MKMapPoint& center)
{
    // A centre that is not finite falls back to the middle of the world; otherwise NaN would
    // spread into each later conversion.
    double x = std::isfinite(center.x) ? std::fmod(center.x, kQMMapWorldSide) : kQMMapWorldSide / 2;
    if (x < 0)
        x += kQMMapWorldSide;
    const double y = std::isfinite(center.y) ? std::clamp(center.y, 0.0, kQMMapWorldSide) : kQMMapWorldSide / 2;
    m_center = MKMapPoint { x, y };
}

void QMMMapViewport::setZoom(double zoom)
{
    m_zoom = std::isfinite(zoom) ? std::clamp(zoom, kQMMMinimumZoom, kQMMMaximumZoom) : kQMMMinimumZoom;
}

MKMapPoint QMMMapViewport::mapPointForViewPoint(const QPointF& point) const
{
    const double ppp = mapPointsPerPixel();
    return MKMapPoint { m_center.x + (point.x() - m_size.width() / 2) * ppp,
        m_center.y + (point.y() - m_size.height() / 2) * ppp };
}

QPointF QMMMapViewport::viewPointForMapPoint(const MKMapPoint& point) const
{
    const double ppp = mapPointsPerPixel();
    // Only x is folded, so this undoes mapPointForViewPoint just for the copy of the world nearest
    // the centre. With the centre at 0.95 worlds, a point at 0.05 lies 0.1 worlds to the right,
    // not 0.9 to the left.
    return QPointF(m_size.width() / 2 + wrapWorldOffset(point.x - m_center.x) / ppp,
        m_size.height() / 2 + (point.y - m_center.y) / ppp);
}

QMLocationCoordinate2D QMMMapViewport::coordinateForViewPoint(const QPointF& point) const
{
    MKMapPoint mapPoint = mapPointForViewPoint(point);
    // Unlike mapPointForViewPoint, this folds the point back into the world before the conversion,
    // so view points over a neighbouring copy or past the poles still give a coordinate on the
    // map.
    mapPoint.x = std::fmod(mapPoint.x, kQMMapWorldSide);
    if (mapPoint.x < 0)
        mapPoint.x += kQMMapWorldSide;
    mapPoint.y = std::clamp(mapPoint.y, 0.0, kQMMapWorldSide);
    return MKCoordinateForMapPoint(mapPoint);
}

QPointF QMMMapViewport::viewPointForCoordinate(const QMLocationCoordinate2D& coordinate) const
{
    return viewPointForMapPoint(MKMapPointForCoordinate(coordinate));
}

MKMapRect QMMMapViewport::visibleMapRect() const
{
    const double ppp = mapPointsPerPixel();
    const MKMapSize size { m_size.width() * ppp, m_size.height() * ppp };
    return MKMapRect { MKMapPoint { m_center.x - size.width / 2, m_center.y - size.height / 2 }, size };
}

MKCoordinateRegion QMMMapViewport::region() const
{
    const MKMapRect rect = visibleMapRect();
    const double north = latitudeForMapY(rect.origin.y);
    const double south = latitudeForMapY(rect.origin.y + rect.size.height);
    const QMLocationCoordinate2D centre = MKCoordinateForMapPoint(m_center);
    MKCoordinateRegion region;
    // The centre latitude halfway between the edges, so that the region's
    // edges are the view's edges.
    region.center = QMLocationCoordinate2D { (north + south) / 2, centre.longitude };
    region.span.latitudeDelta = north - south;
    region.span.longitudeDelta = std::min(360.0, rect.size.width / kQMMapWorldSide * 360.0);
    return region;
}

void QMMMapViewport::zoomAroundViewPoint(double zoom, const QPointF& viewPoint)
{
    // The anchor must be read before setZoom, because the conversion uses the current scale. With
    // the pointer 200 pixels right of the middle and the scale going from 4 to 2, the anchor is
    // centre + 800 and the new centre is anchor - 400. Near the top or bottom of the world
    // setCenter's clamp can shift the anchor.
    const MKMapPoint anchor = mapPointForViewPoint(viewPoint);
    setZoom(zoom);
    const double ppp = mapPointsPerPixel();
    setCenter(MKMapPoint { anchor.x - (viewPoint.x() - m_size.width() / 2) * ppp,
        anchor.y - (viewPoint.y() - m_size.height() / 2) * ppp });
}

void QMMMapViewport::panByPixels(const QPointF& delta)
{
    const double ppp = mapPointsPerPixel();
    // The centre moves against the pointer: dragging right brings the west into view.
    setCenter(MKMapPoint { m_center.x - delta.x() * ppp, m_center.y - delta.y() * ppp });
}

double QMMMapViewport::altitude() const
{
    // Counting at least one pixel keeps the altitude above zero, and the division in setAltitude
    // defined, before the view has a size.
    const double height = std::max(1.0, m_size.height());
    return height * mapPointsPerPixel() * QMMMetersPerMapPointAtLatitude(MKCoordinateForMapPoint(m_center).latitude);
}

void QMMMapViewport::setAltitude(double altitude)
{
    // An altitude that is zero, negative or not finite leaves the zoom as it was.
    if (!(altitude > 0) || !std::isfinite(altitude))
        return;
    const double height = std::max(1.0, m_size.height());
    // The scale is taken at the present centre, so a caller changing both has to set the centre
    // first.
    const double metersPerPoint = QMMMetersPerMapPointAtLatitude(MKCoordinateForMapPoint(m_center).latitude);
    setZoom(QMMZoomForMapPointsPerPixel(altitude / (height * metersPerPoint)));
}

QMMMapViewport QMMMapViewport::fitting(
    const MKMapRect& rect, const QSizeF& size, const QMarginsF& padding, double minimumMeters)
{
    // Padding wider than the view would make this zero or negative; one pixel is the least.
    const double availableWidth = std::max(1.0, size.width() - padding.left() - padding.right());
    const double availableHeight = std::max(1.0, size.height() - padding.top() - padding.bottom());
    // The tighter axis decides: a rectangle of 1000 x 400 points in 100 x 100 pixels needs 10
    // points per pixel, not 4.
    double ppp = std::max(rect.size.width / availableWidth, rect.size.height / availableHeight);
    const MKMapPoint middle { rect.origin.x + rect.size.width / 2, rect.origin.y + rect.size.height / 2 };
    if (minimumMeters > 0) {
        const double shorterSide = std::max(1.0, std::min(size.width(), size.height()));
        const double latitude = latitudeForMapY(middle.y);
        // A larger scale means further out, so the maximum applies the floor. On the equator, 500
        // m over a shorter side of 300 pixels needs about 11.2 points per pixel, even if the
        // rectangle is a single point.
        ppp = std::max(ppp, minimumMeters / (shorterSide * QMMMetersPerMapPointAtLatitude(latitude)));
    }
    QMMMapViewport viewport;
    viewport.setSize(size);
    viewport.setZoom(QMMZoomForMapPointsPerPixel(ppp));
    // The scale is read back because setZoom may have limited it, and the padding must be
    // converted at the scale really shown. With 100 pixels of padding on the right only, the
    // centre moves 50 pixels east and the rectangle appears 50 pixels left of the middle.
    const double scale = viewport.mapPointsPerPixel();
    // Uneven padding moves the rectangle's middle off the view's centre.
    viewport.setCenter(MKMapPoint { middle.x + (padding.right() - padding.left()) / 2 * scale,
        middle.y + (padding.bottom() - padding.top()) / 2 * scale });
    return viewport;
}

QList<QMMMapViewport::PlacedTile> QMMMapViewport::tilesCovering(int tileZoom) const
{
    QList<PlacedTile> tiles;
    if (m_size.isEmpty())
        return tiles;
    tileZoom = std::clamp(tileZoom, 0, kQMMMaximumTileZoom);
    const int count = 1 << tileZoom;
    const double tileSide = kQMMapWorldSide / count;
    const double ppp = mapPointsPerPixel();
    const MKMapRect rect = visibleMapRect();
    // Columns are counted without wrapping, so they are negative west of the world's edge and
    // reach past the level's count to the east of it.
    const long long firstX = (long long)std::floor(rect.origin.x / tileSide);
    // Tiles that only touch the far edges are not visible.
    const long long lastX = (long long)std::ceil((rect.origin.x + rect.size.width) / tileSide) - 1;
    // Rows do not repeat: nothing lies north or south of the world, so they are cut to the level.
    const int firstY = std::max(0, int(std::floor(rect.origin.y / tileSide)));
    const int lastY = std::min(count - 1, int(std::ceil((rect.origin.y + rect.size.height) / tileSide)) - 1);
    for (long long tx = firstX; tx <= lastX; ++tx) {
        for (int ty = firstY; ty <= lastY; ++ty) {
            // The remainder of a negative column is negative: at level 2, with 4 columns, column
            // -1 becomes 3.
            int wrapped = int(tx % count);
            if (wrapped < 0)
                wrapped += count;
            // Placement uses the unwrapped column; with the wrapped one, the copies of a tile
            // would land on top of each other.
            const QPointF topLeft((tx * tileSide - rect.origin.x) / ppp, (ty * tileSide - rect.origin.y) / ppp);
            tiles.append(PlacedTile {
                QMMTileKey { tileZoom, wrapped, ty }, QRectF(topLeft, QSizeF(tileSide / ppp, tileSide / ppp)) });
        }
    }
    const QPointF middle(m_size.width() / 2, m_size.height() / 2);
    // Squared distances are enough for ordering. The map asks its loader for tiles in this order,
    // so the middle of the view comes first.
    std::stable_sort(tiles.begin(), tiles.end(), [&](const PlacedTile& a, const PlacedTile& b) {
        const QPointF da = a.rect.center() - middle;
        const QPointF db = b.rect.center() - middle;
        return QPointF::dotProduct(da, da) < QPointF::dotProduct(db, db);
    });
    return tiles;
}

MKMapRect QMMMapRectForCoordinates(const QList<QMLocationCoordinate2D>& coordinates)
{
    if (coordinates.isEmpty())
        return MKMapRect {};
    QList<double> xs;
    // The bounds start crossed over, so that the first point sets both.
    double minY = kQMMapWorldSide;
    double maxY = 0;
    for (const QMLocationCoordinate2D& coordinate : coordinates) {
        const MKMapPoint point = MKMapPointForCoordinate(coordinate);
        xs.append(point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    std::sort(xs.begin(), xs.end());
    // The narrowest band holding every x is the world minus its widest gap
    // between neighbours, the gap across the world's edge included.
    double widestGap = xs.first() + kQMMapWorldSide - xs.last();
    // Starting from the gap across the world's edge, a single point gives a gap of the whole world
    // and thus width 0.
    double west = xs.first();
    for (qsizetype i = 1; i < xs.size(); ++i) {
        const double gap = xs[i] - xs[i - 1];
        // For x at 0.1, 0.2 and 0.9 worlds the edge gap is 0.2 and the widest is 0.7, before 0.9.
        // The band then starts at 0.9 and is 0.3 wide, ending at 1.2, past the edge. On a tie the
        // edge gap wins and the band stays inside the world.
        if (gap > widestGap) {
            widestGap = gap;
            west = xs[i];
        }
    }
    return MKMapRect { MKMapPoint { west, minY }, MKMapSize { kQMMapWorldSide - widestGap, maxY - minY } };
}

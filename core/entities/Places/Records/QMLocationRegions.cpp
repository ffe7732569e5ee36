// QMLocation's region predicate and bounding regions.

#include "core/entities/Places/Records/QMLocation.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/objectstore/context/FetchRequest.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds a store predicate that selects locations inside a map region and, in the other direction,
// computes the padded region that encloses a set of points. Coordinates, location objects and a
// context fetch are all reduced to dictionaries keyed by the latitude and longitude attribute
// names, and boundingRegionForCoordinateDictionaries does the arithmetic for them. The context
// variant also uses the predicate builder to restrict its fetch to the world map. Longitude is
// circular, so both directions treat a range across the 180th meridian as a case of its own.
struct BoundingExtent {
    double minimum = 0;
    double maximum = 0;
    double average = 0;
};

BoundingExtent boundingExtentOf(const QList<double>& values)
{
    if (values.isEmpty())
        return {};
    // Seeded from the first value, not from 0: for 10 and 20 a zero seed would report a minimum of
    // 0.
    BoundingExtent extent { values.first(), values.first(), 0 };
    double sum = 0;
    for (double value : values) {
        extent.minimum = std::min(extent.minimum, value);
        extent.maximum = std::max(extent.maximum, value);
        sum += value;
    }
    extent.average = sum / double(values.size());
    return extent;
}

// In degrees. Replaces a span of exactly zero, so that a single point or a row of points still
// gives a region with some extent.
constexpr double kBoundingMinimumSpan = 0.0002;
// A factor on the whole span, so each side gains a tenth of it: 10 degrees become 12, one more on
// either side.
constexpr double kBoundingPadding = 1.2;

} // namespace

platform::Predicate QMLocation::predicateForLocationsInCoordinateRegion(
    const MKCoordinateRegion& region, const std::optional<platform::Predicate>& locationPredicate)
{
    using platform::Expression;
    const Expression latitudeKey = Expression::keyPath(QMLocationAttributes::latitude());
    const Expression longitudeKey = Expression::keyPath(QMLocationAttributes::longitude());
    QList<platform::Predicate> clauses {
        latitudeKey.greaterThanOrEqualTo(QMMKCoordinateRegionSouthmostLatitude(region))
            && latitudeKey.lessThanOrEqualTo(QMMKCoordinateRegionNorthmostLatitude(region)),
    };
    const QMRegionLongitudeRange range = QMMKCoordinateRegionLongitudeRange(region);
    // An ordinary range needs both bounds, a wrapped one either of them. With west 170 and east
    // -170, longitude 175 passes the west bound, -175 passes the east bound, and 0 fails both.
    if (range.kind == QMRegionLongitudeRange::Kind::Between)
        clauses.append(longitudeKey.greaterThanOrEqualTo(range.west) && longitudeKey.lessThanOrEqualTo(range.east));
    else // across the 180th meridian, or every longitude (east == west then)
        clauses.append(longitudeKey.lessThanOrEqualTo(range.east) || longitudeKey.greaterThanOrEqualTo(range.west));
    if (locationPredicate)
        clauses.append(*locationPredicate);
    return platform::Predicate::andPredicate(clauses);
}

// Measures the longitudes twice, as given and with the western ones moved up by 360, and keeps the
// narrower reading; a tie keeps the plain one. An empty list gives zero extents, hence the minimum
// span around 0, 0 before normalization.
MKCoordinateRegion QMLocation::boundingRegionForCoordinateDictionaries(const QList<QVariantMap>& coordinates)
{
    const QString& latitudeKey = QMLocationAttributes::latitude();
    const QString& longitudeKey = QMLocationAttributes::longitude();
    if (coordinates.size() == 1) {
        const QVariantMap& only = coordinates.first();
        const MKCoordinateRegion region { { only.value(latitudeKey).toDouble(), only.value(longitudeKey).toDouble() },
            { kBoundingMinimumSpan, kBoundingMinimumSpan } };
        return QMMKCoordinateRegionNormalize(region, false);
    }

    QList<double> latitudes;
    QList<double> longitudes;
    QList<double> shiftedLongitudes; // west longitudes moved past 180
    for (const QVariantMap& coordinate : coordinates) {
        // A missing or non-numeric value converts to 0, so callers drop incomplete points
        // beforehand if these must not count.
        const double longitude = coordinate.value(longitudeKey).toDouble();
        latitudes.append(coordinate.value(latitudeKey).toDouble());
        longitudes.append(longitude);
        shiftedLongitudes.append(longitude < 0 ? longitude + 360 : longitude);
    }
    const BoundingExtent latitude = boundingExtentOf(latitudes);
    const BoundingExtent plain = boundingExtentOf(longitudes);
    const BoundingExtent shifted = boundingExtentOf(shiftedLongitudes);

    MKCoordinateRegion region;
    double averageLongitude = 0;
    const double plainWidth = plain.maximum - plain.minimum;
    const double shiftedWidth = shifted.maximum - shifted.minimum;
    // For 170 and -160 the plain width is 330, but the shifted values 170 and 200 are only 30
    // apart. Their middle, 185, is folded back to -175.
    if (plainWidth > shiftedWidth) {
        // Closer together across the 180th meridian.
        region.span.longitudeDelta = shiftedWidth;
        region.center.longitude = (shifted.minimum + shifted.maximum) / 2;
        if (region.center.longitude > 180)
            region.center.longitude -= 360;
        averageLongitude = shifted.average > 180 ? shifted.average - 360 : shifted.average;
    } else {
        region.span.longitudeDelta = plainWidth;
        region.center.longitude = (plain.minimum + plain.maximum) / 2;
        averageLongitude = plain.average;
    }
    region.center.latitude = (latitude.minimum + latitude.maximum) / 2;
    region.span.latitudeDelta = latitude.maximum - latitude.minimum;

    // The padded span decides below whether the average replaces the middle. Longitudes -100, -90
    // and 100 shift to 260, 270 and 100, a width of 170 that pads to 204, so the centre moves from
    // -175 to the average 210, folded to -150.
    const double paddedLongitudeSpan = region.span.longitudeDelta * kBoundingPadding;
    region.span.latitudeDelta = std::min(region.span.latitudeDelta * kBoundingPadding, 180.0);
    region.span.longitudeDelta = std::min(paddedLongitudeSpan, 360.0);
    // Wider than half the world: the middle of the extremes may lie where no
    // point is; the points' average is nearer to them.
    if (paddedLongitudeSpan > 180)
        region.center.longitude = averageLongitude;
    // Padding leaves zero at zero, so this test still works after the multiplication. Small spans
    // above zero are kept as they are.
    if (region.span.latitudeDelta == 0)
        region.span.latitudeDelta = kBoundingMinimumSpan;
    if (region.span.longitudeDelta == 0)
        region.span.longitudeDelta = kBoundingMinimumSpan;
    return QMMKCoordinateRegionNormalize(region, false);
}

MKCoordinateRegion QMLocation::boundingRegionForCoordinates(const QList<QMLocationCoordinate2D>& coordinates)
{
    QList<QVariantMap> dictionaries;
    dictionaries.reserve(coordinates.size());
    for (const QMLocationCoordinate2D& coordinate : coordinates)
        dictionaries.append({ { QMLocationAttributes::latitude(), coordinate.latitude },
            { QMLocationAttributes::longitude(), coordinate.longitude } });
    return boundingRegionForCoordinateDictionaries(dictionaries);
}

// Skips null entries and locations lacking either coordinate, which would otherwise pull the
// region towards 0.
MKCoordinateRegion QMLocation::boundingRegionForLocations(const QList<QMLocation*>& locations)
{
    QList<QVariantMap> dictionaries;
    for (QMLocation* location : locations) {
        if (!location)
            continue;
        const std::optional<double> latitude = location->latitude();
        const std::optional<double> longitude = location->longitude();
        if (!latitude || !longitude)
            continue;
        dictionaries.append(
            { { QMLocationAttributes::latitude(), *latitude }, { QMLocationAttributes::longitude(), *longitude } });
    }
    return boundingRegionForCoordinateDictionaries(dictionaries);
}

MKCoordinateRegion QMLocation::boundingRegionForLocationsInContext(
    platform::ManagedObjectContext& context, const std::optional<platform::Predicate>& predicate)
{
    // What the caller gets when the fetch fails: an invalid centre and no span. A fetch that
    // succeeds without rows gives the empty-list region instead.
    MKCoordinateRegion bounding { kQMLocationCoordinate2DInvalid, { 0, 0 } };
    context.performAndWait([&] {
        platform::FetchRequest request = fetchRequest();
        // Dictionary rows carry the same two keys the shared routine reads, so they are passed on
        // without conversion.
        request.resultType = platform::FetchRequestResultType::Dictionaries;
        request.propertiesToFetch = { QMLocationAttributes::latitude(), QMLocationAttributes::longitude() };
        request.predicate
            = predicateForLocationsInCoordinateRegion(MKCoordinateRegionForMapRect(MKMapRectWorld()), predicate);
        const QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
        if (!result) {
            QMLogWarn("error finding bounding rect: %@", result.error().description());
            return;
        }
        bounding = QMMKCoordinateRegionNormalize(boundingRegionForCoordinateDictionaries(result->dictionaries), false);
    });
    return bounding;
}

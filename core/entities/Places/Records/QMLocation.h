#pragma once
// A stored "Location" record: the place of an entry, a photo or a visit,
// and, when it carries a user label, a saved place that many entries share.
//
// Files: QMLocation.cpp (setters with side effects, copies, identity),
// QMLocationJSON.cpp, QMLocationDistance.cpp, QMLocationRegions.cpp (region
// predicate, bounding regions), QMLocationQueries.cpp and
// QMLocationUniquePlaces.cpp (store queries), QMLocationPrefixSearch.cpp,
// QMLocationRelationships.cpp, QMLocationDetails.cpp, QMLocationFromFix.cpp,
// QMLocationJournalPredicate.cpp.

#include "qmcoreentities_export.h"
#include "_QMLocation.h"

#include "core/entities/Places/QMEntryFileLocation.h"
#include "core/model/ManagedObjects/QMJSONPropTable.h"
#include "core/entities/Places/QMCoordinateRegion.h"
#include "core/entities/Places/QMLocationCoordinate.h"
#include "core/entities/Places/Positioning/QMLocationFix.h"
#include "core/entities/Places/QMLocationUserType.h"

#include "platform/objectstore/predicate/Predicate.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QTimeZone>
#include <QVariantMap>

#include <functional>
#include <future>
#include <optional>

class QMEntry;
class QMJournal;

class QMCOREENTITIES_EXPORT QMLocation : public _QMLocation {
public:
    // --- Values ---

    // The double values of latitude and longitude (a missing one reads 0).
    QMLocationCoordinate2D coordinate();
    // The place's own zone from timeZoneName; none without a name or for a
    // name that is no known zone.
    std::optional<QTimeZone> timeZone() { return placeTimeZone(); }
    std::optional<QTimeZone> placeTimeZone();
    void setTimeZone(const QTimeZone& zone);

    // An empty label is stored as none. Any label (or none) gives the place
    // a 75 m region around its coordinate named after the label ("" without
    // one), and clears heading and speed: a saved place does not move.
    void setUserLabel(const QString& label) override;
    // A new name (not the stored one) is stored, and when it names a known
    // zone every entry of the place takes that zone.
    void setTimeZoneName(const QString& name) override;
    // Writes the type's string (none for none and other).
    void setLocationUserType(std::optional<QMLocationUserType> type);

    // Within 0.00001 degree of latitude and longitude 0: no real place.
    bool isNullIsland() { return QMLocationCoordinateIsNullIsland(coordinate()); }
    // Of the location's entries, the one modified last; none without
    // entries (Entries/Metadata/QMLocationEntryExtensions.cpp).
    QMEntry* mostRecentlyModifiedEntry();

    // A saved place: one with a user label.
    bool savedPlace() { return !userLabel().isNull(); }
    // A place name from reverse geocoding is present.
    bool hasDetails() { return !placeName().isNull(); }

    // "<label>-user-label", else "<uuid of an entry>-entry-location", else
    // "<attachment identifier>-photo-location"; none (the null marker) when
    // the location has neither.
    std::optional<QString> globalIdentifier();

    // A saved place copies as itself (a non-owning handle: the object stays
    // its context's); any other location as a detached copy with its
    // attribute values and no relationships.
    QMDetachedObject copy();
    QMDetachedObject mutableCopy() { return copy(); }

    // The location as a position fix: its coordinate, and its altitude
    // (vertical accuracy 0) when it has one.
    QMLocationFix CLLocationObject();

    // --- Names (through QMLocationFormatter) ---

    // The most specific name: named region, user label, place name or
    // address, locality, administrative area, country; none without one.
    QString displayName();
    // The same, or the coordinate as GPS text ("12.35°N, 45.68°E").
    QString displayNameOrGPSCoordinates();
    // The names after the most specific one, joined by ", "; GPS text when
    // there are none.
    QString contextString();
    // placeName, else address (non-empty only); none otherwise.
    QString placeNameOrAddress();
    // The containing named region's name, else the user label, else
    // placeNameOrAddress.
    QString userLabelOrPlaceNameOrAddress();

    // --- Distances (WGS-84 geodesic, metres) ---

    double distanceFromLocation(QMLocation* other);
    // Nothing to compare with, or more than 5 m apart.
    bool significantDifference(QMLocation* other);
    // At most 0.01 m apart.
    bool isEssentiallySameLocation(QMLocation* other);

    // --- Relationships ---

    // Points the entries, visits and attachment of `oldLocation` at this
    // location: directly for fewer than 11 objects or when this location is
    // newly inserted, else through a QMModelBatchUpdater. Call on the
    // context's queue.
    void updateAllRelationshipsFromOldLocation(QMLocation* oldLocation);
    void updateAllRelationships() { updateAllRelationshipsFromOldLocation(nullptr); }

    // --- Creation ---

    // A location of the legacy file's place name, locality, administrative
    // area, country, coordinate and region, inserted into `context`; null
    // for no legacy location.
    static QMLocation* locationFromEntryFileLocation(
        const std::optional<QMEntryFileLocation>& legacy, platform::ManagedObjectContext& context);
    // The same from the legacy file's property-list values.
    static QMLocation* locationFromEntryFileLocation(
        const std::optional<QVariantMap>& values, platform::ManagedObjectContext& context);
    // The saved place with the dictionary's non-empty "userLabel" when one
    // exists (nothing inserted); otherwise a new location filled from the
    // dictionary.
    static QMLocation* insertUsingJSONDictionary(
        const QVariantMap& dictionary, platform::ManagedObjectContext* context);
    static platform::FetchRequest fetchRequestWithPredicate(const std::optional<platform::Predicate>& predicate);

    // --- JSON ---

    // administrativeArea, country, localityName, placeName, timeZoneName,
    // userLabel (non-empty strings), latitude, longitude (finite numbers) and
    // region ({"center": {"latitude", "longitude"}, "radius", "identifier"
    // when non-empty}).
    QMJSONProps jsonProps() const override;

    // --- Regions (QMLocationRegions.cpp) ---

    // Locations with latitude between the region's south and north edge
    // and longitude inside its longitude range, and `locationPredicate`.
    static platform::Predicate predicateForLocationsInCoordinateRegion(
        const MKCoordinateRegion& region, const std::optional<platform::Predicate>& locationPredicate);
    // The region framing the dictionaries' "latitude" and "longitude"
    // numbers, padded by a fifth, across the 180th meridian when the points
    // lie closer together that way.
    static MKCoordinateRegion boundingRegionForCoordinateDictionaries(const QList<QVariantMap>& coordinates);
    static MKCoordinateRegion boundingRegionForCoordinates(const QList<QMLocationCoordinate2D>& coordinates);
    // Locations without latitude or longitude are left out.
    static MKCoordinateRegion boundingRegionForLocations(const QList<QMLocation*>& locations);
    // The stored locations matching `predicate` within the map's world
    // (latitudes up to about 85.05 degrees); on a failed fetch (logged) the
    // invalid coordinate with spans 0. Runs on the context's queue.
    static MKCoordinateRegion boundingRegionForLocationsInContext(
        platform::ManagedObjectContext& context, const std::optional<platform::Predicate>& predicate);

    // Locations of entries in the journals: no set, every location with an
    // entry; an empty set, none; otherwise those with at least one entry
    // whose journal is in the set.
    static platform::Predicate predicateForInAnyJournalWithJournals(const std::optional<QSet<QMJournal*>>& journals);

    // --- Queries (QMLocationQueries.cpp, QMLocationUniquePlaces.cpp) ---

    // Locations inside the region `radius` metres tall and wide around
    // `coordinate`; empty on a failed fetch (logged). Call on the context's
    // queue.
    static QList<QMLocation*> locationsNearCoordinateRegion(
        const QMLocationCoordinate2D& coordinate, double radius, platform::ManagedObjectContext& context);
    // The same, only locations with entries.
    static QList<QMLocation*> locationsWithEntriesNearCoordinateRegion(
        const QMLocationCoordinate2D& coordinate, double radius, platform::ManagedObjectContext& context);

    // "placeName == x AND localityName == nil AND ..." over the five names
    // in that order; none when all five are none.
    static std::optional<platform::Predicate> uniqueLocationPredicate(const QString& placeName,
        const QString& localityName, const QString& administrativeArea, const QString& country,
        const QString& userLabel);
    // The stored locations with the same five names as `location`; empty
    // when it has none of them. Any thread.
    static QList<QMLocation*> locationsMatching(QMLocation* location, platform::ManagedObjectContext& context);

    // One location per unique place (same five names) of the entries that
    // match, with the number of such entries. Empty for an in-memory store
    // or a failed fetch. Any thread.
    using PlaceCounts = QHash<QMLocation*, qint64>;
    static PlaceCounts uniqueLocations(const std::optional<platform::Predicate>& entryPredicate,
        const std::optional<platform::Predicate>& locationPredicate, const std::optional<MKCoordinateRegion>& region,
        platform::ManagedObjectContext& context);
    static PlaceCounts uniqueLocationsWithEntryPredicate(
        const std::optional<platform::Predicate>& entryPredicate, platform::ManagedObjectContext& context);
    // Journals by object ID; none: every visible journal; empty: none.
    static PlaceCounts uniqueLocationsInJournals(const std::optional<QSet<platform::ManagedObjectID>>& journals,
        platform::ManagedObjectContext& context, const std::optional<MKCoordinateRegion>& region = std::nullopt);
    // Localities (addresses) beginning with `text`, case and diacritics
    // ignored.
    static PlaceCounts uniqueLocationsMatchingCityName(const QString& text, platform::ManagedObjectContext& context);
    static PlaceCounts uniqueLocationsMatchingAddress(const QString& text, platform::ManagedObjectContext& context);
    // The unique places of visible journals' entries up to `radius` metres
    // north, south, east and west of `location`, nearest first.
    static QList<QMLocation*> uniqueLocationsNearLocation(
        QMLocation* location, double radius, std::optional<double> altitude, platform::ManagedObjectContext& context);

    // Saved places by label: exact, ignoring case and diacritics, several.
    static QMLocation* placeWithName(const QString& name, platform::ManagedObjectContext& context);
    static QMLocation* placeWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context);
    static QList<QMLocation*> placesWithNames(const QStringList& names, platform::ManagedObjectContext& context);
    static QMLocation* cityWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context);
    static QMLocation* addressWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context);
    static QList<QMLocation*> allPlacesInContext(platform::ManagedObjectContext& context);
    static qint64 placeCountInContext(platform::ManagedObjectContext& context);

    // One location per unique place whose label, address, place name,
    // locality, country or administrative area contains `text` (case and
    // diacritics ignored). Call on the context's queue.
    static QList<QMLocation*> search(const QString& text, platform::ManagedObjectContext& context);

    // There is no lookup of saved places by distance: empty, none, and the
    // entry always gets `location`.
    static QList<QMLocation*> placesWithNearCoordinate(const QMLocationCoordinate2D& coordinate, double radius,
        std::optional<double> altitude, platform::ManagedObjectContext& context);
    static QMLocation* placeNearestCoordinate(const QMLocationCoordinate2D& coordinate, std::optional<double> altitude,
        platform::ManagedObjectContext& context);
    static void assignPlaceNearLocationIfAvailable(
        QMEntry* entry, QMLocation* location, bool preservingWallClockTime, platform::ManagedObjectContext& context);

    // The places of entries whose `attribute` ("address", "localityName")
    // begins with `prefix`, case and diacritics ignored, each with its number
    // of entries; no defined order. Empty for an in-memory store or a failed
    // fetch (logged). Runs on the context's queue.
    static QHash<QMLocation*, qint64> locationsWithPrefix(
        const QString& prefix, const QString& attribute, platform::ManagedObjectContext& context);

    // --- From position fixes and geocoding ---

    // A detached location at the fix's coordinate with the fallback time
    // zone of the coordinate, and its altitude (vertical accuracy above 0),
    // speed (at least 0.1) and heading (course not negative). None for no
    // fix, an invalid coordinate (logged) or (0, 0) (QMLocationFromFix.cpp).
    static QMDetachedObject locationForCLLocation(const std::optional<QMLocationFix>& fix);

    // Reverse geocoding: answers a detached location with the place details
    // of a coordinate, or none, exactly once on any thread.
    using DetailsLookup
        = std::function<void(const QMLocationCoordinate2D& coordinate, std::function<void(QMDetachedObject)> done)>;
    // Installs the geocoding service (an empty function removes it). Without
    // one every lookup answers none (QMLocationDetails.cpp).
    static void setDetailsLookup(DetailsLookup lookup);
    // Looks up the details of this location's coordinate; the receiver is
    // not changed. `completion` gets the new detached location or none, on
    // the receiver's context queue (asynchronously) when it has a context,
    // else where the lookup answers.
    void fetchDetailsWithCompletion(std::function<void(QMDetachedObject location)> completion);
    // The same for callers that wait: fulfilled exactly once with what the
    // completion gets (none included). Never wait for it on the receiver's
    // context queue, which delivers the answer.
    std::future<QMDetachedObject> fetchDetails();
};

// The writable view of a location; every setter is public on QMLocation.
using QMMutableLocation = QMLocation;

#pragma once
// A stored "NamedRegion": a place the user named (home, office), a centre
// with a radius of defaultRadius() metres (40 unless changed). It puts the
// user's name on every location inside it, filters entries by place, and
// syncs as a record of kind "namedRegion".
//
// Look-ups by coordinate run on one shared private context of the shared
// store stack ("Region Lookup Context") with a cached list of all regions;
// any region's save empties the cache and posts "QMNamedRegionUpdated".
// Files: QMNamedRegion.cpp (values, insertion, save), QMNamedRegionLookup.cpp.

#include "qmcoreentities_export.h"
#include "_QMNamedRegion.h"

#include "core/entities/Places/QMLocationCoordinate.h"

#include <QList>
#include <QString>

#include <optional>

class QMLocation;

class QMCOREENTITIES_EXPORT QMNamedRegion : public _QMNamedRegion {
public:
    // "QMNamedRegionUpdated", posted with the saved region as object.
    static const QString& namedRegionUpdatedNotification();
    static const QString& userEditDateKeyPath();
    static const QString& remoteRecordKeyPath();
    // The record kind of the sync protocol, "namedRegion".
    static const QString& recordKind();

    // The radius of every region, in metres; 40 unless set.
    static double defaultRadius();
    static void setDefaultRadius(double metres);
    // A region has no radius of its own: always defaultRadius().
    std::optional<double> radius() const { return defaultRadius(); }

    // A new region in `context` with that name and centre.
    static QMNamedRegion* insert(
        platform::ManagedObjectContext& context, const QString& name, const QMLocationCoordinate2D& coordinate);

    QMLocationCoordinate2D center();
    // Metres from the centre (WGS-84 geodesic).
    double distanceFromCenter(const QMLocationCoordinate2D& coordinate);
    // Strictly less than defaultRadius() from the centre.
    bool contains(const QMLocationCoordinate2D& coordinate);
    bool contains(QMLocation* location);

    // Every region of the context, in store order; empty on a failed fetch.
    // Any thread.
    static QList<QMNamedRegion*> allRegionsInContext(platform::ManagedObjectContext& context);
    // The region containing `coordinate` with the nearest centre (the
    // earlier in store order at equal distance); null when none. On the
    // lookup context the cached list is used. Any thread.
    static QMNamedRegion* namedRegionForCoordinate(
        const QMLocationCoordinate2D& coordinate, platform::ManagedObjectContext& context);
    // The name of the region containing the location, looked up on the
    // lookup context; null without a shared store stack or a region.
    static QString nameForLocation(QMLocation* location);
    // The first region named exactly `name`; null when none. Any thread.
    static QMNamedRegion* placeWithName(const QString& name, platform::ManagedObjectContext& context);
    // The first region whose name equals `name`, case and diacritics
    // ignored; null when none or the fetch fails. Any thread.
    static QMNamedRegion* placeWithNameIgnoringCase(const QString& name, platform::ManagedObjectContext& context);

    // The stored locations of `context` inside the region (the same test as
    // contains()). Any thread.
    static QList<QMLocation*> allLocationsMatchingRegion(
        QMNamedRegion* region, platform::ManagedObjectContext& context);
    // The same in the region's own context; empty without one.
    QList<QMLocation*> allMatchingLocations();

    // The shared lookup context, made on first use from the shared store
    // stack; null without one.
    static platform::ManagedObjectContext* regionLookupContext();
    // Forgets the lookup context and its cache (a new store stack, tests).
    static void resetRegionLookup();

    // Sets uuid and userEditDate (now) without change notifications.
    void awakeFromInsert() override;
    // Empties the cache, refreshes the lookup context and posts
    // "QMNamedRegionUpdated" on the saving thread.
    void didSave() override;

protected:
    const QString& editDateKeyPath() const override { return userEditDateKeyPath(); }

private:
    // The lookup context when one was made for the current shared stack.
    static platform::ManagedObjectContext* existingRegionLookupContext();
    static void resetRegionLookupCache();
};

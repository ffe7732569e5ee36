#pragma once
// A stored "Visit" record.

#include "qmcoreentities_export.h"
#include "_QMVisit.h"

#include "core/entities/EntryContext/QMEntrySource.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <QDateTime>
#include <QList>

#include <optional>

class QMLocation;

// A still running stay may be stored with this departure.
inline const QDateTime QMVisitOpenEndedDeparture(QDate(4001, 1, 1), QTime(0, 0), Qt::UTC);

class QMCOREENTITIES_EXPORT QMVisit : public _QMVisit {
public:
    // The recorded visit whose span holds `date` (arrived at or before it,
    // departed at or after it or not yet departed), the most recent by
    // timestamp; none for a null date, without a context, or when the fetch
    // fails (logged). Runs on the context's queue.
    static QMVisit* existingVisitAtDate(const QDateTime& date, platform::ManagedObjectContext* context);
    // The visit without departure that arrived before `date` (the latest
    // arrival when several); none for a null date, without a context, or
    // when the fetch fails (logged).
    static QMVisit* openVisit(const QDateTime& date, platform::ManagedObjectContext* context);
    // The visits that arrived before `date` and departed after it, by
    // arrival; empty for a null date, without a context, or on a failed
    // fetch (logged).
    static QList<QMVisit*> visitsContaining(const QDateTime& date, platform::ManagedObjectContext* context);
    // The visits the activity feed shows, in their order: those whose device
    // (the "Device" record whose uuid is the visit's deviceIdentifier) exists
    // and is included in the feed, and that lasted less than seven days (an
    // open visit counts until now).
    static QList<QMVisit*> visitsIncludedInActivityFeed(
        const QList<QMVisit*>& visits, platform::ManagedObjectContext* context);
    // The visit that arrived within 30 seconds of `date` (both ends
    // included), of `deviceIdentifier` when one is given, the newest by
    // timestamp; none for a null date, without a context or on a failed
    // fetch (logged).
    static QMVisit* existingVisitWithApproximateArrivalDate(
        const QDateTime& date, const std::optional<QString>& deviceIdentifier, platform::ManagedObjectContext* context);
    // The visit that arrived exactly at `date`, the newest by timestamp.
    static QMVisit* existingVisitWithArrivalDate(const QDateTime& date, platform::ManagedObjectContext* context);
    // Visits without departure that arrived strictly before `date`, newest
    // by timestamp first; only this device's when `fromCurrentDevice`.
    static QList<QMVisit*> unterminatedVisitsBefore(
        const QDateTime& date, bool fromCurrentDevice, platform::ManagedObjectContext* context);

    // ---- Further queries (QMVisitQueries.cpp) ----
    // Each runs on the context's queue; a failed fetch (logged) gives an
    // empty list, none or 0. "Newest first" is by timestamp.

    // This device's visits that arrived at or before `date` and depart at
    // or after it: all that really end; only when there are none, the
    // earliest-arrived of those still running (departure at the open-ended
    // marker date).
    static QList<QMVisit*> visitsHappeningDuringDate(const QDateTime& date, platform::ManagedObjectContext* context);
    // Visits that arrived or departed within [start, end]; at most
    // `fetchLimit` when it is above 0.
    static QList<QMVisit*> visitsBetween(
        const QDateTime& start, const QDateTime& end, int fetchLimit, platform::ManagedObjectContext* context);
    // Reported strictly after `date`.
    static QList<QMVisit*> visitsAfterDate(const QDateTime& date, platform::ManagedObjectContext* context);
    // Of one device, or all without one.
    static QList<QMVisit*> visitsWithDeviceID(
        const std::optional<QString>& deviceIdentifier, platform::ManagedObjectContext* context);
    static qint64 countOfVisits(
        const std::optional<QString>& deviceIdentifier, platform::ManagedObjectContext* context);
    static QList<QMVisit*> latestVisits(platform::ManagedObjectContext* context, int count);
    static QMVisit* latestVisit(platform::ManagedObjectContext* context);
    // The device's visit with the latest departure.
    static QMVisit* latestVisitWithDeviceID(const QString& deviceIdentifier, platform::ManagedObjectContext* context);
    // The latest departure of a departed visit (of the device when given).
    static QMVisit* latestTerminatedVisit(
        const std::optional<QString>& deviceIdentifier, platform::ManagedObjectContext* context);
    // The earliest arrival (of the device when given).
    static QMVisit* earliestVisit(
        const std::optional<QString>& deviceIdentifier, platform::ManagedObjectContext* context);
    // Distinct places (place name, locality, area, country, label) of the
    // visits that arrived strictly within today; counted in the store.
    // Waits for the context's queue itself.
    static qint64 countOfUniqueLocationsVisitedToday(
        platform::ManagedObjectContext* context, const QDateTime& now = QMClock::currentDateUtc());

    // A source of type visit with the visit's uuid.
    QMEntrySource entrySource();
    // Departure minus arrival in seconds; 0 when either is missing.
    double duration();
    // The arrival, else the departure, else the edit date, else now.
    QDateTime sortingDate();
    // The stored location relationship, read past any typed accessor.
    QMLocation* storedLocation();

    // Gives a visit made on this device its identity: a new uuid, this
    // device's identifier and the edit date now.
    void assignNewIdentity();

protected:
    // Saves of the user's changes stamp this date, which the record sync
    // compares with the server's.
    const QString& editDateKeyPath() const override
    {
        static const QString key = QStringLiteral("userModifiedDate");
        return key;
    }
};

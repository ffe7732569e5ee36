#pragma once
// A stored "Visit" record.

#include "_QMVisit.h"

#include "QMCore/EntryContext/QMEntrySource.h"

#include <QDateTime>
#include <QList>

#include <optional>

class QMLocation;

class QMVisit : public _QMVisit {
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
    static QList<QMVisit*> visitsIncludedInActivityFeed(const QList<QMVisit*>& visits,
                                                        platform::ManagedObjectContext* context);
    // The visit that arrived within 30 seconds of `date` (both ends
    // included), of `deviceIdentifier` when one is given, the newest by
    // timestamp; none for a null date, without a context or on a failed
    // fetch (logged).
    static QMVisit* existingVisitWithApproximateArrivalDate(const QDateTime& date,
                                                            const std::optional<QString>& deviceIdentifier,
                                                            platform::ManagedObjectContext* context);
    // The visit that arrived exactly at `date`, the newest by timestamp.
    static QMVisit* existingVisitWithArrivalDate(const QDateTime& date, platform::ManagedObjectContext* context);
    // Visits without departure that arrived strictly before `date`, newest
    // by timestamp first; only this device's when `fromCurrentDevice`.
    static QList<QMVisit*> unterminatedVisitsBefore(const QDateTime& date, bool fromCurrentDevice,
                                                    platform::ManagedObjectContext* context);

    // A source of type visit with the visit's uuid.
    QMEntrySource entrySource();
    // Departure minus arrival in seconds; 0 when either is missing.
    double duration();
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

#pragma once
// The record of a synced journal deleted on this device
// ("JournalTombstone"), kept until the deletion has reached the server: the
// journal's server identifier and the deletion date.

#include "qmcoreentities_export.h"
#include "_QMJournalTombstone.h"

#include <QList>
#include <QString>

#include <optional>

class QMJournal;

class QMCOREENTITIES_EXPORT QMJournalTombstone : public _QMJournalTombstone {
public:
    // A new tombstone in `context` with syncJournalID from `journal` (unset
    // when the journal has none) and deletionDate now. Null, after a
    // report, without a journal. Not saved.
    static QMJournalTombstone* initWithJournal(QMJournal* journal, platform::ManagedObjectContext& context);
    // Every journal tombstone; none when the fetch fails.
    static std::optional<QList<QMJournalTombstone*>> tombstonesInContext(platform::ManagedObjectContext& context);
    // The first tombstone with that syncJournalID; null when none or the
    // fetch fails.
    static QMJournalTombstone* tombstoneForSyncJournalID(
        const QString& syncJournalID, platform::ManagedObjectContext& context);
};

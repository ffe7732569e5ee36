// Journal tombstones: making one for a deleted synced journal, and fetching them all or by server
// identifier.
#include "core/entities/Journals/QMJournalTombstone.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"

#include <QDateTime>

using platform::Expression;

QMJournalTombstone* QMJournalTombstone::initWithJournal(QMJournal* journal, platform::ManagedObjectContext& context)
{
    // Checked before the insertion, so a missing journal leaves no empty tombstone in the context.
    if (!journal) {
        QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: journal"));
        return nullptr;
    }
    QMJournalTombstone* tombstone = insertInManagedObjectContext(&context);
    if (!tombstone)
        return nullptr;
    // Just the identifier and the date are set; no link to the journal itself is stored here, so
    // the record does not depend on the journal that is being deleted.
    tombstone->setSyncJournalID(journal->syncJournalID());
    tombstone->setDeletionDate(QMClock::currentDateUtc());
    return tombstone;
}

std::optional<QList<QMJournalTombstone*>> QMJournalTombstone::tombstonesInContext(
    platform::ManagedObjectContext& context)
{
    QMResult<QList<QMJournalTombstone*>> found = QMFetchRecords<QMJournalTombstone>(context, fetchRequest());
    // A failed fetch gives nullopt and a context without tombstones gives an empty list, so
    // callers can tell the two apart.
    if (!found)
        return std::nullopt;
    return *found;
}

QMJournalTombstone* QMJournalTombstone::tombstoneForSyncJournalID(
    const QString& syncJournalID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMJournalTombstoneAttributes::syncJournalID()).equalTo(syncJournalID);
    // One match is enough. The request sets no sort order here, so callers should not rely on
    // which of several matching tombstones comes back.
    request.fetchLimit = 1;
    QMResult<QList<QMJournalTombstone*>> found = QMFetchRecords<QMJournalTombstone>(context, request);
    if (!found || found->isEmpty())
        return nullptr;
    return found->first();
}

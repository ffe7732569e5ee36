// Following an entry's journal moves through the tombstones of the identities it gave up.
#include "core/sync/Sync/Operations/QMSyncMovedEntry.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMEntryTombstone.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"

namespace {

// More moves than anyone makes before a sync; a bound against a loop of
// tombstones naming each other.
constexpr int kMaxMovesFollowed = 32;

QString successorOf(QMEntryTombstone* tombstone)
{
    return tombstone ? tombstone->changeID() : QString();
}

QMEntryTombstone* tombstoneOfAnyJournal(const QString& uuid, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMEntryTombstone::fetchRequest();
    request.predicate = platform::Expression::keyPath(QMEntryTombstoneAttributes::uuid()).equalTo(uuid);
    request.fetchLimit = 1;
    const QList<QMEntryTombstone*> found = QMFetchRecords<QMEntryTombstone>(context, request).valueOr({});
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

QMEntry* QMSyncMovedEntry(const QMSyncEntryIdentifier& identifier, platform::ManagedObjectContext& context)
{
    return QMSyncMovedEntry(
        QMEntryTombstone::tombstonesForUUID(identifier.UUID, identifier.journalID, context), context);
}

QMEntry* QMSyncMovedEntry(const QList<QMEntryTombstone*>& tombstones, platform::ManagedObjectContext& context)
{
    QString successor = successorOf(tombstones.value(0));
    for (int move = 0; move < kMaxMovesFollowed && !successor.isEmpty(); ++move) {
        if (QMEntry* entry = QMEntryQueries::entryForUUID(successor, context); entry && !entry->isDeleted())
            return entry;
        successor = successorOf(tombstoneOfAnyJournal(successor, context));
    }
    return nullptr;
}

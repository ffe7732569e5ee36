// The stored "RemoteEntry" lookups: by entry uuid, and a remote moment by its identifier.
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Logging/QMProgrammingError.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

using platform::Expression;

QMRemoteEntry* QMRemoteEntry::entryWithUUID(
    const QString& uuid, const QString& journalID, platform::ManagedObjectContext& context)
{
    // Only null counts as missing here and below. An empty string passes the check and is searched
    // for like any other value.
    if (uuid.isNull()) {
        QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: UUID"));
        return nullptr;
    }
    if (journalID.isNull()) {
        QMReportProgrammingError(QStringLiteral("Invalid parameter not satisfying: journalID"));
        return nullptr;
    }
    // The request has no fetch limit, since a limit of one would hide the duplicates that are
    // cleaned up below.
    platform::FetchRequest request = fetchRequest();
    // The path goes through the journal relationship to its identifier, so an entry with the same
    // uuid in another remote journal does not match.
    const QString journalIDPath = QMRemoteEntryRelationships::journal() + u'.' + QMRemoteJournalAttributes::journalID();
    request.predicate = Expression::keyPath(journalIDPath).equalTo(journalID)
        && Expression::keyPath(QMRemoteEntryAttributes::uuid()).equalTo(uuid);
    QMResult<QList<QMRemoteEntry*>> found = QMFetchRecords<QMRemoteEntry>(context, request);
    // A failed fetch also returns null, so a caller can tell it from "no such entry" only by the
    // log.
    if (!found) {
        QMLogError("Fetch request error - %@", found.error().description());
        return nullptr;
    }
    const QList<QMRemoteEntry*>& entries = *found;
    if (entries.size() > 1) {
        QMLogError("Found duplicate RemoteEntry objects for %@/%@. Deleting all but one.", journalID, uuid);
        // Starting at index 1 keeps the first object: of three matches, those at 1 and 2 go. The
        // request sets no order, so which one survives is up to the store. The deletions stay
        // pending until the context is saved.
        for (qsizetype i = 1; i < entries.size(); ++i)
            context.deleteObject(entries.at(i));
    }
    return entries.isEmpty() ? nullptr : entries.first();
}

// Searches the loaded relationship one by one, without a fetch. Null and empty QStrings compare
// equal, so an empty momentID finds a moment whose identifier is null or empty.
QMRemoteMoment* QMRemoteEntry::momentWithID(const QString& momentID)
{
    for (QMRemoteMoment* moment : moments()) {
        if (moment->momentID() == momentID)
            return moment;
    }
    return nullptr;
}

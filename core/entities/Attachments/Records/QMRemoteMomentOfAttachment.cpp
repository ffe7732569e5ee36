// The remote moment an attachment's sync identifier names; with the
// attachments, whose identifier it takes.
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "core/entities/Attachments/Records/QMSyncAttachmentIdentifier.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"
#include "core/model/SyncRecords/Stored/QMRemoteEntry.h"
#include "core/model/SyncRecords/Stored/QMRemoteJournal.h"

using platform::Expression;

// Ties a sync identifier to a remote moment in two ways: by fetching the matching row from the
// store, or by testing a moment already in hand. Both compare the moment's ID, its entry's uuid
// and its journal's ID, following the moment to entry to journal relationships. The two have to
// agree on what a match is, so a change to one belongs in the other.
QMRemoteMoment* QMRemoteMoment::fetchRemoteMoment(
    const QMSyncAttachmentIdentifier& identifier, platform::ManagedObjectContext& context)
{
    // Dotted key paths let the predicate reach through the relationships, so the store does the
    // matching without loading entries or journals here.
    const QString entryUUID = QMRemoteMomentRelationships::entry() + u'.' + QMRemoteEntryAttributes::uuid();
    const QString journalPath = QMRemoteMomentRelationships::entry() + u'.' + QMRemoteEntryRelationships::journal()
        + u'.' + QMRemoteJournalAttributes::journalID();
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMRemoteMomentAttributes::momentID()).equalTo(identifier.attachmentID)
        && Expression::keyPath(entryUUID).equalTo(identifier.entryID)
        && Expression::keyPath(journalPath).equalTo(identifier.journalID);
    request.fetchLimit = 1;
    QMResult<QList<QMRemoteMoment*>> found = QMFetchRecords<QMRemoteMoment>(context, request);
    if (!found) {
        // The caller gets null both for a failed fetch and for no match; this log entry is what
        // tells them apart.
        QMLogError("Unable to fetch promised moment %@/%@/%@: %@", identifier.journalID, identifier.entryID,
            identifier.attachmentID, found.error().description());
        return nullptr;
    }
    return found->isEmpty() ? nullptr : found->first();
}

bool QMRemoteMoment::hasMomentID(const QMSyncAttachmentIdentifier& identifier)
{
    // The null test matters because Qt treats a null string as equal to an empty one: without it,
    // an unset ID would match an empty identifier. The uuid and journal ID tests below guard
    // against the same.
    if (momentID().isNull() || momentID() != identifier.attachmentID)
        return false;
    QMRemoteEntry* remoteEntry = entry();
    if (!remoteEntry || remoteEntry->uuid().isNull() || remoteEntry->uuid() != identifier.entryID)
        return false;
    QMRemoteJournal* journal = remoteEntry->journal();
    return journal && !journal->journalID().isNull() && journal->journalID() == identifier.journalID;
}

// Media download requests: scopes for all media, journals, entries and photos, reasons and their
// texts, and matching attachments.
#include "core/entities/Entries/Media/QMMediaDownloadRequest.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/SyncRecords/RecordSync/QMRecordFetching.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;

// Runs the fetch on the context's own queue and blocks until it ends, which is why the block may
// fill a local list by reference. The caller gets object IDs, not attachments, so the result
// doesn't tie it to that queue. The list comes back empty both when nothing matches and when the
// fetch fails; only the log tells the two apart.
QList<platform::ManagedObjectID> QMMediaDownloadRequest::attachmentObjectIDsMatching(
    const platform::Predicate& predicate, platform::ManagedObjectContext& context, bool forBook)
{
    QList<platform::ManagedObjectID> identifiers;
    context.performAndWait([&] {
        platform::FetchRequest request = QMAttachment::fetchRequest();
        request.predicate = predicate;
        request.resultType = platform::FetchRequestResultType::ManagedObjectIDs;
        QMResult<platform::FetchRequestResult> found = context.executeFetchRequest(request);
        if (!found) {
            // `forBook` picks the wording of the warning and nothing else; the fetch is the same
            // either way.
            if (forBook)
                QMLogWarn("Unable to fetch media matching a book: %@", found.error().localizedDescription());
            else
                QMLogWarn("Unable to fetch media IDs for media request: %@", found.error().localizedDescription());
            return;
        }
        identifiers = found->objectIDs;
    });
    return identifiers;
}

// The inverse of stringFromReason: each text written there is read back here to the same reason.
// The comparison is exact and case-sensitive, so "Sync" or an empty text gives none. A new reason
// has to be added to both methods.
std::optional<QMMediaDownloadRequest::Reason> QMMediaDownloadRequest::reasonFromString(const QString& text)
{
    if (text == QLatin1String("userRequest"))
        return Reason::userRequest;
    if (text == QLatin1String("userOpportunistic"))
        return Reason::userOpportunistic;
    if (text == QLatin1String("sync"))
        return Reason::sync;
    return std::nullopt;
}

QString QMMediaDownloadRequest::stringFromReason(Reason reason)
{
    switch (reason) {
    case Reason::userRequest:
        return QStringLiteral("userRequest");
    case Reason::userOpportunistic:
        return QStringLiteral("userOpportunistic");
    // Leaves the switch for the return below it, which also gives the function a result for a
    // value outside the enumerators.
    case Reason::sync:
        break;
    }
    return QStringLiteral("sync");
}

// Sets no limit at all. When evaluated, such a request still covers only media in journals that
// have a sync ID and aren't hidden, through the branch taken when journalID is absent.
QMMediaDownloadRequest QMMediaDownloadRequest::allMedia(Reason reason)
{
    return QMMediaDownloadRequest(reason);
}

QMMediaDownloadRequest QMMediaDownloadRequest::forJournal(QMJournal* journal, Reason reason)
{
    QMMediaDownloadRequest request(reason);
    const QString syncID = journal ? journal->syncJournalID() : QString();
    if (syncID.isEmpty()) {
        QMLogWarn("We can't download media from a journal that's not synced. This request will download nothing.");
        // The marker has to be set rather than leaving journalID absent: an absent journalID means
        // no journal limit, so a request for an unsynced journal would widen to the media of all
        // synced, visible journals.
        request.journalID = invalidIdentifier;
    } else {
        request.journalID = syncID;
    }
    return request;
}

QMMediaDownloadRequest QMMediaDownloadRequest::forEntry(QMEntry* entry, Reason reason)
{
    QMMediaDownloadRequest request(reason);
    QMJournal* journal = entry ? entry->effectiveJournal() : nullptr;
    const QString syncID = journal ? journal->syncJournalID() : QString();
    // A null entry, an entry without uuid, an entry without effective journal and a journal
    // without sync ID all end here, since a missing journal has already become an empty syncID.
    if (!entry || entry->uuid().isEmpty() || syncID.isEmpty()) {
        QMLogWarn("We can't download media from an entry that's not synced. This request will download nothing.");
        // Only the entry is marked and journalID stays absent. That is enough, because the limits
        // are joined by "and": no entry has this uuid, so nothing passes.
        request.entryUUID = invalidIdentifier;
        return request;
    }
    request.entryUUID = entry->uuid();
    // Both limits are kept, so the entry must also lie in this journal, or in the Trash with this
    // journal as its restoration journal, when the request is evaluated.
    request.journalID = syncID;
    return request;
}

QMMediaDownloadRequest QMMediaDownloadRequest::forPhoto(QMAttachment* photo, Reason reason)
{
    QMMediaDownloadRequest request(reason);
    // The empty list is set before the null check on purpose: a present but empty list matches no
    // attachment, while an absent one would lift the limit. A null photo therefore gives a request
    // for nothing.
    request.mediaObjectIDs = QList<platform::ManagedObjectID>();
    if (photo)
        request.mediaObjectIDs->append(photo->platform::ManagedObject::objectID());
    return request;
}

// Collects the attachments of all entries without asking whether they already have their data;
// that is checked at evaluation. The list is fixed here, so attachments added to an entry later
// aren't covered. No entries, or entries without attachments, give an empty list and so a request
// for nothing.
QMMediaDownloadRequest QMMediaDownloadRequest::forEntries(const QList<QMEntry*>& entries, Reason reason)
{
    QMMediaDownloadRequest request(reason);
    QList<platform::ManagedObjectID> identifiers;
    for (QMEntry* entry : entries) {
        for (QMAttachment* attachment : entry->attachments())
            identifiers.append(attachment->platform::ManagedObject::objectID());
    }
    request.mediaObjectIDs = identifiers;
    return request;
}

QMMediaDownloadRequest QMMediaDownloadRequest::forMediaObjectIDs(
    QList<platform::ManagedObjectID> mediaObjectIDs, Reason reason)
{
    QMMediaDownloadRequest request(reason);
    request.mediaObjectIDs = std::move(mediaObjectIDs);
    return request;
}

// The predicate is evaluated now and only the resulting IDs are stored, so attachments that start
// to match later are not included. A failed fetch gives an empty list, hence a request that covers
// nothing.
QMMediaDownloadRequest QMMediaDownloadRequest::userRequestForMediaPredicate(
    const platform::Predicate& predicate, platform::ManagedObjectContext& context)
{
    return forMediaObjectIDs(attachmentObjectIDsMatching(predicate, context, false), Reason::userRequest);
}

QList<platform::ManagedObjectID> QMMediaDownloadRequest::attachmentIDsNeedingDownload(
    platform::ManagedObjectContext& context) const
{
    return attachmentIDsNeedingDownload(context, QMAttachment::entityName());
}

// Builds one predicate from the limits that are present, all joined by "and", then lets
// downloadableAttachments narrow the result. For entryUUID "E" and journalID "J" it asks for
// attachments whose entry has uuid "E", whose journal is "J" (or the Trash with "J" as restoration
// journal), and which lack full-resolution data.
QList<platform::ManagedObjectID> QMMediaDownloadRequest::attachmentIDsNeedingDownload(
    platform::ManagedObjectContext& context, const QString& entityName) const
{
    QList<platform::Predicate> parts;
    if (journalID) {
        // An entry in the Trash belongs to the trash journal, so its own journal no longer names
        // "J". The second half finds it through the journal it would be restored to.
        parts.append(Expression::keyPath(QStringLiteral("entry.journal.syncJournalID")).equalTo(*journalID)
            || (Expression::keyPath(QStringLiteral("entry.journal.isTrashJournal")).equalTo(true)
                && Expression::keyPath(QStringLiteral("entry.restorationJournal.syncJournalID")).equalTo(*journalID)));
    } else {
        // Applies to every request without journalID, including those that list media IDs: a photo
        // named explicitly is still dropped when its journal has no sync ID or is hidden.
        parts.append(Expression::keyPath(QStringLiteral("entry.journal.syncJournalID")).notEqualTo(nullptr)
            && Expression::keyPath(QStringLiteral("entry.journal.hidden")).equalTo(false));
    }
    if (entryUUID)
        parts.append(Expression::keyPath(QStringLiteral("entry.uuid")).equalTo(*entryUUID));
    if (entryUUIDs)
        parts.append(Expression::keyPath(QStringLiteral("entry.uuid")).in(*entryUUIDs));
    if (mediaObjectIDs)
        parts.append(Expression::evaluatedObject().in(*mediaObjectIDs));
    // A flag never set counts as no data.
    parts.append(QMAttachment::predicateForAttachmentsMissingFullResolutionData());

    platform::FetchRequest request;
    request.entityName = entityName;
    request.predicate = platform::Predicate::andPredicate(parts);
    request.propertiesToFetch = { QStringLiteral("identifier") };
    QMResult<QList<QMAttachment*>> found = QMFetchRecords<QMAttachment>(context, request);
    // Callers can't tell this empty list from the one that means nothing is left to download.
    if (!found) {
        QMLogWarn("Unable to evaluate media request: %@", found.error().localizedDescription());
        return {};
    }
    QList<platform::ManagedObjectID> identifiers;
    for (QMAttachment* attachment : QMAttachment::downloadableAttachments(*found, context))
        identifiers.append(attachment->platform::ManagedObject::objectID());
    return identifiers;
}

QString QMMediaDownloadRequest::description() const
{
    QStringList parts;
    if (entryUUID)
        parts.append(QStringLiteral("entryUUID=") + *entryUUID);
    if (entryUUIDs)
        parts.append(QStringLiteral("entryUUIDs=#%1").arg(entryUUIDs->size()));
    if (journalID)
        parts.append(QStringLiteral("journalID=") + *journalID);
    if (mediaObjectIDs)
        parts.append(QStringLiteral("mediaIDs=#%1").arg(mediaObjectIDs->size()));
    parts.append(QStringLiteral("reason=") + stringFromReason(requestReason));
    return QStringLiteral("MediaRequest(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

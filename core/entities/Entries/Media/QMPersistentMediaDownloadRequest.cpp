// Stored media download requests: finding, creating them per attachment, thumbnail or entry, and
// the download client request.
#include "core/entities/Entries/Media/QMPersistentMediaDownloadRequest.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/SyncRecords/Stored/QMRemoteMoment.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

using platform::Expression;

namespace {

// Moment, entry and journal of a request for `attachment`.
void fillDownloadRequestOwner(QMPersistentMediaDownloadRequest* request, QMAttachment* attachment)
{
    // The entry may be null: the request then gets the attachment's identifier but a null entry ID
    // and journal ID. The journal ID is also null when the entry has no journal.
    QMEntry* entry = attachment->entry();
    request->setMomentID(attachment->identifier());
    request->setEntryID(entry ? entry->uuid() : QString());
    request->setJournalID(entry && entry->journal() ? entry->journal()->syncJournalID() : QString());
}

} // namespace

// Sorts the fetched requests into those to return and those to delete. The order is the fetch's,
// which sets no sort.
QList<QMPersistentMediaDownloadRequest*> QMPersistentMediaDownloadRequest::allPersistentRequestsInContext(
    platform::ManagedObjectContext& context)
{
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(fetchRequest());
    if (!fetched)
        return {};
    QList<QMPersistentMediaDownloadRequest*> valid;
    bool deletedAny = false;
    for (QMPersistentMediaDownloadRequest* request : objectsAs<QMPersistentMediaDownloadRequest>(fetched->objects)) {
        if (request->remoteFileHash().isEmpty()) {
            context.deleteObject(request);
            deletedAny = true;
        } else {
            valid.append(request);
        }
    }
    // One save after the loop covers all deletions. If nothing was deleted, listing does not save,
    // so it leaves the context's other pending changes alone.
    if (deletedAny)
        saveIfPossible(context);
    return valid;
}

// Matches on momentID alone. An attachment's request and its thumbnail's carry the same momentID,
// and without a sort either may come first, so a caller that needs one kind has to look at
// mediaType(). A failed fetch also gives null.
QMPersistentMediaDownloadRequest* QMPersistentMediaDownloadRequest::existingRequestForMomentID(
    const QString& momentID, platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = fetchRequest();
    request.predicate = Expression::keyPath(QMPersistentMediaDownloadRequestAttributes::momentID()).equalTo(momentID);
    request.fetchLimit = 1;
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched || fetched->objects.isEmpty())
        return nullptr;
    return dynamic_cast<QMPersistentMediaDownloadRequest*>(fetched->objects.first());
}

// Each call that passes the checks inserts a new record; an earlier request for the same moment
// isn't looked for here. The record is not saved, which is left to the caller.
QMPersistentMediaDownloadRequest* QMPersistentMediaDownloadRequest::createPersistentRequestForAttachment(
    QMAttachment* attachment, const QString& remoteFileMD5)
{
    if (!attachment || attachment->hasDataValue() || !attachment->managedObjectContext())
        return nullptr;
    // Checked before the insertion, so a missing digest leaves no incomplete record in the
    // context.
    if (remoteFileMD5.isEmpty()) {
        QMEntry* entry = attachment->entry();
        QMSyncLogWarn("Unable to create persistent request for %@/%@/%@ because we have no remote file hash for it",
            entry && entry->journal() ? entry->journal()->syncJournalID() : QString(),
            entry ? entry->uuid() : QString(), attachment->identifier());
        return nullptr;
    }
    QMPersistentMediaDownloadRequest* request = insertInManagedObjectContext(attachment->managedObjectContext());
    fillDownloadRequestOwner(request, attachment);
    // The two hashes have different sources: this one is the attachment's own md5, while
    // remoteFileHash is the digest passed in for the server's file. Only the second is required
    // here.
    request->setExpectedContentHash(attachment->md5());
    request->setMediaType(QMPersistentMediaDownloadTypeAttachment);
    request->setRemoteFileHash(remoteFileMD5);
    return request;
}

// Repeats the checks of createPersistentRequestForAttachment so that an attachment which needs no
// request costs no lookup of its remote moment.
QMPersistentMediaDownloadRequest* QMPersistentMediaDownloadRequest::persistentRequestForAttachment(
    QMAttachment* attachment)
{
    if (!attachment || attachment->hasDataValue() || !attachment->managedObjectContext())
        return nullptr;
    // Photos and kinds without a moment type of their own are images on the
    // server.
    QString type = attachment->momentType();
    if (type.isEmpty())
        type = QStringLiteral("image");
    QMEntry* entry = attachment->entry();
    QMRemoteMoment* moment = QMRemoteMoment::remoteMomentWithIdentifier(
        attachment->identifier(), entry ? entry->uuid() : QString(), type, *attachment->managedObjectContext());
    // An unknown remote moment is passed on as an empty digest, so the called method logs the
    // problem and answers null.
    return createPersistentRequestForAttachment(attachment, moment ? moment->fileMD5() : QString());
}

QMPersistentMediaDownloadRequest* QMPersistentMediaDownloadRequest::persistentRequestForThumbnail(
    QMPhotoThumbnail* thumbnail)
{
    if (!thumbnail || thumbnail->hasThumbnailDataValue() || !thumbnail->managedObjectContext())
        return nullptr;
    // The request takes its moment, entry and journal IDs from the attachment, so a thumbnail
    // without one can't be requested.
    QMAttachment* attachment = thumbnail->attachment();
    if (!attachment)
        return nullptr;
    platform::ManagedObjectContext& context = *thumbnail->managedObjectContext();
    // Inserted before the digest is known because the lookup below reads the moment and entry IDs
    // that fillDownloadRequestOwner has just written to the request.
    QMPersistentMediaDownloadRequest* request = insertInManagedObjectContext(&context);
    fillDownloadRequestOwner(request, attachment);
    request->setExpectedContentHash(thumbnail->md5());
    request->setMediaType(QMPersistentMediaDownloadTypeThumbnail);
    // Looks for an "image" moment whatever the attachment's own type is, unlike
    // persistentRequestForAttachment, which asks for momentType() first. The digest used is the
    // moment's thumbnailMD5, not its fileMD5.
    QMRemoteMoment* moment = QMRemoteMoment::remoteMomentWithIdentifier(
        request->momentID(), request->entryID(), QStringLiteral("image"), context);
    if (!moment || moment->thumbnailMD5().isEmpty())
        return nullptr; // the next listing deletes the incomplete request
    request->setRemoteFileHash(moment->thumbnailMD5());
    return request;
}

// The two requests of an attachment are independent. An attachment lacking both its file and its
// thumbnail's data can give two, one that lacks only the thumbnail's data gives one, and one that
// has both gives none. Attachments that yield null are left out, so the list never holds null.
QList<QMPersistentMediaDownloadRequest*> QMPersistentMediaDownloadRequest::createPersistentRequestsForEntry(
    QMEntry* entry)
{
    QList<QMPersistentMediaDownloadRequest*> requests;
    if (!entry)
        return requests;
    for (QMAttachment* attachment : entry->attachments()) {
        if (QMPersistentMediaDownloadRequest* request = persistentRequestForAttachment(attachment))
            requests.append(request);
        if (QMPhotoThumbnail* thumbnail = attachment->thumbnail()) {
            if (QMPersistentMediaDownloadRequest* request = persistentRequestForThumbnail(thumbnail))
                requests.append(request);
        }
    }
    return requests;
}

// Copies the record's fields into a plain value that can be used apart from the record.
QMNSMediaDownloadClientRequest QMPersistentMediaDownloadRequest::downloadClientRequest()
{
    QMNSMediaDownloadClientRequest download;
    download.remoteFileHash = remoteFileHash();
    download.expectedContentHash = expectedContentHash();
    download.momentID = momentID();
    download.entryID = entryID();
    download.journalID = journalID();
    download.mediaType = mediaType() == QMPersistentMediaDownloadTypeThumbnail ? QMNSMediaDownloadType::thumbnail
                                                                               : QMNSMediaDownloadType::attachment;
    download.usesFallbackHash = false;
    // Ties the download back to its stored record by object ID, so that record can be found again
    // without the value holding a pointer to it.
    download.originatingPersistentRequestID = objectID();
    return download;
}

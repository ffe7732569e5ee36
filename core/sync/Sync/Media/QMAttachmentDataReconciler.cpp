// Reconciling media records with the disk: marking attachments and thumbnails missing their files
// so they download again.
#include "core/sync/Sync/Media/QMAttachmentDataReconciler.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Model/QMDirectoryListing.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"

#include <QSet>

using namespace platform;

namespace {

// Both fetches for records that claim data use this batch size.
constexpr int kFetchBatchSize = 50;

// Names of the files in `folders`, without extensions. A folder that cannot
// be listed (also an empty URL: no store to keep it beside) fails the list.
QMResult<QStringList> namesInFolders(const QList<QUrl>& folders)
{
    QStringList names;
    for (const QUrl& folder : folders) {
        QMResult<QStringList> listed = filenamesWithoutExtensions(folder);
        // One unreadable folder ends the listing with its error. Returning the names found so far
        // would make the files of that folder look missing, and their records would be marked for
        // download although the data is there.
        if (!listed)
            return listed.error();
        names.append(*listed);
    }
    return names;
}

QList<QUrl> thumbnailFolders(ManagedObjectContext& context)
{
    return { QMPhotoThumbnail::thumbnailStorageDirectoryForContext(context) };
}

// The names of all four folders end up in one list, so an attachment counts as present when its
// digest is found in any of them, whatever its own type.
QList<QUrl> attachmentFolders(ManagedObjectContext& context)
{
    return { QMAudio::directoryStorageURLForManagedContext(context),
        QMPhoto::directoryStorageURLForManagedContext(context), QMVideo::directoryStorageURLForManagedContext(context),
        QMPDFAttachment::directoryStorageURLForManagedContext(context) };
}

QMResult<QList<ManagedObject*>> fetchClaimingData(ManagedObjectContext& context, FetchRequest request)
{
    request.fetchBatchSize = kFetchBatchSize;
    QMResult<FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched)
        return fetched.error();
    return fetched->objects;
}

// The pointers belong to the context they were fetched from, so they are for use within one
// reconcile() run on its queue.
struct Missing {
    QList<QMAttachment*> attachments;
    QList<QMPhotoThumbnail*> thumbnails;
};

// Lists the file names first, then fetches the records that claim data but whose digest is not
// among them. This works because files are looked up by their digest as base name. It changes no
// record, so an error at any step leaves the store as it was.
QMResult<Missing> findMissing(ManagedObjectContext& context)
{
    const QMResult<QStringList> thumbnailNames = namesInFolders(thumbnailFolders(context));
    if (!thumbnailNames)
        return thumbnailNames.error();
    FetchRequest thumbnails = QMPhotoThumbnail::fetchRequest();
    const Expression thumbnailMD5 = Expression::keyPath(QMPhotoThumbnailAttributes::md5());
    // With files a1 and b2 on disk, records a1 and c3 that claim data give c3 alone. A record that
    // does not claim data is not fetched, whether or not its file exists.
    thumbnails.predicate
        = Expression::keyPath(QMPhotoThumbnailAttributes::hasThumbnailData()).equalTo(Expression::constant(true))
        && !thumbnailMD5.in(Expression::constant(*thumbnailNames));
    const QMResult<QList<ManagedObject*>> thumbnailObjects = fetchClaimingData(context, thumbnails);
    if (!thumbnailObjects)
        return thumbnailObjects.error();

    const QMResult<QStringList> attachmentNames = namesInFolders(attachmentFolders(context));
    if (!attachmentNames)
        return attachmentNames.error();
    FetchRequest attachments = QMAttachment::fetchRequest();
    const Expression attachmentMD5 = Expression::keyPath(QMAttachmentAttributes::md5());
    // An attachment that claims data but has no digest has no file either.
    attachments.predicate = Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(Expression::constant(true))
        && (!attachmentMD5.in(Expression::constant(*attachmentNames))
            || attachmentMD5.equalTo(Expression::constant(QVariant())));
    const QMResult<QList<ManagedObject*>> attachmentObjects = fetchClaimingData(context, attachments);
    if (!attachmentObjects)
        return attachmentObjects.error();
    return Missing { objectsAs<QMAttachment>(*attachmentObjects), objectsAs<QMPhotoThumbnail>(*thumbnailObjects) };
}

// An import may have written a file and saved its record between the listing
// and the fetch; marking that record would leave a present file unclaimed.
// The folders are listed again (only when something was found) and a record
// whose file is there now is left alone.
QMStatus dropThoseNowOnDisk(ManagedObjectContext& context, Missing& missing)
{
    if (missing.attachments.isEmpty() && missing.thumbnails.isEmpty())
        return {};
    const QMResult<QStringList> thumbnailNames = namesInFolders(thumbnailFolders(context));
    if (!thumbnailNames)
        return thumbnailNames.error();
    const QMResult<QStringList> attachmentNames = namesInFolders(attachmentFolders(context));
    if (!attachmentNames)
        return attachmentNames.error();
    // Sets make each lookup below independent of the number of files, where a string list would be
    // searched from the start for each record.
    const QSet<QString> thumbnailFiles(thumbnailNames->begin(), thumbnailNames->end());
    const QSet<QString> attachmentFiles(attachmentNames->begin(), attachmentNames->end());
    missing.thumbnails.removeIf([&](QMPhotoThumbnail* thumbnail) {
        return !thumbnail->md5().isEmpty() && thumbnailFiles.contains(thumbnail->md5());
    });
    // A record without a digest stays in the list, as no file name can match it.
    missing.attachments.removeIf([&](QMAttachment* attachment) {
        return !attachment->md5().isEmpty() && attachmentFiles.contains(attachment->md5());
    });
    return {};
}

// Runs on the context's queue: find, check again, mark, save. Marking clears the data flag and
// leaves the digest and the rest of the record alone.
void reconcile(ManagedObjectContext& context)
{
    QMResult<Missing> missing = findMissing(context);
    // An error from either step ends up in this one status. Neither step has changed a record, so
    // returning early leaves nothing half marked.
    QMStatus rechecked = missing ? dropThoseNowOnDisk(context, *missing) : QMStatus(missing.error());
    if (!rechecked) {
        QMLogWarn("Error while reconciling attachments with filesystem: %@", rechecked.error().description());
        return;
    }
    for (QMAttachment* attachment : missing->attachments)
        attachment->setHasDataValue(false);
    for (QMPhotoThumbnail* thumbnail : missing->thumbnails)
        thumbnail->setHasThumbnailDataValue(false);
    if (!missing->attachments.isEmpty() || !missing->thumbnails.isEmpty()) {
        QMLogInfo("Found %@ attachments and %@ thumbnails that thought they had data on disk, but actually did "
                  "not. Fixing that right now.",
            QString::number(missing->attachments.size()), QString::number(missing->thumbnails.size()));
    }
    saveIfPossible(context);
}

} // namespace

// The reconciler has a private-queue context of its own, so listing folders and fetching do not
// hold up the caller's thread.
QMAttachmentDataReconciler::QMAttachmentDataReconciler(QMStoreStack& stack)
    : m_context(stack.contextWithConcurrencyType(ManagedObjectContextConcurrencyType::PrivateQueue))
{
}

// The queued block holds a bare pointer to the context. Waiting for an empty block behind it makes
// sure the pointer is no longer in use when m_context is released.
QMAttachmentDataReconciler::~QMAttachmentDataReconciler()
{
    // Work queued on the context runs before it goes.
    m_context->performAndWait([] {});
}

// Returns at once; the work happens later on the context's queue. The caller gets no result or
// error back, as the outcome shows in the saved flags and the log.
void QMAttachmentDataReconciler::reconcileAttachmentsWithFilesystem()
{
    ManagedObjectContext* context = m_context.get();
    context->perform([context] { reconcile(*context); });
}

// Re-importing photos and photo thumbnails flagged as missing data from the files at their own
// storage locations.
#include "core/entities/Attachments/Photos/QMPhotoDataFixer.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMStoreStack.h"

#include <QFile>

namespace {

using platform::Expression;

// Both public entry points build a private-queue context and pass it to fixIn, which runs the
// photo refill, the thumbnail refill and one save inside a single block. Each refill fetches the
// records whose data flag is false and offers them the file at their own URL. A failed fetch is
// logged and ends only that refill, so the later steps still run. The results of single imports
// are dropped, so one failing record does not stop the others.
void refillPhotos(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMPhoto::fetchRequest();
    request.predicate = Expression::keyPath(QMAttachmentAttributes::hasData()).equalTo(false);
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched) {
        QMLogError("Error fetching photos with missing data. Error: %@", fetched.error().localizedDescription());
        return;
    }
    const QList<QMPhoto*> photos = objectsAs<QMPhoto>(fetched->objects);
    if (photos.isEmpty())
        return;
    QMLogInfo("Fetching missing photo data for %d photos.", int(photos.size()));
    for (QMPhoto* photo : photos) {
        const QUrl url = photo->dataURL();
        if (url.isEmpty())
            continue;
        QFile file(url.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        // Closed before the import, which works on the photo's stored file and may reach the same
        // path.
        file.close();
        // An empty file is passed over, as the import would only fail for want of bytes and leave
        // the flag as it was.
        if (!bytes.isEmpty())
            (void)photo->importPhotoData(bytes);
    }
}

void refillThumbnails(platform::ManagedObjectContext& context)
{
    platform::FetchRequest request = QMPhotoThumbnail::fetchRequest();
    request.predicate = Expression::keyPath(QMPhotoThumbnailAttributes::hasThumbnailData()).equalTo(false);
    const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
    if (!fetched) {
        QMLogError(
            "Error fetching photo thumbnails with missing data. Error: %@", fetched.error().localizedDescription());
        return;
    }
    const QList<QMPhotoThumbnail*> thumbnails = objectsAs<QMPhotoThumbnail>(fetched->objects);
    if (thumbnails.isEmpty())
        return;
    QMLogInfo("Fetching missing photo thumbnail data for %d photo thumbnails.", int(thumbnails.size()));
    for (QMPhotoThumbnail* thumbnail : thumbnails) {
        const QUrl url = thumbnail->dataURL();
        // Unlike the photo loop, this one opens no file itself: the thumbnail gets the URL and
        // does its own reading.
        if (!url.isEmpty())
            (void)thumbnail->importThumbnailDataFromURL(url);
    }
}

void fixIn(QMManagedObjectContext& context)
{
    context.setUndoManager(nullptr);
    // A value another context saved meanwhile wins over this repair's.
    context.setMergePolicy(platform::MergePolicy::MergeByPropertyStoreTrump);
    // Waiting here keeps the captured reference valid and lets both callers destroy their context
    // as soon as fixIn returns.
    context.performAndWait([&context] {
        refillPhotos(context);
        refillThumbnails(context);
        // One save after both refills stores the repaired photos and thumbnails together.
        saveIfPossible(context);
    });
}

} // namespace

void QMPhotoDataFixer::fixPhotosWithMissingData()
{
    // Holding the shared pointer keeps the stack alive until the repair on its context has
    // finished.
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return;
    const std::unique_ptr<QMManagedObjectContext> context
        = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    if (context)
        fixIn(*context);
}

void QMPhotoDataFixer::fixPhotosWithMissingData(platform::PersistentStoreCoordinator& coordinator)
{
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    fixIn(context);
}

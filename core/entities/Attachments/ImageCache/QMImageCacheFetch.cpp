// Asynchronous fetches: an answer at once from memory, or a preview
// (thumbnail or placeholder) at once and the final image later, made on the
// image-create queue and handed over on the main queue.

#include "core/entities/Attachments/ImageCache/QMImageCache.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Photos/QMThumbnailDataFixer.h"
#include "core/model/Store/QMContextHelpers.h"
#include "core/model/Store/QMStoreWork.h"
#include "core/foundation/Scheduling/QMStackController.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/DispatchSemaphore.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

#include <atomic>

namespace {

// What the queued part of a fetch reads of the attachment on its context.
struct ImageFetchSource {
    QUrl dataURL;
    QString cacheIdentifier;
    bool fromThumbnail = false;
    bool thumbnailClaimsData = false;
};

// Runs `block` on the context's queue and waits for it; false when the
// context was gone before it could run. Nothing pins the context while
// waiting, so a context being destroyed on its own thread (the main thread
// for the main context) never waits for this thread in turn.
bool imageFetchPerformAndWait(const platform::ManagedObjectContext::WeakRef& context,
    const std::function<void(platform::ManagedObjectContext&)>& block)
{
    struct Outcome {
        platform::DispatchSemaphore done { 0 };
        std::atomic<bool> settled { false };
        std::atomic<bool> ran { false };
        void settle()
        {
            if (!settled.exchange(true))
                done.signal();
        }
    };
    // Settles the wait when the queued block is dropped without running.
    struct DropSignal {
        explicit DropSignal(std::shared_ptr<Outcome> outcome)
            : outcome(std::move(outcome))
        {
        }
        ~DropSignal() { outcome->settle(); }
        std::shared_ptr<Outcome> outcome;
    };
    auto outcome = std::make_shared<Outcome>();
    auto dropSignal = std::make_shared<DropSignal>(outcome);
    performIfAlive(context, [outcome, dropSignal, block](platform::ManagedObjectContext& live) {
        block(live);
        outcome->ran = true;
        outcome->settle();
    });
    dropSignal.reset();
    outcome->done.wait();
    return outcome->ran;
}

QMAttachment* imageFetchAttachmentIn(platform::ManagedObjectContext& context, const platform::ManagedObjectID& id)
{
    return dynamic_cast<QMAttachment*>(context.objectWithID(id));
}

} // namespace

void QMImageCache::fetchImageForAttachment(
    QMAttachment* attachment, const QMCacheImageType& imageType, FetchHandler handler)
{
    if (!attachment || !handler)
        return;
    const bool hasData = attachment->hasDataValue();
    const QImage inMemory = memCachedImageForAttachment(attachment, imageType);
    if (!inMemory.isNull()) {
        handler(inMemory, false, !hasData);
        return;
    }

    // A preview at once, on the caller's thread.
    const std::shared_ptr<QMImageCacheDatasource> source = datasource();
    QMPhotoThumbnail* thumbnail = attachment->thumbnail();
    bool previewed = false;
    if (source && imageType == QMCacheImageTypeOriginal && thumbnail && thumbnail->hasThumbnailDataValue()) {
        if (const QUrl thumbnailURL = thumbnail->dataURL(); !thumbnailURL.isEmpty()) {
            const QImage preview = source->readImageAtURL(*this, thumbnailURL);
            if (!preview.isNull()) {
                handler(preview, false, true);
                previewed = true;
            }
        }
    }
    if (!previewed && !hasData && source && source->providesPlaceholders()) {
        const QImage placeholder = source->placeholderImage(*this, attachment->identifier(), imageType);
        if (!placeholder.isNull())
            handler(placeholder, true, false);
    }

    platform::ManagedObjectContext* context = attachment->managedObjectContext();
    if (!context)
        return;
    const platform::ManagedObjectContext::WeakRef weakContext = context->weakRef();
    const platform::ManagedObjectID attachmentID = attachment->objectID();
    std::weak_ptr<QMImageCache> weakSelf = weak_from_this();
    // The process's end waits for a fetch under way; one not begun by then
    // does not begin (it reads the store and decodes pictures).
    m_stackController->addBlock([weakSelf, weakContext, attachmentID, imageType, handler, hold = QMStoreWork::hold()] {
        if (QMStoreWork::ending())
            return;
        const std::shared_ptr<QMImageCache> self = weakSelf.lock();
        if (!self)
            return;
        ImageFetchSource found;
        bool readable = false;
        imageFetchPerformAndWait(weakContext, [&](platform::ManagedObjectContext& live) {
            QMAttachment* current = imageFetchAttachmentIn(live, attachmentID);
            if (!current)
                return;
            readable = true;
            QMPhotoThumbnail* currentThumbnail = current->thumbnail();
            found.thumbnailClaimsData = currentThumbnail && currentThumbnail->hasThumbnailDataValue();
            if (useThumbnailDataForAttachment(current)) {
                found.dataURL = currentThumbnail ? currentThumbnail->dataURL() : QUrl();
                found.fromThumbnail = true;
            } else if (current->hasDataValue()) {
                found.dataURL = current->dataURL();
            }
            found.cacheIdentifier = cacheIdentifierForAttachment(current);
        });
        if (!readable)
            return;
        if (!found.dataURL.isEmpty() && !found.cacheIdentifier.isEmpty()) {
            const QImage image = self->imageForAttachmentIdentifier(
                found.cacheIdentifier, found.dataURL, imageType, QMImageCacheDefaultOptions);
            if (!image.isNull()) {
                const bool fromThumbnail = found.fromThumbnail;
                platform::DispatchQueue::main().async(
                    [handler, image, fromThumbnail] { handler(image, false, fromThumbnail); });
            }
            return;
        }
        if (!found.thumbnailClaimsData)
            return;
        imageFetchPerformAndWait(weakContext, [&](platform::ManagedObjectContext& live) {
            if (QMAttachment* current = imageFetchAttachmentIn(live, attachmentID))
                QMThumbnailDataFixer::generateMissingThumbnail(*current);
        });
    });
}

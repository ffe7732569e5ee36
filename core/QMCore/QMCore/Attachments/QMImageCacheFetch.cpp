// Asynchronous fetches: an answer at once from memory, or a preview
// (thumbnail or placeholder) at once and the final image later, made on the
// image-create queue and handed over on the main queue.

#include "QMCore/Attachments/QMImageCache.h"

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMPhotoThumbnail.h"
#include "QMCore/Attachments/QMThumbnailDataFixer.h"
#include "QMCore/Timing/QMStackController.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/context/ManagedObjectContext.h"

namespace {

// What the queued part of a fetch reads of the attachment on its context.
struct ImageFetchSource {
    QUrl dataURL;
    QString cacheIdentifier;
    bool fromThumbnail = false;
    bool thumbnailClaimsData = false;
};

QMAttachment* imageFetchAttachmentIn(platform::ManagedObjectContext& context, const platform::ManagedObjectID& id)
{
    return dynamic_cast<QMAttachment*>(context.objectWithID(id));
}

} // namespace

void QMImageCache::fetchImageForAttachment(QMAttachment* attachment, const QMCacheImageType& imageType,
                                           FetchHandler handler)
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
    m_stackController->addBlock([weakSelf, weakContext, attachmentID, imageType, handler] {
        const std::shared_ptr<QMImageCache> self = weakSelf.lock();
        if (!self)
            return;
        ImageFetchSource found;
        bool readable = false;
        if (auto pinned = weakContext.lock()) {
            pinned->performAndWait([&] {
                QMAttachment* current = imageFetchAttachmentIn(*pinned, attachmentID);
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
        }
        if (!readable)
            return;
        if (!found.dataURL.isEmpty() && !found.cacheIdentifier.isEmpty()) {
            const QImage image = self->imageForAttachmentIdentifier(found.cacheIdentifier, found.dataURL, imageType,
                                                                    QMImageCacheDefaultOptions);
            if (!image.isNull()) {
                const bool fromThumbnail = found.fromThumbnail;
                platform::DispatchQueue::main().async(
                    [handler, image, fromThumbnail] { handler(image, false, fromThumbnail); });
            }
            return;
        }
        if (!found.thumbnailClaimsData)
            return;
        if (auto pinned = weakContext.lock()) {
            pinned->performAndWait([&] {
                if (QMAttachment* current = imageFetchAttachmentIn(*pinned, attachmentID))
                    QMThumbnailDataFixer::generateMissingThumbnail(*current);
            });
        }
    });
}

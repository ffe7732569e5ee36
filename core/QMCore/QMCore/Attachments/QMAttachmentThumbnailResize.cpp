// Replacement of thumbnails larger than a thumbnail may be.

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMPhotoThumbnail.h"

#include "QMCore/Logging/QMLog.h"
#include "QMCore/Store/QMContextSaving.h"

QMPhotoThumbnail* QMAttachment::resizeOversizedThumbnailIfNeeded()
{
    // A photo's recovery that adopts its thumbnail as a missing original
    // would run first; it does not exist in this system yet.
    QMPhotoThumbnail* old = thumbnail();
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!old || !old->isOversized() || !context)
        return old;
    const QByteArray bytes = old->thumbnailData();
    if (bytes.isEmpty())
        return old;
    QMLogInfo("%@", QStringLiteral("Found oversized thumbnail for ") + identifier() + QStringLiteral(" (")
                  + QString::number(old->widthValue()) + QStringLiteral("x") + QString::number(old->heightValue())
                  + QStringLiteral("). Replacing it with a new correctly-sized thumbnail."));
    // Bytes that no longer decode keep the old thumbnail rather than leaving
    // the attachment without one.
    if (QMPhotoThumbnail* replacement = QMPhotoThumbnail::thumbnailWithPhotoData(bytes, *context)) {
        setThumbnail(replacement);
        saveIfPossible(*context);
    }
    return thumbnail();
}

// Replacement of thumbnails larger than a thumbnail may be.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextSaving.h"

QMPhotoThumbnail* QMAttachment::resizeOversizedThumbnailIfNeeded()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    // A photo missing its original may take a large thumbnail as one first.
    if (auto* photo = dynamic_cast<QMPhoto*>(this);
        photo && context && photo->attemptRecoveryByAdoptingThumbnailAsOriginalIfPossible())
        saveIfPossible(*context);
    QMPhotoThumbnail* old = thumbnail();
    if (!old || !old->isOversized() || !context)
        return old;
    const QByteArray bytes = old->thumbnailData();
    if (bytes.isEmpty())
        return old;
    QMLogInfo("%@",
        QStringLiteral("Found oversized thumbnail for ") + identifier() + QStringLiteral(" (")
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

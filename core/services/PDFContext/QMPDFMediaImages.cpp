// The printed pictures of embedded media: a photo's "pdf-context" image, a video's cover, and media
// sizes.
#include "core/services/PDFContext/QMPDFMediaImages.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Attachments/ImageCache/QMImageCache.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoCoverGenerator.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"

namespace {

// Used twice for a video: as the box given to the cover generator and as the limit for the
// processed image, so a change here moves both.
constexpr int coverMaxSide = 1500;
// Wait for running work, memory, disk, create; do not keep in memory.
constexpr QMImageCacheOptions printOptions = 30;

// Null without a context, for a URL that is not a moment URL, and when the lookup finds nothing or
// an object of another class: dynamic_cast turns the last two into null alike, so callers need one
// check.
QMAttachment* attachmentFor(const QMEmbeddedURL& url, platform::ManagedObjectContext* context)
{
    if (!context || !url.urlTypeIsMoment())
        return nullptr;
    return dynamic_cast<QMAttachment*>(existingObjectWithMomentURL(*context, url.url()));
}

} // namespace

QImage QMPDFMediaImages::imageForEmbeddedURL(
    const QMEmbeddedURL& url, platform::ManagedObjectContext* context, QString* reason)
{
    QMAttachment* attachment = attachmentFor(url, context);
    if (!attachment)
        return {};
    const QString text = url.url().toString();
    if (url.urlType() == QMEmbeddedURLTypeImage) {
        const std::shared_ptr<QMImageCache> cache = QMImageCache::sharedImageCache();
        // Without a shared cache the image stays null and takes the same failure path as a cache
        // that yields no picture.
        QImage image
            = cache ? cache->imageForAttachment(attachment, QMCacheImageTypePDFOptimized, printOptions) : QImage();
        if (image.isNull() && reason)
            *reason = QStringLiteral("Can't get image from embedded photo for embeddedURL (%1)").arg(text);
        return image;
    }
    // Both the record's class and the URL's type must say video; when either differs, control
    // falls through to the last reason below.
    if (auto* video = dynamic_cast<QMVideo*>(attachment); video && url.urlType() == QMEmbeddedURLTypeVideo) {
        const QMResult<QImage> cover = QMVideoCoverGenerator::coverImage(*video, QSize(coverMaxSide, coverMaxSide));
        if (!cover) {
            if (reason)
                *reason = QStringLiteral("While trying to grab image for video attachment (%1), unknown error (%2)")
                              .arg(text, cover.error().localizedDescription());
            return {};
        }
        // The cover is limited in size, encoded as JPEG and decoded again, so the caller gets a
        // picture with JPEG's losses and no transparency. The cover is dereferenced only here,
        // after the error branch has returned.
        const QImage processed = QMPhotoProcessor::createProcessedImageFromImage(*cover, QVariantMap(), coverMaxSide);
        const QByteArray jpeg = QMPhotoProcessor::JPEGDataForImage(processed, std::nullopt);
        return QImage::fromData(jpeg, "JPEG");
    }
    // Reached with an attachment that was found but fits neither branch above, such as one whose
    // URL names another media type.
    if (reason)
        *reason = QStringLiteral("Tried to get image for non-image/video embeddedURL (%1)").arg(text);
    return {};
}

// The size comes from the attachment's record; no picture is requested. The fallback QSizeF() is
// -1 by -1 rather than 0 by 0, so test the result with isEmpty() instead of comparing it with
// zero.
QSizeF QMPDFMediaImages::mediaSize(const QMEmbeddedURL& url, platform::ManagedObjectContext* context)
{
    QMAttachment* attachment = attachmentFor(url, context);
    return attachment ? attachment->size() : QSizeF();
}

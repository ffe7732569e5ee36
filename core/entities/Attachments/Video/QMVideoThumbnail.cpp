// A video's thumbnail: the cover at time zero, made off the context's queue.

#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/entities/Attachments/Video/QMVideoCoverGenerator.h"
#include "core/foundation/Scheduling/QMOnceCallback.h"

#include <QBuffer>

#include <memory>

void QMVideo::generateThumbnailIfNeeded(std::function<void()> completion)
{
    // Called exactly once, whichever path ends the work, also when the
    // context goes away with the last step still queued on it.
    const auto once = std::make_shared<QMOnceCallback<>>(std::move(completion), std::tuple<>());
    const auto done = [once] { (*once)(); };
    // A thumbnail whose data flag is unset is one the server promised; it
    // is filled by its download, not replaced here.
    if (QMPhotoThumbnail* current = thumbnail(); current && current->hasThumbnailData() != std::optional<bool>(false)) {
        done();
        return;
    }
    platform::ManagedObjectContext* context = managedObjectContext();
    const QUrl url = dataURL();
    if (!context || url.isEmpty()) {
        done();
        return;
    }
    const QSize bound(QMPhotoThumbnailMakingDimension, QMPhotoThumbnailMakingDimension);
    QMVideoCoverGenerator::sharedGenerator().generateCoverImage(
        url, bound, 0, [this, weakContext = context->weakRef(), done](QMResult<QImage> cover) {
            if (!cover) {
                done();
                return;
            }
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            const auto lock = weakContext.lock();
            if (!cover->save(&buffer, "JPEG") || !lock) {
                done();
                return;
            }
            platform::ManagedObjectContext* context = lock.get();
            context->perform([this, context, jpeg, done] {
                if (context->registeredObjects().contains(this) && !isDeleted())
                    if (QMPhotoThumbnail* made = QMPhotoThumbnail::thumbnailWithPhotoData(jpeg, *context))
                        setThumbnail(made);
                done();
            });
        });
}

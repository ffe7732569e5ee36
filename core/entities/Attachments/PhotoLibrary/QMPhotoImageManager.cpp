// Pictures of photo-library assets at a size: upright photos and first movie frames scaled to fill,
// each request answered once.
#include "core/entities/Attachments/PhotoLibrary/QMPhotoImageManager.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/images/ImageSource.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>

#include <atomic>
#include <mutex>

// State shared by the copies of a manager and by its running requests, which can therefore outlast
// the manager. An identifier is in pending from the request until just before its answer, and
// enters cancelled only while it is pending. The lock guards both sets.
struct QMPhotoImageManager::State {
    explicit State(platform::PhotoLibrary library)
        : library(std::move(library))
    {
    }
    platform::PhotoLibrary library;
    std::atomic<qint32> nextIdentifier = 1;
    std::mutex lock;
    QSet<qint32> pending;
    QSet<qint32> cancelled;
};

QMPhotoImageManager::QMPhotoImageManager(platform::PhotoLibrary library)
    : m_state(std::make_shared<State>(std::move(library)))
{
}

QMPhotoImageManager& QMPhotoImageManager::shared()
{
    // The manager is never destroyed, so requests still running at exit keep a valid one. Its
    // library is the one shared at the first call.
    static QMPhotoImageManager* manager = new QMPhotoImageManager(platform::PhotoLibrary::shared());
    return *manager;
}

QImage QMPhotoImageManager::imageForAsset(const platform::PhotoAsset& asset, const QSize& targetSize) const
{
    const QMResult<QByteArray> bytes = m_state->library.imageDataForAsset(asset);
    if (!bytes)
        return {};
    QBuffer buffer;
    buffer.setData(*bytes);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture, so width and height below are those of the
    // upright image.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    // Data Qt's reader cannot decode gets a second try with the platform's decoder.
    if (image.isNull()) {
        if (const std::optional<platform::ImageSource> source = platform::ImageSource::fromData(*bytes))
            image = source->decode();
    }
    // A target without a positive width and height asks for the full-size picture.
    if (image.isNull() || targetSize.width() <= 0 || targetSize.height() <= 0)
        return image;
    // The result covers the target and may exceed it on one side: 4000x2000 for a 300x300 target
    // becomes 600x300. A 500x250 picture would have to grow to 600x300, so it is returned as it
    // is.
    const QSize filled = image.size().scaled(targetSize, Qt::KeepAspectRatioByExpanding);
    if (filled.width() >= image.width())
        return image;
    return image.scaled(filled, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

qint32 QMPhotoImageManager::requestImage(
    const platform::PhotoAsset& asset, const QSize& targetSize, ResultHandler handler)
{
    const qint32 identifier = m_state->nextIdentifier.fetch_add(1);
    {
        // Registered before the work is queued; otherwise a fast worker could finish first and
        // leave the identifier pending for good.
        std::lock_guard lock(m_state->lock);
        m_state->pending.insert(identifier);
    }
    const std::shared_ptr<State> state = m_state;
    const QMPhotoImageManager self = *this;
    platform::DispatchQueue::global(platform::QualityOfService::UserInitiated)
        .async([state, self, identifier, asset, targetSize, handler = std::move(handler)] {
            const auto wasCancelled = [&] {
                std::lock_guard lock(state->lock);
                // Taking the mark out also tells whether it was there.
                return state->cancelled.remove(identifier);
            };
            QMPhotoImageResult result;
            if (wasCancelled()) {
                result.isCancelled = true;
            } else {
                result.image = self.imageForAsset(asset, targetSize);
                // Asked again because decoding takes time: a request cancelled meanwhile drops its
                // finished picture.
                result.isCancelled = wasCancelled();
                if (result.isCancelled)
                    result.image = QImage();
            }
            {
                // The request stops being pending before its handler runs, and the handler runs
                // without the lock, so it may itself request or cancel pictures.
                std::lock_guard lock(state->lock);
                state->pending.remove(identifier);
            }
            if (handler)
                handler(result);
        });
    return identifier;
}

void QMPhotoImageManager::cancelImageRequest(qint32 requestIdentifier)
{
    std::lock_guard lock(m_state->lock);
    // Only a worker removes marks, so one for a finished request would stay in the set. A
    // cancelled request still gets its answer, later and on the worker.
    if (m_state->pending.contains(requestIdentifier))
        m_state->cancelled.insert(requestIdentifier);
}

// The download of one photo-library asset into attachments, as a photo, still image or video, with
// progress reported on the main queue.
#include "core/entities/Attachments/PhotoLibrary/QMPHAssetDownloadOperation.h"

#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/PhotoLibrary/QMPhotoLibraryAccess.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/foundation/Files/QMTemporaryPaths.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Preferences/QMPrefs.h"
#include "core/model/Store/QMContextSaving.h"
#include "core/model/Store/QMStoreStack.h"

#include "platform/dispatch/DispatchGroup.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace {

// Outcome of the two requests downloadVideo() runs side by side. Both write it in blocks on the
// main queue and the group's notification reads it there too, so it needs no lock.
struct AssetVideoExport {
    std::optional<QMError> error;
    QString attachmentType;
    bool hasStillImage = false;
};

} // namespace

// Each call hands out the same queue. storeEntryImageData() depends on this, as it resumes through
// one call what downloadImageData() suspended through another.
platform::DispatchQueue QMImageProcessingQueue()
{
    static const platform::DispatchQueue queue
        = platform::DispatchQueue::serial(QStringLiteral("quillmark.imageProcessing"));
    return queue;
}

QMPHAssetDownloadOperation::QMPHAssetDownloadOperation(
    platform::PhotoAsset asset, platform::ManagedObjectContext* context, std::optional<platform::PhotoLibrary> library)
    : m_asset(std::move(asset))
    , m_library(library ? std::move(*library) : QMPhotoLibrary::shared()->library())
    , m_context(context)
{
    // m_stack holds the shared stack so that its main context lives as long as the operation. A
    // context passed in is kept as a bare pointer and must outlive the operation. Without either,
    // m_context stays null and no attachment is stored.
    if (!m_context) {
        m_stack = QMStoreStack::shared();
        if (m_stack)
            m_context = &m_stack->mainContext();
    }
}

QMPHAssetDownloadOperation::~QMPHAssetDownloadOperation() = default;

// Worker, main and context queues write the outcome while other threads may ask for it, hence the
// lock here and in the other getters.
std::optional<platform::ManagedObjectID> QMPHAssetDownloadOperation::attachmentObjectID() const
{
    std::lock_guard lock(m_mutex);
    return m_attachmentObjectID;
}

std::optional<QMError> QMPHAssetDownloadOperation::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

double QMPHAssetDownloadOperation::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

// The new callback is not told the progress reached so far; it hears of the next change.
void QMPHAssetDownloadOperation::setProgressChangedCallback(ProgressCallback callback)
{
    std::lock_guard lock(m_mutex);
    m_progressChanged = std::move(callback);
}

void QMPHAssetDownloadOperation::setProgress(double value)
{
    ProgressCallback callback;
    {
        std::lock_guard lock(m_mutex);
        m_progress = value;
        // The callback is copied and called after the lock is released, since it may call
        // progress() or replace itself, and the mutex is not recursive. A callback replaced at
        // that moment may still get this one value.
        callback = m_progressChanged;
    }
    if (callback)
        callback(value);
}

void QMPHAssetDownloadOperation::reportProgressOnMain(double value)
{
    // The block holds the operation, so it is still there when the main queue gets to it.
    auto self = std::static_pointer_cast<QMPHAssetDownloadOperation>(shared_from_this());
    platform::DispatchQueue::main().async([self, value] { self->setProgress(value); });
}

QStringList QMPHAssetDownloadOperation::supportedExportPresets()
{
    // The folder library's movies are final files: every preset it takes
    // exports the movie as it is.
    return { presetHEVCHighestQuality, preset1920x1080, QStringLiteral("AVAssetExportPresetHighestQuality"),
        QStringLiteral("AVAssetExportPresetPassthrough") };
}

QString QMPHAssetDownloadOperation::exportPreset(const QString& preference, const QStringList& supportedPresets)
{
    // An unset preference is tested with one preset and answered with another: when the list has
    // preset1920x1080 the result is presetHEVCHighestQuality. A set preference missing from the
    // list gives preset1920x1080, even if that is not listed either.
    const QString wanted = preference.isEmpty() ? preset1920x1080 : preference;
    if (!supportedPresets.contains(wanted))
        return preset1920x1080;
    return preference.isEmpty() ? presetHEVCHighestQuality : preference;
}

void QMPHAssetDownloadOperation::main()
{
    QMLogInfo("%@", QStringLiteral("Starting PHAsset download operation for asset identifier: ") + identifier());
    const bool video = m_asset.mediaType == platform::PhotoMediaType::Video;
    // The length is cut to whole seconds before the test, so 60.9 seconds counts as 60. A movie
    // that is too long takes the image way and ends up as a photo.
    if (video && QMVideo::videoLengthPermitted(qint64(std::trunc(m_asset.durationSeconds))))
        downloadVideo();
    else
        downloadImageData();
}

// ---- The image way ----

void QMPHAssetDownloadOperation::downloadImageData()
{
    auto self = std::static_pointer_cast<QMPHAssetDownloadOperation>(shared_from_this());
    reportProgressOnMain(0);
    // Control passes from a global queue, which reads the bytes, to the image-processing queue,
    // which prepares them, and then to the context's queue, which stores them. Each block holds
    // the operation through self.
    platform::DispatchQueue::global().async([self] {
        const QMResult<QByteArray> bytes = self->m_library.imageDataForAsset(self->m_asset);
        self->setProgress(0.9);
        if (!bytes) {
            self->setProgress(1);
            {
                // The lock covers only the assignment: the description is logged and finish()
                // called without it, because a completion block may ask for error().
                std::lock_guard lock(self->m_mutex);
                self->m_error = bytes.error();
            }
            QMLogError("%@",
                QStringLiteral("Error downloading PHAsset with asset identifier: ") + self->identifier()
                    + QStringLiteral(". ") + bytes.error().description());
            self->finish();
            return;
        }
        // An asset that delivers no bytes is not an error: the operation ends with neither an
        // error nor an identifier, and callers must check for both.
        if (bytes->isEmpty()) {
            self->finishImage(nullptr, std::nullopt);
            return;
        }
        QMImageProcessingQueue().async([self, data = *bytes] {
            const std::optional<QByteArray> entryImageData
                = QMPhotoProcessor::entryImageDataForImageData(data, self->m_asset);
            if (!entryImageData) {
                // The finishing save runs from the main queue, so the image-processing queue is
                // free for the next picture meanwhile.
                platform::DispatchQueue::main().async([self] { self->finishImage(nullptr, std::nullopt); });
                return;
            }
            // One image at a time is turned into attachments: the next waits
            // until this one is stored.
            QMImageProcessingQueue().suspend();
            // From here on storeEntryImageData() owes the queue one resume() on every path. A path
            // that missed it would stop picture imports for the whole process.
            self->storeEntryImageData(*entryImageData);
        });
    });
}

void QMPHAssetDownloadOperation::storeEntryImageData(const QByteArray& entryImageData)
{
    auto self = std::static_pointer_cast<QMPHAssetDownloadOperation>(shared_from_this());
    if (!m_context) {
        QMImageProcessingQueue().resume();
        finishImage(nullptr, std::nullopt);
        return;
    }
    // The queue stays suspended after this call returns; the block resumes it at its end.
    m_context->perform([self, entryImageData] {
        platform::ManagedObjectContext& context = *self->m_context;
        QList<QMPhoto*> targets;
        if (!self->m_alwaysCreateNewAttachment) {
            const QString local
                = self->m_asset.localIdentifier.isNull() ? QString(QLatin1String("")) : self->m_asset.localIdentifier;
            // A failing fetch counts as no waiting photos, so a new one is inserted below.
            targets = QMPhoto::existingPhotosNeedingDataWithLocalIdentifier(local, context).value_or(QList<QMPhoto*>());
        }
        // Only what this operation inserted goes again when an import fails:
        // attachments that waited for the asset keep waiting.
        const bool inserted = targets.isEmpty();
        if (inserted)
            targets.append(QMPhoto::insertInContextWithAsset(context, self->m_asset));
        // A movie's still image comes from no picture file: it has no name.
        if (self->m_asset.mediaType == platform::PhotoMediaType::Image) {
            for (QMPhoto* photo : targets)
                photo->setFilename(self->m_asset.originalFilename());
        }

        std::optional<QMError> failure;
        // The first failure ends the loop and becomes the result of the operation. With three
        // waiting photos and a failure at the second, the first keeps its data, the third is not
        // tried, and finishImage() still saves the context.
        for (QMPhoto* photo : targets) {
            const QMStatus imported = photo->importPhotoData(entryImageData);
            if (!imported.ok()) {
                failure = imported.error();
                break;
            }
            // Both values are copied out of the asset, so the metadata callback can run after the
            // operation is gone.
            const std::optional<QDateTime> created = self->m_asset.creationDate;
            const bool favorite = self->m_asset.isFavorite;
            photo->fetchLocationMetadata([photo, created, favorite] {
                // A valid date the photo already has wins over the asset's creation date.
                if (!photo->date().isValid() && created)
                    photo->setDate(*created);
                // Comparing first avoids marking the photo as changed when the value is the same.
                if (photo->favoriteValue() != favorite)
                    photo->setFavoriteValue(favorite);
                // The finishing save has passed by now: these would be lost
                // with a context that saves nothing else.
                if (platform::ManagedObjectContext* own = photo->managedObjectContext())
                    saveIfPossible(*own);
            });
        }
        if (failure) {
            for (QMPhoto* photo : targets) {
                platform::ManagedObjectContext* own = photo->managedObjectContext();
                if (inserted && own)
                    own->deleteObject(photo);
            }
            self->finishImage(nullptr, failure);
        } else {
            // Several photos may have been filled, but only the identifier of the first is
            // reported.
            self->finishImage(targets.first(), std::nullopt);
        }
        // This comes after finishImage(), so the save has been made before the next picture
        // starts.
        QMImageProcessingQueue().resume();
    });
}

void QMPHAssetDownloadOperation::finishImage(QMPhoto* photo, const std::optional<QMError>& error)
{
    setProgress(1);
    std::optional<platform::ManagedObjectID> objectID;
    if (m_context) {
        // The wait is needed because the block writes to a local variable. storeEntryImageData()
        // calls this from a block already on the context's queue, so performAndWait() has to work
        // from there as well. The save is also made on failure, which stores the removal of an
        // inserted photo.
        m_context->performAndWait([this, photo, &objectID] {
            saveIfPossible(*m_context);
            // The identifier is read after the save, and only from a photo that still belongs to a
            // context.
            if (photo && photo->managedObjectContext())
                objectID = photo->objectID();
        });
    }
    if (error)
        QMLogError("%@",
            QStringLiteral("Error processing image for asset identifier: ") + identifier() + QStringLiteral(". ")
                + error->description());
    else
        QMLogInfo("%@", QStringLiteral("Finished PHAsset download operation for asset identifier: ") + identifier());
    finishWith(objectID, error);
}

void QMPHAssetDownloadOperation::finishWith(
    const std::optional<platform::ManagedObjectID>& attachment, const std::optional<QMError>& error)
{
    {
        // Both values are set under one lock and before finish(), as the completion block reads
        // them. The lock is released first, or a getter called from that block would wait for it
        // forever.
        std::lock_guard lock(m_mutex);
        m_attachmentObjectID = attachment;
        m_error = error;
    }
    finish();
}

// ---- The video way ----

void QMPHAssetDownloadOperation::downloadVideo()
{
    auto self = std::static_pointer_cast<QMPHAssetDownloadOperation>(shared_from_this());
    const QMResult<QUrl> temporary = tempFileURL();
    if (!temporary) {
        finishWith(std::nullopt, temporary.error());
        return;
    }
    const QUrl temporaryURL = *temporary;
    auto result = std::make_shared<AssetVideoExport>();
    const platform::DispatchGroup group;

    // Each request enters the group before it is queued and leaves it on the main queue after
    // writing its result, so the notification cannot run before both results are in.
    group.enter();
    platform::DispatchQueue::global().async([self, result, group, temporaryURL] {
        const QString preset = exportPreset(QMPrefs::shared().videoExportPreset(), supportedExportPresets());
        QMLogDebug("%@", QStringLiteral("Exporting PHAsset ") + self->identifier() + QStringLiteral(" with ") + preset);
        const QMStatus exported = self->m_library.exportVideo(self->m_asset, temporaryURL.toLocalFile());
        // The type follows the file suffix alone, in any case: "clip.MP4" gives mp4, while
        // "clip.mov" and "clip.m4v" both give mov.
        const bool mpeg4 = QFileInfo(self->m_asset.filePath).suffix().toLower() == QLatin1String("mp4");
        platform::DispatchQueue::main().async([self, result, group, exported, mpeg4] {
            // The video way reports progress only here, once the export has ended and before the
            // movie is imported.
            self->setProgress(1);
            result->attachmentType = mpeg4 ? QStringLiteral("mp4") : QStringLiteral("mov");
            if (!exported.ok())
                result->error = exported.error();
            group.leave();
        });
    });

    group.enter();
    platform::DispatchQueue::global().async([self, result, group] {
        // The still image only tells that the asset delivers; it is not kept.
        const QMResult<QByteArray> still = self->m_library.imageDataForAsset(self->m_asset);
        platform::DispatchQueue::main().async([result, group, arrived = still.ok() && !still->isEmpty()] {
            result->hasStillImage = arrived;
            group.leave();
        });
    });

    group.notify(platform::DispatchQueue::main(), [self, result, temporaryURL] {
        // A missing still image or context ends the operation without an error and without an
        // identifier. The exported file has to go here, since the import that would remove it is
        // not reached.
        if (result->error || !result->hasStillImage || !self->m_context) {
            QFile::remove(temporaryURL.toLocalFile());
            self->finishWith(std::nullopt, result->error);
            return;
        }
        self->m_context->perform([self, result, temporaryURL] {
            platform::ManagedObjectContext& context = *self->m_context;
            // Unlike the image way, this fills one waiting video at most.
            QMVideo* video = self->m_alwaysCreateNewAttachment
                ? nullptr
                : QMVideo::existingVideoNeedingDataWithLocalIdentifier(self->m_asset.localIdentifier, context);
            const bool inserted = !video;
            if (inserted) {
                video = QMVideo::insertInManagedObjectContext(&context);
                video->setAppleLocalIdentifier(self->m_asset.localIdentifier);
            }
            video->setType(result->attachmentType);
            std::optional<QMError> failure;
            // The callback writes to a local variable that is read right below, so it must run
            // before importDataFromURL() returns.
            video->importDataFromURL(temporaryURL, [&failure](std::optional<QMError> error) { failure = error; });
            std::optional<platform::ManagedObjectID> objectID;
            // A video that was already waiting stays in the store after a failure; only one
            // inserted here is deleted.
            if (failure) {
                if (inserted)
                    context.deleteObject(video);
            } else if (video->favoriteValue() != self->m_asset.isFavorite) {
                video->setFavoriteValue(self->m_asset.isFavorite);
            }
            // The temporary file goes after the import has read it, whether that succeeded or not.
            QFile::remove(temporaryURL.toLocalFile());
            // The save comes before the identifier is read and before finishWith(), so whoever
            // waits for the operation finds the video stored.
            saveIfPossible(context);
            if (!failure)
                objectID = video->objectID();
            self->finishWith(objectID, failure);
        });
    });
}

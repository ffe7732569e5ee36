// Photo thumbnail records: the "Thumbnails" folder, "<md5>.jpeg" file names and URLs, the stored
// data and the oversize check.
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Photos/QMPhotoProcessor.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMContextMarks.h"

#include "platform/foundation/Files/AtomicFile.h"
#include "platform/foundation/Process/PrivateFolders.h"

#include <QDir>
#include <QFile>

#include <cerrno>

namespace {

const QString kThumbnailStorageURLKey = QStringLiteral("thumbnailStorageURL");

QString thumbnailFolderFor(platform::ManagedObjectContext& context)
{
    const QUrl photos = QMPhoto::directoryStorageURLForManagedContext(context);
    if (photos.isEmpty())
        return {};
    return QDir(photos.toLocalFile()).filePath(QStringLiteral("Thumbnails"));
}

} // namespace

bool QMPhotoThumbnail::isOversized()
{
    return std::uint64_t(qMax(widthValue(), 0)) > MaxThumbnailDimension
        || std::uint64_t(qMax(heightValue(), 0)) > MaxThumbnailDimension;
}

QUrl QMPhotoThumbnail::thumbnailStorageDirectoryForContext(platform::ManagedObjectContext& context)
{
    QString folder;
    context.performAndWait([&] {
        folder = context.userInfo().value(kThumbnailStorageURLKey).toUrl().toLocalFile();
        if (folder.isEmpty()) {
            folder = thumbnailFolderFor(context);
            if (!folder.isEmpty())
                context.userInfo().insert(kThumbnailStorageURLKey, QUrl::fromLocalFile(folder));
        }
    });
    if (folder.isEmpty())
        return {};
    (void)platform::makePrivateFolder(folder);
    return QUrl::fromLocalFile(folder);
}

QString QMPhotoThumbnail::thumbnailFileNameForMD5(const QString& md5)
{
    return md5 + QStringLiteral(".jpeg");
}

QUrl QMPhotoThumbnail::thumbnailURLForMD5(const QString& md5, platform::ManagedObjectContext& context)
{
    // A digest from a synced record must not leave the folder.
    if (!QMIsMD5Digest(md5))
        return {};
    return QMAttachmentFileURL(thumbnailStorageDirectoryForContext(context), md5, QStringLiteral("jpeg"));
}

QUrl QMPhotoThumbnail::dataURL()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    return context ? thumbnailURLForMD5(md5(), *context) : QUrl();
}

QByteArray QMPhotoThumbnail::thumbnailData()
{
    const QUrl url = dataURL();
    return url.isEmpty() ? QByteArray() : platform::AtomicFile::read(url.toLocalFile()).valueOr({});
}

QMPhotoThumbnail* QMPhotoThumbnail::thumbnailWithPhotoData(
    const QByteArray& data, platform::ManagedObjectContext& context)
{
    const std::optional<QMPhotoProcessorResizeResult> resized
        = QMPhotoProcessor::JPEGDataForResizedImageFromData(data, QMPhotoThumbnailMakingDimension, true);
    return resized ? thumbnailWithPhotoProcessorResult(*resized, context) : nullptr;
}

void QMPhotoThumbnail::thumbnailWithPhotoData(
    const QByteArray& data, platform::ManagedObjectContext& context, std::function<void(QMPhotoThumbnail*)> completion)
{
    // The context may be gone by the time the resize is done; then nothing
    // is made and nobody is told.
    QMPhotoProcessor::JPEGDataForResizedImageFromData(data, QMPhotoThumbnailMakingDimension,
        [ref = context.weakRef(), completion = std::move(completion)](
            std::optional<QMPhotoProcessorResizeResult> resized) {
            const platform::ManagedObjectContext::WeakRef::Lock pinned = ref.lock();
            if (!pinned.get())
                return;
            platform::ManagedObjectContext* target = pinned.get();
            target->perform([target, completion, resized = std::move(resized)] {
                QMPhotoThumbnail* made = resized ? thumbnailWithPhotoProcessorResult(*resized, *target) : nullptr;
                if (completion)
                    completion(made);
            });
        });
}

QMPhotoThumbnail* QMPhotoThumbnail::thumbnailWithPhotoProcessorResult(
    const QMPhotoProcessorResizeResult& result, platform::ManagedObjectContext& context)
{
    const QString digest = result.md5.value_or(qm_MD5(result.data));
    const QSize size(int(result.imageSize.width()), int(result.imageSize.height()));
    return thumbnailWithThumbnailData(result.data, size, context, digest);
}

QMPhotoThumbnail* QMPhotoThumbnail::thumbnailWithThumbnailData(
    const QByteArray& jpeg, platform::ManagedObjectContext& context)
{
    const std::optional<platform::ImageSource> source = platform::ImageSource::fromData(jpeg);
    if (!source)
        return nullptr;
    return thumbnailWithThumbnailData(jpeg, source->pixelSize().value_or(QSize(0, 0)), context);
}

QMPhotoThumbnail* QMPhotoThumbnail::thumbnailWithThumbnailData(
    const QByteArray& jpeg, QSize size, platform::ManagedObjectContext& context)
{
    return thumbnailWithThumbnailData(jpeg, size, context, qm_MD5(jpeg));
}

QMPhotoThumbnail* QMPhotoThumbnail::thumbnailWithThumbnailData(
    const QByteArray& jpeg, QSize size, platform::ManagedObjectContext& context, const QString& digest)
{
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
    if (!thumbnail->importThumbnailData(jpeg, digest, size)) {
        // A thumbnail without its file would only be regenerated later.
        context.deleteObject(thumbnail);
        return nullptr;
    }
    return thumbnail;
}

QMPhotoThumbnail* QMPhotoThumbnail::thumbnailWithPromisedMD5(
    const QString& md5, QSize size, platform::ManagedObjectContext& context)
{
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
    thumbnail->setWidthValue(size.width());
    thumbnail->setHeightValue(size.height());
    thumbnail->setMd5(md5);
    thumbnail->setHasThumbnailDataValue(false);
    return thumbnail;
}

QMStatus QMPhotoThumbnail::importThumbnailData(const QByteArray& jpeg)
{
    const std::optional<platform::ImageSource> source = platform::ImageSource::fromData(jpeg);
    if (!source)
        return QMError::withDescription(
            QMCocoaErrorDomain, QMFileReadCorruptFileError, QStringLiteral("The thumbnail bytes are no image."));
    return importThumbnailData(jpeg, qm_MD5(jpeg), source->pixelSize().value_or(QSize(0, 0)));
}

QMStatus QMPhotoThumbnail::importThumbnailDataFromURL(const QUrl& url)
{
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return QMError::fromErrno(ENOENT, url.toLocalFile());
    return importThumbnailData(file.readAll());
}

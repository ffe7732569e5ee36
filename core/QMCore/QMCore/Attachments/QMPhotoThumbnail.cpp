#include "QMCore/Attachments/QMPhotoThumbnail.h"

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMAttachmentFileNames.h"
#include "QMCore/Attachments/QMPhoto.h"
#include "QMCore/Encryption/QMMD5.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Logging/QMLog.h"
#include "QMCore/Store/QMContextMarks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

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
    QDir().mkpath(folder);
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
    if (url.isEmpty())
        return {};
    QFile file(url.toLocalFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QMPhotoThumbnail* QMPhotoThumbnail::thumbnailWithPhotoData(const QByteArray& data, platform::ManagedObjectContext& context)
{
    QImage image = QImage::fromData(data);
    if (image.isNull())
        return nullptr;
    if (image.width() > QMPhotoThumbnailMakingDimension || image.height() > QMPhotoThumbnailMakingDimension)
        image = image.scaled(QMPhotoThumbnailMakingDimension, QMPhotoThumbnailMakingDimension, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG"))
        return nullptr;
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
    if (!thumbnail->importThumbnailData(jpeg, qm_MD5(jpeg), image.size())) {
        // A thumbnail without its file would only be regenerated later.
        context.deleteObject(thumbnail);
        return nullptr;
    }
    return thumbnail;
}

QMStatus QMPhotoThumbnail::importThumbnailData(const QByteArray& jpeg, const QString& md5, QSize size)
{
    platform::ManagedObjectContext* context = managedObjectContext();
    const QUrl url = context ? thumbnailURLForMD5(md5, *context) : QUrl();
    if (const QMStatus written = QMWriteDigestNamedFile(url, jpeg); !written) {
        QMLogError("Failed to write thumbnail %@ to %@: %@", md5, url.toLocalFile(), written.error().description());
        return written;
    }
    setMd5(md5);
    setWidthValue(size.width());
    setHeightValue(size.height());
    setHasThumbnailDataValue(true);
    if (!makesAutomatedChanges(*context)) {
        if (QMAttachment* owner = attachment(); owner && owner->entry())
            owner->entry()->updateChangeID();
    }
    return {};
}

#include "QMCore/Attachments/QMPhotoThumbnail.h"

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMPhoto.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Store/QMContextMarks.h"

#include <QBuffer>
#include <QCryptographicHash>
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
    if (md5.isEmpty() || md5.contains(QLatin1Char('/')) || md5 == QLatin1String("..") || md5 == QLatin1String("."))
        return {};
    const QUrl folder = thumbnailStorageDirectoryForContext(context);
    if (folder.isEmpty())
        return {};
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(thumbnailFileNameForMD5(md5)));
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
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Md5).toHex());
    QMPhotoThumbnail* thumbnail = QMPhotoThumbnail::insertInManagedObjectContext(&context);
    thumbnail->importThumbnailData(jpeg, md5, image.size());
    return thumbnail;
}

void QMPhotoThumbnail::importThumbnailData(const QByteArray& jpeg, const QString& md5, QSize size)
{
    setMd5(md5);
    // A failed write is not reported: reconciliation with the file system
    // later resets hasThumbnailData of thumbnails whose file is missing.
    const QUrl url = dataURL();
    if (!url.isEmpty()) {
        QFile file(url.toLocalFile());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(jpeg);
    }
    setWidthValue(size.width());
    setHeightValue(size.height());
    setHasThumbnailDataValue(true);
    platform::ManagedObjectContext* context = managedObjectContext();
    if (context && !makesAutomatedChanges(*context)) {
        if (QMAttachment* owner = attachment(); owner && owner->entry())
            owner->entry()->updateChangeID();
    }
}

// Storage names and data-file locations of the attachment kinds.

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"

#include "core/foundation/Logging/QMLog.h"

#include <QDir>

namespace {

// A type that could not stay a plain extension is treated as missing.
bool isUsableExtension(const QString& extension)
{
    // Builds the location of a data file from the kind's storage folder, a digest and an
    // extension. dataURL() passes the record's md5 to the virtual dataURLForMD5(), which each kind
    // answers with its own storageNames() and fileExtension(). Audio, video and PDF go through
    // digestFileInFolder(); photos go through dataURLForFilename(), which takes identifiers as
    // well. The extension check here builds a trial path with a dummy folder and name, so it
    // follows exactly the rule QMAttachmentFileURL() applies to real files.
    return !QMAttachmentFileURL(QUrl::fromLocalFile(QStringLiteral("/")), QStringLiteral("x"), extension).isEmpty();
}

// Anything but a digest, such as an unset md5, yields an empty URL before a path is built, so no
// other text becomes a file name here.
QUrl digestFileInFolder(const QUrl& folder, const QString& digest, const QString& extension)
{
    return QMIsMD5Digest(digest) ? QMAttachmentFileURL(folder, digest, extension) : QUrl();
}

// The folder depends on the object's context, so an object that has none gets an empty URL.
QUrl folderOf(platform::ManagedObject& object, const QMAttachmentStorageNames& names)
{
    platform::ManagedObjectContext* context = object.managedObjectContext();
    return context ? QMAttachmentDirectoryStorageURLForManagedContext(names, *context) : QUrl();
}

} // namespace

QUrl QMAttachment::dataURL()
{
    return dataURLForMD5(md5());
}

// The base class has no storage folder, so each concrete kind must override this for dataURL() to
// give a location.
QUrl QMAttachment::dataURLForMD5(const QString& digest)
{
    (void)digest;
    return {};
}

// ---- Photo ----

const QMAttachmentStorageNames& QMPhoto::storageNames()
{
    // Built once, on the first call, and alive until the process ends, so the returned reference
    // stays valid. The strings are matched to the fields by position; keep their order.
    static const QMAttachmentStorageNames names { QStringLiteral("QuillmarkPhotos"),
        QStringLiteral("Quillmark Temp Photos"), QStringLiteral("QMPhotoTemporaryStorageLocationMetadataKey"),
        QStringLiteral("photoStorageURL") };
    return names;
}

QUrl QMPhoto::directoryStorageURLForManagedContext(platform::ManagedObjectContext& context)
{
    return QMAttachmentDirectoryStorageURLForManagedContext(storageNames(), context);
}

QUrl QMPhoto::directoryStorageURL()
{
    return folderOf(*this, storageNames());
}

// Unset and "jpg" both become "jpeg", so the same digest leads to one file name: either type gives
// "<digest>.jpeg", while "png" gives "<digest>.png".
QString QMPhoto::fileExtension()
{
    const QString value = type();
    if (value.isEmpty() || value == QLatin1String("jpg"))
        return QStringLiteral("jpeg");
    return value;
}

QUrl QMPhoto::dataURLForFilename(const QString& filename)
{
    // Files are named by digest; older photos were named by identifier.
    if (!QMIsMD5Digest(filename) && !QMIsAttachmentIdentifier(filename))
        return {};
    QString extension = fileExtension();
    // The fallback is applied to the path only. fileExtension() still returns the unusable type,
    // so take a photo's file name from the URL rather than joining digest and fileExtension().
    if (!isUsableExtension(extension)) {
        QMLogWarn(
            "A photo with md5 [%@] and type [%@] could not produce a valid path. Falling back to jpeg.", md5(), type());
        extension = QStringLiteral("jpeg");
    }
    return QMAttachmentFileURL(directoryStorageURL(), filename, extension);
}

// Stricter than dataURLForFilename(): an identifier gives an empty URL here, so a photo file still
// named by identifier is reached only by calling that method directly.
QUrl QMPhoto::dataURLForMD5(const QString& digest)
{
    return QMIsMD5Digest(digest) ? dataURLForFilename(digest) : QUrl();
}

// ---- Audio ----

const QMAttachmentStorageNames& QMAudio::storageNames()
{
    static const QMAttachmentStorageNames names { QStringLiteral("QuillmarkAudios"),
        QStringLiteral("Quillmark Temp Audios"), QStringLiteral("QMAudioTemporaryStorageLocationMetadataKey"),
        QStringLiteral("audioStorageURL") };
    return names;
}

QUrl QMAudio::directoryStorageURLForManagedContext(platform::ManagedObjectContext& context)
{
    return QMAttachmentDirectoryStorageURLForManagedContext(storageNames(), context);
}

// There is no recording to ask for its type, so the extension is fixed; dataURLForMD5() uses the
// recording's own fileExtension() instead.
QUrl QMAudio::audioStorageURLForMD5(const QString& md5, platform::ManagedObjectContext& context)
{
    return digestFileInFolder(directoryStorageURLForManagedContext(context), md5, QStringLiteral("m4a"));
}

QUrl QMAudio::dataURLForMD5(const QString& digest)
{
    return digestFileInFolder(folderOf(*this, storageNames()), digest, fileExtension());
}

// ---- Video ----

const QMAttachmentStorageNames& QMVideo::storageNames()
{
    static const QMAttachmentStorageNames names { QStringLiteral("QuillmarkVideos"),
        QStringLiteral("Quillmark Temp Videos"), QStringLiteral("QMVideoTemporaryStorageLocationMetadataKey"),
        QStringLiteral("videoStorageURL") };
    return names;
}

QUrl QMVideo::directoryStorageURLForManagedContext(platform::ManagedObjectContext& context)
{
    return QMAttachmentDirectoryStorageURLForManagedContext(storageNames(), context);
}

// The fallback sits in the extension itself, unlike the photo's, so the path and other users of
// fileExtension() agree: "mp4" stays "mp4", an unset type gives "mov".
QString QMVideo::fileExtension()
{
    const QString value = type();
    // A type that is no plain extension is treated as missing.
    return value.isEmpty() || !isUsableExtension(value) ? QStringLiteral("mov") : value;
}

QUrl QMVideo::dataURLForMD5(const QString& digest)
{
    return digestFileInFolder(folderOf(*this, storageNames()), digest, fileExtension());
}

// ---- PDF ----

const QMAttachmentStorageNames& QMPDFAttachment::storageNames()
{
    static const QMAttachmentStorageNames names { QStringLiteral("QuillmarkPDFAttachments"),
        QStringLiteral("Quillmark Temp PDF Attachments"),
        QStringLiteral("QMPDFAttachmentTemporaryStorageLocationMetadataKey"),
        QStringLiteral("pdfAttachmentStorageURL") };
    return names;
}

QUrl QMPDFAttachment::directoryStorageURLForManagedContext(platform::ManagedObjectContext& context)
{
    return QMAttachmentDirectoryStorageURLForManagedContext(storageNames(), context);
}

// No default extension takes the place of a bad type, as "mov" does for videos. An unset type
// comes out empty whichever way the check answers.
QString QMPDFAttachment::fileExtension()
{
    const QString value = type();
    // A type that is no plain extension is treated as missing.
    return isUsableExtension(value) ? value : QString();
}

// The digest is checked again inside digestFileInFolder(), so an unset md5 gives an empty URL
// whatever the type is.
QUrl QMPDFAttachment::dataURLForMD5(const QString& digest)
{
    return digestFileInFolder(folderOf(*this, storageNames()), digest, fileExtension());
}

// Storage names and data-file locations of the attachment kinds.

#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMAudio.h"
#include "QMCore/Attachments/QMPDFAttachment.h"
#include "QMCore/Attachments/QMPhoto.h"
#include "QMCore/Attachments/QMVideo.h"

#include "QMCore/Logging/QMLog.h"

#include <QDir>

namespace {

// Digests and types come from synced and imported records; they must not
// name anything but a plain file inside the kind's folder.
bool isPlainNameComponent(const QString& text)
{
    // "ab12" passes; "", "..", "a/b" and a text with a zero character do not.
    return !text.isEmpty() && text != QLatin1String(".") && text != QLatin1String("..")
        && !text.contains(QLatin1Char('/')) && !text.contains(QChar(u'\0'));
}

// Differs from the check above only in letting an empty extension through.
bool isPlainExtension(const QString& extension)
{
    return extension.isEmpty() || isPlainNameComponent(extension);
}

// Answers an empty URL when the folder is unknown or the base name is not plain. The extension is
// not checked here, so callers must settle it first.
QUrl fileInFolder(const QUrl& folder, const QString& baseName, const QString& extension)
{
    if (folder.isEmpty() || !isPlainNameComponent(baseName))
        return {};
    // QDir::filePath returns an absolute name unchanged, ignoring the folder; the ban on "/" in
    // the base name rules that out.
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(baseName + QLatin1Char('.') + extension));
}

QUrl folderOf(platform::ManagedObject& object, const QMAttachmentStorageNames& names)
{
    // An object that belongs to no context has no storage folder; the empty URL passes through
    // fileInFolder and becomes an empty data URL.
    platform::ManagedObjectContext* context = object.managedObjectContext();
    return context ? QMAttachmentDirectoryStorageURLForManagedContext(names, *context) : QUrl();
}

} // namespace

// The abstract kind has no file of its own; the concrete kinds below give theirs.
QUrl QMAttachment::dataURL()
{
    return {};
}

// ---- Photo ----

const QMAttachmentStorageNames& QMPhoto::storageNames()
{
    static const QMAttachmentStorageNames names {
        QStringLiteral("QuillmarkPhotos"), QStringLiteral("Quillmark Temp Photos"),
        QStringLiteral("QMPhotoTemporaryStorageLocationMetadataKey"), QStringLiteral("photoStorageURL") };
    return names;
}

// For callers that have a context but no photo; directoryStorageURL() takes the context from the
// photo itself.
QUrl QMPhoto::directoryStorageURLForManagedContext(platform::ManagedObjectContext& context)
{
    return QMAttachmentDirectoryStorageURLForManagedContext(storageNames(), context);
}

QUrl QMPhoto::directoryStorageURL()
{
    return folderOf(*this, storageNames());
}

// A missing type and "jpg" both become "jpeg", so digest "ab12" names "ab12.jpeg" in either case.
// Other types are returned unchecked, which is why dataURLForFilename tests the result.
QString QMPhoto::fileExtension()
{
    const QString value = type();
    if (value.isEmpty() || value == QLatin1String("jpg"))
        return QStringLiteral("jpeg");
    return value;
}

QUrl QMPhoto::dataURLForFilename(const QString& filename)
{
    if (filename.isEmpty())
        return {};
    QString extension = fileExtension();
    // The extension is never empty here, so this catches types such as "a/b". The photo still gets
    // a URL, ending in ".jpeg", and the warning logs the raw type.
    if (!isPlainNameComponent(extension)) {
        QMLogWarn("A photo with md5 [%@] and type [%@] could not produce a valid path. Falling back to jpeg.", md5(),
                  type());
        extension = QStringLiteral("jpeg");
    }
    // The file name itself is checked in fileInFolder: "../x" yields an empty URL, with no
    // fallback.
    return fileInFolder(directoryStorageURL(), filename, extension);
}

QUrl QMPhoto::dataURL()
{
    // Files are named by digest, so without one there is no name to build and the URL is empty.
    const QString digest = md5();
    return digest.isEmpty() ? QUrl() : dataURLForFilename(digest);
}

// ---- Audio ----

const QMAttachmentStorageNames& QMAudio::storageNames()
{
    static const QMAttachmentStorageNames names {
        QStringLiteral("QuillmarkAudios"), QStringLiteral("Quillmark Temp Audios"),
        QStringLiteral("QMAudioTemporaryStorageLocationMetadataKey"), QStringLiteral("audioStorageURL") };
    return names;
}

QUrl QMAudio::directoryStorageURLForManagedContext(platform::ManagedObjectContext& context)
{
    return QMAttachmentDirectoryStorageURLForManagedContext(storageNames(), context);
}

// Needs only a digest and a context, no audio record, and always uses "m4a", whereas dataURL()
// asks the record for its extension. An empty digest is refused by fileInFolder.
QUrl QMAudio::audioStorageURLForMD5(const QString& md5, platform::ManagedObjectContext& context)
{
    return fileInFolder(directoryStorageURLForManagedContext(context), md5, QStringLiteral("m4a"));
}

QUrl QMAudio::dataURL()
{
    const QString digest = md5();
    return digest.isEmpty() ? QUrl() : fileInFolder(folderOf(*this, storageNames()), digest, fileExtension());
}

// ---- Video ----

const QMAttachmentStorageNames& QMVideo::storageNames()
{
    static const QMAttachmentStorageNames names {
        QStringLiteral("QuillmarkVideos"), QStringLiteral("Quillmark Temp Videos"),
        QStringLiteral("QMVideoTemporaryStorageLocationMetadataKey"), QStringLiteral("videoStorageURL") };
    return names;
}

QUrl QMVideo::directoryStorageURLForManagedContext(platform::ManagedObjectContext& context)
{
    return QMAttachmentDirectoryStorageURLForManagedContext(storageNames(), context);
}

QString QMVideo::fileExtension()
{
    const QString value = type();
    // A type that is no plain extension is treated as missing.
    return value.isEmpty() || !isPlainExtension(value) ? QStringLiteral("mov") : value;
}

QUrl QMVideo::dataURL()
{
    const QString digest = md5();
    return digest.isEmpty() ? QUrl() : fileInFolder(folderOf(*this, storageNames()), digest, fileExtension());
}

// ---- PDF ----

const QMAttachmentStorageNames& QMPDFAttachment::storageNames()
{
    static const QMAttachmentStorageNames names {
        QStringLiteral("QuillmarkPDFAttachments"), QStringLiteral("Quillmark Temp PDF Attachments"),
        QStringLiteral("QMPDFAttachmentTemporaryStorageLocationMetadataKey"), QStringLiteral("pdfAttachmentStorageURL") };
    return names;
}

QUrl QMPDFAttachment::directoryStorageURLForManagedContext(platform::ManagedObjectContext& context)
{
    return QMAttachmentDirectoryStorageURLForManagedContext(storageNames(), context);
}

// Unlike photos and videos there is no default extension: a missing type stays empty, and the file
// name then ends in the dot, as in "ab12.".
QString QMPDFAttachment::fileExtension()
{
    const QString value = type();
    // A type that is no plain extension is treated as missing.
    return isPlainExtension(value) ? value : QString();
}

// The stored extension has already been reduced to a plain or empty one by fileExtension(), as
// fileInFolder requires.
QUrl QMPDFAttachment::dataURL()
{
    const QString digest = md5();
    return digest.isEmpty() ? QUrl() : fileInFolder(folderOf(*this, storageNames()), digest, fileExtension());
}

// The move of an archive's media folders into attachment storage. Stored
// media are found by digest, so a file only goes in under the name its
// own bytes earn: "<md5 of the bytes>.<extension of the folder's kind>",
// and only when those bytes are of the folder's kind.

#include "core/services/Import/QMImporter.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Records/QMAttachmentType.h"
#include "core/foundation/Support/QMMD5.h"
#include "core/services/Import/QMExportMediaFolders.h"
#include "core/services/Import/QMImporterError.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include "platform/av/AVEngine.h"
#include "platform/images/ImageFormat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <cerrno>

namespace {

std::optional<QString> kindOfFolder(const QString& name)
{
    for (const QMExportMediaFolder& media : QMExportMediaFolders()) {
        if (media.folder == name)
            return media.kind;
    }
    return std::nullopt;
}

std::optional<QUrl> storageFolderOfKind(const QString& kind)
{
    std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return std::nullopt;
    std::unique_ptr<QMManagedObjectContext> context
        = stack->contextWithConcurrencyType(platform::ManagedObjectContextConcurrencyType::PrivateQueue);
    std::optional<QUrl> folder = QMAttachment::directoryStorageURL(*context, kind);
    if (folder && folder->isEmpty())
        return std::nullopt;
    return folder;
}

// Whether the content type sniffed from the bytes, or one it derives
// from, is of the MIME family `prefix` ("video/").
bool sniffedAs(const QMimeType& type, const QString& prefix)
{
    if (type.name().startsWith(prefix))
        return true;
    const QStringList ancestors = type.allAncestors();
    return std::any_of(
        ancestors.begin(), ancestors.end(), [&](const QString& ancestor) { return ancestor.startsWith(prefix); });
}

// Whether the bytes of the regular file at `path` are of the attachment
// `kind`, whatever its name says: an image the image reader knows, a PDF
// document, a movie or a sound. A web page, a program or a text under a
// media name is none. What the content signatures leave open (an MPEG-4
// file holds sound or pictures; some sound formats have no signature) the
// media reader settles by the tracks it finds.
bool contentIsOfKind(const QString& path, QMAttachmentType kind)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (kind == QMAttachmentType::image)
        return platform::imageFormatOfData(file.peek(64)) != platform::ImageFormat::Unknown;
    const QMimeType sniffed = QMimeDatabase().mimeTypeForData(&file);
    switch (kind) {
    case QMAttachmentType::pdfAttachment:
        return sniffed.inherits(QStringLiteral("application/pdf"));
    case QMAttachmentType::video:
    case QMAttachmentType::audio: {
        const bool video = kind == QMAttachmentType::video;
        if (sniffedAs(sniffed, video ? QStringLiteral("video/") : QStringLiteral("audio/")))
            return true;
        file.close();
        const QMResult<platform::av::MediaInfo> info = platform::av::engine().readMediaInfo(path);
        return info && (video ? info->hasVideo : info->hasAudio);
    }
    case QMAttachmentType::image:
        break;
    }
    return false;
}

} // namespace

void QMImporter::moveAllMedia()
{
    for (const QMExportMediaFolder& media : QMExportMediaFolders()) {
        if (QMStatus moved = moveMedia(media.folder); !moved)
            QMLogInfo("Media folder %@ was not moved: %@", media.folder, moved.error().description());
    }
}

std::optional<QString> QMImporter::acceptedMediaName(
    const QString& folder, const QString& kind, const QString& name) const
{
    const QFileInfo item(QDir(folder).filePath(name));
    if (item.isSymLink() || !item.isFile())
        return std::nullopt;
    QString baseName = item.completeBaseName();
    QString extension = item.suffix();
    // Photos are stored as ".jpeg"; archives may say ".jpg".
    if (extension == QLatin1String("jpg"))
        extension = QStringLiteral("jpeg");
    if (!QMIsMD5Digest(baseName) || extension.isEmpty())
        return std::nullopt;
    const std::optional<QString> type = UTTypeStringFromFileExtension(extension);
    const std::optional<QMAttachmentType> kindOfType = type ? QMAttachmentTypes::fromUTType(*type) : std::nullopt;
    if (!kindOfType || kindOfType != QMAttachmentTypes::fromMomentType(kind))
        return std::nullopt;
    QFile file(item.filePath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QMResult<QString> digest = qm_MD5(file);
    if (!digest || *digest != baseName)
        return std::nullopt;
    file.close();
    if (!contentIsOfKind(item.filePath(), *kindOfType))
        return std::nullopt;
    return baseName + QLatin1Char('.') + extension;
}

QMStatus QMImporter::moveMedia(const QString& directoryName)
{
    const QString folder = QDir(m_workingDirURL.toLocalFile()).filePath(directoryName);
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink() || !folderInfo.isDir())
        return {};
    const QStringList items
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);

    const std::optional<QString> kind = kindOfFolder(directoryName);
    if (!kind)
        return QMImporterErrorMake(QMImporterError::unknownDirectoryName);
    const std::optional<QUrl> storage = storageFolderOfKind(*kind);
    if (!storage)
        return QMImporterErrorMake(QMImporterError::unknownDirectoryName);
    QDir().mkpath(storage->toLocalFile());

    const std::shared_ptr<QMNSProgress> progress = attachmentFileProgress();
    for (const QString& name : items) {
        if (progress)
            progress->setCompletedUnitCount(progress->completedUnitCount() + 1);
        const std::optional<QString> storedName = acceptedMediaName(folder, *kind, name);
        if (!storedName) {
            QMLogWarn("Skipped media file %@ of the import: not named by the digest of its content, or its content "
                      "is not of its folder's kind.",
                name);
            std::lock_guard lock(m_mutex);
            m_skippedMediaFiles.append(directoryName + QLatin1Char('/') + name);
            m_refusedMediaDigests.insert(QFileInfo(name).completeBaseName());
            continue;
        }
        {
            std::lock_guard lock(m_mutex);
            ++m_mediaMovedCount;
        }
        const QString destination = QDir(storage->toLocalFile()).filePath(*storedName);
        // The same digest is the same bytes: a stored file stays as it is.
        if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink())
            continue;
        QFile source(QDir(folder).filePath(name));
        if (!source.rename(destination)) {
            if (QFileInfo::exists(destination))
                continue;
            QMError failure = QMError::withDescription(QMPOSIXErrorDomain, QMPOSIXErrorCode(EIO), source.errorString());
            failure.userInfo().insert(QMFilePathErrorKey, destination);
            return failure;
        }
    }
    return {};
}

// The media files that travel with an export: collected from the entries'
// attachments (or their thumbnails) and placed by kind.

#include "core/services/Export/QMExporter.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/services/Import/QMExportMediaFolders.h"
#include "core/foundation/Logging/QMLog.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Collects the media files of an export and works out where they go. addAttachment and
// addThumbnail append a file URL and its kind to m_attachmentURLs, and mediaFilesByArchivePath
// turns that list into relative paths. stagingURL resolves a relative path inside the working
// folder. Missing media are only logged, as neither add method returns a failure.
QString orNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("null") : text;
}

QString urlOrNull(const QUrl& url)
{
    return url.isEmpty() ? QStringLiteral("null") : url.toString(QUrl::FullyEncoded);
}

} // namespace

void QMExporter::addAttachment(QMAttachment* attachment)
{
    if (!attachment)
        return;
    const QUrl dataURL = attachment->dataURL();
    const QString kind = attachment->momentType();
    // An unset hasData counts as false. The flag and the URL decide alone; the file itself is not
    // looked at here.
    if (!dataURL.isEmpty() && attachment->hasData().value_or(false)) {
        m_attachmentURLs.append({ dataURL, kind });
        return;
    }
    QMLogError("Missing data for attachment with identifier: %@. Data url: %@. Attachment type: %@",
        orNull(attachment->identifier()), urlOrNull(dataURL), kind);
    // Other kinds have no substitute, so for them the log entry is all that remains.
    if (kind == QMEmbeddedURLTypeImage || kind == QMEmbeddedURLTypeVideo) {
        QMLogInfo("Full resolution data for attachment is missing, will attempt to export thumbnail.");
        addThumbnail(attachment);
    }
}

void QMExporter::addThumbnail(QMAttachment* attachment)
{
    if (!attachment)
        return;
    QMPhotoThumbnail* thumbnail = attachment->thumbnail();
    if (!thumbnail) {
        QMLogError("Thumbnail is missing for attachment: %@", orNull(attachment->identifier()));
        return;
    }
    const QUrl dataURL = thumbnail->dataURL();
    const bool hasData = thumbnail->hasThumbnailDataValue();
    if (hasData && !dataURL.isEmpty()) {
        // The thumbnail takes the attachment's kind, so it lands in the folder where the full file
        // would have gone.
        m_attachmentURLs.append({ dataURL, attachment->momentType() });
        return;
    }
    QMLogError("Cannot export a thumbnail that is missing a dataURL or data. Attachment ID: %@. Thumbnail has data? "
               "%@, Data URL: %@",
        orNull(attachment->identifier()), QString::fromLatin1(hasData ? "YES" : "NO"), urlOrNull(dataURL));
}

QMap<QString, QUrl> QMExporter::mediaFilesByArchivePath() const
{
    QMap<QString, QUrl> files;
    // The folder is part of the key, so equal file names clash only within one folder, and a file
    // registered twice appears once.
    for (const auto& [url, kind] : m_attachmentURLs)
        files.insert(
            QMExportMediaFolderForKind(kind) + QLatin1Char('/') + QFileInfo(url.toLocalFile()).fileName(), url);
    return files;
}

QMResult<QUrl> QMExporter::stagingURL(const QString& relativePath) const
{
    // Dropping empty parts turns "/a.pdf", the path for a kind without a folder, into "a.pdf".
    // With its leading slash, filePath() would take it as absolute and leave the working folder.
    const QStringList components = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& component : components) {
        if (component == QLatin1String(".") || component == QLatin1String(".."))
            return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError,
                QStringLiteral("Refused path in the export folder: %1").arg(relativePath));
    }
    if (components.isEmpty())
        return QMError::withDescription(
            QMCocoaErrorDomain, QMFileWriteUnknownError, QStringLiteral("Empty path in the export folder"));
    const QString path = QDir(m_stagingDirectoryURL.toLocalFile()).filePath(components.join(QLatin1Char('/')));
    // A single component lies directly in the working folder, so there is no parent to make.
    if (components.size() >= 2) {
        const QString parent = QFileInfo(path).path();
        if (!QDir().mkpath(parent))
            return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError,
                QStringLiteral("Unable to create the folder %1").arg(parent));
    }
    return QUrl::fromLocalFile(path);
}

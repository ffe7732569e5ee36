// The hand-over of media files to the process that imports them later: a
// copy named after the attachment's identifier in the pending-media folder.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/QMAttachmentFileNames.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Editor/Embedded/QMURLUtilities.h"
#include "core/foundation/Files/QMRegularFileOpen.h"
#include "core/foundation/Logging/QMLog.h"

#include "platform/foundation/Process/PrivateFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

QMError pendingMediaError(const QString& description)
{
    return QMError::withDescription(QMCocoaErrorDomain, QMFileWriteUnknownError, description);
}

// Copies `source` to `target` whole or not at all, never replacing a file:
// the importing process may list the folder at any moment. Only a regular
// file is media: a FIFO would stall the copy, and a device or a FIFO's
// momentary contents are no file to keep.
QMStatus copyPendingMediaFile(const QString& source, const QString& target)
{
    int descriptor = -1;
    struct stat info { };
    switch (QMOpenRegularFileForReading(QFile::encodeName(source), &descriptor, &info)) {
    case QMRegularFileOpen::Opened:
        break;
    case QMRegularFileOpen::NotRegular:
        return pendingMediaError(QStringLiteral("Unable to read %1: not a regular file").arg(source));
    case QMRegularFileOpen::Failed:
        return QMError::fromErrno(errno, source);
    }
    QFile input;
    if (!input.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return pendingMediaError(QStringLiteral("Unable to read %1: %2").arg(source, input.errorString()));
    }
    // The temporary copy waits beside the folder so that a pass over the
    // folder never meets it.
    QTemporaryFile staging(QFileInfo(target).dir().absoluteFilePath(QStringLiteral("../.pending-media-XXXXXX")));
    if (!staging.open())
        return pendingMediaError(
            QStringLiteral("Unable to create a copy of %1: %2").arg(source, staging.errorString()));
    while (!input.atEnd()) {
        const QByteArray chunk = input.read(1 << 20);
        if (chunk.isEmpty()) {
            if (input.error() != QFileDevice::NoError)
                return pendingMediaError(QStringLiteral("Unable to read %1: %2").arg(source, input.errorString()));
            break;
        }
        if (staging.write(chunk) != chunk.size())
            return pendingMediaError(QStringLiteral("Unable to write %1: %2").arg(target, staging.errorString()));
    }
    if (!staging.flush())
        return pendingMediaError(QStringLiteral("Unable to write %1: %2").arg(target, staging.errorString()));
    // The copy appears whole under its name, and never over a file there: a
    // hard link, or a rename that refuses to replace where links are not
    // supported.
    const QByteArray from = QFile::encodeName(staging.fileName());
    const QByteArray to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0)
        return {};
    if (errno == EEXIST)
        return QMError::fromErrno(errno, target);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0)
        return QMError::fromErrno(errno, target);
    staging.setAutoRemove(false);
    return {};
}

} // namespace

QMResult<QUrl> QMAttachment::addPendingMediaAtURL(const QUrl& url)
{
    const QString identifier = this->identifier();
    const std::optional<QUrl> folder = QMURLUtilities::pendingMediaURL(managedObjectContext());
    if (identifier.isEmpty() || !folder)
        return pendingMediaError(QStringLiteral("No pending-media folder for this attachment"));
    (void)platform::makePrivateFolder(folder->toLocalFile());

    const QFileInfo source(url.toLocalFile());
    QMResult<QUrl> result = pendingMediaError(QStringLiteral("No pending-media file name for ") + identifier);
    const QUrl target = QMAttachmentFileURL(*folder, identifier, source.suffix());
    if (!target.isEmpty()) {
        if (const QMStatus copied = copyPendingMediaFile(source.filePath(), target.toLocalFile()); copied.ok())
            result = target;
        else
            result = copied.error();
    }
    if (!result.ok())
        QMLogWarn("Unable to copy media file to pending media area: %@", result.error().description());

    const QString displayName = source.fileName();
    if (auto* photo = dynamic_cast<QMPhoto*>(this))
        photo->setFilename(displayName);
    else if (auto* audio = dynamic_cast<QMAudio*>(this))
        audio->setTitle(displayName);
    else if (auto* pdf = dynamic_cast<QMPDFAttachment*>(this))
        pdf->setPdfName(displayName);
    return result;
}

void QMAttachment::removePendingMedia()
{
    const QString identifier = this->identifier();
    const std::optional<QUrl> folder = QMURLUtilities::pendingMediaURL(managedObjectContext());
    if (identifier.isEmpty() || !folder)
        return;
    // Only the files named after exactly this identifier: "AX.png" belongs to
    // AX, whose identifier merely begins with A.
    const QMResult<QList<QUrl>> listed = QMPendingMediaFiles(*folder, identifier);
    if (!listed)
        return;
    for (const QUrl& file : *listed) {
        QFile pending(file.toLocalFile());
        if (!pending.remove())
            QMLogWarn("Unable to remove pending media %@: %@", QFileInfo(pending).fileName(), pending.errorString());
    }
}

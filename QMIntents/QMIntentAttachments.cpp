// A shortcut's file as a new pending attachment: the local file itself or its bytes in a temporary
// file.
#include "QMIntents/QMIntentAttachments.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/foundation/Files/QMTemporaryPaths.h"

#include "platform/uniformtypes/TypeIdentifiers.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Gives the file's own address when it can be read in place. An unset address, a remote one, a
// directory, a missing file or one without read permission gives none, and
// QMAttachmentWithPendingMedia then falls back to the bytes.
std::optional<QUrl> readableLocalFile(const QMIntentFile& file)
{
    if (!file.fileURL || !file.fileURL->isLocalFile())
        return std::nullopt;
    const QFileInfo info(file.fileURL->toLocalFile());
    if (!info.isFile() || !info.isReadable())
        return std::nullopt;
    return QUrl::fromLocalFile(info.absoluteFilePath());
}

std::optional<QUrl> writtenTemporaryFile(const QMIntentFile& file)
{
    // Without bytes nothing is reserved on disk, so this exit leaves no temporary file behind.
    if (file.data.isEmpty())
        return std::nullopt;
    QString extension = QStringLiteral("jpg");
    // An unset type, a type without a known extension and an empty extension leave "jpg" in place,
    // so the path built below never ends in a bare dot.
    if (file.typeIdentifier) {
        if (const std::optional<QString> preferred = platform::preferredFileExtensionForType(*file.typeIdentifier);
            preferred && !preferred->isEmpty())
            extension = *preferred;
    }
    const QMResult<QUrl> temporary = tempFileURL();
    if (!temporary)
        return std::nullopt;
    // The reserved name with the extension added, created exclusively; the
    // empty placeholder goes.
    const QString placeholder = temporary->toLocalFile();
    // With a placeholder /tmp/abc and the extension png, the bytes go to /tmp/abc.png, a different
    // name from the reserved one.
    const QString path = placeholder + QLatin1Char('.') + extension;
    QFile::remove(placeholder);
    QFile out(path);
    // A short write counts as a failure too: the number of bytes written must equal the size of
    // the data.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(file.data) != file.data.size()) {
        out.remove();
        return std::nullopt;
    }
    // Closing flushes QFile's write buffer before the address goes to a reader.
    out.close();
    return QUrl::fromLocalFile(path);
}

} // namespace

QMAttachment* QMAttachmentWithPendingMedia(const QMIntentFile& file, platform::ManagedObjectContext& context)
{
    std::optional<QUrl> source = readableLocalFile(file);
    if (!source)
        source = writtenTemporaryFile(file);
    if (!source)
        return nullptr;
    QMAttachment* attachment = QMAttachment::createFromURL(*source, context);
    // The result of the copy does not change what is returned: the caller gets a non-null
    // attachment even when its media could not be copied.
    if (attachment)
        (void)attachment->addPendingMediaAtURL(*source); // a failed copy is logged there
    return attachment;
}

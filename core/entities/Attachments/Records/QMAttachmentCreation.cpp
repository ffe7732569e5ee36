// Attachments made from files, bytes and batches of picked contents, and
// the storage folder of each moment type.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Attachments/Records/QMPDFAttachment.h"
#include "core/entities/Attachments/Photos/QMPhoto.h"
#include "core/entities/Attachments/Video/QMVideo.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

#include <QFileInfo>

namespace {

// Resolves a file extension or a type identifier to an attachment kind and inserts a record of the
// matching class into the caller's context. createFromURL() and createFromData() both end in
// insertAttachmentOfKind(), and a batch runs createFromURL() once per file. A kind without a case
// in the switch inserts nothing and gives null. Choosing a storage folder is separate and goes by
// moment type string.
QMAttachment* insertAttachmentOfKind(QMAttachmentType kind, platform::ManagedObjectContext& context)
{
    switch (kind) {
    case QMAttachmentType::image:
        return QMPhoto::insertInManagedObjectContext(&context);
    case QMAttachmentType::video:
        return QMVideo::insertInManagedObjectContext(&context);
    case QMAttachmentType::audio:
        return QMAudio::insertInManagedObjectContext(&context);
    case QMAttachmentType::pdfAttachment:
        return QMPDFAttachment::insertInManagedObjectContext(&context);
    }
    return nullptr;
}

} // namespace

QMAttachment* QMAttachment::createFromURL(const QUrl& url, platform::ManagedObjectContext& context)
{
    // Only the name is examined. For "scan.tar.pdf" the suffix is "pdf" and the complete base
    // name, used below as the PDF's name, is "scan.tar". A URL that is not a local file gives an
    // empty path and so no suffix.
    const QFileInfo file(url.toLocalFile());
    const std::optional<QString> type = UTTypeStringFromFileExtension(file.suffix());
    if (!type)
        return nullptr;
    // Type and kind are settled before the insert, so an unsupported file leaves no stray record
    // in the context.
    const std::optional<QMAttachmentType> kind = QMAttachmentTypes::fromUTType(*type);
    if (!kind)
        return nullptr;
    QMAttachment* attachment = insertAttachmentOfKind(*kind, context);
    if (auto* audio = dynamic_cast<QMAudio*>(attachment))
        audio->addTitleFrom(file.completeBaseName());
    else if (auto* pdf = dynamic_cast<QMPDFAttachment*>(attachment))
        pdf->setPdfName(file.completeBaseName());
    return attachment;
}

// The bytes are not looked at, which is why their parameter has no name; the type alone selects
// the kind.
QMAttachment* QMAttachment::createFromData(
    const QByteArray&, const QString& type, platform::ManagedObjectContext& context)
{
    const std::optional<QMAttachmentType> kind = QMAttachmentTypes::fromUTType(type);
    return kind ? insertAttachmentOfKind(*kind, context) : nullptr;
}

QList<QPair<QMAttachment*, QUrl>> QMAttachment::attachmentsForURLContents(
    const std::vector<QMAttachmentContentsRef>& contents, platform::ManagedObjectContext& context)
{
    QList<QPair<QMAttachment*, QUrl>> made;
    for (const QMAttachmentContentsRef& item : contents) {
        // Contents of another class fail this cast and are skipped, as are files without a
        // supported kind. The result can be shorter than the input, so match by the paired URL and
        // not by position.
        const auto* file = dynamic_cast<const QMAttachmentURLContents*>(item.get());
        if (!file)
            continue;
        if (QMAttachment* attachment = createFromURL(file->url(), context))
            made.append({ attachment, file->url() });
    }
    return made;
}

// The optional tells only whether the moment type is known; for a known one it holds whatever URL
// the kind's own method returns.
std::optional<QUrl> QMAttachment::directoryStorageURL(
    platform::ManagedObjectContext& context, const QString& momentType)
{
    if (momentType == QLatin1String("image"))
        return QMPhoto::directoryStorageURLForManagedContext(context);
    if (momentType == QLatin1String("audio"))
        return QMAudio::directoryStorageURLForManagedContext(context);
    if (momentType == QLatin1String("video"))
        return QMVideo::directoryStorageURLForManagedContext(context);
    if (momentType == QLatin1String("pdfAttachment"))
        return QMPDFAttachment::directoryStorageURLForManagedContext(context);
    return std::nullopt;
}

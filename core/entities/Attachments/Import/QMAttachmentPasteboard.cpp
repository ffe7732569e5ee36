// Attachments on the pasteboard: written as their moment URL and data
// file, read back from the moment URL.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/model/Store/QMStoreStack.h"
#include "core/foundation/Types/QMTypeIdentifiers.h"

// Offers an attachment in two forms but accepts only the moment URL back, so a paste resolves to a
// record already in the shared store's main context and imports no file. Reading gives null for
// another type, for an absent store stack and for a URL without an identifier. Writing gives
// nothing for the file form while the attachment has no data URL, though the moment URL is still
// offered.
QStringList QMAttachment::readableTypesForPasteboard()
{
    return { QuillmarkMomentURL_UTI };
}

QMAttachment* QMAttachment::attachmentWithPasteboardPropertyList(const QByteArray& data, const QString& type)
{
    if (type != QuillmarkMomentURL_UTI)
        return nullptr;
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!stack)
        return nullptr;
    const QString identifier = momentID(QUrl(QString::fromUtf8(data)));
    if (identifier.isEmpty())
        return nullptr;
    return existingAttachmentWithIdentifier(identifier, stack->mainContext());
}

QStringList QMAttachment::writableTypesForPasteboard() const
{
    return { QuillmarkMomentURL_UTI, QMPasteboardTypeFileURL };
}

std::optional<QString> QMAttachment::pasteboardPropertyListForType(const QString& type)
{
    if (type == QuillmarkMomentURL_UTI)
        return momentURLString(momentURL());
    if (type == QMPasteboardTypeFileURL) {
        const QUrl file = dataURL();
        if (file.isEmpty())
            return std::nullopt;
        return file.toString(QUrl::FullyEncoded);
    }
    return std::nullopt;
}

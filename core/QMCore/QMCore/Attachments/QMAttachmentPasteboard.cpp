// Reading attachments back from the pasteboard.

#include "QMCore/Attachments/QMAttachment.h"

#include "QMCore/Body/QMMomentURL.h"
#include "QMCore/Store/QMStoreStack.h"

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

// What the embedded content of a text asks the store's attachments: the
// attachment a moment URL names, and which of the text's attachments are gone.
#include "QMCore/Attachments/QMAttachment.h"
#include "QMCore/Attachments/QMAttachmentLookup.h"
#include "QMCore/Editor/QMEmbeddedURL.h"
#include "QMCore/Editor/QMTextEmbeddedContent.h"

platform::ManagedObject* QMEmbeddedURL::momentObject(platform::ManagedObjectContext* context) const
{
    if (!context || !urlTypeIsMoment())
        return nullptr;
    return existingObjectWithMomentURL(*context, url());
}

void QMTextEmbeddedContent::removeInvalidAttachments(platform::ManagedObjectContext& context)
{
    QList<QMEmbeddedURLRef> missing;
    for (const QMEmbeddedURLRef& url : m_embeddedURLs) {
        if (!attachmentBackedTypes().contains(url->urlType()))
            continue;
        if (!QMAttachment::existingAttachmentOfEntity(_QMAttachment::entityName(), url->identifier(), context))
            missing.append(url);
    }
    const std::shared_ptr<QMMutableTextEmbeddedContent> copy = typedMutableCopy();
    copy->removeEmbeddedURLs(missing);
    setEmbeddedURLs(copy->embeddedURLs());
}

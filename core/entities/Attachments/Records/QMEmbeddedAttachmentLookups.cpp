// What the embedded content of a text asks the store's attachments: the
// attachment a moment URL names, which of the text's attachments are gone,
// and the file a content offers as plain text.
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Attachments/Photos/QMPhotoThumbnail.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"
#include "core/model/Store/QMStoreStack.h"

// Answers null without touching the store when there is no context or the URL is not a moment's.
// Otherwise the lookup runs directly, so the caller has to be on the context's queue already.
platform::ManagedObject* QMEmbeddedURL::momentObject(platform::ManagedObjectContext* context) const
{
    if (!context || !urlTypeIsMoment())
        return nullptr;
    return existingObjectWithMomentURL(*context, url());
}

void QMTextEmbeddedContent::removeInvalidAttachments(platform::ManagedObjectContext& context)
{
    // The missing URLs are gathered first and removed after the loop, so m_embeddedURLs is not
    // changed while it is being walked.
    QList<QMEmbeddedURLRef> missing;
    for (const QMEmbeddedURLRef& url : m_embeddedURLs) {
        // Embeds of types that no attachment backs are kept without a lookup.
        if (!attachmentBackedTypes().contains(url->urlType()))
            continue;
        // Asks under the base entity's name and not the one for the embed's type, so the embed's
        // type plays no part in whether it counts as missing.
        if (!QMAttachment::existingAttachmentOfEntity(_QMAttachment::entityName(), url->identifier(), context))
            missing.append(url);
    }
    // The removal is done on a mutable copy whose list is then taken over. This happens even when
    // nothing is missing.
    const std::shared_ptr<QMMutableTextEmbeddedContent> copy = typedMutableCopy();
    copy->removeEmbeddedURLs(missing);
    setEmbeddedURLs(copy->embeddedURLs());
}

// Offers the file's URL as UTF-8 text, not the file's contents. The handler is called exactly once
// on every path and before this method returns, because performAndWait blocks; it runs on the
// context's queue when the store is there, so it should be brief. The second argument is empty in
// each call.
void QMTextEmbeddedContent::loadFileURLData(const LoadDataHandler& handler) const
{
    const QMEmbeddedURLRef first = embeddedURL();
    const std::shared_ptr<QMStoreStack> stack = QMStoreStack::shared();
    if (!first || !stack) {
        handler(std::nullopt, std::nullopt);
        return;
    }
    platform::ManagedObjectContext& context = stack->mainContext();
    context.performAndWait([&] {
        auto* attachment = dynamic_cast<QMAttachment*>(existingObjectWithMomentURL(context, first->url()));
        QUrl file;
        // The attachment's own file comes first, and the thumbnail stands in only when the
        // attachment has no data. If it claims data but its URL is empty, the thumbnail is not
        // tried and the handler gets nothing.
        if (attachment && attachment->hasDataValue())
            file = attachment->dataURL();
        else if (QMPhotoThumbnail* thumbnail = attachment ? attachment->thumbnail() : nullptr)
            file = thumbnail->dataURL();
        if (file.isEmpty())
            handler(std::nullopt, std::nullopt);
        else
            handler(file.toString(QUrl::FullyEncoded).toUtf8(), std::nullopt);
    });
}

// The walk over the attachments named in markdown entry text.

#include "core/entities/Attachments/Records/QMAttachment.h"

#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"

// Calls the block synchronously, once for each URL found and in the finder's order. The block has
// to accept a null attachment, which it gets when there is no context or neither lookup finds one.
void QMAttachment::enumerateAttachments(const QString& text, QMEmbeddedURLFinder& finder,
    const std::optional<QString>& entryID, platform::ManagedObjectContext* context,
    const EnumerateAttachmentsBlock& block)
{
    for (const QMEmbeddedURLFinderResult& result : finder.findEmbeddedURLs(text)) {
        const QUrl url = result.embeddedURL->url();
        QMAttachment* attachment = nullptr;
        if (context) {
            // The first lookup is bound to the entry when an entryID is given, so this entry's own
            // attachment wins over another with the same identifier.
            attachment = dynamic_cast<QMAttachment*>(
                ::existingAttachmentWithIdentifier(*context, momentID(url), result.embeddedURL->urlType(), entryID));
            // The second lookup drops the entry condition and reads the type from the URL itself,
            // so an attachment that belongs to a different entry can still be found.
            if (!attachment)
                attachment = dynamic_cast<QMAttachment*>(::existingObjectWithMomentURL(*context, url));
        }
        block(result.range, url, attachment);
    }
}

void QMAttachment::enumerateAttachmentsInMarkdownText(const QString& text, const QStringList& types,
    const std::optional<QString>& entryID, platform::ManagedObjectContext* context,
    const EnumerateAttachmentsBlock& block)
{
    if (text.isEmpty())
        return;
    QMEmbeddedURLFinder finder(types);
    enumerateAttachments(text, finder, entryID, context, block);
}

QStringList QMAttachment::attachmentIDsEmbeddedInText(const QString& text)
{
    // Passing no context means the store is not consulted: identifiers are listed even when no
    // such attachment exists. Nothing here removes duplicates, so an identifier reported twice by
    // the finder appears twice.
    QStringList identifiers;
    // The finder reports a moment image only for a kind it looks for, so
    // "moment" goes with every kind.
    enumerateAttachmentsInMarkdownText(text, QMEmbeddedURLFinder::momentTypes(), std::nullopt, nullptr,
        [&](platform::TextRange, const QUrl& url, QMAttachment*) { identifiers.append(momentID(url)); });
    return identifiers;
}

// Entry media in the body: embedding attachments the body lacks, rewriting
// embeds through a mapper, and new identifiers for embedded content.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/foundation/Logging/QMLog.h"

#include <QHash>

void QMEntry::embedAllNonEmbeddedAttachmentsInTextAtEnd(bool atEnd)
{
    // Without attachments none is missing: the text is not scanned (an
    // import asks this of every entry).
    const QList<QMAttachment*> own = attachments();
    if (own.isEmpty())
        return;
    const QStringList embeddedIDs = embeddedAttachmentIDs();
    QList<QMAttachment*> missing;
    for (QMAttachment* attachment : own) {
        if (!embeddedIDs.contains(attachment->identifier()))
            missing.append(attachment);
    }
    if (missing.isEmpty())
        return;
    if (usingRichText()) {
        QList<QUrl> urls;
        for (QMAttachment* attachment : missing)
            urls.append(attachment->momentURL());
        const QString current = richTextJSON().isNull() ? QString(QLatin1String("")) : richTextJSON();
        const std::optional<QString> json = atEnd
            ? QMEditorRichTextSerialization::appendEmbeddedContentURLs(urls, current)
            : QMEditorRichTextSerialization::prependEmbeddedContentURLs(urls, current);
        if (!json) {
            QMLogError("Can't embedAllNonEmbeddedAttachmentsInTextAtEnd for entry (%@), due to "
                       "QMEditorRichTextSerialization returning nil for entry.",
                uuid());
            return;
        }
        setRichTextJSON(*json);
        return;
    }
    QString embeds;
    for (QMAttachment* attachment : missing)
        embeds += embeddableEntryString(attachment->momentURL()) + QStringLiteral("\n\n");
    if (atEnd)
        setMarkdownText(QStringLiteral("%1\n\n").arg(markdownText()) + embeds);
    else
        setMarkdownText(embeds + markdownText());
}

QString QMEntry::modifyText(
    const std::optional<QString>& text, const QStringList& types, const QMAttachmentMapper& mapper)
{
    if (!text)
        return QString(QLatin1String(""));
    QString copy = *text;
    qsizetype delta = 0;
    QMEmbeddedURLFinder finder;
    finder.addFindTypes(types);
    platform::ManagedObjectContext* context = managedObjectContext();
    const QString entryID = uuid();
    QMAttachment::enumerateAttachments(
        *text, finder, entryID, context, [&](platform::TextRange range, const QUrl&, QMAttachment* attachment) {
            const QString replacement = mapper(attachment).value_or(QString());
            copy.replace(range.location + delta, range.length, replacement);
            delta += replacement.size() - range.length;
        });
    return copy;
}

QString QMEntry::modifyTextByMappingEmbeddedAttachments(
    const std::optional<QString>& text, const QMAttachmentMapper& mapper)
{
    return modifyText(text, QMEmbeddedURLFinder::momentTypes(), mapper);
}

QString QMEntry::modifyTextByMappingEmbeddedPhotos(const std::optional<QString>& text, const QMAttachmentMapper& mapper)
{
    return modifyText(text, { QStringLiteral("image") }, mapper);
}

QString QMEntry::modifyTextByMappingEmbeddedAudios(const std::optional<QString>& text, const QMAttachmentMapper& mapper)
{
    return modifyText(text, { QStringLiteral("audio") }, mapper);
}

QString QMEntry::entryTextByMappingEmbeddedPhotos(const QMAttachmentMapper& mapper)
{
    const QString markdown = markdownText();
    return modifyTextByMappingEmbeddedPhotos(markdown.isNull() ? std::nullopt : std::optional(markdown), mapper);
}

QString QMEntry::entryTextByMappingEmbeddedMoments(const QMAttachmentMapper& mapper)
{
    const QString markdown = markdownText();
    return modifyTextByMappingEmbeddedAttachments(markdown.isNull() ? std::nullopt : std::optional(markdown), mapper);
}

void QMEntry::regenerateIdentifiersForEmbeddedContent()
{
    if (!richTextJSON().isEmpty()) {
        regenerateIdentifiersForEmbeddedContentFromRichTextJSON();
        return;
    }
    // An attachment embedded twice keeps the identifier it got first.
    QHash<QMAttachment*, QUrl> renamed;
    const QString markdown = entryTextByMappingEmbeddedMoments([&](QMAttachment* attachment) -> std::optional<QString> {
        if (!attachment)
            return std::nullopt;
        if (!renamed.contains(attachment)) {
            attachment->generateNewIdentifier();
            renamed.insert(attachment, attachment->momentURL());
        }
        return embeddableEntryString(renamed.value(attachment));
    });
    setMarkdownText(markdown);
}

void QMEntry::regenerateIdentifiersForEmbeddedContentFromRichTextJSON()
{
    QHash<QString, QUrl> newURLs;
    for (QMAttachment* attachment : attachments()) {
        const QString oldIdentifier = attachment->identifier();
        attachment->generateNewIdentifier();
        newURLs.insert(oldIdentifier, attachment->momentURL());
    }
    const QString current = richTextJSON().isNull() ? QString(QLatin1String("")) : richTextJSON();
    const std::optional<QString> json = QMEditorRichTextSerialization::mapEmbeddedContentIdentifiersFrom(
        current, [&](const std::shared_ptr<QMTextEmbeddedContent>& content) {
            QList<QMEmbeddedURLRef> urls;
            for (const QMEmbeddedURLRef& url : content->embeddedURLs()) {
                const auto found = newURLs.constFind(url->identifier());
                urls.append(found == newURLs.constEnd() ? url : url->copyToNewMomentURL(*found));
            }
            return QMTextEmbeddedContent::create(urls);
        });
    if (!json) {
        QMLogError("Can't regenerateIdentifiersForEmbeddedContentFromRichTextJSON for entry (%@), due to "
                   "QMEditorRichTextSerialization returning nil for entry.",
            uuid());
        return;
    }
    setRichTextJSON(*json);
}

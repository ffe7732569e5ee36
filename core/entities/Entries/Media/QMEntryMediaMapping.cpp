// Entry media in the body: embedding attachments the body lacks, rewriting
// embeds through a mapper, and new identifiers for embedded content.

#include "core/entities/Entries/Media/QMEntryMediaMapping.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Records/QMAttachmentLookup.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURLFinder.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/foundation/Logging/QMLog.h"

#include <QHash>

void QMEntryMediaMapping::embedAllNonEmbeddedAttachmentsInTextAtEnd(QMEntry& entry, bool atEnd)
{
    // Without attachments none is missing: the text is not scanned (an
    // import asks this of every entry).
    const QList<QMAttachment*> own = entry.attachments();
    if (own.isEmpty())
        return;
    // These identifiers come from the markdown, also for an entry whose body is rich text. An
    // attachment counts as missing when no resolved embed carries its identifier.
    const QStringList embeddedIDs = entry.embeddedAttachmentIDs();
    QList<QMAttachment*> missing;
    for (QMAttachment* attachment : own) {
        if (!embeddedIDs.contains(attachment->identifier()))
            missing.append(attachment);
    }
    if (missing.isEmpty())
        return;
    // A rich-text entry is changed through its JSON alone; this branch returns before the markdown
    // is written.
    if (entry.usingRichText()) {
        QList<QUrl> urls;
        for (QMAttachment* attachment : missing)
            urls.append(attachment->momentURL());
        const QString current = entry.richTextJSON().isNull() ? QString(QLatin1String("")) : entry.richTextJSON();
        const std::optional<QString> json = atEnd
            ? QMEditorRichTextSerialization::appendEmbeddedContentURLs(urls, current)
            : QMEditorRichTextSerialization::prependEmbeddedContentURLs(urls, current);
        // On failure the body stays as it was, and the missing attachments remain attached without
        // an embed.
        if (!json) {
            QMLogError("Can't embedAllNonEmbeddedAttachmentsInTextAtEnd for entry (%@), due to "
                       "QMEditorRichTextSerialization returning nil for entry.",
                entry.uuid());
            return;
        }
        entry.setRichTextJSON(*json);
        return;
    }
    // Each embed ends with an empty line, so it stands as its own paragraph wherever it goes. For
    // the text "Hi" and missing A and B, the end variant gives Hi, A, B and the other A, B, Hi,
    // with an empty line between neighbours.
    QString embeds;
    for (QMAttachment* attachment : missing)
        embeds += embeddableEntryString(attachment->momentURL()) + QStringLiteral("\n\n");
    // The body goes in as an argument, so percent signs written by the user aren't taken for place
    // markers.
    if (atEnd)
        entry.setMarkdownText(QStringLiteral("%1\n\n").arg(entry.markdownText()) + embeds);
    else
        entry.setMarkdownText(embeds + entry.markdownText());
}

// Returns a changed copy and leaves the entry's body alone; a caller that wants to keep the result
// must set it. The types decide which embeds reach the mapper, and the rest of the text is copied
// as is.
QString QMEntryMediaMapping::modifyText(
    QMEntry& entry, const std::optional<QString>& text, const QStringList& types, const AttachmentMapper& mapper)
{
    if (!text)
        return QString(QLatin1String(""));
    QString copy = *text;
    // The ranges refer to the original text while the edits go into the copy, so delta carries the
    // length difference so far. If 20 characters at 10 become 25, delta is 5, and an embed found
    // at 50 is replaced at 55. This relies on ranges that arrive in ascending order without
    // overlap.
    qsizetype delta = 0;
    QMEmbeddedURLFinder finder;
    finder.addFindTypes(types);
    platform::ManagedObjectContext* context = entry.managedObjectContext();
    const QString entryID = entry.uuid();
    QMAttachment::enumerateAttachments(
        *text, finder, entryID, context, [&](platform::TextRange range, const QUrl&, QMAttachment* attachment) {
            // A mapper that returns no value takes the embed out of the text: a range of 20
            // characters is replaced by nothing and delta drops by 20.
            const QString replacement = mapper(attachment).value_or(QString());
            copy.replace(range.location + delta, range.length, replacement);
            delta += replacement.size() - range.length;
        });
    return copy;
}

QString QMEntryMediaMapping::modifyTextByMappingEmbeddedAttachments(
    QMEntry& entry, const std::optional<QString>& text, const AttachmentMapper& mapper)
{
    return modifyText(entry, text, QMEmbeddedURLFinder::momentTypes(), mapper);
}

QString QMEntryMediaMapping::modifyTextByMappingEmbeddedPhotos(
    QMEntry& entry, const std::optional<QString>& text, const AttachmentMapper& mapper)
{
    return modifyText(entry, text, { QStringLiteral("image") }, mapper);
}

QString QMEntryMediaMapping::modifyTextByMappingEmbeddedAudios(
    QMEntry& entry, const std::optional<QString>& text, const AttachmentMapper& mapper)
{
    return modifyText(entry, text, { QStringLiteral("audio") }, mapper);
}

// A null markdown is passed on as no text, for which modifyText() returns an empty string without
// calling the mapper.
QString QMEntryMediaMapping::entryTextByMappingEmbeddedPhotos(QMEntry& entry, const AttachmentMapper& mapper)
{
    const QString markdown = entry.markdownText();
    return modifyTextByMappingEmbeddedPhotos(entry, markdown.isNull() ? std::nullopt : std::optional(markdown), mapper);
}

QString QMEntryMediaMapping::entryTextByMappingEmbeddedMoments(QMEntry& entry, const AttachmentMapper& mapper)
{
    const QString markdown = entry.markdownText();
    return modifyTextByMappingEmbeddedAttachments(
        entry, markdown.isNull() ? std::nullopt : std::optional(markdown), mapper);
}

// Rich text takes precedence: with JSON present, the markdown isn't rewritten here. The two paths
// differ in reach, since the JSON path renames all attachments of the entry, embedded or not,
// while the markdown path renames those its embeds resolve to.
void QMEntryMediaMapping::regenerateIdentifiersForEmbeddedContent(QMEntry& entry)
{
    if (!entry.richTextJSON().isEmpty()) {
        regenerateIdentifiersForEmbeddedContentFromRichTextJSON(entry);
        return;
    }
    // An attachment embedded twice keeps the identifier it got first.
    QHash<QMAttachment*, QUrl> renamed;
    const QString markdown
        = entryTextByMappingEmbeddedMoments(entry, [&](QMAttachment* attachment) -> std::optional<QString> {
              // An embed that resolves to no attachment is dropped from the text, as there is
              // nothing to rename.
              if (!attachment)
                  return std::nullopt;
              if (!renamed.contains(attachment)) {
                  // The identifier has to change before momentURL() is read, because the map must
                  // hold the new URL.
                  attachment->generateNewIdentifier();
                  renamed.insert(attachment, attachment->momentURL());
              }
              return embeddableEntryString(renamed.value(attachment));
          });
    entry.setMarkdownText(markdown);
}

// Renames first and collects old identifier to new URL, then walks the JSON once and swaps the
// URLs by that map.
void QMEntryMediaMapping::regenerateIdentifiersForEmbeddedContentFromRichTextJSON(QMEntry& entry)
{
    QHash<QString, QUrl> newURLs;
    for (QMAttachment* attachment : entry.attachments()) {
        // Must be read before the new identifier is generated: the JSON still names the attachment
        // by the old one, and the lookup below depends on it.
        const QString oldIdentifier = attachment->identifier();
        attachment->generateNewIdentifier();
        newURLs.insert(oldIdentifier, attachment->momentURL());
    }
    const QString current = entry.richTextJSON().isNull() ? QString(QLatin1String("")) : entry.richTextJSON();
    const std::optional<QString> json = QMEditorRichTextSerialization::mapEmbeddedContentIdentifiersFrom(
        current, [&](const std::shared_ptr<QMTextEmbeddedContent>& content) {
            QList<QMEmbeddedURLRef> urls;
            for (const QMEmbeddedURLRef& url : content->embeddedURLs()) {
                const auto found = newURLs.constFind(url->identifier());
                // A URL whose identifier isn't one of the entry's attachments is kept unchanged.
                // Content with several URLs keeps their number and order, so a block of one known
                // and one unknown URL gets one new URL and one old.
                urls.append(found == newURLs.constEnd() ? url : url->copyToNewMomentURL(*found));
            }
            return QMTextEmbeddedContent::create(urls);
        });
    if (!json) {
        QMLogError("Can't regenerateIdentifiersForEmbeddedContentFromRichTextJSON for entry (%@), due to "
                   "QMEditorRichTextSerialization returning nil for entry.",
            entry.uuid());
        return;
    }
    entry.setRichTextJSON(*json);
}

// From here on the members only forward to the static helpers, where any change of behaviour
// belongs.
void QMEntry::embedAllNonEmbeddedAttachmentsInTextAtEnd(bool atEnd)
{
    QMEntryMediaMapping::embedAllNonEmbeddedAttachmentsInTextAtEnd(*this, atEnd);
}

QString QMEntry::modifyText(
    const std::optional<QString>& text, const QStringList& types, const QMAttachmentMapper& mapper)
{
    return QMEntryMediaMapping::modifyText(*this, text, types, mapper);
}

QString QMEntry::modifyTextByMappingEmbeddedAttachments(
    const std::optional<QString>& text, const QMAttachmentMapper& mapper)
{
    return QMEntryMediaMapping::modifyTextByMappingEmbeddedAttachments(*this, text, mapper);
}

QString QMEntry::modifyTextByMappingEmbeddedPhotos(const std::optional<QString>& text, const QMAttachmentMapper& mapper)
{
    return QMEntryMediaMapping::modifyTextByMappingEmbeddedPhotos(*this, text, mapper);
}

QString QMEntry::modifyTextByMappingEmbeddedAudios(const std::optional<QString>& text, const QMAttachmentMapper& mapper)
{
    return QMEntryMediaMapping::modifyTextByMappingEmbeddedAudios(*this, text, mapper);
}

// Returns the mapped text without storing it in the entry, and so does
// entryTextByMappingEmbeddedMoments().
QString QMEntry::entryTextByMappingEmbeddedPhotos(const QMAttachmentMapper& mapper)
{
    return QMEntryMediaMapping::entryTextByMappingEmbeddedPhotos(*this, mapper);
}

QString QMEntry::entryTextByMappingEmbeddedMoments(const QMAttachmentMapper& mapper)
{
    return QMEntryMediaMapping::entryTextByMappingEmbeddedMoments(*this, mapper);
}

// Gives attachments new identifiers, so identifiers or moment URLs a caller noted earlier no
// longer match them.
void QMEntry::regenerateIdentifiersForEmbeddedContent()
{
    QMEntryMediaMapping::regenerateIdentifiersForEmbeddedContent(*this);
}

// Goes straight to the JSON path, without the test for present JSON that
// regenerateIdentifiersForEmbeddedContent() makes first.
void QMEntry::regenerateIdentifiersForEmbeddedContentFromRichTextJSON()
{
    QMEntryMediaMapping::regenerateIdentifiersForEmbeddedContentFromRichTextJSON(*this);
}

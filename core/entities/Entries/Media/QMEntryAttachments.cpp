// Entry attachments as a whole: orderings, appending media to the body,
// removing and replacing one attachment in the relationship and the text.

#include "core/entities/Entries/Media/QMEntryAttachments.h"
#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/model/UsageEvents/QMUsageEvents.h"
#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Attachments/Audio/QMAudio.h"
#include "core/entities/Body/QMEditorRichTextSerialization.h"
#include "core/entities/Editor/Embedded/QMEmbeddedURL.h"
#include "core/entities/Editor/Embedded/QMMomentURL.h"
#include "core/entities/Editor/Content/QMEditorRichContentMutator.h"
#include "core/entities/Editor/Storage/QMRichTextStorage.h"
#include "core/entities/Editor/Styles/QMTextAttributes.h"
#include "core/entities/Editor/Styles/QMTextStylist.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/entities/Editor/Embedded/QMTextEmbeddedContent.h"

#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/text/AttributedString.h"

#include <algorithm>

namespace {

// The stored JSON, absent read as the empty text.
QString storedJSON(QMEntry& entry)
{
    const QString json = entry.richTextJSON();
    return json.isNull() ? QString(QLatin1String("")) : json;
}

// Follows the same rule as storedJSON: the text handed on for editing is empty rather than null.
QString storedMarkdown(QMEntry& entry)
{
    const QString markdown = entry.markdownText();
    return markdown.isNull() ? QString(QLatin1String("")) : markdown;
}

// Gives the type name used in usage events. Only PDFs are renamed; every other kind keeps its
// momentType.
QString analyticsAttachmentType(QMAttachment* attachment)
{
    const QString kind = attachment->momentType();
    if (kind == QLatin1String("pdfAttachment"))
        return QStringLiteral("pdf");
    return kind;
}

void appendEmbedsToMarkdown(QMEntry& entry, const QList<QMAttachment*>& attachments)
{
    // Existing text is set off from the embeds by a blank line, and each embed starts a new line.
    // "Hi" with embeds E1 and E2 becomes "Hi", an empty line, E1, E2; an empty body becomes a line
    // break followed by E1 and E2.
    QString markdown = storedMarkdown(entry);
    if (!markdown.isEmpty())
        markdown += QLatin1Char('\n');
    for (QMAttachment* attachment : attachments)
        markdown += QLatin1Char('\n') + embeddableEntryString(attachment->momentURL());
    entry.setMarkdownText(markdown);
}

// The working storage of a rich-text body: the stored document in the
// product's own attributes with styling off. Null when the stored JSON is
// present but does not decode (logged by the reader): a body rebuilt from an
// empty start would throw the old one away.
std::shared_ptr<QMRichTextStorage> workingStorage(QMEntry& entry)
{
    const QString json = storedJSON(entry);
    std::shared_ptr<QMRichTextStorage> storage;
    if (json.isEmpty())
        storage = std::make_shared<QMRichTextStorage>();
    else
        storage = QMEditorRichTextSerialization::textStorage(json);
    if (storage)
        storage->stylist()->setSkipStyling(true);
    return storage;
}

void appendEmbedsToRichText(QMEntry& entry, const QList<QMAttachment*>& attachments)
{
    const std::shared_ptr<QMRichTextStorage> storage = workingStorage(entry);
    // Stops before anything is written, so stored JSON that cannot be read is kept as it was.
    if (!storage) {
        QMLogError("Can't append attachments to entry (%@): its rich text JSON does not decode; the body is left as "
                   "it is.",
            entry.uuid());
        return;
    }
    // The URLs keep the order of the list given by the caller.
    QList<QUrl> urls;
    for (QMAttachment* attachment : attachments)
        urls.append(attachment->momentURL());
    bool embedded = false;
    // The insertion happens between beginEditing and endEditing, and the two must stay paired. The
    // document is serialised only after the edit is closed.
    storage->beginEditing();
    const std::shared_ptr<QMTextEmbeddedContent> content = QMTextEmbeddedContent::createWithMomentURLs(urls);
    QMEditorRichContentMutator* mutator = storage->mutator();
    if (content && mutator) {
        const platform::AttributedString* text = storage->analyzer().attrString();
        // The text length is the position after the last character, so the embeds go below the
        // last paragraph. A storage without text uses position 0.
        mutator->insertEmbeddedContentBelowParagraphAtLocation(content, text ? text->length() : 0);
        embedded = true;
    }
    storage->endEditing();
    if (!embedded)
        appendEmbedsToMarkdown(entry, attachments);
    entry.setRichTextJSON(QMEditorRichTextSerialization::JSONString(textWithOnlyQuillmarkAttributes(*storage)));
}

} // namespace

QList<QMAttachment*> QMEntryAttachments::attachmentsArray(QMEntry& entry)
{
    return entry.attachments();
}

QList<QMAttachment*> QMEntryAttachments::orderedAttachments(QMEntry& entry)
{
    // Sorts a copy of the list, so the entry is not changed. The sort is stable: attachments that
    // share an order number stay in the order the relationship gave them, and repeated calls on
    // the same input agree.
    QList<QMAttachment*> ordered = attachmentsArray(entry);
    std::stable_sort(ordered.begin(), ordered.end(),
        [](QMAttachment* a, QMAttachment* b) { return a->orderInEntryValue() < b->orderInEntryValue(); });
    return ordered;
}

// With order numbers 0, 1 and 2, where only 1 is a favourite, the result is 1, 0, 2.
QList<QMAttachment*> QMEntryAttachments::orderedAttachmentsWithFavoritePriority(QMEntry& entry)
{
    QList<QMAttachment*> ordered = orderedAttachments(entry);
    // Favourites are already in orderInEntry order, so a stable partition
    // gives favourites by number, then the rest as they were.
    std::stable_partition(ordered.begin(), ordered.end(), [](QMAttachment* a) { return a->favoriteValue(); });
    return ordered;
}

// Returns true for an empty list, since there is nothing to do, and false only when the entry
// refuses a change to its body. The refusal is checked before the first setEntry, so a refused
// call attaches nothing.
bool QMEntryAttachments::appendAttachments(QMEntry& entry, const QList<QMAttachment*>& attachments)
{
    if (attachments.isEmpty())
        return true;
    // Attached but never embedded, they would be media of the entry that
    // its text does not show.
    if (entry.refusesBodyChange("append attachments"))
        return false;
    // Sets the relationship first and the text second; the elements must not be null.
    for (QMAttachment* attachment : attachments)
        attachment->setEntry(&entry);
    if (entry.usingRichText())
        appendEmbedsToRichText(entry, attachments);
    else
        appendEmbedsToMarkdown(entry, attachments);
    // Runs last, when both the relationship and the body have been given the new attachments.
    entry.updateAttachmentOrdering();
    return true;
}

bool QMEntryAttachments::appendAudios(QMEntry& entry, const QList<QMAudio*>& audios)
{
    // A list of audio pointers does not convert to a list of attachment pointers, although each
    // pointer does, so the elements are copied over one by one. The order is kept.
    QList<QMAttachment*> attachments;
    attachments.reserve(audios.size());
    for (QMAudio* audio : audios)
        attachments.append(audio);
    return appendAttachments(entry, attachments);
}

void QMEntryAttachments::removeAttachment(QMEntry& entry, QMAttachment* attachment)
{
    if (!attachment)
        return;
    // The event is recorded here and not in leaveOutAttachment, so code that calls the latter
    // directly takes an attachment out without reporting a deletion.
    QMUsageEvents::trackEvent(QStringLiteral("mac_attachment_delete"),
        { { QStringLiteral("attachment_type"), analyticsAttachmentType(attachment) } });
    leaveOutAttachment(entry, attachment);
}

void QMEntryAttachments::leaveOutAttachment(QMEntry& entry, QMAttachment* attachment)
{
    if (!attachment)
        return;
    // The check comes before any edit: an attachment of another entry, or of none, changes neither
    // the text nor the relationship.
    if (attachment->entry() != &entry) {
        QMLogWarn("Attempted to remove an attachment that belongs to another entry.");
        return;
    }
    if (entry.usingRichText()) {
        // Every step here may yield nothing, either the embedded URL or the edited JSON. The
        // stored JSON then stays as it is, and the attachment is still detached below.
        if (const QMEmbeddedURLRef url = QMEmbeddedURL::createWithMomentURL(attachment->momentURL())) {
            if (const std::optional<QString> json
                = QMEditorRichTextSerialization::JSONStringByRemovingEmbeddedURL(storedJSON(entry), *url))
                entry.setRichTextJSON(*json);
        }
    } else {
        // Embeds of this attachment and of attachments that no longer exist
        // go; every other one is written again in its canonical form.
        entry.setMarkdownText(entry.modifyText(storedMarkdown(entry), [attachment](QMAttachment* found) {
            if (!found || found == attachment)
                return QString(QLatin1String(""));
            return embeddableEntryString(found->momentURL());
        }));
    }
    // Only the link to the entry is cleared; the attachment object itself is not deleted here.
    attachment->setEntry(nullptr);
}

// Puts the new attachment where the old one is embedded, then swaps the two in the relationship.
// Null arguments are ignored silently, an old attachment of another entry is logged, and in both
// cases nothing changes.
void QMEntryAttachments::replaceAttachment(QMEntry& entry, QMAttachment* oldAttachment, QMAttachment* newAttachment)
{
    if (!oldAttachment || !newAttachment)
        return;
    if (oldAttachment->entry() != &entry) {
        QMLogWarn("Attempted to replace an attachment that belongs to another entry.");
        return;
    }
    if (entry.usingRichText()) {
        const QMEmbeddedURLRef oldURL = QMEmbeddedURL::createWithMomentURL(oldAttachment->momentURL());
        const QMEmbeddedURLRef newURL = QMEmbeddedURL::createWithMomentURL(newAttachment->momentURL());
        // Both URLs are needed, one to find the embed and one to put in its place; without either
        // the JSON is left alone.
        if (oldURL && newURL) {
            if (const std::optional<QString> json
                = QMEditorRichTextSerialization::JSONStringByReplacingEmbeddedURL(storedJSON(entry), *oldURL, newURL))
                entry.setRichTextJSON(*json);
        }
    } else {
        entry.setMarkdownText(
            entry.modifyText(storedMarkdown(entry), [oldAttachment, newAttachment](QMAttachment* found) {
                // The callback decides the text for each embed found. With A, B and C in the body
                // and B replaced by D, the result is A, D, C. A and C are written again from their
                // own URLs, and an embed whose attachment cannot be found is dropped.
                if (!found)
                    return QString(QLatin1String(""));
                return embeddableEntryString(found == oldAttachment ? newAttachment->momentURL() : found->momentURL());
            }));
    }
    // The old attachment is detached before the new one is attached. If both arguments are the
    // same object, it therefore ends up attached; the reverse order would leave it without an
    // entry.
    oldAttachment->setEntry(nullptr);
    newAttachment->setEntry(&entry);
}

// This and the QMEntry methods below only pass the entry on to QMEntryAttachments. Change
// behaviour there, so that both ways of calling stay alike.
QList<QMAttachment*> QMEntry::attachmentsArray()
{
    return QMEntryAttachments::attachmentsArray(*this);
}

QList<QMAttachment*> QMEntry::orderedAttachments()
{
    return QMEntryAttachments::orderedAttachments(*this);
}

QList<QMAttachment*> QMEntry::orderedAttachmentsWithFavoritePriority()
{
    return QMEntryAttachments::orderedAttachmentsWithFavoritePriority(*this);
}

// The result must be looked at: false means the entry refused the change and nothing was attached.
bool QMEntry::appendAttachments(const QList<QMAttachment*>& attachments)
{
    return QMEntryAttachments::appendAttachments(*this, attachments);
}

bool QMEntry::appendAudios(const QList<QMAudio*>& audios)
{
    return QMEntryAttachments::appendAudios(*this, audios);
}

// Takes the path that records a usage event; leaveOutAttachment is the one that does not.
void QMEntry::removeAttachment(QMAttachment* attachment)
{
    QMEntryAttachments::removeAttachment(*this, attachment);
}

// Nothing is returned, so a caller that must know whether the swap took place has to check the new
// attachment's entry afterwards.
void QMEntry::replaceAttachment(QMAttachment* oldAttachment, QMAttachment* newAttachment)
{
    QMEntryAttachments::replaceAttachment(*this, oldAttachment, newAttachment);
}

// Merging several entries into one new entry, and adding tags to an entry.

#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/foundation/Logging/QMLog.h"
#include "core/foundation/Scheduling/QMClock.h"

#include <algorithm>

QMResult<QMEntry*> QMEntry::mergeEntries(const QList<QMEntry*>& entries)
{
    if (entries.isEmpty())
        return static_cast<QMEntry*>(nullptr);
    for (QMEntry* entry : entries) {
        if (const std::optional<QMError> refusal = entry->bodyChangeRefusal()) {
            QMLogError("Unable to merge entries: the text of entry (%@) cannot be read", entry->uuid());
            return *refusal;
        }
    }

    // Undated entries count as dated at the moment of the merge.
    const QDateTime now = QMClock::currentDateUtc();
    QList<QMEntry*> ordered = entries;
    std::stable_sort(ordered.begin(), ordered.end(), [&now](QMEntry* a, QMEntry* b) {
        const QDateTime first = a->creationDate().isValid() ? a->creationDate() : now;
        const QDateTime second = b->creationDate().isValid() ? b->creationDate() : now;
        return first < second;
    });

    // The sources stay as they are when there is nothing to merge them into.
    platform::ManagedObjectContext* context = ordered.first()->managedObjectContext();
    QMEntry* merged = context ? ordered.first()->deepCopy() : nullptr;
    if (!merged) {
        QMLogError("Unable to merge entries: the earliest entry could not be copied");
        return static_cast<QMEntry*>(nullptr);
    }

    QList<QMAttachment*> attachments;
    QList<QMTag*> tags;
    for (qsizetype i = 1; i < ordered.size(); ++i) {
        QMEntry* entry = ordered.at(i);
        const QString json = entry->richTextJSON();
        const QString markdown = entry->markdownText();
        if (!json.isEmpty())
            merged->appendRichTextJSON(json, true);
        else if (!markdown.isEmpty())
            merged->appendMarkdownOnNewLine(markdown);
        attachments += entry->attachments();
        tags += entry->tags();
    }

    merged->addAttachments(attachments);
    merged->appendTags(tags);
    merged->regenerateIdentifiersForEmbeddedContent();
    merged->updateAttachmentOrdering();

    for (QMEntry* entry : entries) {
        if (platform::ManagedObjectContext* own = entry->managedObjectContext())
            own->deleteObject(entry);
    }

    if (context->hasChanges()) {
        QMStatus saved = context->save();
        if (!saved) {
            // Reporting the merged entry would claim a merge that is not
            // stored; undo it so the sources are intact again.
            QMLogError("Error saving data: %@", saved.error().description());
            context->rollback();
            return saved.error();
        }
    }
    return merged;
}

void QMEntry::appendTags(const QList<QMTag*>& tags)
{
    QList<QMTag*> current = this->tags();
    for (QMTag* tag : tags) {
        if (tag && !current.contains(tag))
            current.append(tag);
    }
    setTags(current);
}

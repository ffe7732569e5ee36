// Resolving a metadata hit into a context's objects: attachments and their entries, tags, visible
// journals and named regions.
#include "core/services/Search/QMSearchMetadataObjects.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Places/Records/QMNamedRegion.h"
#include "core/entities/Tags/QMTag.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// Looks the text of one metadata row up by the row's type and gathers what it names. Only a tag
// name can yield several objects; the other kinds give one or none. A lookup that finds nothing
// leaves the list empty, and `entryResults` is only appended to, so entries gathered from earlier
// hits stay.
QList<platform::ManagedObject*> QMSearchMetadataObjects(
    const QMSearchMetadataResult& result, platform::ManagedObjectContext& context, QList<QMEntry*>& entryResults)
{
    const QString& text = result.metadata();
    QList<platform::ManagedObject*> objects;
    if (result.type() == kQMSearchIndexMetadataTypeAttachmentID) {
        // The identifier is looked up in upper case, whatever case the row holds.
        QMAttachment* attachment = QMAttachment::existingAttachmentWithIdentifier(text.toUpper(), context);
        if (attachment && attachment->entry()) {
            entryResults.append(attachment->entry());
            objects.append(attachment);
        }
    } else if (result.type() == kQMSearchIndexMetadataTypeTag) {
        const QList<QMTag*> tags = QMTag::existingTagsWithNameIgnoringCase(text, context).value_or(QList<QMTag*> {});
        for (QMTag* tag : tags)
            objects.append(tag);
    } else if (result.type() == kQMSearchIndexMetadataTypeJournal) {
        QMJournal* journal = QMJournal::existingJournalWithName(text, context);
        if (journal && !journal->hiddenValue())
            objects.append(journal);
    } else if (QMNamedRegion* region = QMNamedRegion::placeWithNameIgnoringCase(text, context)) {
        // Reached for every type but the three above, unknown ones included: their text is tried
        // as a place name.
        objects.append(region);
    }
    return objects;
}

// Starting a new entry from its journal's template: the template, its tags and its body.
#include "Quillmark/EntryEvents/QMXJournalTemplate.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/Templates/QMTemplate.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

void QMXApplyJournalTemplate(QMEntry* entry)
{
    // A null entry makes both pointers null, so the single test below covers a missing entry,
    // journal, context and template ID before anything is changed.
    QMJournal* journal = entry ? entry->journal() : nullptr;
    platform::ManagedObjectContext* context = entry ? entry->managedObjectContext() : nullptr;
    if (!journal || !context || journal->templateID().isEmpty())
        return;
    // Looked up in the entry's own context, so that the entry and the template it is linked to
    // belong together.
    QMTemplate* entryTemplate = QMTemplate::templateWith(journal->templateID(), *context);
    if (!entryTemplate)
        return;
    entry->setTemplate(entryTemplate);
    const QSet<QMTag*> tags = entryTemplate->tagObjects();
    // The tags come out of a set, so their order in the list is not defined.
    entry->setTags(QList<QMTag*>(tags.begin(), tags.end()));
    entry->setRichTextJSON(entryTemplate->richTextJSON());
}

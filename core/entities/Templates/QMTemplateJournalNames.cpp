// Templates that name a journal follow the journal's renaming.
#include "core/entities/Templates/QMTemplate.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"
#include "core/model/ManagedObjects/QMObjectsAs.h"

void QMTemplate::updateTemplatesWithCurrentJournalName(
    const QString& currentName, const QString& newName, platform::ManagedObjectContext& context)
{
    // An empty old name is no reference to a journal, so naming an unnamed journal must not pull
    // in templates that name none.
    if (currentName.isEmpty() || currentName == newName)
        return;
    platform::FetchRequest request = fetchRequest();
    request.predicate = platform::Expression::keyPath(QMTemplateAttributes::journalName()).equalTo(currentName);
    QMResult<platform::FetchRequestResult> result = context.executeFetchRequest(request);
    if (!result) {
        QMLogError("Error fetching templates of journal <%@>: %@", currentName, result.error().description());
        return;
    }
    // Only the name changes; journalSyncID keeps its value.
    for (QMTemplate* journalTemplate : objectsAs<QMTemplate>(result->objects))
        journalTemplate->setJournalName(newName);
}

void QMJournal::setName(const QString& value)
{
    // The old name has to be read before the base setter overwrites it, since it is the key for
    // finding the templates. A journal outside any context is renamed alone.
    const QString oldName = name();
    _QMJournal::setName(value);
    if (platform::ManagedObjectContext* context = managedObjectContext())
        QMTemplate::updateTemplatesWithCurrentJournalName(oldName, value, *context);
}

// An entry's trash moves: its effective journal, whether it is trashed, trashing, restoring, moving
// and copying between journals.
#include "core/entities/Entries/Entry/QMEntry.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Logging/QMLog.h"

QMJournal* QMEntry::effectiveJournal()
{
    if (QMJournal* restoration = restorationJournal())
        return restoration;
    return journal();
}

bool QMEntry::inTrashJournal()
{
    QMJournal* current = journal();
    return current && current->isTrashJournalValue();
}

bool QMEntry::moveToTrash()
{
    platform::ManagedObjectContext* context = managedObjectContext();
    if (!context)
        return false;
    const QString identifier = uuid();
    QMLogInfo("Moving Entry to Trash with UUID [%@]", identifier.isNull() ? QStringLiteral("") : identifier);
    // The journal setter remembers the journal left in restorationJournal
    // and keeps the entry's identity.
    setJournal(QMJournal::trashJournalInContext(*context));
    locallyMovedToTrash = true;
    return true;
}

bool QMEntry::restoreFromTrash()
{
    QMJournal* restoration = restorationJournal();
    if (!restoration || restoration->isTrashJournalValue())
        return false;
    const QString identifier = uuid();
    QMLogInfo("Restoring Entry from Trash with UUID [%@]", identifier.isNull() ? QStringLiteral("") : identifier);
    setJournal(restoration);
    locallyMovedToTrash = false;
    return true;
}

void QMEntry::moveToJournal(QMJournal* journal)
{
    setJournal(journal);
}

void QMEntry::copyToJournal(QMJournal* journal)
{
    if (QMEntry* copy = deepCopy())
        copy->setJournal(journal);
}

// A journal's name as the user sees it, with the Trash journal shown as "Trash".
#include "core/entities/Journals/QMJournalDisplayName.h"

#include "core/entities/Journals/QMJournal.h"

QString QMJournalDisplayName(QMJournal* journal)
{
    if (!journal)
        return {};
    return journal->isTrashJournalValue() ? QMJournal::trashJournalName() : journal->name();
}

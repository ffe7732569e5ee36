// The "Sort By" submenu of one journal: entry date or edit date, stored and saved.
#include "Quillmark/JournalWindow/QMXSortJournalMenu.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Localization/QMLocalizedString.h"
#include "core/model/Store/QMContextSaving.h"

#include "platform/objectstore/context/ManagedObjectContext.h"

// Keeps two checkable items in step with one journal's sort mode. Choosing an item goes through
// sortBy, which stores the mode, saves the journal's context if it has one and calls updateChecks
// to read the mode back.
QMXSortJournalMenu::QMXSortJournalMenu(QMJournal* journal, QWidget* parent)
    : QMenu(parent)
    , m_journal(journal)
{
    m_entryDate = addAction(QMMainLocalizedString(QStringLiteral("Entry Date"),
                                QStringLiteral("Menu item to sort entries by creation date of entry")),
        this, &QMXSortJournalMenu::sortByEntryDate);
    m_editDate = addAction(QMMainLocalizedString(QStringLiteral("Edit Date"),
                               QStringLiteral("Menu item to sort entries by edit date of entry")),
        this, &QMXSortJournalMenu::sortByEditDate);
    m_entryDate->setCheckable(true);
    m_editDate->setCheckable(true);
    updateChecks();
}

void QMXSortJournalMenu::updateChecks()
{
    // Without a journal neither item is checked. With one, exactly one is: any mode other than
    // editDate counts as entry date.
    const bool byEditDate = m_journal && m_journal->sortModeValue() == JournalSortMode::editDate;
    m_entryDate->setChecked(m_journal && !byEditDate);
    m_editDate->setChecked(byEditDate);
}

void QMXSortJournalMenu::sortByEntryDate()
{
    sortBy(JournalSortMode::entryDate);
}

void QMXSortJournalMenu::sortByEditDate()
{
    sortBy(JournalSortMode::editDate);
}

void QMXSortJournalMenu::sortBy(JournalSortMode mode)
{
    if (!m_journal)
        return;
    m_journal->setSortModeValue(mode);
    if (platform::ManagedObjectContext* context = m_journal->managedObjectContext())
        saveIfPossible(*context);
    // Qt toggles a checkable action when it is chosen, so picking the checked item again would
    // clear it; this restores the check.
    updateChecks();
}

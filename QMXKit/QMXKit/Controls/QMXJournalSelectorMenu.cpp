// The journal picking menu: built once, the current journal ticked, the choice told to its
// delegate.
#include "QMXKit/Controls/QMXJournalSelectorMenu.h"

#include "QMXKit/Controls/QMXJournalListMenuPopulator.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"

#include <QAction>

// A null entry passes on a null journal and a null context. The populator then falls back to the
// shared data model's main context, and no item is ticked.
QMXJournalSelectorMenu::QMXJournalSelectorMenu(
    QMEntry* entry, QMXJournalSelectorMenuDelegate* delegate, QWidget* parent)
    : QMXJournalSelectorMenu(
        entry ? entry->journal() : nullptr, entry ? entry->managedObjectContext() : nullptr, delegate, parent)
{
}

QMXJournalSelectorMenu::QMXJournalSelectorMenu(QMJournal* selectedJournal, platform::ManagedObjectContext* context,
    QMXJournalSelectorMenuDelegate* delegate, QWidget* parent)
    : QMenu(parent)
    , m_context(context)
    , m_selectedJournal(selectedJournal)
    , m_delegate(delegate)
{
    build();
}

void QMXJournalSelectorMenu::build()
{
    QMXJournalListMenuPopulator populator;
    // The empty action makes the populator connect nothing, so the connection made below is the
    // only one and each pick is told once.
    populator.placeJournalItemsInMenu(this, nullptr, m_context, {});
    for (QAction* item : actions()) {
        if (QMXMenuItemTag(item) != QMXJournalListMenuItemTag)
            continue;
        // Sets the tick by pointer, replacing the populator's own, which had no selected journals
        // to go by. The selected journal must therefore be the very object the fetch returned.
        item->setChecked(QMXJournalOfMenuItem(item) == m_selectedJournal);
        connect(item, &QAction::triggered, this, [this, item] { moveEntryTo(item); });
    }
}

void QMXJournalSelectorMenu::moveEntryTo(QAction* item)
{
    // After clearDelegate(), or for an item without a journal, a pick does nothing.
    if (QMJournal* journal = QMXJournalOfMenuItem(item); journal && m_delegate)
        m_delegate->journalMenuSelectedJournal(*this, journal);
}

#pragma once
// The context menu of a set of journals (a sidebar row, the journal
// summary): a new entry in the journal, its sort order (for one journal
// only) and a window of its own. Built once, when it is made.
//
// Main thread only.

#include <QList>
#include <QMenu>
#include <QSet>

class QAction;
class QMEntry;
class QMJournal;
class QMXSortJournalMenu;

namespace platform {
class ManagedObjectContext;
}

class QMXContextualJournalMenu : public QMenu {
    Q_OBJECT
public:
    explicit QMXContextualJournalMenu(const QSet<QMJournal*>& journals, QWidget* parent = nullptr);

    const QSet<QMJournal*>& journals() const { return m_journals; }
    platform::ManagedObjectContext* context() const { return m_context; }
    // Every entry of the journals, fetched once; empty without a context.
    const QList<QMEntry*>& entries() const { return m_entries; }
    QAction* newEntryItem() const { return m_newEntry; }
    // Null unless the menu is for exactly one journal.
    QMXSortJournalMenu* sortMenu() const { return m_sortMenu; }
    QAction* openInNewWindowItem() const { return m_openInNewWindow; }

    // The new entry it made, or null.
    QMEntry* handleAddEntry();
    void handleOpenJournalInNewWindow();
    // The journal a new entry of this menu goes to: the default journal
    // when the menu stands for every visible journal, else the first.
    QMJournal* journalForNewEntry() const;

private:
    bool standsForAllJournals() const;

    QSet<QMJournal*> m_journals;
    platform::ManagedObjectContext* m_context = nullptr;
    QList<QMEntry*> m_entries;
    QAction* m_newEntry = nullptr;
    QMXSortJournalMenu* m_sortMenu = nullptr;
    QAction* m_openInNewWindow = nullptr;
};

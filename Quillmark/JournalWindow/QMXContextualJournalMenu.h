#pragma once
// The context menu of a set of journals (a sidebar row, the journal
// summary): a new entry in the journal, its settings, its sort order (for
// one journal only), a window of its own, its export and the open-in
// submenu. Built once, when it is made.
//
// Main thread only.

#include <QList>
#include <QMenu>
#include <QSet>

class QAction;
class QMEntry;
class QMJournal;
class QMXMenuExportEntry;
class QMXMenuOpenWithEntry;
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
    QAction* journalSettingsItem() const { return m_journalSettings; }
    // Null unless the menu is for exactly one journal.
    QMXSortJournalMenu* sortMenu() const { return m_sortMenu; }
    QAction* openInNewWindowItem() const { return m_openInNewWindow; }
    // The journal's export, or for several journals the export of their
    // entries outside the Trash; null without a journal.
    QMXMenuExportEntry* exportMenu() const { return m_exportMenu; }
    QAction* exportItem() const { return m_exportItem; }
    QMXMenuOpenWithEntry* openWithMenu() const { return m_openWithMenu; }
    // What the export of several journals holds: the entries outside the
    // Trash, in fetched order.
    QList<QMEntry*> entriesOutsideTrash() const;

    // The new entry it made, or null.
    QMEntry* handleAddEntry();
    void handleOpenJournalInNewWindow();
    // The Journals pane of the preferences, with the settings of the one
    // journal opened over it; several journals open none.
    void handleEditJournal();
    // The journal a new entry of this menu goes to: the default journal
    // when the menu stands for every visible journal, else the first.
    QMJournal* journalForNewEntry() const;

private:
    bool standsForAllJournals() const;
    void addExportAndOpenWith();

    QSet<QMJournal*> m_journals;
    platform::ManagedObjectContext* m_context = nullptr;
    QList<QMEntry*> m_entries;
    QAction* m_newEntry = nullptr;
    QAction* m_journalSettings = nullptr;
    QAction* m_exportItem = nullptr;
    QMXMenuExportEntry* m_exportMenu = nullptr;
    QMXMenuOpenWithEntry* m_openWithMenu = nullptr;
    QMXSortJournalMenu* m_sortMenu = nullptr;
    QAction* m_openInNewWindow = nullptr;
};

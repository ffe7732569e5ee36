#pragma once
// The "Sort By" submenu of a journal's context menu: entry date or edit
// date, checked by the journal's sort mode; choosing one stores it on the
// journal and saves. It acts on exactly one journal; the context menu
// offers it for a single journal only, as one mode cannot stand for
// several journals.
//
// Main thread only.

#include "core/entities/Journals/JournalSortMode.h"

#include <QMenu>

class QAction;
class QMJournal;

class QMXSortJournalMenu : public QMenu {
    Q_OBJECT
public:
    explicit QMXSortJournalMenu(QMJournal* journal, QWidget* parent = nullptr);

    QMJournal* journal() const { return m_journal; }
    QAction* entryDateItem() const { return m_entryDate; }
    QAction* editDateItem() const { return m_editDate; }

    void sortByEntryDate();
    void sortByEditDate();

private:
    void sortBy(JournalSortMode mode);
    void updateChecks();

    QMJournal* m_journal;
    QAction* m_entryDate = nullptr;
    QAction* m_editDate = nullptr;
};

#pragma once
// A menu of the journals that ticks the current one and tells its delegate
// which journal the user picked (moving an entry, choosing the journal of a
// new entry). Built once, when it is made.
//
// Main thread only.

#include "qmxkit_export.h"
#include <QMenu>
#include <QPointer>

class QMEntry;
class QMJournal;
class QMXJournalSelectorMenu;

namespace platform {
class ManagedObjectContext;
}

class QMXKIT_EXPORT QMXJournalSelectorMenuDelegate {
public:
    virtual ~QMXJournalSelectorMenuDelegate() = default;
    virtual void journalMenuSelectedJournal(QMXJournalSelectorMenu& menu, QMJournal* journal) = 0;
};

class QMXKIT_EXPORT QMXJournalSelectorMenu : public QMenu {
    Q_OBJECT
public:
    // The entry's context and journal.
    QMXJournalSelectorMenu(QMEntry* entry, QMXJournalSelectorMenuDelegate* delegate, QWidget* parent = nullptr);
    QMXJournalSelectorMenu(QMJournal* selectedJournal, platform::ManagedObjectContext* context,
        QMXJournalSelectorMenuDelegate* delegate, QWidget* parent = nullptr);

    platform::ManagedObjectContext* context() const { return m_context; }
    QMJournal* selectedJournal() const { return m_selectedJournal; }
    // Forgotten: a menu may outlive the object that showed it.
    void clearDelegate() { m_delegate = nullptr; }

    // The action of the items.
    void moveEntryTo(QAction* item);

private:
    void build();

    platform::ManagedObjectContext* m_context;
    QMJournal* m_selectedJournal;
    QMXJournalSelectorMenuDelegate* m_delegate;
};

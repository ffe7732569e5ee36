#pragma once
// QMXJournalWindowManaging over the application's window manager: a journal
// window controller is found through the QMXJournalWindow that holds
// it, and new windows come from the manager's journal-window factory.
//
// Main thread only.

#include "Quillmark/JournalWindow/QMXJournalWindowManaging.h"

class QMXManagedJournalWindow;
class QMXWindowManager;

class QMXJournalWindowManagingAdapter : public QMXJournalWindowManaging {
public:
    explicit QMXJournalWindowManagingAdapter(QMXWindowManager& manager)
        : m_manager(manager)
    {
    }

    int indexOfJournalWindowController(const MainWindowController* controller) const override;
    void removeWindowController(MainWindowController* controller) override;
    MainWindowController* addMainWindowController() override;
    MainWindowController* defaultController() override;
    MainWindowController* addNewSinglePaneWindowNextToWindow(
        QWidget* window, const QList<QMJournal*>& journals) override;
    bool showSinglePaneWindowForEntry(QMEntry* entry, QMXEntryDisplayMode displayMode) override;

    // The controller a managed window holds; null for another kind.
    static MainWindowController* controllerOf(const QMXManagedJournalWindow* window);

private:
    QMXManagedJournalWindow* managedWindowOf(const MainWindowController* controller) const;

    QMXWindowManager& m_manager;
};

#pragma once
// The content of every journal window: a three-column split view (the
// sidebar of journals, the entries column, the detail column) and the
// owner of the window's filter, the one entry list that every pane of the
// window shares, with its photo counter and selection plug-ins. It answers
// the entry commands that travel up the responder chain (reading and
// editing here; deleting, restoring, starring and new windows through
// QMXJournalWindowEntryCommands; new entries through
// QMXJournalWindowNewEntries), moves the keyboard focus between the
// columns and validates the commands. What the sidebar and the panes reach
// outside themselves is wired by QMXJournalWindowColumnWiring.
//
// Main thread only.

#include "Quillmark/JournalWindow/QMXJournalWindowEntryCommands.h"
#include "Quillmark/JournalWindow/QMXJournalWindowNewEntries.h"

#include "Quillmark/Windows/QMXSplitView.h"

#include "QMXKit/Extensions/QMXViewController.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QMAttachment;
class QMEntry;
class QMFilteredEntriesObserver;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesSelection;
class QMXDetailAreaViewController;
class QMXEntryDisplayViewController;
class QMXJournalContentsViewController;
class QMXSideMenuViewController;
class QMXWindowTouchBarManager;

namespace platform {
class ManagedObjectContext;
}

inline const QString RootViewControllerSplitViewAutoSaveName
    = QStringLiteral("RootViewControllerSplitViewAutoSaveName");

class JournalWindowRootViewController : public QMXViewController {
    Q_OBJECT
public:
    // Creates the window's filter on `context` with its photo counter and
    // selection, before any view exists.
    explicit JournalWindowRootViewController(platform::ManagedObjectContext* context, QObject* parent = nullptr);
    ~JournalWindowRootViewController() override;

    const std::shared_ptr<QMFilteredEntriesResultsController>& filterController() const { return m_filter; }
    std::shared_ptr<QMFilteredEntriesSelection> selection() const;
    // The selected entries in the selection's order; empty when none.
    QList<QMEntry*> selectedEntries() const;

    // Columns, set when the view loads.
    QMXRootWindowSplitView* splitView() const { return m_splitView; }
    QMXSideMenuViewController* sideMenuViewController() const { return m_sideMenu; }
    QWidget* sideMenuSplitViewItem() const;
    QMXJournalContentsViewController* journalContents() const { return m_journalContents; }
    QMXDetailAreaViewController* detailController() const { return m_detailController; }
    QMXEntryDisplayViewController* entryDisplayController() const { return m_entryDisplayController; }

    QWidget* initialFirstResponder() override;

    // The root view controller of the window `controller` lies in; null
    // outside a journal window.
    static JournalWindowRootViewController* enclosingRootViewController(QObject* controller);

    // ---- Reading and editing ----
    void handleReadForEntry(QMEntry* entry);
    void handleReadForEntries(const QList<QMEntry*>& entries);
    void handleReadWithoutDismissalForEntry(QMEntry* entry);
    void handleReadWithoutDismissalForEntries(const QList<QMEntry*>& entries);
    void handleReadForAttachment(QMAttachment* attachment);
    void handleReadWithoutDismissalForAttachment(QMAttachment* attachment);
    void handleEditForEntry(QMEntry* entry);
    void toggleEditingEntry();

    // Deleting, restoring, starring, new windows.
    QMXJournalWindowEntryCommands& entryCommands() { return m_entryCommands; }
    // New entries.
    QMXJournalWindowNewEntries& newEntries() { return m_newEntries; }

    // ---- Focus between the columns ----
    void moveRight();
    void moveLeft();
    // The column holding the focus, counted from 0 (0 without one).
    int currentColumn() const;

    bool validateAction(const QString& action, QAction* item) const override;

    // The window's command-strip bar (see QMXWindowTouchBarManager).
    std::shared_ptr<platform::TouchBar> makeTouchBar() override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void registerCommands();
    void registerEntryCommands();
    void moveFocus(int step);
    void saveSplitViewWidths() const;
    // False when no usable widths are stored.
    bool restoreSplitViewWidths();

    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    QMXRootWindowSplitView* m_splitView = nullptr;
    QMXSideMenuViewController* m_sideMenu = nullptr;
    QMXJournalContentsViewController* m_journalContents = nullptr;
    QMXDetailAreaViewController* m_detailController = nullptr;
    QMXEntryDisplayViewController* m_entryDisplayController = nullptr;
    std::shared_ptr<QMFilteredEntriesObserver> m_selectionObserver;
    QMXJournalWindowEntryCommands m_entryCommands;
    QMXJournalWindowNewEntries m_newEntries;
    std::unique_ptr<QMXWindowTouchBarManager> m_touchBarManager;
};

#pragma once
// The one registry of the main application's windows: journal windows and
// windows of single entries, in order of registration. Everything that
// needs the default journal window, a window for a journal or an entry in a
// window of its own asks here. It holds the application's locking manager
// and brings the right window forward after an unlock, and closes
// everything at quit (only the first journal window that saves its state
// saves it).
//
// The windows themselves are made by factories handed over at start, so
// the manager does not depend on the journal window's code.
//
// Main thread only.

#include "Quillmark/Windows/QMXManagedJournalWindow.h"

#include "platform/foundation/Notifications/ObserverToken.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QMXAppLockingManager;

class QMXWindowManager : public QObject {
    Q_OBJECT
public:
    using JournalWindowFactory = std::function<std::unique_ptr<QMXManagedJournalWindow>(QMXAppLockingManager*)>;
    using EntryWindowFactory
        = std::function<std::unique_ptr<QMXManagedEntryWindow>(QMXAppLockingManager*, QMEntry* entry)>;
    // Whether the application is ready, and how work waits for readiness.
    struct Readiness {
        std::function<bool()> isReady;
        std::function<void(std::function<void()>)> executeWhenReady;
    };

    explicit QMXWindowManager(QMXAppLockingManager* lockingManager, QObject* parent = nullptr);
    ~QMXWindowManager() override;

    // The application's manager over the shared locking manager.
    static QMXWindowManager& shared();

    void setJournalWindowFactory(JournalWindowFactory factory) { m_journalFactory = std::move(factory); }
    void setEntryWindowFactory(EntryWindowFactory factory) { m_entryFactory = std::move(factory); }
    void setReadiness(Readiness readiness);

    int windowControllerCount() const { return static_cast<int>(m_registry.size()); }
    QList<QMXManagedJournalWindow*> journalWindowControllers() const;
    QList<QMXManagedEntryWindow*> entryWindowControllers() const;
    // The window's position among the journal windows; -1 when not listed.
    int indexOfJournalWindowController(const QMXManagedJournalWindow* controller) const;

    // The key window's journal window, or null.
    QMXManagedJournalWindow* activeJournalController() const;
    // The key window's journal window, else the displayed one for all
    // journals (made when there is none).
    QMXManagedJournalWindow* defaultController();
    // A new journal window, registered and given its saved state, not shown;
    // null before the application is ready.
    QMXManagedJournalWindow* addMainWindowController();
    QMXManagedJournalWindow* displayedControllerForJournal(QMJournal* journal, bool createIfNeeded = true);
    QMXManagedJournalWindow* controllerForJournal(QMJournal* journal);
    // Null while locked or not ready.
    QMXManagedJournalWindow* openNewWindowForJournal(QMJournal* journal);
    // When ready: a new journal window showing those journals, placed next
    // to `window`; null otherwise.
    QMXManagedJournalWindow* addNewSinglePaneWindowNextToWindow(QWidget* window, const QList<QMJournal*>& journals);
    // The first journal window whose journals include the one given
    // (compared by object ID); for none, the first that shows all journals.
    QMXManagedJournalWindow* controllerForSelectedJournal(QMJournal* journal) const;

    // The entry's window (brought forward when it exists); at the zero point
    // a cascaded window, else one `width` square at `position` whose frame
    // is not remembered. Null without an entry-window factory.
    QMXManagedEntryWindow* showSinglePaneWindowForEntry(QMEntry* entry, QPoint position = {}, int width = 340);
    QMXManagedEntryWindow* existingWindowFor(QMEntry* entry) const;

    void showWindow() { showWindowForJournal(nullptr); }
    void showWindowForJournal(QMJournal* journal);

    // Out of the registry now, closed (and released) on the next turn.
    void removeWindowController(QMXManagedJournalWindow* controller);
    void removeWindowController(QMXManagedEntryWindow* controller);
    void removeAllControllers();

    QMXAppLockingManager* appLockingManager() const { return m_lockingManager; }
    void setAppLockingManager(QMXAppLockingManager* manager);
    void makeFirstWindowControllerVisible();

    QWidget* preferredPrimaryWindow() const { return m_preferredPrimaryWindow.data(); }
    void setPreferredPrimaryWindow(QWidget* window) { m_preferredPrimaryWindow = window; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Registered {
        std::unique_ptr<QMXManagedJournalWindow> journal;
        std::unique_ptr<QMXManagedEntryWindow> entry;
        QWidget* window() const;
    };

    bool isReady() const;
    bool isLocked() const;
    void registerController(Registered registered);
    void watchWindow(QWidget* window);
    void removeAt(std::size_t index);
    void removeClosedWindowIfNecessary(QWidget* window);
    static bool isKeyWindow(const QWidget* window);

    // A change of the editor's syntax highlighting closes every window and
    // opens one journal window afresh.
    void syntaxHighlightingDidChange();

    QMXAppLockingManager* m_lockingManager = nullptr;
    platform::ObserverToken m_unlockObservation;
    platform::ObserverToken m_lockObservation;
    // The windows the lock hid, shown again at the unlock.
    QList<QPointer<QWidget>> m_hiddenForLock;
    void hideWindowsForLock();
    void showWindowsHiddenForLock();
    platform::ObserverToken m_syntaxHighlightingObservation;
    JournalWindowFactory m_journalFactory;
    EntryWindowFactory m_entryFactory;
    Readiness m_readiness;
    std::vector<Registered> m_registry;
    QPointer<QWidget> m_preferredPrimaryWindow;
};

// The window registry: journal and single-entry windows made by factories, found by journal or
// entry, brought forward after an unlock, closed at quit.
#include "Quillmark/Windows/QMXWindowManager.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"

#include "core/entities/Journals/QMJournal.h"
#include "core/foundation/Preferences/QMPrefProperty.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Notifications/NotificationCenter.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

#include <utility>
#include <QWidget>

#include <algorithm>
#include <limits>

// A registered item holds either a journal window or an entry window, and the other pointer is
// null.
QWidget* QMXWindowManager::Registered::window() const
{
    if (journal)
        return journal->window();
    return entry ? entry->window() : nullptr;
}

QMXWindowManager::QMXWindowManager(QMXAppLockingManager* lockingManager, QObject* parent)
    : QObject(parent)
{
    // Goes through the setter so that the lock and unlock observers are set up along with the
    // pointer.
    setAppLockingManager(lockingManager);
    m_syntaxHighlightingObservation
        = platform::NotificationCenter::defaultCenter().addObserver(QMPrefsPropertyDidChangeNotification, nullptr,
            platform::DispatchQueue::main().executor(), [this](const platform::Notification& notification) {
                // The notification is sent for preference properties in general, so the changed
                // property's name has to be checked.
                if (notification.userInfo.value(QMPrefsChangedPropertyKey).toString()
                    == QLatin1String("shouldEditorUseSyntaxHighlighting"))
                    syntaxHighlightingDidChange();
            });
}

void QMXWindowManager::syntaxHighlightingDidChange()
{
    // With no window open there is nothing to rebuild, and a change of the preference must not
    // open one.
    if (m_registry.empty())
        return;
    // The loop runs over a separate list of pointers. The event filter leaves removal from the
    // registry to a later turn, so it does not disturb this loop.
    for (QMXManagedJournalWindow* journal : journalWindowControllers())
        journal->close();
    for (QMXManagedEntryWindow* entry : entryWindowControllers())
        entry->close();
    // Waits for the next turn so that the closing can finish first. The new window is then made at
    // once, or handed to executeWhenReady if that is set.
    QTimer::singleShot(0, this, [this] {
        const auto reopen = [this] {
            if (QMXManagedJournalWindow* controller = addMainWindowController())
                controller->showWindow();
        };
        if (m_readiness.executeWhenReady)
            m_readiness.executeWhenReady(reopen);
        else
            reopen();
    });
}

QMXWindowManager::~QMXWindowManager() = default;

QMXWindowManager& QMXWindowManager::shared()
{
    // Made on first use and never deleted, so its destructor does not run at exit, when other
    // global objects may already be gone.
    static QMXWindowManager* shared = new QMXWindowManager(&QMXAppLockingManager::sharedInstance());
    return *shared;
}

void QMXWindowManager::setReadiness(Readiness readiness)
{
    m_readiness = std::move(readiness);
}

bool QMXWindowManager::isReady() const
{
    // Until setReadiness() supplies an isReady function the answer is no, so
    // addMainWindowController() makes nothing.
    return m_readiness.isReady && m_readiness.isReady();
}

bool QMXWindowManager::isLocked() const
{
    // Without a locking manager the application counts as unlocked.
    return m_lockingManager && m_lockingManager->appLocked();
}

bool QMXWindowManager::isKeyWindow(const QWidget* window)
{
    // The null check matters when no window of the application is active: activeWindow() is then
    // null too, and a null window would otherwise match it.
    return window && window == QApplication::activeWindow();
}

// Builds a new list at each call, in registration order. The registry keeps ownership, so the
// pointers are good only while their windows stay registered.
QList<QMXManagedJournalWindow*> QMXWindowManager::journalWindowControllers() const
{
    QList<QMXManagedJournalWindow*> journals;
    for (const Registered& registered : m_registry) {
        if (registered.journal)
            journals.append(registered.journal.get());
    }
    return journals;
}

QList<QMXManagedEntryWindow*> QMXWindowManager::entryWindowControllers() const
{
    QList<QMXManagedEntryWindow*> entries;
    for (const Registered& registered : m_registry) {
        if (registered.entry)
            entries.append(registered.entry.get());
    }
    return entries;
}

int QMXWindowManager::indexOfJournalWindowController(const QMXManagedJournalWindow* controller) const
{
    return static_cast<int>(journalWindowControllers().indexOf(controller));
}

QMXManagedJournalWindow* QMXWindowManager::activeJournalController() const
{
    for (QMXManagedJournalWindow* journal : journalWindowControllers()) {
        if (isKeyWindow(journal->window()))
            return journal;
    }
    return nullptr;
}

QMXManagedJournalWindow* QMXWindowManager::defaultController()
{
    if (QMXManagedJournalWindow* active = activeJournalController())
        return active;
    // A null journal matches every journal window, so this picks among all of them and makes one
    // only if there are none.
    return displayedControllerForJournal(nullptr, true);
}

QMXManagedJournalWindow* QMXWindowManager::addMainWindowController()
{
    if (!isReady() || !m_journalFactory)
        return nullptr;
    std::unique_ptr<QMXManagedJournalWindow> made = m_journalFactory(m_lockingManager);
    if (!made)
        return nullptr;
    QMXManagedJournalWindow* controller = made.get();
    // Registered before applyDefaults(), so the window is already in the registry while its state
    // is restored. The raw pointer stays good because moving a unique_ptr does not move the
    // object.
    registerController(Registered { std::move(made), nullptr });
    controller->applyDefaults();
    return controller;
}

// A new window is made only when no journal window exists at all, since controllerForJournal()
// otherwise falls back to an open one. Even with createIfNeeded false, that fallback can change a
// window's selection.
QMXManagedJournalWindow* QMXWindowManager::displayedControllerForJournal(QMJournal* journal, bool createIfNeeded)
{
    if (QMXManagedJournalWindow* shown = controllerForJournal(journal))
        return shown;
    return createIfNeeded ? openNewWindowForJournal(journal) : nullptr;
}

// First looks for windows that already show the journal. If there are none, it takes the key
// journal window, or else the first registered, and switches it to the journal.
QMXManagedJournalWindow* QMXWindowManager::controllerForJournal(QMJournal* journal)
{
    const QList<QMXManagedJournalWindow*> journals = journalWindowControllers();
    QList<QMXManagedJournalWindow*> candidates;
    for (QMXManagedJournalWindow* candidate : journals) {
        if (!journal || candidate->journalIsSelected(journal))
            candidates.append(candidate);
    }
    if (!candidates.isEmpty()) {
        // The window that shows the fewest journals; one that shows all of
        // them counts as showing the most. The key window wins a tie.
        const auto count = [](const QMXManagedJournalWindow* window) {
            const qsizetype selected = window->selectedJournals().size();
            // An empty selection means all journals, so it is given the largest count. Of windows
            // with 3, 1 and 0 selected journals, the one with 1 comes first and the one with 0
            // last.
            return selected == 0 ? std::numeric_limits<qsizetype>::max() : selected;
        };
        // The sort is stable, so windows with equal counts of which none is key stay in
        // registration order.
        std::stable_sort(candidates.begin(), candidates.end(),
            [&](const QMXManagedJournalWindow* a, const QMXManagedJournalWindow* b) {
                if (count(a) != count(b))
                    return count(a) < count(b);
                return isKeyWindow(a->window()) && !isKeyWindow(b->window());
            });
        return candidates.front();
    }
    QMXManagedJournalWindow* chosen = nullptr;
    for (QMXManagedJournalWindow* candidate : journals) {
        if (isKeyWindow(candidate->window()))
            chosen = candidate;
    }
    if (!chosen && !journals.isEmpty())
        chosen = journals.front();
    // Replaces the window's whole selection. With a null journal this point is reached only when
    // there are no journal windows, so chosen is null as well.
    if (chosen && journal)
        chosen->setSelectedJournals({ journal });
    return chosen;
}

QMXManagedJournalWindow* QMXWindowManager::openNewWindowForJournal(QMJournal* journal)
{
    if (isLocked() || !isReady())
        return nullptr;
    QMXManagedJournalWindow* controller = addMainWindowController();
    if (!controller)
        return nullptr;
    if (journal)
        controller->setSelectedJournals({ journal });
    // Asked again because the application may have been locked while the window was being made.
    // The window is then still registered and returned, but not shown.
    if (!isLocked())
        controller->showWindow();
    return controller;
}

// The new window is returned without a showWindow() call from here.
QMXManagedJournalWindow* QMXWindowManager::addNewSinglePaneWindowNextToWindow(
    QWidget* window, const QList<QMJournal*>& journals)
{
    QMXManagedJournalWindow* controller = addMainWindowController();
    if (!controller)
        return nullptr;
    controller->setSelectedJournals(journals);
    controller->placeNextTo(window);
    return controller;
}

// Only looks: unlike controllerForJournal() it neither changes a selection nor falls back to
// another window.
QMXManagedJournalWindow* QMXWindowManager::controllerForSelectedJournal(QMJournal* journal) const
{
    for (QMXManagedJournalWindow* candidate : journalWindowControllers()) {
        const QList<QMJournal*> selected = candidate->selectedJournals();
        if (!journal) {
            if (selected.isEmpty())
                return candidate;
            continue;
        }
        for (QMJournal* shown : selected) {
            // Two QMJournal objects can stand for the same journal, so the object IDs are compared
            // when the pointers differ.
            if (shown == journal || (shown && shown->objectID() == journal->objectID()))
                return candidate;
        }
    }
    return nullptr;
}

QMXManagedEntryWindow* QMXWindowManager::existingWindowFor(QMEntry* entry) const
{
    for (QMXManagedEntryWindow* window : entryWindowControllers()) {
        if (window->entry() == entry)
            return window;
    }
    return nullptr;
}

QMXManagedEntryWindow* QMXWindowManager::showSinglePaneWindowForEntry(QMEntry* entry, QPoint position, int width)
{
    // An entry that already has a window gets that one back. The position and width are then not
    // used.
    if (QMXManagedEntryWindow* existing = existingWindowFor(entry)) {
        existing->showWindow();
        return existing;
    }
    if (!m_entryFactory)
        return nullptr;
    std::unique_ptr<QMXManagedEntryWindow> made = m_entryFactory(m_lockingManager, entry);
    if (!made)
        return nullptr;
    QMXManagedEntryWindow* controller = made.get();
    // QPoint::isNull() is true for (0, 0), so the default argument means no position was asked
    // for.
    if (!position.isNull()) {
        controller->setShouldSaveFrame(false);
        controller->setShouldBypassSecurity(true);
        controller->placeAt(position, width);
    } else {
        // Done before the new window is registered, so back() is still the window registered last
        // before it, or null is passed when there is none.
        controller->cascadeNextTo(m_registry.empty() ? nullptr : m_registry.back().window());
    }
    registerController(Registered { nullptr, std::move(made) });
    controller->showWindow();
    return controller;
}

void QMXWindowManager::showWindowForJournal(QMJournal* journal)
{
    if (isLocked()) {
        // isLocked() is true only with a locking manager set, so the pointer can be used here
        // without a check.
        m_lockingManager->showLockScreenIfNeeded();
        return;
    }
    if (m_registry.empty()) {
        if (QMXManagedJournalWindow* controller = displayedControllerForJournal(journal, true))
            controller->showWindow();
        return;
    }
    if (!m_registry.front().journal) {
        if (QMXManagedJournalWindow* controller = displayedControllerForJournal(journal, true))
            controller->showWindow();
    }
    Registered& first = m_registry.front();
    if (first.journal)
        first.journal->showWindow();
    else if (first.entry)
        first.entry->showWindow();
}

// Takes ownership of the window. The filter goes on first, because the item is moved from in the
// next step.
void QMXWindowManager::registerController(Registered registered)
{
    watchWindow(registered.window());
    m_registry.push_back(std::move(registered));
}

void QMXWindowManager::watchWindow(QWidget* window)
{
    if (window)
        window->installEventFilter(this);
}

bool QMXWindowManager::eventFilter(QObject* watched, QEvent* event)
{
    // Only Close events matter here. Hiding a window, as the lock does, sends none and so leaves
    // it registered.
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        // Whether the close went through is known once the event is handled.
        QPointer<QWidget> window = static_cast<QWidget*>(watched);
        // The window can refuse the close, and it may be destroyed before the timer fires. The
        // QPointer covers the second case and isVisible() the first.
        QTimer::singleShot(0, this, [this, window] {
            if (window && !window->isVisible())
                removeClosedWindowIfNecessary(window);
        });
    }
    // The event is passed on, so watching a window does not change how it closes.
    return QObject::eventFilter(watched, event);
}

void QMXWindowManager::removeClosedWindowIfNecessary(QWidget* window)
{
    // Does nothing if the window has already left the registry, for example through
    // removeWindowController() before the timer fired.
    for (std::size_t index = 0; index < m_registry.size(); ++index) {
        if (m_registry[index].window() == window) {
            removeAt(index);
            return;
        }
    }
}

void QMXWindowManager::removeAt(std::size_t index)
{
    // Registered can only be moved, so a shared pointer carries it into the timer's function. The
    // window object lives until that function is released.
    auto removed = std::make_shared<Registered>(std::move(m_registry[index]));
    m_registry.erase(m_registry.begin() + static_cast<std::ptrdiff_t>(index));
    // Without this, the close() below would come back through eventFilter() and start another
    // removal.
    if (QWidget* window = removed->window())
        window->removeEventFilter(this);
    // Closed after the current event, so a window removed from inside its
    // own closing is closed once that has ended.
    QTimer::singleShot(0, this, [removed] {
        if (removed->journal)
            removed->journal->close();
        else if (removed->entry)
            removed->entry->close();
    });
}

// Returns straight after removeAt(), because erasing shifts the later items and the index no
// longer fits. A window that is not registered is ignored.
void QMXWindowManager::removeWindowController(QMXManagedJournalWindow* controller)
{
    for (std::size_t index = 0; index < m_registry.size(); ++index) {
        if (m_registry[index].journal.get() == controller) {
            removeAt(index);
            return;
        }
    }
}

void QMXWindowManager::removeWindowController(QMXManagedEntryWindow* controller)
{
    for (std::size_t index = 0; index < m_registry.size(); ++index) {
        if (m_registry[index].entry.get() == controller) {
            removeAt(index);
            return;
        }
    }
}

void QMXWindowManager::removeAllControllers()
{
    // The registry is emptied before anything closes, so code run by a closing window finds no
    // windows in it. The local vector releases them all when the method returns.
    std::vector<Registered> registry = std::move(m_registry);
    m_registry.clear();
    bool saverFound = false;
    for (Registered& registered : registry) {
        if (!registered.journal)
            continue;
        // With saving set to no, yes, yes in registration order, the second window keeps it and
        // the third is switched off. This pass must finish before the first close().
        if (saverFound)
            registered.journal->setSaveDefaultsOnClose(false);
        else if (registered.journal->saveDefaultsOnClose())
            saverFound = true;
    }
    for (Registered& registered : registry) {
        if (QWidget* window = registered.window())
            window->removeEventFilter(this);
        if (registered.journal)
            registered.journal->close();
        else if (registered.entry)
            registered.entry->close();
    }
}

void QMXWindowManager::setAppLockingManager(QMXAppLockingManager* manager)
{
    // The observers belong to the previous manager, so they are dropped before the pointer
    // changes. A null manager leaves none.
    m_unlockObservation.reset();
    m_lockObservation.reset();
    m_lockingManager = manager;
    if (!manager)
        return;
    // Nothing of a journal stays on screen behind the lock window.
    m_lockObservation
        = platform::NotificationCenter::defaultCenter().addObserver(QMXAppLockingManagerNotificationDidLock, manager,
            {}, [this](const platform::Notification&) { hideWindowsForLock(); });
    m_unlockObservation = platform::NotificationCenter::defaultCenter().addObserver(
        QMXAppLockingManagerNotificationDidUnlock, manager, {}, [this](const platform::Notification&) {
            // The hidden windows return first, so that the one brought forward afterwards is
            // raised above them.
            showWindowsHiddenForLock();
            makeFirstWindowControllerVisible();
        });
}

void QMXWindowManager::hideWindowsForLock()
{
    for (const Registered& registered : m_registry) {
        QWidget* window = registered.window();
        // Only windows on screen are noted, so one that was already hidden stays hidden after the
        // unlock. A repeated lock adds nothing for windows it has already hidden.
        if (window && window->isVisible()) {
            m_hiddenForLock.append(window);
            window->hide();
        }
    }
}

void QMXWindowManager::showWindowsHiddenForLock()
{
    // The list is emptied before any window is shown, so each lock starts with a fresh one.
    // Windows destroyed in the meantime have become null and are skipped.
    const QList<QPointer<QWidget>> hidden = std::exchange(m_hiddenForLock, {});
    for (const QPointer<QWidget>& window : hidden) {
        if (window)
            window->show();
    }
}

void QMXWindowManager::makeFirstWindowControllerVisible()
{
    const auto bringForward = [this] {
        // The order of choice is the preferred window, the active one, the first registered, and
        // last a new journal window. It is made when the function runs, which may be well after
        // the unlock if readiness is awaited.
        QPointer<QWidget> chosen = m_preferredPrimaryWindow.data();
        if (!chosen)
            chosen = QApplication::activeWindow();
        if (!chosen && !m_registry.empty())
            chosen = m_registry.front().window();
        if (!chosen) {
            if (QMXManagedJournalWindow* added = addMainWindowController()) {
                added->showWindow();
                chosen = added->window();
            }
        }
        // Raised one turn later, and the QPointer guards against the window being destroyed in
        // between.
        QTimer::singleShot(0, this, [chosen] {
            if (!chosen)
                return;
            chosen->show();
            chosen->raise();
            chosen->activateWindow();
        });
    };
    if (m_readiness.executeWhenReady)
        m_readiness.executeWhenReady(bringForward);
    else
        bringForward();
}

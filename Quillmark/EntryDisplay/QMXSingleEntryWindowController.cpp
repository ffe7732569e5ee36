// An entry's own window: the entry pane, the date in the toolbar, its title, and the shared stored
// frame.
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowController.h"

#include "Quillmark/EntryDisplay/QMXEntryDisplayViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryRootViewController.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryToolbar.h"
#include "Quillmark/EntryDisplay/QMXSingleEntryWindowTitle.h"
#include "Quillmark/Windows/QMXWindowManager.h"
#include "Quillmark/Windows/QMXWindowPlacement.h"

#include "QMXKit/Controls/QMXTextFields.h"
#include "QMXKit/Extensions/QMXResponderActions.h"

#include "core/entities/Attachments/Records/QMAttachment.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/entities/ModelExtensions/Debouncer.h"
#include "core/model/Store/QMEntryObserver.h"

#include "platform/ui/Window.h"
#include "platform/ui/WindowFrames.h"

#include <QEvent>
#include <QToolBar>

namespace {

// The title's debouncer waits on the window's clock.
class UiClockWait : public Debouncer::Wait {
public:
    // Takes over the running timer, which must not be null, since cancel() and isPending() use it
    // unchecked.
    explicit UiClockWait(std::unique_ptr<platform::UiClock::Timer> timer)
        : m_timer(std::move(timer))
    {
    }
    void cancel() override { m_timer->cancel(); }
    bool isPending() const override { return m_timer->isActive(); }

private:
    std::unique_ptr<platform::UiClock::Timer> m_timer;
};

} // namespace

// The order matters: loadWindow() takes the root controller as the window's content, so that
// controller has to exist and hold the entry before window() is called, and the title can only be
// set on a loaded window.
QMXSingleEntryWindowController::QMXSingleEntryWindowController(
    QMXAppLockingManager* appLockingManager, QMEntry* entry, platform::UiClock& clock, QObject* parent)
    : QMXLockingWindowController(appLockingManager, parent)
    , m_entry(entry)
    , m_context(entry ? entry->managedObjectContext() : nullptr)
    , m_clock(clock)
{
    // Read once, at opening, and left alone after that. An entry trashed while its window is open
    // and later put back therefore keeps the window; only one that was in the Trash at opening
    // closes it.
    m_entryWasInTrash = entry && entry->inTrashJournal();
    observeEntry();
    m_rootViewController = QMXSingleEntryRootViewController::viewWithContext(m_context);
    m_rootViewController->setParent(this);
    m_rootViewController->setEntry(entry);
    registerAction(QMXResponderActions::handleNewEntry, [this](const platform::ActionSender&) { handleNewEntry(); });
    registerAction(QStringLiteral("performClose:"), [this](const platform::ActionSender&) { close(); });
    registerAction(
        QStringLiteral("handleShowVersions:"),
        [this](const platform::ActionSender& sender) { showVersions(qobject_cast<QWidget*>(sender.object())); },
        [this](QAction*) {
            // Asked again at each check, so the action is disabled while there is no pane.
            QMXEntryDisplayViewController* pane = entryDisplayController();
            return pane && pane->canShowVersions();
        });
    registerAction(QStringLiteral("scrollToAttachment:"), [this](const platform::ActionSender& sender) {
        // A sender that carries no attachment leads to a null attachment being passed on.
        const auto* attachment = sender.value<QMAttachment*>();
        scrollToAttachment(attachment ? *attachment : nullptr);
    });
    // Loads the window now. updateWindowTitle() looks only at a window that is already loaded and
    // would otherwise skip the first title.
    window();
    updateWindowTitle();
}

// Drops the pending title update and the entry observer while the rest of the object is still
// whole.
QMXSingleEntryWindowController::~QMXSingleEntryWindowController()
{
    m_saveDebouncer.reset();
    m_entryObserver.reset();
}

// One handler serves both reports: changes lead to a delayed title update or a close, deletion to
// a close unless the entry lies in the Trash. The weak pointers make late calls harmless after
// destruction.
void QMXSingleEntryWindowController::observeEntry()
{
    if (!m_entry)
        return;
    m_changeHandler = std::make_shared<QMEntryChangeHandler>();
    QPointer<QMXSingleEntryWindowController> weakSelf(this);
    m_changeHandler->entryWasChanged = [weakSelf](QMEntryChangeHandler::Entry*, const QStringList&) {
        if (weakSelf)
            weakSelf->entryWasChanged();
    };
    m_changeHandler->entryWasDeleted = [weakSelf](QMEntryChangeHandler::Entry*) {
        if (weakSelf)
            weakSelf->entryWasDeleted();
    };
    m_entryObserver = QMEntryObserver::observerForEntry(m_entry, m_changeHandler);
}

// Runs once the root controller is set, from the window() call in the constructor. The toolbar
// object belongs to this controller, while its widgets belong to the window's toolbar.
platform::Window* QMXSingleEntryWindowController::loadWindow()
{
    auto* window = new platform::Window;
    window->setObjectName(QStringLiteral("SingleEntryWindow"));
    // Closing must not delete the window, because this controller goes on using it, for one to
    // store its frame.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setContentViewController(m_rootViewController);
    window->setMinimumSize(QMXSingleEntryWindowMinimumWidth, QMXSingleEntryWindowMinimumHeight);
    window->resize(QMXWindowPlacement::defaultEntryWindowWidth, QMXWindowPlacement::defaultEntryWindowHeight);
    m_toolbar = new QMXSingleEntryToolbar(this);
    m_toolbar->install(window->toolbar());
    m_toolbar->setEntry(m_entry);
    return window;
}

// Without a pane the answer is reading, the same mode viewDidLoad() gives a new pane.
QMXEntryDisplayMode QMXSingleEntryWindowController::displayMode() const
{
    QMXEntryDisplayViewController* pane
        = m_rootViewController ? m_rootViewController->entryDisplayController() : nullptr;
    return pane ? pane->displayMode() : QMXEntryDisplayModeReading;
}

// A mode set before the pane exists is dropped, not kept for later.
void QMXSingleEntryWindowController::setDisplayMode(QMXEntryDisplayMode mode)
{
    if (QMXEntryDisplayViewController* pane
        = m_rootViewController ? m_rootViewController->entryDisplayController() : nullptr)
        pane->setDisplayMode(mode);
}

// Null until the root controller's view has loaded, so callers check the result.
QMXEntryDisplayViewController* QMXSingleEntryWindowController::entryDisplayController() const
{
    return m_rootViewController ? m_rootViewController->entryDisplayController() : nullptr;
}

void QMXSingleEntryWindowController::showVersions(QWidget* anchor)
{
    if (QMXEntryDisplayViewController* pane = entryDisplayController())
        pane->showVersionsPopover(anchor);
}

void QMXSingleEntryWindowController::scrollToAttachment(QMAttachment* attachment)
{
    if (QMXEntryDisplayViewController* pane = entryDisplayController())
        pane->scrollToAttachment(attachment);
}

// Uses windowIfLoaded() so that a title update never causes a window to be created.
void QMXSingleEntryWindowController::updateWindowTitle()
{
    if (platform::Window* shown = windowIfLoaded())
        shown->setWindowTitle(QMXSingleEntryWindowTitle::titleForEntry(m_entry));
}

// The new entry is made by this window's root controller, but shown by the window manager in
// another window. If this entry has no journal, createNewEntry() picks one itself.
void QMXSingleEntryWindowController::handleNewEntry()
{
    if (!m_rootViewController || !m_entry)
        return;
    m_rootViewController->setContext(m_context);
    QMEntry* created = m_rootViewController->createNewEntry(m_entry->journal());
    if (!created)
        return;
    if (QMXManagedEntryWindow* opened = QMXWindowManager::shared().showSinglePaneWindowForEntry(created)) {
        opened->showWindow();
        // The manager returns only the window, so its controller is looked up from that. Editing
        // is set after showing because loading the pane puts it into reading mode.
        if (auto* controller
            = qobject_cast<QMXSingleEntryWindowController*>(platform::WindowController::forWindow(opened->window())))
            controller->setDisplayMode(QMXEntryDisplayModeEditing);
    }
}

// ---- Following the entry ----

void QMXSingleEntryWindowController::entryWasChanged()
{
    if (m_entryWasInTrash && m_entry) {
        QMJournal* journal = m_entry->journal();
        if (journal && !journal->isTrashJournalValue()) {
            // Put back into a journal elsewhere: the window of the trashed
            // entry has done its job.
            close();
            return;
        }
    }
    // Each change restarts the wait: changes at 0, 400 and 900 ms give one title update, at about
    // 1900 ms.
    saveDebouncer().schedule();
}

// Two functions are passed in: the first updates the title when the wait is over, the second
// starts a wait on `m_clock`, so a clock given to the constructor also controls the title's delay.
Debouncer& QMXSingleEntryWindowController::saveDebouncer()
{
    if (!m_saveDebouncer) {
        QPointer<QMXSingleEntryWindowController> weakSelf(this);
        // The debouncer counts in seconds as a double, so 1000 ms becomes 1.0; the wait function
        // below converts it back to the clock's own unit.
        const auto seconds = std::chrono::duration<double>(titleUpdateDelay).count();
        m_saveDebouncer = Debouncer::create(
            seconds, platform::DispatchQueue::main(),
            [weakSelf] {
                if (weakSelf)
                    weakSelf->updateWindowTitle();
            },
            [this](double waitSeconds, std::function<void()> fire) -> std::unique_ptr<Debouncer::Wait> {
                const auto delay = std::chrono::duration_cast<platform::UiClock::Duration>(
                    std::chrono::duration<double>(waitSeconds));
                return std::make_unique<UiClockWait>(m_clock.schedule(delay, this, std::move(fire)));
            });
    }
    return *m_saveDebouncer;
}

void QMXSingleEntryWindowController::entryWasDeleted()
{
    // The observer reports an entry that lies in the Trash as gone; such an
    // entry still exists and keeps its window.
    if (m_entry && m_entry->managedObjectContext() && !m_entry->isDeleted() && m_entry->inTrashJournal()) {
        // Treated as an ordinary change: while the journal is the Trash, entryWasChanged() doesn't
        // close the window but schedules a title update.
        entryWasChanged();
        return;
    }
    // Reached when the entry has lost its context, is marked deleted, or is reported gone while
    // outside the Trash.
    close();
}

// ---- The stored frame ----

void QMXSingleEntryWindowController::saveFrameIfNeeded()
{
    // All entry windows write to one frame name, so the window moved, resized or closed last
    // decides what is stored.
    if (m_shouldSaveFrame)
        platform::WindowFrames::saveFrame(windowIfLoaded(), QMXWindowPlacement::singleEntryWindowFrameName());
}

void QMXSingleEntryWindowController::windowWillClose()
{
    QMXLockingWindowController::windowWillClose();
    saveFrameIfNeeded();
}

bool QMXSingleEntryWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // Only a visible window counts. The resize() in loadWindow() happens before showing, and
    // storing it would replace the user's last frame with the default size.
    if (watched == windowIfLoaded() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        && windowIfLoaded()->isVisible())
        saveFrameIfNeeded();
    // The event is only watched here; whether it goes further is left to the base class.
    return QMXLockingWindowController::eventFilter(watched, event);
}

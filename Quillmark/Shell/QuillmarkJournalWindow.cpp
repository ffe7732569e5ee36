/*
 * Adapts a journal window's controller to the interface through which the window manager and the
 * launch drive it. Calls pass to the controller, or through it to its root view, its criteria or
 * the selection that belongs to its filter. The controller can disappear before this object does,
 * so nearly every method tests it first and otherwise does nothing or returns an empty answer. The
 * menu bar is filled on the first applyDefaults, not in the constructors.
 */
#include "Quillmark/Shell/QuillmarkJournalWindow.h"

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Shell/QuillmarkMainMenu.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"

#include "QMCore/Criteria/QMFilteredEntriesCriteria.h"
#include "QMCore/Places/QMWallClockDate.h"
#include "QMCore/Lists/QMFilteredEntriesResultsController.h"
#include "QMCore/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QMenuBar>

bool QuillmarkWindowLock::isAppLocked() const
{
    // Without a locking manager the window counts as unlocked, and the lock request below does
    // nothing.
    return m_manager && m_manager->appLocked();
}

void QuillmarkWindowLock::lockAppViaPasscode()
{
    if (m_manager)
        m_manager->lockAppViaPasscode();
}

QuillmarkJournalWindow::QuillmarkJournalWindow(QMXAppLockingManager* lockingManager)
{
    // The controller takes the lock in its constructor, so the lock has to exist first and can be
    // parented only afterwards. From then on the controller owns it and the two are destroyed
    // together.
    auto* lock = new QuillmarkWindowLock(lockingManager);
    m_controller = new MainWindowController(lock);
    lock->setParent(m_controller);
}

// Takes over an existing controller: the destructor schedules its deletion just as for one made
// here.
QuillmarkJournalWindow::QuillmarkJournalWindow(MainWindowController* controller)
    : m_controller(controller)
{
}

MainWindowController* QuillmarkJournalWindow::controller() const
{
    return m_controller.data();
}

QuillmarkJournalWindow::~QuillmarkJournalWindow()
{
    // Released after the event that let go of it: the controller may be on
    // the stack below (its own close).
    if (m_controller)
        m_controller->deleteLater();
}

QWidget* QuillmarkJournalWindow::window() const
{
    return m_controller ? m_controller->windowIfLoaded() : nullptr;
}

void QuillmarkJournalWindow::showWindow()
{
    if (m_controller)
        m_controller->showWindow();
}

void QuillmarkJournalWindow::close()
{
    if (m_controller && m_controller->isWindowLoaded())
        m_controller->close();
}

void QuillmarkJournalWindow::applyDefaults()
{
    if (!m_controller)
        return;
    m_controller->applyDefaults();
    // Defaults may be applied more than once, but populating again would work on a menu bar that
    // is already filled. The flag lets only the first call through.
    if (!m_menuPopulated) {
        QuillmarkMainMenu::populate(m_controller->window()->menuBar());
        m_menuPopulated = true;
    }
}

bool QuillmarkJournalWindow::saveDefaultsOnClose() const
{
    return m_controller && m_controller->saveDefaultsOnClose();
}

void QuillmarkJournalWindow::setSaveDefaultsOnClose(bool save)
{
    if (m_controller)
        m_controller->setSaveDefaultsOnClose(save);
}

void QuillmarkJournalWindow::placeNextTo(QWidget* window)
{
    if (m_controller)
        m_controller->placeWindowNextTo(window);
}

QList<QMJournal*> QuillmarkJournalWindow::selectedJournals() const
{
    if (!m_controller)
        return {};
    // Kept in a local so that begin and end come from the same set. A QSet has no defined order,
    // so callers must not rely on the order of the list.
    const QSet<QMJournal*> journals = m_controller->selectedJournals();
    return QList<QMJournal*>(journals.begin(), journals.end());
}

bool QuillmarkJournalWindow::journalIsSelected(QMJournal* journal) const
{
    return m_controller && m_controller->journalIsSelected(journal);
}

void QuillmarkJournalWindow::setSelectedJournals(const QList<QMJournal*>& journals)
{
    if (m_controller)
        m_controller->setSelectedJournals(journals);
}

platform::ManagedObjectContext& QuillmarkJournalWindow::context() const
{
    // Needs a live controller, since a reference cannot express that there is none.
    return *m_controller->context();
}

void QuillmarkJournalWindow::applyCriteriaValuesFromURL(const QUrl& url)
{
    if (m_controller)
        m_controller->criteria()->applyCriteriaValuesFromURLComponents(url);
}

void QuillmarkJournalWindow::sendToJournalContents(const QString& action)
{
    if (!m_controller)
        return;
    JournalWindowRootViewController* root = m_controller->rootViewController();
    // Called for its effect, as the result is dropped: the root's view is requested before its
    // contents pane is looked up.
    root->view();
    // Actions are matched by name at run time. A missing pane, or one that does not respond to the
    // name, leaves the window unchanged.
    if (platform::ViewController* contents = root->journalContents(); contents && contents->respondsToAction(action))
        contents->performAction(action, {});
}

void QuillmarkJournalWindow::changeWorkPaneToTimeline()
{
    // The string, colon included, must equal the name the pane responds to; the compiler cannot
    // check it, and a mismatch would be silent.
    sendToJournalContents(QStringLiteral("changeWorkPaneToTimeline:"));
}

void QuillmarkJournalWindow::changeWorkPaneToCalendar()
{
    sendToJournalContents(QStringLiteral("changeWorkPaneToCalendar:"));
}

void QuillmarkJournalWindow::changeWorkPaneToMaps()
{
    sendToJournalContents(QStringLiteral("changeWorkPaneToMaps:"));
}

void QuillmarkJournalWindow::setDayViewDate(const QMWallClockDate& date)
{
    if (!m_controller)
        return;
    // The selection is found through the filter, so the panes that share this filter share the
    // date. A filter without a selection makes the call do nothing.
    if (const auto selection = QMFilteredEntriesSelection::selectionForFilter(*m_controller->filter()))
        selection->setDayViewDate(date);
}

void QuillmarkJournalWindow::selectOnThisDay(const QMWallClockDate& day)
{
    if (!m_controller)
        return;
    // The selection's on-this-day date: the panes list that day of every year.
    if (const auto selection = QMFilteredEntriesSelection::selectionForFilter(*m_controller->filter()))
        selection->setOnThisDayDate(day);
}

void QuillmarkJournalWindow::selectEntries(const QList<QMEntry*>& entries)
{
    if (!m_controller)
        return;
    if (const auto selection = QMFilteredEntriesSelection::selectionForFilter(*m_controller->filter()))
        selection->selectEntries(entries);
}

void QuillmarkJournalWindow::handleReadForEntry(QMEntry* entry)
{
    if (m_controller)
        m_controller->rootViewController()->handleReadForEntry(entry);
}

void QuillmarkJournalWindow::handleEditForEntry(QMEntry* entry)
{
    if (m_controller)
        m_controller->rootViewController()->handleEditForEntry(entry);
}

void QuillmarkJournalWindow::handleNewEntry()
{
    if (m_controller)
        m_controller->rootViewController()->newEntries().handleNewEntry();
}

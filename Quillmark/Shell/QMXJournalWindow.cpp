// The journal window as the window manager sees it, owning its controller, with the main menu and
// locking.
#include "Quillmark/Shell/QMXJournalWindow.h"

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Shell/QMXMainMenu.h"

#include "QMXKit/Locking/QMXAppLockingManager.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Places/QMWallClockDate.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesSelection.h"

#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QMenuBar>

bool QMXWindowLock::isAppLocked() const
{
    return m_manager && m_manager->appLocked();
}

void QMXWindowLock::lockAppViaPasscode()
{
    if (m_manager)
        m_manager->lockAppViaPasscode();
}

QMXJournalWindow::QMXJournalWindow(QMXAppLockingManager* lockingManager)
{
    auto* lock = new QMXWindowLock(lockingManager);
    m_controller = new MainWindowController(lock);
    lock->setParent(m_controller);
}

QMXJournalWindow::QMXJournalWindow(MainWindowController* controller)
    : m_controller(controller)
{
}

MainWindowController* QMXJournalWindow::controller() const
{
    return m_controller.data();
}

QMXJournalWindow::~QMXJournalWindow()
{
    // Released after the event that let go of it: the controller may be on
    // the stack below (its own close).
    if (m_controller)
        m_controller->deleteLater();
}

QWidget* QMXJournalWindow::window() const
{
    return m_controller ? m_controller->windowIfLoaded() : nullptr;
}

void QMXJournalWindow::showWindow()
{
    if (m_controller)
        m_controller->showWindow();
}

void QMXJournalWindow::close()
{
    if (m_controller && m_controller->isWindowLoaded())
        m_controller->close();
}

void QMXJournalWindow::applyDefaults()
{
    if (!m_controller)
        return;
    m_controller->applyDefaults();
    if (!m_menuPopulated) {
        QMXMainMenu::populate(m_controller->window()->menuBar());
        m_menuPopulated = true;
    }
}

bool QMXJournalWindow::saveDefaultsOnClose() const
{
    return m_controller && m_controller->saveDefaultsOnClose();
}

void QMXJournalWindow::setSaveDefaultsOnClose(bool save)
{
    if (m_controller)
        m_controller->setSaveDefaultsOnClose(save);
}

void QMXJournalWindow::placeNextTo(QWidget* window)
{
    if (m_controller)
        m_controller->placeWindowNextTo(window);
}

QList<QMJournal*> QMXJournalWindow::selectedJournals() const
{
    if (!m_controller)
        return {};
    const QSet<QMJournal*> journals = m_controller->selectedJournals();
    return QList<QMJournal*>(journals.begin(), journals.end());
}

bool QMXJournalWindow::journalIsSelected(QMJournal* journal) const
{
    return m_controller && m_controller->journalIsSelected(journal);
}

void QMXJournalWindow::setSelectedJournals(const QList<QMJournal*>& journals)
{
    if (m_controller)
        m_controller->setSelectedJournals(journals);
}

platform::ManagedObjectContext& QMXJournalWindow::context() const
{
    return *m_controller->context();
}

void QMXJournalWindow::applyCriteriaValuesFromURL(const QUrl& url)
{
    if (m_controller)
        m_controller->criteria()->applyCriteriaValuesFromURLComponents(url);
}

void QMXJournalWindow::sendToJournalContents(const QString& action)
{
    if (!m_controller)
        return;
    JournalWindowRootViewController* root = m_controller->rootViewController();
    root->view();
    if (platform::ViewController* contents = root->journalContents(); contents && contents->respondsToAction(action))
        contents->performAction(action, {});
}

void QMXJournalWindow::changeWorkPaneToTimeline()
{
    sendToJournalContents(QStringLiteral("changeWorkPaneToTimeline:"));
}

void QMXJournalWindow::changeWorkPaneToCalendar()
{
    sendToJournalContents(QStringLiteral("changeWorkPaneToCalendar:"));
}

void QMXJournalWindow::changeWorkPaneToMaps()
{
    sendToJournalContents(QStringLiteral("changeWorkPaneToMaps:"));
}

void QMXJournalWindow::setDayViewDate(const QMWallClockDate& date)
{
    if (!m_controller)
        return;
    if (const auto selection = QMFilteredEntriesSelection::selectionForFilter(*m_controller->filter()))
        selection->setDayViewDate(date);
}

void QMXJournalWindow::selectOnThisDay(const QMWallClockDate& day)
{
    if (!m_controller)
        return;
    // The selection's on-this-day date: the panes list that day of every year.
    if (const auto selection = QMFilteredEntriesSelection::selectionForFilter(*m_controller->filter()))
        selection->setOnThisDayDate(day);
}

void QMXJournalWindow::selectEntries(const QList<QMEntry*>& entries)
{
    if (!m_controller)
        return;
    if (const auto selection = QMFilteredEntriesSelection::selectionForFilter(*m_controller->filter()))
        selection->selectEntries(entries);
}

void QMXJournalWindow::handleReadForEntry(QMEntry* entry)
{
    if (m_controller)
        m_controller->rootViewController()->handleReadForEntry(entry);
}

void QMXJournalWindow::handleEditForEntry(QMEntry* entry)
{
    if (m_controller)
        m_controller->rootViewController()->handleEditForEntry(entry);
}

void QMXJournalWindow::handleNewEntry()
{
    if (m_controller)
        m_controller->rootViewController()->newEntries().handleNewEntry();
}

#pragma once
// The application's journal window as the window manager sees it: a
// QMXManagedJournalWindow over one MainWindowController, which it owns. The
// window gets the main menu when it is made (applyDefaults); pane changes go
// to the window's journal contents, dates and the on-this-day list to its
// selection.
//
// Main thread only.

#include "Quillmark/JournalWindow/QMXMainWindowLockManager.h"
#include "Quillmark/Windows/QMXManagedJournalWindow.h"

#include <QObject>
#include <QPointer>

class MainWindowController;
class QMXAppLockingManager;

// QMXMainWindowLockManager over the application's locking manager; a child of
// the controller that asks it, so it lives as long as that one.
class QMXWindowLock : public QObject, public QMXMainWindowLockManager {
public:
    explicit QMXWindowLock(QMXAppLockingManager* manager, QObject* parent = nullptr)
        : QObject(parent)
        , m_manager(manager)
    {
    }
    bool isAppLocked() const override;
    void lockAppViaPasscode() override;

private:
    QMXAppLockingManager* m_manager;
};

class QMXJournalWindow : public QMXManagedJournalWindow {
public:
    // A window controller on the shared main context.
    explicit QMXJournalWindow(QMXAppLockingManager* lockingManager);
    // Over a given controller (taken over), for tests on their own context.
    explicit QMXJournalWindow(MainWindowController* controller);
    ~QMXJournalWindow() override;

    // Out of line: the controller class is only declared here.
    MainWindowController* controller() const;

    QWidget* window() const override;
    void showWindow() override;
    void close() override;
    void applyDefaults() override;
    bool saveDefaultsOnClose() const override;
    void setSaveDefaultsOnClose(bool save) override;
    void placeNextTo(QWidget* window) override;
    QList<QMJournal*> selectedJournals() const override;
    bool journalIsSelected(QMJournal* journal) const override;
    void setSelectedJournals(const QList<QMJournal*>& journals) override;
    platform::ManagedObjectContext& context() const override;
    void applyCriteriaValuesFromURL(const QUrl& url) override;
    void changeWorkPaneToTimeline() override;
    void changeWorkPaneToCalendar() override;
    void changeWorkPaneToMaps() override;
    void setDayViewDate(const QMWallClockDate& date) override;
    void selectOnThisDay(const QMWallClockDate& day) override;
    void selectEntries(const QList<QMEntry*>& entries) override;
    void handleReadForEntry(QMEntry* entry) override;
    void handleEditForEntry(QMEntry* entry) override;
    void handleNewEntry() override;

private:
    void sendToJournalContents(const QString& action);

    QPointer<MainWindowController> m_controller;
    bool m_menuPopulated = false;
};

#pragma once
// The sidebar of a journal window: Today, On This Day, All Entries, one row
// per visible journal, New Journal, Trash, Settings, Sign In and the sync
// status. Its selection writes the journals of the window's filter
// criteria, and it follows criteria changes made elsewhere. It rebuilds its
// rows when journals change or objects are inserted, reorders journals
// dragged between journal rows, moves (Alt: copies) entries dropped on a
// journal or the Trash, and makes a new entry from files dropped on a
// journal.
//
// Dragged journals travel as "com.quillmarkapp.draggedJournal" holding the
// journal's object URI; entries as the core's entry items. Both are only
// taken when they name an object of this window's store.
//
// What lies outside the window (preferences, sign-in, the single-entry
// window, the selection's day dates) is reached through `actions`, which
// the window fills.
//
// Main thread only.

#include "Quillmark/Sidebar/QMXSideMenuRowContents.h"
#include "Quillmark/WorkPanes/QMXWorkPaneNotifications.h"

#include "QMXKit/Extensions/QMXViewController.h"

#include "core/entities/Places/QMWallClockDate.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/ui/Pasteboard.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QPointer>

#include <functional>
#include <optional>

class QMEntry;
class QMJournal;
class QMXPasteboardResult;
class QMXSideMenuTableView;
class QMXSyncStatusCell;
class QMXSyncUIController;
class QMXWaitForPromiseDragSheetController;

namespace platform {
class DraggingInfo;
class ManagedObjectContext;
class Window;
}

// The pasteboard type of a journal row being dragged.
inline const QString QMXDraggedJournalPasteboardType = QStringLiteral("com.quillmarkapp.draggedJournal");

struct QMXSideMenuActions {
    // The preferences window at a pane, by its class name
    // ("PrefsGeneralViewController", "PrefsSyncViewController").
    std::function<void(const QString& paneClassName)> showPreferencesPane;
    // The journals pane's sheet for a new journal, or for the journal's
    // settings.
    std::function<void()> showNewJournalSheet;
    std::function<void(QMJournal* journal)> showJournalSettings;
    std::function<void()> showLoginWindow;
    std::function<void()> syncButtonClicked;
    // The selection plug-in's day view and on-this-day dates.
    std::function<void(const QMWallClockDate& date)> setDayViewDate;
    std::function<void(const QMWallClockDate& date)> setOnThisDayDate;
    // A single-entry window for a new entry, loaded with dropped content.
    std::function<void(QMEntry* entry, const QList<QMXPasteboardResult>& results,
        const std::shared_ptr<QMXWaitForPromiseDragSheetController>& sheet)>
        showSinglePaneWindowForEntry;
    // Sign-in and sync facts; by default the shared net services and the
    // core preferences.
    std::function<bool()> isSignedIn;
    std::function<bool()> userHasOptedOutOfSync;
    // The current moment; by default the system clock.
    std::function<QDateTime()> now;
};

class QMXSideMenuViewController : public QMXViewController {
    Q_OBJECT
public:
    using RowContents = QMXSideMenuRowContents;

    explicit QMXSideMenuViewController(QObject* parent = nullptr);
    ~QMXSideMenuViewController() override;

    QMXSideMenuActions actions;

    QMXSideMenuTableView* sideMenuTableView();
    const QMXSideMenuRows& contents() const { return m_contents; }
    QList<QMJournal*> journalsInRows() const { return QMXJournalsInRows(m_contents); }
    const QList<QMEntry*>& todayEntries() const { return m_todayEntries; }
    QMXSyncStatusCell* syncStatusCell() const;
    // Drives the sync status row; made with the sidebar's view.
    QMXSyncUIController* syncUIController();
    bool ignoreCriteriaChanges() const { return m_ignoreCriteriaChanges; }

    QWidget* initialFirstResponder() override;
    // Also starts following the new filter's context.
    void setFilter(const QMXFilter& filter) override;

    // Builds the rows anew (nothing without a filter and context).
    void reloadRows();
    // The table's selection follows the criteria.
    void updateSelectedJournal();
    void applySelectionToCriteria();
    void signInStateChanged() { reloadRows(); }

    // The table's data source and delegate, callable directly.
    QWidget* cellForRow(int row);
    QSet<int> selectionIndexesForProposedSelection(const QSet<int>& proposed);
    std::optional<platform::PasteboardItem> pasteboardWriterForRow(int row);
    void didClickRow(int row);
    void didDoubleClickRow(int row);
    Qt::DropAction validateDrop(
        const QStringList& types, Qt::KeyboardModifiers modifiers, int& row, bool& dropAbove) const;
    bool acceptDrop(const platform::Pasteboard& pasteboard, Qt::KeyboardModifiers modifiers, Qt::DropActions sourceMask,
        int row, const platform::DraggingInfo* drag);

    // The drag types the table takes, in order.
    static QStringList registeredDragTypes();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear() override;

private:
    QMXFilter currentFilter();
    platform::ManagedObjectContext* filterContext();
    QDateTime currentMoment() const;
    void observeContext();
    void contextObjectsChanged(const platform::Notification& notification);
    bool changeMayMoveTodayEntries(const platform::Notification& notification) const;
    // Whether a dragged journal of the rows was put in its new place.
    bool moveDroppedJournal(const platform::Pasteboard& pasteboard, int dropRow);
    bool moveOrCopyDroppedEntries(const platform::Pasteboard& pasteboard, Qt::KeyboardModifiers modifiers,
        Qt::DropActions sourceMask, QMJournal* target);
    void createEntryFromDroppedContent(const platform::DraggingInfo& drag, QMJournal* target);

    QPointer<QMXSideMenuTableView> m_table;
    QPointer<QMXSyncStatusCell> m_syncStatusCell;
    QPointer<QMXSyncUIController> m_syncUIController;
    QList<QMEntry*> m_todayEntries;
    platform::ObserverToken m_journalObserver;
    platform::ObserverToken m_criteriaObserver;
    platform::ObserverToken m_signInObserver;
    platform::ManagedObjectContext* m_observedContext = nullptr;
    bool m_ignoreCriteriaChanges = false;
    QLocale m_numberFormatter;
    QMXSideMenuRows m_contents;
};

#pragma once
// The selection of an entry list: the selected entries, or instead a whole
// day (day view) or an "on this day" date. A service plug-in of the list:
// it keeps the selection valid when entries are deleted or move to or from
// the Trash, answers the next and previous entry, tells observers when the
// selection or a selected entry changed, and keeps a viewing activity for
// the selected entries while sync is on. A child selection (createChild)
// shares its parent's state, so another pane's list can show and change the
// window's selection; only its observers and its list are its own.
// Used on the queue of the list's context (the main queue).

#include "qmcoreservices_export.h"
#include "core/entities/Entries/Activities/UserActivity.h"
#include "core/services/Lists/QMFilteredEntriesServicePlugin.h"
#include "core/entities/Places/QMWallClockDate.h"

#include "platform/foundation/Notifications/NotificationCenter.h"
#include "platform/foundation/Notifications/ObserverToken.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMEntry;
class QMFilteredEntriesSelection;

// Posted with the selection as object after a batch of list changes that
// touched selected entries; QMFilteredEntriesSelectionObjectChangesKey holds
// those change records (QList<QMFetchedResultsChange>).
inline const QString QMFilteredEntriesSelectionObjectsChangedNotification
    = QStringLiteral("QMFilteredEntriesSelectionObjectsChangedNotification");
inline const QString QMFilteredEntriesSelectionObjectChangesKey
    = QStringLiteral("QMFilteredEntriesSelectionObjectChangesKey");

enum class QMFilteredEntriesObserverType : qint64 {
    selectionChange = 0,
    entryChange = 1,
};

// One registered observer block of a selection.
class QMFilteredEntriesObserver {
public:
    QMFilteredEntriesObserver(QMFilteredEntriesObserverType type, std::weak_ptr<QMFilteredEntriesSelection> selection,
        std::function<void()> block)
        : m_type(type)
        , m_selection(std::move(selection))
        , m_block(std::move(block))
    {
    }
    QMFilteredEntriesObserverType type() const { return m_type; }
    std::shared_ptr<QMFilteredEntriesSelection> selectionManager() const { return m_selection.lock(); }
    void call() const
    {
        if (m_block)
            m_block();
    }

private:
    QMFilteredEntriesObserverType m_type;
    std::weak_ptr<QMFilteredEntriesSelection> m_selection;
    std::function<void()> m_block;
};

class QMCORESERVICES_EXPORT QMFilteredEntriesSelection
    : public QMFilteredEntriesServicePlugin,
      public std::enable_shared_from_this<QMFilteredEntriesSelection> {
public:
    static std::shared_ptr<QMFilteredEntriesSelection> create();
    // A selection that reads and writes `parent`'s state.
    static std::shared_ptr<QMFilteredEntriesSelection> createChild(
        const std::shared_ptr<QMFilteredEntriesSelection>& parent);
    ~QMFilteredEntriesSelection() override;
    QMFilteredEntriesSelection(const QMFilteredEntriesSelection&) = delete;
    QMFilteredEntriesSelection& operator=(const QMFilteredEntriesSelection&) = delete;

    static QString identifierString() { return QMFilteredEntriesSelectionIdentifier; }
    // The selection attached to `list`, or null.
    static std::shared_ptr<QMFilteredEntriesSelection> selectionForFilter(
        const QMFilteredEntriesResultsController& list);

    // ---- Plug-in ----
    QString identifier() const override { return identifierString(); }
    void servicePluginAddedToFilter(QMFilteredEntriesResultsController& list) override;
    void processedPendingChangesForFilter(QMFilteredEntriesResultsController& list) override;
    void controllerAppliedChangesForFilter(
        const QList<QMFetchedResultsChange>& changes, QMFilteredEntriesResultsController& list) override;
    // Follows `list`'s context for deletions and Trash moves.
    void setFilter(QMFilteredEntriesResultsController* list);
    std::shared_ptr<QMFilteredEntriesResultsController> filter() const { return m_filter.lock(); }
    const std::shared_ptr<QMFilteredEntriesSelection>& parentSelectionManager() const { return m_parent; }

    // ---- Selecting ----
    // Clears both dates, then selects `entry` alone (nothing for null).
    void selectEntry(QMEntry* entry);
    void selectEntries(const QList<QMEntry*>& entries) { selectEntries(entries, false); }
    // Clears both dates; an empty list selects nothing.
    void selectEntries(const QList<QMEntry*>& entries, bool requestOldestFirst);
    // Stores the flag; writes the selection only when it differs, or when
    // several entries are selected again with another order flag.
    void setSelectedByCheckingEqualityWithSet(const QSet<QMEntry*>& entries, bool requestOldestFirst);
    // The one way to have entries together with an "on this day" date.
    void selectEntriesForOnThisDay(const QList<QMEntry*>& entries, const QMWallClockDate& date);
    // A date clears the other date and the entries. Nothing for an equal value.
    void setOnThisDayDate(const std::optional<QMWallClockDate>& date);
    void setDayViewDate(const std::optional<QMWallClockDate>& date);
    void clearAllSelection();
    // Maps the entries into the list's context (dropping those not found)
    // and notifies; an empty set is stored as no selection.
    void setSelected(const QSet<QMEntry*>& entries);

    // ---- Reading (a child reads its parent's) ----
    // Empty when nothing is selected.
    QSet<QMEntry*> selected() const;
    bool hasSelection() const { return !selected().isEmpty(); }
    bool oldestFirstRequested() const;
    std::optional<QMWallClockDate> onThisDayDate() const;
    std::optional<QMWallClockDate> dayViewDate() const;
    // The selected entries by their index in the list.
    QList<QMEntry*> selectedInResultOrder() const;
    // By creation date when oldest first was asked for, else in result order.
    QList<QMEntry*> selectedInRequestedOrder() const;
    QMEntry* nextEntryAfterSelection() const;
    QMEntry* previousEntryBeforeSelection() const;
    bool isTrashJournalSelected() const;
    // Some selected entry lies in a concealed journal.
    bool containsConcealedEntries() const;
    static QSet<QMEntry*> filterEntries(const QSet<QMEntry*>& entries, bool inTrashJournal);

    // ---- Observers ----
    // Null (nothing registered) while the selection is not attached to a list.
    std::shared_ptr<QMFilteredEntriesObserver> observeSelectionChange(std::function<void()> block);
    std::shared_ptr<QMFilteredEntriesObserver> observeEntryChange(std::function<void()> block);
    void removeSelectionChangeObserver(const std::shared_ptr<QMFilteredEntriesObserver>& observer);
    int observerCount() const { return m_observers ? int(m_observers->size()) : 0; }

    // ---- Viewing activity ----
    const std::optional<platform::UserActivity>& viewingEntriesActivity() const { return m_activity; }
    bool activityNeedsSave() const { return m_activityNeedsSave; }
    // Refreshes the activity for the selection, or drops it when nothing
    // is selected.
    void userActivityWillSave();
    // Whether sync is on (decides whether an activity is kept); the shared
    // net services' answer unless replaced.
    void setSyncEnabledCheck(std::function<bool()> check) { m_syncEnabled = std::move(check); }

private:
    QMFilteredEntriesSelection() = default;
    void storeSelected(const QSet<QMEntry*>& entries);
    void notifyObserverSelectionChanged();
    void notifyObservers(QMFilteredEntriesObserverType type);
    std::shared_ptr<QMFilteredEntriesObserver> addObserver(
        QMFilteredEntriesObserverType type, std::function<void()> block);
    void objectsDidChange(const platform::Notification& notification);
    void updateActivityForSelection();
    bool syncEnabled() const;

    std::shared_ptr<QMFilteredEntriesSelection> m_parent;
    std::shared_ptr<QMFilteredEntriesObserver> m_parentObserver;
    std::weak_ptr<QMFilteredEntriesResultsController> m_filter;
    QMFilteredEntriesResultsController* m_filterObject = nullptr;
    QSet<QMEntry*> m_selected;
    bool m_oldestFirstRequested = false;
    std::optional<QMWallClockDate> m_onThisDayDate;
    std::optional<QMWallClockDate> m_dayViewDate;
    // Present only while attached to a list.
    std::optional<QList<std::shared_ptr<QMFilteredEntriesObserver>>> m_observers;
    platform::ObserverToken m_contextObserver;
    std::optional<platform::UserActivity> m_activity;
    bool m_activityNeedsSave = false;
    std::function<bool()> m_syncEnabled;
};

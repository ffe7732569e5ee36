#pragma once
// The menu of a right-click (or Control-click) on a calendar day: the day's
// full date, "Create New Entry", the day's entries with their count, and
// the same day and month in every year ("on this day") with its count. The
// entries are fetched within the pane's filter when the menu is about to
// open; an item without entries is disabled. Choosing an item asks the
// delegate, which the menu holds weakly.
//
// Made fresh for every click. Main thread only.

#include <QDate>
#include <QList>
#include <QMenu>
#include <QPointer>

#include <memory>
#include <optional>

class QMEntry;
class QMFilteredEntriesResultsController;
class QMWallClockDate;

class QMXCalendarDayContextualMenuDelegate {
public:
    virtual ~QMXCalendarDayContextualMenuDelegate() = default;
    virtual void handleCreateNewEntryWithDate(const QDate& day) = 0;
    virtual void handleEntrySelectionWithEntries(const QList<QMEntry*>& entries) = 0;
    virtual void handleOnThisDayEntriesWithEntries(const QList<QMEntry*>& entries, const QMWallClockDate& date) = 0;
};

class QMXCalendarDayContextualMenu : public QMenu {
    Q_OBJECT
public:
    // `guard` goes away with the delegate, which is then no longer asked.
    QMXCalendarDayContextualMenu(const QDate& day, QMXCalendarDayContextualMenuDelegate* delegate, QObject* guard,
        std::shared_ptr<QMFilteredEntriesResultsController> filter, QWidget* parent = nullptr);

    QDate date() const { return m_date; }
    // None until fetched, or after a failed fetch.
    const std::optional<QList<QMEntry*>>& entriesForCurrentDay() const { return m_entriesForCurrentDay; }
    const std::optional<QList<QMEntry*>>& entriesForDate() const { return m_entriesForDate; }

    // Fetches and builds the items (what opening the menu does).
    void menuNeedsUpdate();
    void fetchEntriesForCurrentDay();
    void fetchEntriesForDate();

    QAction* createEntryAction() const { return m_createEntry; }
    QAction* currentDayAction() const { return m_currentDay; }
    QAction* onThisDayAction() const { return m_onThisDay; }

    void handleCreateEntry();
    void handleEntriesForCurrentDay();
    void handleEntriesForDate();

private:
    std::optional<QList<QMEntry*>> fetch(const std::function<QList<QMEntry*>()>& run) const;
    QList<QMEntry*> fetchWithDayPredicate(bool anyYear, bool* failed) const;
    bool delegateAlive() const { return m_delegate && m_guard; }

    QDate m_date;
    QMXCalendarDayContextualMenuDelegate* m_delegate;
    QPointer<QObject> m_guard;
    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    std::optional<QList<QMEntry*>> m_entriesForCurrentDay;
    std::optional<QList<QMEntry*>> m_entriesForDate;
    QPointer<QAction> m_createEntry;
    QPointer<QAction> m_currentDay;
    QPointer<QAction> m_onThisDay;
};

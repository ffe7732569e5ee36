#pragma once
// The months of the calendar pane as a list model: two rows per month, the
// month's title row (even) and its grid row (odd). It holds one
// CalendarMonthRowModel per month that has entries passing the pane's
// filter, plus last, this and next month, in ascending order; gives each
// day of a grid its entries and whether one of them is selected; and keeps
// the months current as entries are inserted, changed, moved or deleted:
// a change inside a month reloads its grid row (dataChanged), a new month
// inserts its two rows, anything else rebuilds (model reset).
//
// A rebuild reads the months with one grouped query; a month's entries are
// fetched when a grid first asks for one of its days.
//
// Main thread only (the filter's context is the main-queue context).

#include "Quillmark/Calendar/CalendarMonthRowModel.h"

#include "platform/foundation/Notifications/ObserverToken.h"
#include "platform/objectstore/value/ManagedObjectID.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>

#include <memory>
#include <optional>

class QMEntry;
class QMEntryChangeHandler;
class QMEntryObserver;
class QMFetchedResultsChange;
class QMFilteredEntriesResultsController;
class QMFilteredEntriesSelection;
class QM_PFBlockObserver;

class QMXCalendarViewDataSource : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IsGroupRowRole = Qt::UserRole + 1,
        MonthDateRole,
        WeekCountRole,
    };
    static constexpr qsizetype notFound = -1;

    explicit QMXCalendarViewDataSource(
        std::shared_ptr<QMFilteredEntriesResultsController> filter, QObject* parent = nullptr);
    ~QMXCalendarViewDataSource() override;

    const std::shared_ptr<QMFilteredEntriesResultsController>& filter() const { return m_filter; }
    std::shared_ptr<QMFilteredEntriesSelection> selectionManager() const;
    // "Now" for the three months around today (tests fix it).
    void setNowProvider(std::function<QDateTime()> now) { m_now = std::move(now); }

    // ---- Rows ----
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    static qsizetype groupRowForSection(qsizetype section) { return 2 * section; }
    static qsizetype calendarRowForSection(qsizetype section) { return 2 * section + 1; }
    static qsizetype resultSectionForRow(qsizetype row) { return row / 2; }
    qsizetype countOfSections() const { return m_rowModels.size(); }
    const QList<std::shared_ptr<CalendarMonthRowModel>>& rowModels() const { return m_rowModels; }
    CalendarMonthRowModel* rowModelForRow(qsizetype row) const;
    CalendarMonthRowModel* rowModelForGroupKey(const CalendarMonthKey& key) const;
    CalendarMonthRowModel* rowModelForDate(const QDate& date) const;
    // The title row and the grid row of the date's month; notFound when the
    // month has no model.
    qsizetype rowForDate(const QDate& date) const;
    qsizetype calendarRowForDate(const QDate& date) const;
    qsizetype rowForCurrentMonth() const;
    // Weeks of the month of a grid row (0 for another row).
    int weekCountForRow(qsizetype row) const;

    // ---- Changes ----
    void reloadRowModels();
    void processResultControllerChange(const QMFetchedResultsChange& change);
    void entryWasInserted(QMEntry* entry);
    void entryWasDeleted(QMEntry* entry);
    void entryWasRefreshed(QMEntry* entry);
    void entryWasChanged(QMEntry* entry, const QStringList& changedFields);

    // ---- Grid ----
    // The day's entries (possibly none); `isSelected` becomes true when one
    // of them is selected and is left alone otherwise.
    QList<QMEntry*> entriesForDay(const QDate& day, bool* isSelected) const;

signals:
    // One day of a grid row needs to be set up again (a change of an entry
    // on it that moves nothing).
    void dayNeedsRefresh(qsizetype row, const QDate& day);

private:
    bool passesFilter(QMEntry* entry) const;
    std::optional<std::pair<qint64, qint64>> storedMonthOf(QMEntry* entry) const;
    CalendarMonthRowModel* calendarRowModelForEntry(QMEntry* entry) const;
    QList<QMEntry*> fetchEntriesOfMonth(const CalendarMonthKey& key) const;
    std::shared_ptr<CalendarMonthRowModel> makeModel(const CalendarMonthKey& key);
    void addRowsForCurrentThreeMonthBlock();
    void insertEmptySectionIfNeeded(const CalendarMonthKey& key);
    void updateOrInsertEntry(QMEntry* entry);
    void reloadRowForModel(CalendarMonthRowModel* model);
    qsizetype sectionOf(const CalendarMonthRowModel* model) const;

    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    QHash<CalendarMonthKey, std::shared_ptr<CalendarMonthRowModel>> m_rowModelToMonthMap;
    QHash<platform::ManagedObjectID, CalendarMonthRowModel*> m_entryObjectIdToRowModelMap;
    QList<std::shared_ptr<CalendarMonthRowModel>> m_rowModels;
    std::shared_ptr<QMEntryChangeHandler> m_handler;
    std::unique_ptr<QMEntryObserver> m_entryObserver;
    platform::ObserverToken m_criteriaObserver;
    std::shared_ptr<QM_PFBlockObserver> m_prefObserver;
    std::function<QDateTime()> m_now;
};

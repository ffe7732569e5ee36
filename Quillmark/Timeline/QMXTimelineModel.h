#pragma once
// The rows of the timeline over a window's filter: row i is flattened result
// index i (each section, a month or the pinned and recent sections, is one
// header row ahead of its entries). The model keeps its own copy of the
// rows so that a batch of the filter's changes, which arrives after the
// filter already holds the new results, is replayed one change after
// another as row removals, moves, insertions and data changes; only a
// change of the criteria resets it. Until the first change the copy is the
// filter's runs (a section's rows of IDs as one run), so opening a long
// list copies no item per row.
//
// After each change the entries around the changed rows get a data change
// too, because whether an entry shows its day mark depends on the entry
// above it.
//
// Main thread only.

#include "core/services/Lists/QMFetchedResultsChange.h"
#include "core/services/Lists/QMFetchedResultsRun.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>

class QMEntry;

// What a screen reader says for an entry's row: its plain title (no
// markdown, "Untitled Entry" when empty) and its date and time in the
// entry's zone, in the locale's long style.
QString QMXTimelineAccessibleRowName(QMEntry& entry);

class QMEntry;
class QMFilteredEntriesResultsController;

class QMXTimelineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        RowKindRole = Qt::UserRole + 1, // RowKind
        EntryRole, // QMEntry* as a pointer variant; none for a header
        DisplayDayRole, // bool: the entry starts a day and shows its date
        SectionTitleRole, // the header's title
    };
    enum RowKind { HeaderRow = 0, EntryRow = 1 };
    static constexpr int headerRowHeight = 38;
    static constexpr int entryRowHeight = 85;

    explicit QMXTimelineModel(std::shared_ptr<QMFilteredEntriesResultsController> filter, QObject* parent = nullptr);

    const std::shared_ptr<QMFilteredEntriesResultsController>& filter() const { return m_filter; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QMEntry* entryAtRow(int row) const;
    bool isHeaderRow(int row) const;
    // The row's height in pixels (what SizeHintRole answers), asked for
    // every row when the list lays out; 0 outside the rows.
    int rowHeight(int row) const;
    // The row of the entry; -1 when it is not listed.
    int rowOfEntry(QMEntry* entry) const;
    // Whether the entry at `row` shows its day mark: never when sorted by
    // edit date or for a pinned entry; else when it is the first of its
    // section or the entry above it is of another day.
    bool displayDayAtRow(int row) const;

    // Reads the filter's rows anew (a model reset): after a criteria change.
    void reload();
    // The filter read the rows after its first ones: with `firstRowsKept`
    // they are inserted below the rows listed (the list begins as before),
    // else the list is read anew.
    void filterReadRest(bool firstRowsKept);
    // Replays one batch of the filter's changes in order.
    // False when the batch was so large that the rows were read again
    // from the filter instead (the view's selection went with them).
    bool applyChanges(const QList<QMFetchedResultsChange>& changes);
    // More changes than this are read again rather than applied one by one.
    static constexpr qsizetype changesAppliedInTurn = 512;

    // Whether two entries lie on the same calendar day, each read in its own
    // time zone (the system's when it has none); false when either has no
    // date.
    static bool isFirstEntryInTheSameDayAsSecondEntry(QMEntry* first, QMEntry* second);
    // The calendar day of the entry's creation date in its own zone.
    static QDate dayOfEntry(QMEntry& entry);

signals:
    // An entry's content or date changed: views drop what they measured or
    // cached of it before the data change reaches them.
    void entryContentChanged(QMEntry* entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A row is the filter's item as it lists it (a section for a header).
    using Row = QMFetchedResultsItem;
    static Row rowFor(const QMFetchedResultsItem& item);
    void applyChange(const QMFetchedResultsChange& change, QList<int>& touched);
    void notifyNeighbours(const QList<int>& touched);
    // QMXTimelineModelRows.cpp: the rows, by run until expandRows().
    qsizetype rowTotal() const;
    Row rowAt(qsizetype row) const;
    bool headerAt(qsizetype row) const;
    // The run holding `row`, which must be one of the rows.
    qsizetype runOf(qsizetype row) const;
    void setRuns(QList<QMFetchedResultsRun> runs);
    // One row per item from here on, as changes are replayed on them.
    void expandRows();

    // The two row heights at the desktop's font and resolution, kept until
    // either changes: a layout asks for every row's.
    struct RowHeights {
        int header = 0;
        int entry = 0;
    };
    const RowHeights& rowHeights() const;
    void forgetRowHeights() const;

    std::shared_ptr<QMFilteredEntriesResultsController> m_filter;
    mutable std::optional<RowHeights> m_rowHeights;
    mutable QMetaObject::Connection m_screenResolution;
    QList<Row> m_rows; // the rows once expanded
    QList<QMFetchedResultsRun> m_runs; // else the rows by run
    QList<qsizetype> m_runStarts; // the first row of each run
    qsizetype m_runRows = 0;
    // The run last found: a layout asks for the rows in order.
    mutable qsizetype m_lastRun = 0;
};

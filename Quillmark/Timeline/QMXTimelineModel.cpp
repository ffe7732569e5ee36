// The timeline model: its own copy of the filter's rows, change batches replayed as row removals,
// moves, insertions and data changes.
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/Layout/QMXTextScale.h"

#include "core/foundation/Localization/QMLocalizedString.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTimeZone>

#include "QMXKit/Controls/InteractionTableView.h"
#include "QMXKit/Extensions/QMXEntryAccessibleDetails.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/services/Lists/QMFilteredEntriesResultsControllerMonthTitles.h"

#include <QSet>
#include <QSize>
#include <QTimeZone>

#include <algorithm>

namespace {

// Serves a view the rows of a filter's results and replays the filter's changes on a private copy
// of them. reload() takes the rows as runs; a batch small enough to replay has applyChanges()
// unroll these into m_rows, applyChange() edits that list between the matching begin and end
// calls, and notifyNeighbours() then has the day marks around the edited rows asked again. Reads
// go through rowTotal(), rowAt() and headerAt(), which serve both forms but check no range, so
// rowFound() comes first. Row heights are cached apart from the rows and dropped when the font,
// screen or resolution changes.
bool rowFound(qint64 row, qint64 count)
{
    return row >= 0 && row < count;
}

// A missing position becomes QMNotFound, so callers put the result through a range check before
// using it as a row.
qint64 flattened(const std::optional<QMResultPosition>& position)
{
    return position ? position->flattenedIndex() : QMNotFound;
}

} // namespace

// Reads the rows at once, so the model is filled when the constructor returns. The screen
// connection has this model as its context and ends with it, and Qt drops the event filter when
// the model is destroyed.
QMXTimelineModel::QMXTimelineModel(std::shared_ptr<QMFilteredEntriesResultsController> filter, QObject* parent)
    : QAbstractListModel(parent)
    , m_filter(std::move(filter))
{
    QMRegisterLongMonthDateTransformer();
    if (qGuiApp) {
        // The application hears of a new desktop font as an event of its own.
        qGuiApp->installEventFilter(this);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { forgetRowHeights(); });
    }
    reload();
}

// Only listens: the base class's answer is returned, so the event still reaches the application.
bool QMXTimelineModel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationFontChange)
        forgetRowHeights();
    return QAbstractListModel::eventFilter(watched, event);
}

// Computed on the first call after a drop. The primary screen is looked up at that moment, which
// ties the resolution signal to the screen in use when the heights were made.
const QMXTimelineModel::RowHeights& QMXTimelineModel::rowHeights() const
{
    if (!m_rowHeights) {
        m_rowHeights = RowHeights { QMXScaled(headerRowHeight), QMXScaled(entryRowHeight) };
        if (QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr)
            m_screenResolution
                = connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { forgetRowHeights(); });
    }
    return *m_rowHeights;
}

void QMXTimelineModel::forgetRowHeights() const
{
    m_rowHeights.reset();
    // The next rowHeights() connects again, perhaps to another screen. A connection left in place
    // would pile up with each drop and keep listening to the former screen.
    disconnect(m_screenResolution);
}

QMXTimelineModel::Row QMXTimelineModel::rowFor(const QMFetchedResultsItem& item)
{
    // Nothing of the entry is read, nor its object made, here: a
    // 100,000-row list would load every entry before its first screen.
    return item;
}

int QMXTimelineModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rowTotal());
}

// Null for a row outside the list and for one whose object is not an entry, as with a header;
// displayDayAtRow() relies on this.
QMEntry* QMXTimelineModel::entryAtRow(int row) const
{
    if (!rowFound(row, rowTotal()))
        return nullptr;
    return dynamic_cast<QMEntry*>(rowAt(row).object());
}

bool QMXTimelineModel::isHeaderRow(int row) const
{
    return rowFound(row, rowTotal()) && headerAt(row);
}

// Asks only whether the row is a header, so laying out a long list reads no entry.
int QMXTimelineModel::rowHeight(int row) const
{
    if (!rowFound(row, rowTotal()))
        return 0;
    return headerAt(row) ? rowHeights().header : rowHeights().entry;
}

int QMXTimelineModel::rowOfEntry(QMEntry* entry) const
{
    if (!entry || !m_filter)
        return -1;
    const auto position = m_filter->positionOfObject(QMFetchedResultsItem(entry));
    const qint64 row = flattened(position);
    // The filter's answer counts only when this model's row there holds the same entry; otherwise
    // the rows themselves are searched.
    if (rowFound(row, rowTotal()) && rowAt(row).holds(entry))
        return int(row);
    // While a batch is replayed the filter is ahead of the rows.
    for (qsizetype run = 0; run < m_runs.size(); ++run) {
        const QMFetchedResultsRun& r = m_runs.at(run);
        // A run with a row list is searched over its own part, and the hit is made relative to the
        // run: with firstRow 100, a hit at 103 gives 3, and a run starting at row 41 then gives
        // row 44. A run without a list is matched by its one item, at offset 0.
        const qsizetype at
            = r.rows ? r.rows->indexOf(entry, r.firstRow, r.count) - r.firstRow : (r.item.holds(entry) ? 0 : -1);
        if (at >= 0)
            return int(m_runStarts.at(run) + at);
    }
    // m_rows is filled only once the runs are gone, so at most one of the two loops has rows to
    // search.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).holds(entry))
            return i;
    }
    return -1;
}

// The zone decides the day: an entry made at 23:30 UTC on 3 May in a zone two hours ahead belongs
// to 4 May. An entry without a date gives an invalid day.
QDate QMXTimelineModel::dayOfEntry(QMEntry& entry)
{
    const QDateTime date = entry.creationDate();
    if (!date.isValid())
        return {};
    const QTimeZone zone = entry.timeZone();
    return (zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime()).date();
}

bool QMXTimelineModel::isFirstEntryInTheSameDayAsSecondEntry(QMEntry* first, QMEntry* second)
{
    if (!first || !second)
        return false;
    // Two invalid dates compare equal in Qt, so the validity tests below keep two undated entries
    // from passing for one day.
    const QDate a = dayOfEntry(*first);
    const QDate b = dayOfEntry(*second);
    // The whole day counts, month included: lists without month sections
    // (the Trash) put entries of different months next to each other.
    return a.isValid() && b.isValid() && a == b;
}

bool QMXTimelineModel::displayDayAtRow(int row) const
{
    QMEntry* entry = entryAtRow(row);
    if (!entry)
        return false;
    if (m_filter && m_filter->criteria() && m_filter->criteria()->sortBy() == 1)
        return false;
    if (entry->isPinnedValue())
        return false;
    // A header above, or no row at all, gives null and so a mark. With a header at row 0, entries
    // of 5 May at rows 1 and 2 and one of 4 May at row 3, rows 1 and 3 are marked.
    QMEntry* above = entryAtRow(row - 1);
    return !above || !isFirstEntryInTheSameDayAsSecondEntry(above, entry);
}

QString QMXTimelineAccessibleRowName(QMEntry& entry)
{
    QString title = entry.title().trimmed();
    // Heading marks go first, then the space behind them: "## Trip" is read as "Trip", and a title
    // of "#" alone ends up empty and takes the untitled text.
    while (title.startsWith(QLatin1Char('#')))
        title.remove(0, 1);
    title = title.trimmed();
    if (title.isEmpty())
        title = QMMainLocalizedString(
            QStringLiteral("Untitled Entry"), QStringLiteral("Screen reader name of an entry without text"));
    const QDateTime date = entry.creationDate();
    if (!date.isValid())
        return title;
    const QTimeZone zone = entry.timeZone();
    const QDateTime local = zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
    const QLocale locale;
    // One arg() call fills all places in a single pass; chained calls would also replace a "%2"
    // typed in the title.
    return QStringLiteral("%1, %2 %3")
        .arg(title, locale.toString(local.date(), QLocale::LongFormat),
            locale.toString(local.time(), QLocale::ShortFormat));
}

QVariant QMXTimelineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !rowFound(index.row(), rowTotal()))
        return {};
    const Row row = rowAt(index.row());
    const bool header = row.isSection();
    if (role == InteractionTableView::GroupRowRole)
        return header;
    switch (role) {
    case RowKindRole:
        return header ? HeaderRow : EntryRow;
    case EntryRole:
        // The variant holds a void pointer, so a reader must take it out as void* and cast it to
        // QMEntry*. It owns nothing.
        return header ? QVariant() : QVariant::fromValue(static_cast<void*>(entryAtRow(index.row())));
    case DisplayDayRole:
        // False for a header, since entryAtRow() finds no entry there.
        return displayDayAtRow(index.row());
    case SectionTitleRole:
        return header ? row.section()->entryFilter_localizedSectionTitle() : QVariant();
    case Qt::DisplayRole:
        if (header)
            return row.section()->entryFilter_localizedSectionTitle();
        if (QMEntry* entry = entryAtRow(index.row()))
            return entry->collapsedEntryText().left(200);
        return {};
    case Qt::AccessibleTextRole:
        // Screen readers get the plain title and the date, never markdown;
        // read only when asked, so laying out rows still reads no entry.
        if (header)
            return row.section()->entryFilter_localizedSectionTitle();
        if (QMEntry* entry = entryAtRow(index.row()))
            return QMXTimelineAccessibleRowName(*entry);
        return {};
    case Qt::AccessibleDescriptionRole:
        // What the row's marks and metadata line show: star, tags, journal.
        if (QMEntry* entry = header ? nullptr : entryAtRow(index.row()))
            return QMXEntryAccessibleDetails(*entry);
        return {};
    case Qt::SizeHintRole:
        return QSize(0, rowHeight(index.row()));
    default:
        return {};
    }
}

Qt::ItemFlags QMXTimelineModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Headers are neither selectable nor draggable, so those actions reach entries only.
    if (isHeaderRow(index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

void QMXTimelineModel::reload()
{
    // The reset makes views drop their indexes, so the rows can be swapped whole before it ends.
    // Without a filter the model becomes empty.
    beginResetModel();
    // By run: a long list's rows are not copied one by one.
    setRuns(m_filter ? m_filter->resultRunsWithSections(true) : QList<QMFetchedResultsRun>());
    endResetModel();
}

bool QMXTimelineModel::applyChanges(const QList<QMFetchedResultsChange>& changes)
{
    if (changes.isEmpty())
        return true;
    // Each change moves the rows after it: 30,000 entries back from the
    // Trash took seconds one by one, and the filter has them all already.
    if (changes.size() > changesAppliedInTurn) {
        // A batch of exactly 512 changes is still replayed; 513 come here.
        reload();
        return false;
    }
    // The rows as they were before the batch, one by one.
    expandRows();
    // Rows whose surroundings changed, in the numbering of the moment. Each later change renumbers
    // those already listed, so the day marks can be asked once, after the last change.
    QList<int> touched;
    for (const QMFetchedResultsChange& change : changes)
        applyChange(change, touched);
    notifyNeighbours(touched);
    return true;
}

// Positions count in the rows as the earlier changes left them, so the order of the batch matters.
// A change whose position is missing or out of range is skipped before it sends any signal.
void QMXTimelineModel::applyChange(const QMFetchedResultsChange& change, QList<int>& touched)
{
    const qint64 count = m_rows.size();
    // Rows recorded before this change shift with it.
    const auto shift = [&touched](int at, int by) {
        for (int& row : touched) {
            if (row >= at)
                row += by;
        }
    };
    switch (change.type) {
    case QMFetchedResultsChangeInsert: {
        const qint64 to = flattened(change.toPosition);
        // A position equal to count is allowed and appends the row.
        if (to < 0 || to > count)
            return;
        beginInsertRows({}, int(to), int(to));
        m_rows.insert(to, rowFor(change.object));
        // Shift first, record after: with row 3 listed, an insert at 2 turns it into 4 and then
        // adds 2. The other way round, the new row would be listed as 3.
        shift(int(to), 1);
        endInsertRows();
        touched << int(to);
        return;
    }
    case QMFetchedResultsChangeDelete: {
        const qint64 from = flattened(change.fromPosition);
        if (!rowFound(from, count))
            return;
        // Sent before the removal, while the item in m_rows can still name the entry.
        if (auto* entry = dynamic_cast<QMEntry*>(m_rows.at(from).object()))
            emit entryContentChanged(entry);
        beginRemoveRows({}, int(from), int(from));
        m_rows.removeAt(from);
        // The removed row has no number any more and leaves the list; rows below it move up, 5
        // becoming 4 when 4 is removed.
        touched.removeAll(int(from));
        shift(int(from) + 1, -1);
        endRemoveRows();
        // The rows that were its neighbours are now next to each other.
        if (from > 0)
            touched << int(from) - 1;
        if (from < m_rows.size())
            touched << int(from);
        return;
    }
    case QMFetchedResultsChangeMove: {
        const qint64 from = flattened(change.fromPosition);
        const qint64 to = flattened(change.toPosition);
        if (!rowFound(from, count) || !rowFound(to, count))
            return;
        if (auto* entry = dynamic_cast<QMEntry*>(change.object.object()))
            emit entryContentChanged(entry);
        // The neighbours at the old place are recorded in the numbering before the move, so the
        // loop below renumbers them with the rest.
        if (from > 0)
            touched << int(from) - 1;
        if (from + 1 < count)
            touched << int(from) + 1;
        // A move onto its own row only refreshes the item; Qt's beginMoveRows() refuses such a
        // move.
        if (from != to) {
            // Qt wants the row to land in front of, counted before the source is taken out, while
            // QList::move() wants the final index: from 2 to 5 the target is 6, from 5 to 2 it is
            // 2.
            beginMoveRows({}, int(from), int(from), {}, int(to > from ? to + 1 : to));
            m_rows.move(from, to);
            for (int& row : touched) {
                // Moving 2 to 5 turns 2 into 5 and 3, 4, 5 into 2, 3, 4; moving 5 to 2 turns 5
                // into 2 and 2, 3, 4 into 3, 4, 5.
                if (row == from)
                    row = int(to);
                else if (from < to && row > from && row <= to)
                    --row;
                else if (to < from && row >= to && row < from)
                    ++row;
            }
            endMoveRows();
        }
        // A change without an object keeps the item just moved.
        m_rows[to] = rowFor(change.object.isNull() ? m_rows.at(to) : change.object);
        const QModelIndex moved = index(int(to));
        emit dataChanged(moved, moved);
        touched << int(to);
        return;
    }
    case QMFetchedResultsChangeUpdate: {
        const qint64 from = flattened(change.fromPosition);
        if (!rowFound(from, count))
            return;
        // Read from the old item, before the change's object replaces it.
        auto* entry = dynamic_cast<QMEntry*>(m_rows.at(from).object());
        if (entry)
            emit entryContentChanged(entry);
        if (!change.object.isNull())
            m_rows[from] = change.object;
        m_rows[from] = rowFor(m_rows.at(from));
        const QModelIndex updated = index(int(from));
        emit dataChanged(updated, updated);
        // The date may have changed within its section: the neighbours'
        // day marks are asked again (cheaper than keeping every date).
        touched << int(from);
        return;
    }
    }
}

// Each touched row brings in the rows above and below it, and consecutive rows go out as one
// signal: 4 and 5 give a single change of 3 to 6. Numbers outside the list are dropped.
void QMXTimelineModel::notifyNeighbours(const QList<int>& touched)
{
    QList<int> rows;
    for (int row : touched) {
        rows << row - 1 << row << row + 1;
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const QList<int> roles { DisplayDayRole };
    int start = -1;
    // With -1 here, row 0 would pass for the continuation of a span and start would stay unset.
    int previous = -2;
    const auto flush = [&] {
        if (start >= 0)
            emit dataChanged(index(start), index(previous), roles);
    };
    for (int row : rows) {
        if (!rowFound(row, m_rows.size()))
            continue;
        if (row != previous + 1) {
            flush();
            start = row;
        }
        previous = row;
    }
    // The last span has no gap after it to send it.
    flush();
}

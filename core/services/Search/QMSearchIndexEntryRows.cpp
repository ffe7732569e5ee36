// Finding the row of one entry by its identifier, exactly, and every
// entry's modification date.

#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexStatement.h"

namespace {

// entryRows() reads these columns by position into EntryRow, so their order here must match the
// append there.
constexpr const char* kSearchEntryRowsSQL
    = "SELECT id, modified_date, text_digest, address FROM entry_rows WHERE entry_id = ?";
constexpr const char* kSearchEntryDatesSQL = "SELECT entry_id, modified_date FROM entry_rows";

} // namespace

// The index on entry_id is not unique, so several rows may come back. An unknown identifier gives
// an empty list, not an error; a failed step discards the rows gathered so far.
QMResult<QList<QMSearchIndex::EntryRow>> QMSearchIndex::entryRows(const QString& entryID)
{
    QMError error;
    QMSearchIndexStatement find(statement(kSearchEntryRowsSQL, &error));
    if (!find)
        return error;
    if (!find->bind(1, entryID).ok())
        return lastError(entryID);
    QList<EntryRow> rows;
    for (;;) {
        QMResult<bool> row = find->step();
        if (!row)
            return row.error();
        if (!*row)
            return rows;
        rows.append({ find->columnInt64(0), find->column(1), find->column(2), find->column(3) });
    }
}

QMResult<QHash<QString, QVariant>> QMSearchIndex::entryModificationDates()
{
    QMError error;
    QMSearchIndexStatement all(statement(kSearchEntryDatesSQL, &error));
    if (!all)
        return error;
    // Keyed by identifier: where two rows share one, the row stepped later replaces the earlier
    // date.
    QHash<QString, QVariant> dates;
    for (;;) {
        QMResult<bool> row = all->step();
        if (!row)
            return row.error();
        if (!*row)
            return dates;
        const QVariant date = all->column(1);
        // A NULL date still gets a key, with an invalid QVariant, so contains() tells an undated
        // entry from an absent one. Other dates become doubles: a stored integer 5 is returned as
        // 5.0.
        dates.insert(all->column(0).toString(), date.isNull() ? QVariant() : QVariant(date.toDouble()));
    }
}

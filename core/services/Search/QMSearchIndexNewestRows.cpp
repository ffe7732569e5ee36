// Listing the index's newest entry rows by the entries' dates, without the term lists.
#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexStatement.h"

namespace {

// The order of kSearchNewestUUIDsSQL, so a match found here stands where
// the whole read lists it.
constexpr const char* kSearchNewestRowsSQL
    = "SELECT entry_id, text_digest, address FROM entry_rows ORDER BY entry_date DESC, id LIMIT ?";
constexpr const char* kSearchUndatedRowSQL = "SELECT EXISTS(SELECT 1 FROM entry_rows WHERE entry_date IS NULL)";

} // namespace

QMSearchIndex::NewestRows QMSearchIndex::newestRows(qsizetype limit)
{
    Q_ASSERT_X(m_db, "newestRows", "Search Index has NOT been opened.");
    NewestRows newest;
    // Taken as undated when it cannot be read: such rows are not listed in
    // this order.
    newest.undated = true;
    {
        QMSearchIndexStatement undated(statement(kSearchUndatedRowSQL, nullptr));
        if (!undated)
            return newest;
        const QMResult<bool> row = undated->step();
        if (!row.ok() || !*row)
            return newest;
        newest.undated = undated->columnInt64(0) != 0;
    }
    QMSearchIndexStatement query(statement(kSearchNewestRowsSQL, nullptr));
    if (!query || !query->bind(1, QVariant(qint64(limit))).ok())
        return newest;
    for (QMResult<bool> row = query->step(); row.ok() && *row; row = query->step())
        newest.rows.append({ query->columnText(0), query->column(1), query->column(2) });
    return newest;
}

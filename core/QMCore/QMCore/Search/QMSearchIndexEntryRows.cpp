// Finding the row of one entry by its identifier, exactly.

#include "QMCore/Search/QMSearchIndex.h"
#include "QMCore/Search/QMSearchIndexStatement.h"
#include "QMCore/Search/QMSearchTokenizer.h"

namespace {

// The full-text index narrows the candidates; the comparison keeps only the
// identifier itself.
constexpr const char* kSearchEntryRowsSQL
    = "SELECT rowid, modified_date FROM entries WHERE entry_id MATCH ? AND entry_id = ?";
// For identifiers without a token, which no match expression finds: every
// row is read.
constexpr const char* kSearchEntryRowsScanSQL = "SELECT rowid, modified_date FROM entries WHERE entry_id = ?";

// The identifier as one quoted phrase, so that words such as OR or NOT and
// characters such as "-" or "(" in it are never read as query syntax.
QString searchIdentifierPhrase(const QString& entryID)
{
    QString words = entryID;
    words.replace(QLatin1Char('"'), QLatin1Char(' '));
    return QLatin1Char('"') + words + QLatin1Char('"');
}

} // namespace

QMResult<QList<QMSearchIndex::EntryRow>> QMSearchIndex::entryRows(const QString& entryID)
{
    const QString phrase = searchIdentifierPhrase(entryID);
    const bool matchable = QMSearchTextHasTokens(phrase);
    QMError error;
    QMSearchIndexStatement find(statement(matchable ? kSearchEntryRowsSQL : kSearchEntryRowsScanSQL, &error));
    if (!find)
        return error;
    const QMStatus bound = matchable ? find->bindAll({ phrase, entryID }) : find->bind(1, entryID);
    if (!bound.ok())
        return lastError(entryID);
    QList<EntryRow> rows;
    for (;;) {
        QMResult<bool> row = find->step();
        if (!row)
            return row.error();
        if (!*row)
            return rows;
        rows.append({ find->columnInt64(0), find->column(1) });
    }
}

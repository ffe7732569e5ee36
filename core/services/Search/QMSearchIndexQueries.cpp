// Searching the index: entry identifiers, entries with snippets, metadata
// rows and the snippet of one entry. The search string is always bound as
// the match expression, never pasted into SQL.

#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexStatement.h"
#include "core/services/Search/QMSearchTokenizer.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/objectstore/sql/SQLiteConnection.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Identifiers come from the rows by their id: read through the full-text
// table they would unpack every hit's text. The results read the text for
// their snippets anyway, and the identifier and date with it.
constexpr const char* kSearchUUIDsSQL
    = "SELECT entry_id FROM entry_rows WHERE id IN (SELECT docid FROM entries WHERE text MATCH ? OR entry_id MATCH ? "
      "OR address MATCH ?) ;";
constexpr const char* kSearchShortResultsSQL
    = "SELECT entry_id, snippet(entries, '<_fts_match_>', '</_fts_match_>', '…') FROM entries WHERE text MATCH ? "
      "ORDER BY modified_date DESC";
constexpr const char* kSearchResultsSQL
    = "SELECT entry_id, snippet(entries, '<_fts_match_>', '</_fts_match_>', '…') FROM entries WHERE text MATCH ? "
      "OR entry_id MATCH ? ORDER BY modified_date DESC";
constexpr const char* kSearchMetadataSQL = "SELECT data, type FROM metadata WHERE data MATCH ?;";
constexpr const char* kSearchSnippetSQL
    = "SELECT snippet(entries, '<_fts_match_>', '</_fts_match_>', '…', -1, ?) FROM entries WHERE rowid = ? AND "
      "text MATCH ?;";
// The rows are kept to the wanted ones while the matches are walked once
// ("+" keeps the docid test out of the full-text lookup, which would walk
// them again for every row).
constexpr const char* kSearchSnippetsSQL
    = "SELECT entry_id, snippet(entries, '<_fts_match_>', '</_fts_match_>', '…', -1, ?) FROM entries WHERE text "
      "MATCH ? AND +docid IN (SELECT id FROM entry_rows WHERE entry_id IN (SELECT value FROM json_each(?)));";

// Shorter search strings are not matched against entry identifiers.
constexpr qsizetype kSearchIdentifierMinimumLength = 5;

// A snippet as text without markers and the ranges of its matched runs.
QMSearchSnippet plainSnippet(const QString& snippet)
{
    const platform::AttributedString highlighted = QMSearchIndex::snippetFromResult(snippet);
    QMSearchSnippet plain;
    highlighted.enumerateAttribute(QMSearchHighlightAttributeName, platform::TextRange(0, highlighted.length()),
        platform::EnumerationOptions::Forward, [&](const QVariant& value, platform::TextRange range, bool&) {
            if (value.toBool())
                plain.highlights.append(range);
        });
    plain.text = highlighted.string();
    return plain;
}

} // namespace

QStringList QMSearchIndex::uuidsForSearchString(const QString& searchString)
{
    Q_ASSERT_X(!searchString.isNull(), "uuidsForSearchString", "Invalid parameter not satisfying: searchString");
    Q_ASSERT_X(m_db, "uuidsForSearchString", "Search Index has NOT been opened.");
    QStringList uuids;
    QMSearchIndexStatement query(statement(kSearchUUIDsSQL, nullptr));
    if (!query || !query->bindAll({ searchString, searchString, searchString })) {
        m_indexHadError = true;
        return uuids;
    }
    // A match expression SQLite refuses fails on the first step: the list
    // ends there.
    for (QMResult<bool> row = query->step(); row.ok() && *row; row = query->step())
        uuids.append(query->columnText(0));
    return uuids;
}

QList<QMSearchResult> QMSearchIndex::resultsForSearchString(const QString& searchString)
{
    Q_ASSERT_X(!searchString.isNull(), "resultsForSearchString", "Invalid parameter not satisfying: searchString");
    Q_ASSERT_X(m_db, "resultsForSearchString", "Search Index has NOT been opened.");
    QList<QMSearchResult> results;
    const bool withIdentifier = searchString.size() >= kSearchIdentifierMinimumLength;
    QMSearchIndexStatement query(statement(withIdentifier ? kSearchResultsSQL : kSearchShortResultsSQL, nullptr));
    const bool bound = query
        && (withIdentifier ? query->bindAll({ searchString, searchString }) : query->bind(1, searchString)).ok();
    if (!bound) {
        m_indexHadError = true;
        return results;
    }
    const QMSearchTokenPlacesScope snippetsOnly;
    for (QMResult<bool> row = query->step(); row.ok() && *row; row = query->step())
        results.append({ query->columnText(0), snippetFromResult(query->columnText(1)) });
    return results;
}

QList<QMSearchMetadataResult> QMSearchIndex::metadataForSearchString(const QString& searchString)
{
    Q_ASSERT_X(!searchString.isNull(), "metadataForSearchString", "Invalid parameter not satisfying: searchString");
    QList<QMSearchMetadataResult> results;
    QMSearchIndexStatement query(statement(kSearchMetadataSQL, nullptr));
    if (!query || !query->bind(1, searchString))
        return results;
    for (QMResult<bool> row = query->step(); row.ok() && *row; row = query->step())
        results.append({ query->columnText(0), query->columnText(1) });
    return results;
}

QString QMSearchIndex::snippetForEntryID(
    const QString& entryID, const QString& searchString, QList<platform::TextRange>* highlightRanges, int snippetLength)
{
    Q_ASSERT_X(!entryID.isNull(), "snippetForEntryID", "Invalid parameter not satisfying: entryID");
    Q_ASSERT_X(!searchString.isNull(), "snippetForEntryID", "Invalid parameter not satisfying: searchString");
    // 0 is no row: an entry that is not indexed has no snippet.
    const QMResult<QList<EntryRow>> rows = entryRows(entryID);
    const qint64 rowID = rows.ok() && !rows->isEmpty() ? rows->first().rowID : 0;
    QString snippet;
    {
        QMSearchIndexStatement query(statement(kSearchSnippetSQL, nullptr));
        if (query && query->bindAll({ QString::number(snippetLength), rowID, searchString })) {
            const QMSearchTokenPlacesScope snippetOnly;
            QMResult<bool> row = query->step();
            if (row.ok() && *row)
                snippet = query->columnText(0);
        }
    }
    QMSearchSnippet plain = plainSnippet(snippet.isEmpty() ? QString() : snippet);
    if (highlightRanges)
        *highlightRanges = std::move(plain.highlights);
    return plain.text;
}

QHash<QString, QMSearchSnippet> QMSearchIndex::snippetsForEntryIDs(
    const QStringList& entryIDs, const QString& searchString, int snippetLength)
{
    Q_ASSERT_X(!searchString.isNull(), "snippetsForEntryIDs", "Invalid parameter not satisfying: searchString");
    QHash<QString, QMSearchSnippet> snippets;
    if (entryIDs.isEmpty())
        return snippets;
    const QString wanted
        = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(entryIDs)).toJson(QJsonDocument::Compact));
    QMSearchIndexStatement query(statement(kSearchSnippetsSQL, nullptr));
    if (!query || !query->bindAll({ QString::number(snippetLength), searchString, wanted }))
        return snippets;
    const QMSearchTokenPlacesScope snippetsOnly;
    for (QMResult<bool> row = query->step(); row.ok() && *row; row = query->step()) {
        // The lowest row of an identifier stored twice, as for one entry.
        const QString entryID = query->columnText(0);
        if (!snippets.contains(entryID))
            snippets.insert(entryID, plainSnippet(query->columnText(1)));
    }
    return snippets;
}

// Searching the index: entry identifiers, entries with snippets, metadata
// rows and the snippet of one entry. The search string is always bound as
// the match expression, never pasted into SQL.

#include "core/services/Search/QMSearchIndex.h"
#include "core/services/Search/QMSearchIndexStatement.h"
#include "core/services/Search/QMSearchTermMatcher.h"
#include "core/services/Search/QMSearchIndexedText.h"
#include "core/services/Search/QMSearchTokenizer.h"

#include "core/foundation/Logging/QMLog.h"

#include "platform/objectstore/sql/SQLiteConnection.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <sqlite3.h>

namespace {

// Identifiers come from the live rows by their id: a retired row's words
// still in the term lists find no row.
constexpr const char* kSearchUUIDsSQL
    = "SELECT entry_id FROM entry_rows WHERE id IN (SELECT docid FROM entries WHERE text MATCH ? OR entry_id MATCH ? "
      "OR address MATCH ?) ;";
// NULL dates sort last in a descending order.
constexpr const char* kSearchNewestUUIDsSQL
    = "SELECT entry_id, entry_date IS NULL FROM entry_rows WHERE id IN (SELECT docid FROM entries WHERE text MATCH ? "
      "OR entry_id MATCH ? OR address MATCH ?) ORDER BY entry_date DESC, id;";
// Instructions between two checks whether a read is still wanted: the
// term lists are read in C between the few instructions that fetch their
// blocks.
constexpr int kSearchStopCheckInstructions = 100;
constexpr const char* kSearchShortResultsSQL
    = "SELECT entry_id FROM entry_rows WHERE id IN (SELECT docid FROM entries WHERE text MATCH ?) "
      "ORDER BY modified_date DESC";
constexpr const char* kSearchResultsSQL
    = "SELECT entry_id FROM entry_rows WHERE id IN (SELECT docid FROM entries WHERE text MATCH ? OR entry_id MATCH ?) "
      "ORDER BY modified_date DESC";
constexpr const char* kSearchMetadataSQL = "SELECT data, type FROM metadata WHERE data MATCH ?;";
constexpr const char* kSearchExcerptRowsSQL
    = "SELECT id, entry_id, address, modified_date, text_digest FROM entry_rows WHERE entry_id IN "
      "(SELECT value FROM json_each(?)) ORDER BY id";
// The rows are kept to the wanted ones while the matches are walked once
// ("+" keeps the docid test out of the full-text lookup, which would walk
// them again for every row); their texts are the ones lent.
constexpr const char* kSearchSnippetsSQL
    = "SELECT docid, snippet(entries, '<_fts_match_>', '</_fts_match_>', '…', -1, ?) FROM entries WHERE text "
      "MATCH ? AND +docid IN (SELECT value FROM json_each(?));";
constexpr const char* kSearchIdentifierSnippetsSQL
    = "SELECT docid, snippet(entries, '<_fts_match_>', '</_fts_match_>', '…', -1, ?) FROM entries WHERE (text "
      "MATCH ? OR entry_id MATCH ?) AND +docid IN (SELECT value FROM json_each(?));";
// A scratch table of the same columns for texts the term lists do not hold
// (changed since they were written): FTS picks the same fragment of a text
// whatever else its table holds.
constexpr const char* kSearchScratchTableSQL
    = "CREATE VIRTUAL TABLE IF NOT EXISTS temp.excerpt_texts USING fts4(text, entry_id, address, modified_date, "
      "tokenize=%s, matchinfo=fts3, notindexed=modified_date);";
constexpr const char* kSearchScratchInsertSQL
    = "INSERT INTO temp.excerpt_texts(docid, text, entry_id, address, modified_date) VALUES(?, ?, ?, ?, ?)";
constexpr const char* kSearchScratchSnippetsSQL
    = "SELECT docid, snippet(excerpt_texts, '<_fts_match_>', '</_fts_match_>', '…', -1, ?) FROM temp.excerpt_texts "
      "WHERE text MATCH ?;";
constexpr const char* kSearchScratchIdentifierSnippetsSQL
    = "SELECT docid, snippet(excerpt_texts, '<_fts_match_>', '</_fts_match_>', '…', -1, ?) FROM temp.excerpt_texts "
      "WHERE text MATCH ? OR entry_id MATCH ?;";

// Shorter search strings are not matched against entry identifiers.
constexpr qsizetype kSearchIdentifierMinimumLength = 5;
// Rows excerpted at a time when the results ask for every match's.
constexpr qsizetype kSearchResultExcerptBatch = 200;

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

QString jsonArrayOf(const QStringList& values)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}

QString jsonArrayOf(const QList<qint64>& values)
{
    QJsonArray array;
    for (const qint64 value : values)
        array.append(value);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool runQuerySQL(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// While it lives, SQLite asks `stop` every kSearchStopCheckInstructions
// instructions and interrupts the statement running on `db` once it says
// so; a prefix of one letter reads every term list under it before its
// first row.
class QMSearchReadStop {
public:
    QMSearchReadStop(sqlite3* db, const std::function<bool()>& stop, qint64& ticks)
        : m_db(db)
        , m_stop(stop)
        , m_ticks(ticks)
    {
        sqlite3_progress_handler(m_db, kSearchStopCheckInstructions, &QMSearchReadStop::tick, this);
    }
    ~QMSearchReadStop() { sqlite3_progress_handler(m_db, 0, nullptr, nullptr); }
    QMSearchReadStop(const QMSearchReadStop&) = delete;
    QMSearchReadStop& operator=(const QMSearchReadStop&) = delete;

    bool stopped()
    {
        m_stopped = m_stopped || (m_stop && m_stop());
        return m_stopped;
    }

private:
    static int tick(void* self)
    {
        auto* read = static_cast<QMSearchReadStop*>(self);
        ++read->m_ticks;
        return read->stopped() ? 1 : 0;
    }

    sqlite3* m_db;
    const std::function<bool()>& m_stop;
    qint64& m_ticks;
    bool m_stopped = false;
};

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

QMSearchIndex::NewestFirst QMSearchIndex::entryIDsNewestFirst(
    const QString& searchString, const std::function<bool()>& stop)
{
    Q_ASSERT_X(!searchString.isNull(), "entryIDsNewestFirst", "Invalid parameter not satisfying: searchString");
    Q_ASSERT_X(m_db, "entryIDsNewestFirst", "Search Index has NOT been opened.");
    NewestFirst found;
    QMSearchIndexStatement query(statement(kSearchNewestUUIDsSQL, nullptr));
    if (!query || !query->bindAll({ searchString, searchString, searchString })) {
        m_indexHadError = true;
        return found;
    }
    QMSearchReadStop read(m_db->handle(), stop, m_readCounts.ticks);
    // Interrupted, the step fails as a refused match expression does: the
    // list ends there.
    for (QMResult<bool> row = query->step(); row.ok() && *row; row = query->step()) {
        ++m_readCounts.rows;
        found.entryIDs.append(query->columnText(0));
        found.undated = found.undated || query->columnInt64(1) != 0;
        if (read.stopped())
            break;
    }
    found.stopped = read.stopped();
    return found;
}

QList<QMSearchResult> QMSearchIndex::resultsForSearchString(
    const QString& searchString, const QMSearchEntryTextSource& texts)
{
    Q_ASSERT_X(!searchString.isNull(), "resultsForSearchString", "Invalid parameter not satisfying: searchString");
    Q_ASSERT_X(m_db, "resultsForSearchString", "Search Index has NOT been opened.");
    QList<QMSearchResult> results;
    const bool withIdentifier = searchString.size() >= kSearchIdentifierMinimumLength;
    QStringList found;
    {
        QMSearchIndexStatement query(statement(withIdentifier ? kSearchResultsSQL : kSearchShortResultsSQL, nullptr));
        const bool bound = query
            && (withIdentifier ? query->bindAll({ searchString, searchString }) : query->bind(1, searchString)).ok();
        if (!bound) {
            m_indexHadError = true;
            return results;
        }
        for (QMResult<bool> row = query->step(); row.ok() && *row; row = query->step())
            found.append(query->columnText(0));
    }
    results.reserve(found.size());
    for (qsizetype start = 0; start < found.size(); start += kSearchResultExcerptBatch) {
        const QStringList batch = found.mid(start, kSearchResultExcerptBatch);
        const QHash<QString, QString> snippets
            = rawSnippets(excerptRows(texts ? texts(batch) : QMSearchEntryTexts()), searchString, -15, withIdentifier);
        for (const QString& entryID : batch) {
            const auto snippet = snippets.constFind(entryID);
            results.append({ entryID,
                snippet == snippets.constEnd() ? platform::AttributedString() : snippetFromResult(*snippet) });
        }
    }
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

QString QMSearchIndex::snippetForEntryID(const QString& entryID, const QString& entryText, const QString& searchString,
    QList<platform::TextRange>* highlightRanges, int snippetLength)
{
    Q_ASSERT_X(!entryID.isNull(), "snippetForEntryID", "Invalid parameter not satisfying: entryID");
    Q_ASSERT_X(!searchString.isNull(), "snippetForEntryID", "Invalid parameter not satisfying: searchString");
    const QHash<QString, QMSearchSnippet> snippets
        = snippetsForEntryIDs({ { entryID, entryText } }, searchString, snippetLength);
    QMSearchSnippet plain = snippets.value(entryID);
    if (highlightRanges)
        *highlightRanges = std::move(plain.highlights);
    return plain.text;
}

QHash<QString, QMSearchSnippet> QMSearchIndex::snippetsForEntryIDs(
    const QMSearchEntryTexts& entryTexts, const QString& searchString, int snippetLength)
{
    Q_ASSERT_X(!searchString.isNull(), "snippetsForEntryIDs", "Invalid parameter not satisfying: searchString");
    QHash<QString, QMSearchSnippet> snippets;
    if (entryTexts.isEmpty() || !m_db)
        return snippets;
    const QHash<QString, QString> raw = rawSnippets(excerptRows(entryTexts), searchString, snippetLength, false);
    for (auto it = raw.cbegin(); it != raw.cend(); ++it)
        snippets.insert(it.key(), plainSnippet(*it));
    return snippets;
}

QList<QMSearchIndex::ExcerptRow> QMSearchIndex::excerptRows(const QMSearchEntryTexts& texts)
{
    QList<ExcerptRow> rows;
    if (texts.isEmpty())
        return rows;
    QMSearchIndexStatement query(statement(kSearchExcerptRowsSQL, nullptr));
    if (!query || !query->bind(1, jsonArrayOf(texts.keys())).ok())
        return rows;
    for (QMResult<bool> row = query->step(); row.ok() && *row; row = query->step()) {
        ExcerptRow excerpt;
        excerpt.rowID = query->columnInt64(0);
        excerpt.entryID = query->columnText(1);
        excerpt.address = query->column(2);
        excerpt.modifiedDate = query->column(3);
        excerpt.textDigest = query->column(4);
        excerpt.text = texts.value(excerpt.entryID);
        rows.append(std::move(excerpt));
    }
    return rows;
}

QHash<QString, QString> QMSearchIndex::rawSnippets(
    const QList<ExcerptRow>& rows, const QString& searchString, int snippetLength, bool withIdentifiers)
{
    QHash<QString, QString> snippets;
    if (rows.isEmpty())
        return snippets;
    QMSearchLentTexts lent;
    QList<qint64> indexed;
    QList<const ExcerptRow*> changed;
    // For a page of rows, a prefix of a letter or two would merge the term
    // lists of most words: their texts go to the scratch table instead.
    const std::optional<QMSearchTermMatcher> terms = QMSearchTermMatcher::forSearchString(searchString);
    const bool rowsApart = terms && terms->hasPrefixOfAtMost(QMSearchShortPrefixLetters);
    for (const ExcerptRow& row : rows) {
        QByteArray utf8 = row.text.toUtf8();
        if (!rowsApart && !row.textDigest.isNull() && QMSearchTextDigest(utf8) == row.textDigest.toLongLong()) {
            lent.lend(row.rowID, std::move(utf8));
            indexed.append(row.rowID);
        } else {
            changed.append(&row);
        }
    }
    const QString length = QString::number(snippetLength);
    const QMSearchTokenPlacesScope snippetsOnly;
    QHash<qint64, QString> byRow;
    const auto take = [&](platform::SQLiteStatement& query) {
        for (QMResult<bool> row = query.step(); row.ok() && *row; row = query.step())
            byRow.insert(query.columnInt64(0), query.columnText(1));
    };
    // The lowest row of an identifier stored twice, as for one entry.
    const auto byIdentifier = [&] {
        for (const ExcerptRow& row : rows) {
            const auto snippet = byRow.constFind(row.rowID);
            if (snippet != byRow.constEnd() && !snippets.contains(row.entryID))
                snippets.insert(row.entryID, *snippet);
        }
        return snippets;
    };
    if (!indexed.isEmpty()) {
        QMSearchIndexStatement query(
            statement(withIdentifiers ? kSearchIdentifierSnippetsSQL : kSearchSnippetsSQL, nullptr));
        const QVariantList values = withIdentifiers
            ? QVariantList { length, searchString, searchString, jsonArrayOf(indexed) }
            : QVariantList { length, searchString, jsonArrayOf(indexed) };
        if (query && query->bindAll(values))
            take(*query);
    }
    if (changed.isEmpty())
        return byIdentifier();
    sqlite3* db = m_db->handle();
    char* scratch = sqlite3_mprintf(kSearchScratchTableSQL, QMSQLiteTokenizerName);
    const bool made = scratch && runQuerySQL(db, scratch);
    sqlite3_free(scratch);
    // The scratch rows go with the savepoint; FTS reads them from memory.
    if (!made || !runQuerySQL(db, "SAVEPOINT search_excerpts"))
        return byIdentifier();
    bool filled = true;
    for (const ExcerptRow* row : changed) {
        QMSearchIndexStatement insert(statement(kSearchScratchInsertSQL, nullptr));
        filled = filled && insert
            && insert->bindAll({ row->rowID, row->text, row->entryID, row->address, row->modifiedDate })
            && insert->step().ok();
    }
    if (filled) {
        QMSearchIndexStatement query(
            statement(withIdentifiers ? kSearchScratchIdentifierSnippetsSQL : kSearchScratchSnippetsSQL, nullptr));
        const QVariantList values = withIdentifiers ? QVariantList { length, searchString, searchString }
                                                    : QVariantList { length, searchString };
        if (query && query->bindAll(values))
            take(*query);
    }
    runQuerySQL(db, "ROLLBACK TO search_excerpts");
    runQuerySQL(db, "RELEASE search_excerpts");
    return byIdentifier();
}

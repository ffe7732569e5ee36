// The object-store benchmarks' set-up: the model, the deterministic data set, the cached store
// files and the hand-written SQLite side.
#include "ObjectStoreBenchSupport.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/model/ModelFile.h"
#include "platform/objectstore/model/RelationshipDescription.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifndef QM_BENCH_CACHE_DIR
// Without a build setting, the cache folder is created under the working directory of whoever
// starts the benchmark.
#define QM_BENCH_CACHE_DIR "."
#endif

namespace objectstorebench {

using namespace platform;

namespace {

// Raise when the generated rows change, so cached files are rebuilt.
constexpr int dataVersion = 1;

// Entity and property names here reappear as upper-case names in the SQL below (ZENTRY,
// ZMARKDOWNTEXT), so a rename must be made in both places. The model's version hash is part of the
// cached file's name.
const char* const modelJSON = R"({
  "format": 1,
  "name": "ObjectStoreBench",
  "entities": [
    { "name": "Journal",
      "attributes": [ { "name": "name", "type": "string" } ],
      "relationships": [
        { "name": "entries", "destination": "Entry", "inverse": "journal", "toMany": true, "deleteRule": "cascade" } ] },
    { "name": "Entry",
      "attributes": [
        { "name": "uuid", "type": "string" },
        { "name": "creationDate", "type": "date", "indexed": true },
        { "name": "markdownText", "type": "string" },
        { "name": "starred", "type": "boolean", "default": false } ],
      "relationships": [
        { "name": "journal", "destination": "Journal", "inverse": "entries" },
        { "name": "tags", "destination": "Tag", "inverse": "entries", "toMany": true } ] },
    { "name": "Tag",
      "attributes": [ { "name": "name", "type": "string" } ],
      "relationships": [
        { "name": "entries", "destination": "Entry", "inverse": "tags", "toMany": true } ] }
  ]
})";

// Ends the process, so callers carry on without checking for failure. As abort() skips static
// destructors, the scratch directory is left behind when this runs.
[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "object-store bench: %s\n", qPrintable(what));
    std::abort();
}

// A small deterministic generator (splitmix64) so every run and both sides
// see the same rows.
quint64 mix(quint64 x)
{
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Chains mix() from the seed: the state modulo the 24 words picks the word, and its upper half
// picks the separator, a newline about one time in eleven. The loop stops once the text has 500
// characters. The longest word has 8, plus a separator, so the result is at most 508 long and fits
// the reserved 520.
QString loremText(quint64 seed)
{
    static const char* const words[] = { "journal", "morning", "coffee", "walked", "the", "river", "and", "thought",
        "about", "light", "rain", "letters", "quiet", "garden", "train", "window", "friend", "music", "remember",
        "today", "##", "- [ ]", "**bold**", "notes" };
    constexpr int wordCount = sizeof(words) / sizeof(words[0]);
    QString text;
    text.reserve(520);
    quint64 state = seed;
    while (text.size() < 500) {
        state = mix(state);
        text += QLatin1String(words[state % wordCount]);
        text += (state >> 32) % 11 == 0 ? QLatin1Char('\n') : QLatin1Char(' ');
    }
    return text;
}

QString cacheDirectory()
{
    const QString dir = QStringLiteral(QM_BENCH_CACHE_DIR) + QStringLiteral("/objectstore-bench-cache");
    QDir().mkpath(dir);
    return dir;
}

// The static directory lives until normal program exit, when QTemporaryDir deletes it along with
// the copies inside.
QTemporaryDir& scratchRoot()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        fail(QStringLiteral("no temporary directory"));
    return dir;
}

// Accepts the success codes of both kinds of call: SQLITE_OK from prepare and exec, SQLITE_ROW and
// SQLITE_DONE from step. The message must be read from db before another call on that connection
// replaces it.
void check(sqlite3* db, int rc, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// Fills an empty store made by the coordinator straight through SQL: the
// generator must not depend on the code being measured.
void generateStore(const QString& path, int entries)
{
    {
        // The coordinator creates the tables and is destroyed at the end of this block, before the
        // raw connection opens the same file.
        PersistentStoreCoordinator coordinator(benchModel());
        auto store = coordinator.addPersistentStore(SQLiteStoreType, path);
        if (!store)
            fail(store.error().description());
        const SchemaMapping& mapping = (*store)->mapping();
        const ManagedObjectModel& model = benchModel();
        const auto* entry = model.entityNamed(QStringLiteral("Entry"));
        const auto storage = mapping.toManyStorage(entry->relationshipNamed(QStringLiteral("tags")));
        // The plain-SQLite side names these tables and columns directly.
        if (mapping.tableName(entry) != QLatin1String("ZENTRY") || storage.table != QLatin1String("Z_ENTRY_TAGS")
            || storage.sourceColumn != QLatin1String("Z_PK1")
            || mapping.columnName(entry->relationshipNamed(QStringLiteral("journal"))) != QLatin1String("ZJOURNAL"))
            fail(QStringLiteral("the store layout is not the one the plain-SQLite side expects"));
    }
    sqlite3* db = openRaw(path, false);
    // One transaction covers all rows. With synchronous=FULL, committing each insert by itself
    // would cost a disk sync per row.
    execRaw(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* journal = prepareRaw(db, "INSERT INTO ZJOURNAL (Z_PK, Z_ENT, Z_OPT, ZNAME) VALUES (?1, ?2, 1, ?3)");
    sqlite3_stmt* tag = prepareRaw(db, "INSERT INTO ZTAG (Z_PK, Z_ENT, Z_OPT, ZNAME) VALUES (?1, ?2, 1, ?3)");
    sqlite3_stmt* entNumber = prepareRaw(db, "SELECT Z_ENT FROM Z_PRIMARYKEY WHERE Z_NAME = ?1");
    // Looks up the number the store gave an entity, for the Z_ENT columns. The column is read
    // before the reset, which discards the row. SQLITE_STATIC is enough because the names passed
    // are literals.
    const auto numberOf = [&](const char* name) {
        sqlite3_bind_text(entNumber, 1, name, -1, SQLITE_STATIC);
        check(db, sqlite3_step(entNumber), "entity number");
        const int n = sqlite3_column_int(entNumber, 0);
        sqlite3_reset(entNumber);
        return n;
    };
    const int journalEnt = numberOf("Journal");
    const int entryEnt = numberOf("Entry");
    const int tagEnt = numberOf("Tag");
    for (int j = 0; j < journalCount; ++j) {
        // Keys are the zero-based index plus one, here and for tags and entries: journal 0 gets
        // Z_PK 1.
        sqlite3_bind_int64(journal, 1, j + 1);
        sqlite3_bind_int(journal, 2, journalEnt);
        bindText(journal, 3, QStringLiteral("Journal %1").arg(j + 1));
        check(db, sqlite3_step(journal), "journal");
        // A stepped statement must be reset before its parameters can be bound again.
        sqlite3_reset(journal);
    }
    for (int t = 0; t < tagCount; ++t) {
        sqlite3_bind_int64(tag, 1, t + 1);
        sqlite3_bind_int(tag, 2, tagEnt);
        bindText(tag, 3, QStringLiteral("tag-%1").arg(t + 1));
        check(db, sqlite3_step(tag), "tag");
        sqlite3_reset(tag);
    }
    sqlite3_stmt* insertEntry = prepareRaw(db,
        "INSERT INTO ZENTRY (Z_PK, Z_ENT, Z_OPT, ZUUID, ZCREATIONDATE, ZMARKDOWNTEXT, ZSTARRED, ZJOURNAL) "
        "VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?7)");
    sqlite3_stmt* insertTag = prepareRaw(db, "INSERT INTO Z_ENTRY_TAGS (Z_PK1, Z_PK2) VALUES (?1, ?2)");
    for (int i = 0; i < entries; ++i) {
        const EntryValues v = entryValues(i);
        sqlite3_bind_int64(insertEntry, 1, i + 1);
        sqlite3_bind_int(insertEntry, 2, entryEnt);
        bindText(insertEntry, 3, v.uuid);
        sqlite3_bind_int64(insertEntry, 4, v.creationDate.toMSecsSinceEpoch());
        bindText(insertEntry, 5, v.markdownText);
        sqlite3_bind_int(insertEntry, 6, v.starred ? 1 : 0);
        // The journal index is shifted like the keys, so v.journal 3 refers to the row with Z_PK
        // 4. Journals and tags are inserted first, so the rows an entry points to already exist.
        sqlite3_bind_int64(insertEntry, 7, v.journal + 1);
        check(db, sqlite3_step(insertEntry), "entry");
        sqlite3_reset(insertEntry);
        for (int t : v.tags) {
            sqlite3_bind_int64(insertTag, 1, i + 1);
            sqlite3_bind_int64(insertTag, 2, t + 1);
            check(db, sqlite3_step(insertTag), "entry tag");
            sqlite3_reset(insertTag);
        }
    }
    // Every statement has to be finalized before closeRaw(), because sqlite3_close_v2 otherwise
    // keeps the connection open until the last one is gone.
    for (sqlite3_stmt* s : { journal, tag, entNumber, insertEntry, insertTag })
        sqlite3_finalize(s);
    // Keys were assigned by hand, so the highest one used per entity is recorded here. It equals
    // the row count because keys run from 1 without gaps.
    const QByteArray counters = QStringLiteral("UPDATE Z_PRIMARYKEY SET Z_MAX = %1 WHERE Z_NAME = 'Journal';"
                                               "UPDATE Z_PRIMARYKEY SET Z_MAX = %2 WHERE Z_NAME = 'Tag';"
                                               "UPDATE Z_PRIMARYKEY SET Z_MAX = %3 WHERE Z_NAME = 'Entry';")
                                    .arg(journalCount)
                                    .arg(tagCount)
                                    .arg(entries)
                                    .toUtf8();
    execRaw(db, counters.constData());
    execRaw(db, "COMMIT");
    // Runs after COMMIT, since a checkpoint cannot run inside the open transaction. It moves the
    // rows from the write-ahead log into the main file, the only one cachedStore() keeps. ANALYZE
    // writes a little more, which is checkpointed when the last connection closes.
    execRaw(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    execRaw(db, "ANALYZE");
    closeRaw(db);
}

} // namespace

// Parsed once, on first use. Later calls return the same object, so references and entity pointers
// taken from it stay valid while the program runs.
const ManagedObjectModel& benchModel()
{
    static const ManagedObjectModel model = [] {
        QMResult<ManagedObjectModel> m = modelFromJSON(QByteArray(modelJSON));
        if (!m)
            fail(m.error().description());
        return *m;
    }();
    return model;
}

// Entries are 1571 seconds apart, so dates rise strictly with the index: entry 0 is at 08:00:00
// UTC and entry 1 at 08:26:11.
QDateTime entryDate(qint64 index)
{
    static const QDateTime start(QDate(2019, 1, 1), QTime(8, 0), Qt::UTC);
    return start.addSecs(index * 1571); // ~5 years for 100,000 entries
}

// A pure function of the index, so expected values can be recomputed without reading a store.
// Changing any formula here changes the rows and calls for a new dataVersion.
EntryValues entryValues(qint64 index)
{
    const quint64 seed = mix(quint64(index) * 7919 + 17);
    EntryValues v;
    // A version 5 UUID is a hash of its name, so the same index gives the same text in every run.
    v.uuid = QUuid::createUuidV5(QUuid(), QString::number(index)).toString(QUuid::WithoutBraces).toUpper();
    v.creationDate = entryDate(index);
    v.markdownText = loremText(seed);
    v.starred = seed % 9 == 0;
    v.journal = int((seed >> 8) % journalCount);
    // Zero to five distinct tags. Duplicates are drawn again, so tagCount must be at least 5 or
    // the loop could never finish.
    const int tags = int((seed >> 16) % 6);
    quint64 state = seed;
    while (v.tags.size() < tags) {
        state = mix(state);
        const int t = int(state % tagCount);
        if (!v.tags.contains(t))
            v.tags.append(t);
    }
    return v;
}

// The name combines entry count, dataVersion and the first 12 hex digits of the model hash. A
// change in any of them misses the old file and builds a new one; old files stay in the folder.
QString cachedStore(int entries)
{
    const QString key = QString::fromLatin1(benchModel().versionHash().toHex().left(12));
    const QString path
        = cacheDirectory() + QStringLiteral("/entries-%1-data%2-model%3.sqlite").arg(entries).arg(dataVersion).arg(key);
    if (QFile::exists(path))
        return path;
    // Built beside the final name and renamed, so an interrupted build
    // never leaves a partial file under the cached name.
    const QString building = path + QStringLiteral(".building");
    // Leftovers of an interrupted build go first, including the log files, which SQLite could
    // otherwise apply to the new database.
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(building + QLatin1String(suffix));
    std::fprintf(stderr, "building the %d-entry store (cached for later runs)...\n", entries);
    generateStore(building, entries);
    for (const char* suffix : { "-wal", "-shm" })
        QFile::remove(building + QLatin1String(suffix));
    if (!QFile::rename(building, path))
        fail(QStringLiteral("cannot rename %1").arg(building));
    return path;
}

// Gives the caller a private file to modify, leaving the cached one untouched. The counter keeps
// names unique even for a repeated label: "save" gives save-1.sqlite, then save-2.sqlite.
// QFile::copy refuses to overwrite an existing file.
QString scratchCopy(int entries, const QString& label)
{
    static int counter = 0;
    const QString path = scratchRoot().path() + QStringLiteral("/%1-%2.sqlite").arg(label).arg(++counter);
    if (!QFile::copy(cachedStore(entries), path))
        fail(QStringLiteral("cannot copy the store to %1").arg(path));
    // The copy takes over the source's permissions, so write access is set explicitly.
    QFile(path).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// Adds the bytes in allocated heap blocks to those in separately mapped blocks, because glibc
// serves large requests by mmap and leaves them out of the first figure.
std::size_t heapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// SQLITE_OPEN_NOMUTEX drops the connection's own lock, so two threads must not use one connection
// at the same time. The caller closes it with closeRaw().
sqlite3* openRaw(const QString& path, bool readOnly)
{
    sqlite3* db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        fail(QStringLiteral("cannot open %1").arg(path));
    sqlite3_busy_timeout(db, 10000);
    if (!readOnly)
        execRaw(db, "PRAGMA journal_mode=WAL");
    execRaw(db, "PRAGMA foreign_keys=ON; PRAGMA synchronous=FULL");
    return db;
}

void closeRaw(sqlite3* db)
{
    sqlite3_close_v2(db);
}

// Compiles only the first statement in sql; text with several belongs in execRaw(). The persistent
// flag tells SQLite the statement will be kept and reused. The caller must finalize it.
sqlite3_stmt* prepareRaw(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr), sql);
    return statement;
}

void execRaw(sqlite3* db, const char* sql)
{
    check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr), sql);
}

// SQL NULL becomes a null QString, while empty text becomes an empty one that is not null. The
// text call comes before the byte count, so the count refers to the UTF-8 form.
QString textColumn(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The length is in UTF-8 bytes, not QString characters. SQLITE_TRANSIENT makes SQLite copy the
    // buffer, which is destroyed on return while the statement runs later.
    sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Expects a current row whose columns are, in order, key, uuid, date, text, starred and journal.
// Dates are milliseconds since the epoch in UTC, as generateStore() writes them. The journal is a
// row key, one higher than the index in EntryValues; NULL reads as 0, which no generated journal
// uses.
RawEntry readRawEntry(sqlite3_stmt* s)
{
    RawEntry e;
    e.pk = sqlite3_column_int64(s, 0);
    e.uuid = textColumn(s, 1);
    if (sqlite3_column_type(s, 2) != SQLITE_NULL)
        e.creationDate = QDateTime::fromMSecsSinceEpoch(sqlite3_column_int64(s, 2), Qt::UTC);
    e.markdownText = textColumn(s, 3);
    e.starred = sqlite3_column_int(s, 4) != 0;
    e.journal = sqlite3_column_int64(s, 5);
    return e;
}

} // namespace objectstorebench

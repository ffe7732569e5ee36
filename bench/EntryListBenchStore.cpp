// The 100,000-entry list benchmark store written by SQL and cached, with its table and column
// names.
#include "EntryListBenchStore.h"

#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <QTimeZone>

namespace entrylistbench {

// Builds the benchmark store once, or reuses a cached one, and reports the table and column names
// its SQL needs. makeListBenchStore opens the file through the coordinator to read the names; on a
// cache miss it saves one journal through the model, closes the store, lets fillListEntries add
// the rows with plain SQLite and marks the cache ready last. That order matters, since the names
// need an open store and the rows a closed one. A status passed to checkListSQL that is not OK,
// DONE or ROW ends in benchStoreFailure.
void checkListSQL(sqlite3* db, int status, const char* what)
{
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        benchStoreFailure(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// The store must be open, since the names come from its own mapping. The result holds plain
// strings, so it stays usable after the store is closed.
ListBenchSchema listBenchSchemaOf(const platform::PersistentStore& store)
{
    const platform::SchemaMapping& mapping = store.mapping();
    const platform::EntityDescription* entry = QMQuillmarkModel().entityNamed(QStringLiteral("Entry"));
    const platform::EntityDescription* journal = QMQuillmarkModel().entityNamed(QStringLiteral("Journal"));
    // Tries the name as an attribute first and then as a relationship: "uuid" takes the first
    // branch, "journal" the second, which gives the column that holds the journal's key.
    const auto column = [&](const platform::EntityDescription* entity, const char* name) {
        const QString key = QString::fromLatin1(name);
        if (const auto* attribute = entity->attributeNamed(key))
            return mapping.columnName(attribute);
        return mapping.columnName(entity->relationshipNamed(key));
    };
    ListBenchSchema schema;
    schema.entryTable = mapping.tableName(entry);
    schema.journalTable = mapping.tableName(journal);
    // The restriction is written for the alias `e`, so a query that uses it must give the entry
    // table that alias.
    schema.entryRestriction = mapping.entityRestriction(entry, QStringLiteral("e"));
    schema.uuid = column(entry, "uuid");
    schema.normalizedDate = column(entry, "normalizedGMTDate");
    schema.creationDate = column(entry, "creationDate");
    schema.sectionKey = column(entry, "gregorianSectionKey");
    schema.pinned = column(entry, "isPinned");
    schema.journal = column(entry, "journal");
    schema.hidden = column(journal, "hidden");
    schema.text = column(entry, "markdownText");
    return schema;
}

// A second call on the same file would append `count` more rows under fresh keys, but with the
// same uuids, because those depend on the index alone.
void fillListEntries(
    const QString& file, const ListBenchSchema& schema, qint64 journalPK, int count, const ListBenchText& text)
{
    sqlite3* db = nullptr;
    checkListSQL(db, sqlite3_open(file.toUtf8().constData(), &db), "open");
    // Takes the write lock at once. A single transaction spares a disk sync per row, and if the
    // program ends midway none of the rows remain.
    checkListSQL(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
    // The 'Entry' row of Z_PRIMARYKEY supplies the entity number and the last used key. With Z_MAX
    // at 0, indexes 1 to 100,000 become keys 1 to 100,000. ?3 appears twice, so the creation date
    // and the normalized date are equal.
    const QByteArray insert = QStringLiteral(
        "INSERT INTO %1 (Z_PK, Z_ENT, Z_OPT, %2, %3, %4, %5, %6, %7, %8) "
        "SELECT Z_MAX + ?1, Z_ENT, 1, ?2, ?3, ?3, ?4, ?5, ?6, ?7 FROM Z_PRIMARYKEY WHERE Z_NAME = 'Entry'")
                                  .arg(schema.entryTable, schema.uuid, schema.creationDate, schema.normalizedDate,
                                      schema.sectionKey, schema.pinned, schema.journal, schema.text)
                                  .toUtf8();
    sqlite3_stmt* statement = nullptr;
    checkListSQL(db, sqlite3_prepare_v2(db, insert.constData(), -1, &statement, nullptr), "prepare");
    const QDateTime start(QDate(2015, 1, 1), QTime(8, 0), QTimeZone::utc());
    // Starts at 1 because Z_MAX itself may already be taken.
    for (int index = 1; index <= count; ++index) {
        // Entry 1 falls on 1 January 2015 at 08:26 UTC and entry 100,000 on 11 December 2019 at
        // 21:20. The 64-bit product keeps counts above about 1.37 million from overflowing.
        const QDateTime date = start.addSecs(qint64(index) * 26 * 60);
        const bool pinned = index % kPinnedEvery == 0;
        // The index as 32 upper-case hex digits padded with zeros, so it is unique per entry: 255
        // becomes thirty zeros and FF.
        const QByteArray uuid = QStringLiteral("%1").arg(index, 32, 16, QLatin1Char('0')).toUpper().toLatin1();
        // A pinned entry carries the pinned key instead of its month's, so all ten fall into one
        // section whatever their dates.
        const QByteArray key
            = (pinned ? QMEntry::pinnedSectionKey() : QMEntry::gregorianSectionKeyForNormalizedGMTDate(date))
                  .toLatin1();
        const QByteArray body = text(index);
        sqlite3_bind_int64(statement, 1, index);
        // SQLITE_TRANSIENT makes SQLite copy the bytes; these buffers live only for one turn of
        // the loop.
        sqlite3_bind_text(statement, 2, uuid.constData(), int(uuid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 3, date.toMSecsSinceEpoch());
        sqlite3_bind_text(statement, 4, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 5, pinned ? 1 : 0);
        sqlite3_bind_int64(statement, 6, journalPK);
        sqlite3_bind_text(statement, 7, body.constData(), int(body.size()), SQLITE_TRANSIENT);
        checkListSQL(db, sqlite3_step(statement), "insert");
        // Without the reset, the binds of the next turn would be refused.
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    // Must follow the loop, since every insert reads Z_MAX and raising it earlier would shift the
    // keys. Entries added later through the model then start above the generated ones.
    const QByteArray counter
        = QStringLiteral("UPDATE Z_PRIMARYKEY SET Z_MAX = Z_MAX + %1 WHERE Z_NAME = 'Entry'").arg(count).toUtf8();
    checkListSQL(db, sqlite3_exec(db, counter.constData(), nullptr, nullptr, nullptr), "counter");
    checkListSQL(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    // Moves the committed rows from the write-ahead log into the main file, so the cached file
    // holds them by itself.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

ListBenchStore makeListBenchStore(
    const QString& cacheDirectory, const QString& folder, int count, const ListBenchText& text)
{
    // The file name carries the count but nothing about the text, so callers with different texts
    // need different folders.
    const benchcache::CachedStoreFile cache
        = benchcache::cachedStoreFile(cacheDirectory, folder, QStringLiteral("entries-%1.sqlite").arg(count));
    ListBenchStore store;
    store.file = cache.file;
    platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
    auto opened = coordinator.addPersistentStore(platform::SQLiteStoreType, store.file);
    if (!opened)
        benchStoreFailure(opened.error().description());
    store.schema = listBenchSchemaOf(**opened);
    // The names had to be read from the open store in this case too, hence the return only here.
    if (cache.cached)
        return store;

    qint64 journalPK = 0;
    {
        // The block ends the context before the store it uses is removed from the coordinator.
        QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
        context.setPersistentStoreCoordinator(&coordinator);
        context.performAndWait([&] {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
            journal->setName(QStringLiteral("Journal"));
            journal->setSortOrderValue(0);
            journal->setHiddenValue(false);
            if (const QMStatus saved = context.save(); !saved.ok())
                benchStoreFailure(saved.error().description());
            // Read after the save, when the journal's row exists for the entries to refer to.
            journalPK = journal->objectID().primaryKey();
        });
    }
    if (!coordinator.removePersistentStore(*opened).ok())
        benchStoreFailure(QStringLiteral("cannot close the new store"));
    fillListEntries(store.file, store.schema, journalPK, count, text);
    // Comes last, so a run that stops earlier leaves the file unmarked.
    benchcache::markCachedStoreReady(cache);
    return store;
}

// The first call decides the directory; later calls get the same store back whatever they pass.
const ListBenchStore& listBenchStore(const QString& cacheDirectory)
{
    static const ListBenchStore store
        = makeListBenchStore(cacheDirectory, QStringLiteral("entry-list-bench-cache"), kListEntries, [](int index) {
              return QStringLiteral("Entry %1: a day of writing, walking and reading.").arg(index).toUtf8();
          });
    return store;
}

} // namespace entrylistbench

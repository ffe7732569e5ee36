// The first screen of a 100,000-entry timeline (its sections and the first
// 50 rows) through QMFilteredEntriesResultsController, against plain SQLite
// on the same store file doing the least the same screen needs: the first
// 50 rows by `ORDER BY … LIMIT 50` and the month sections by `GROUP BY`.
// Prints both means and their ratio.
//
// Each list run starts from a new context on an open coordinator (the
// screen a window shows when it opens a journal); the SQLite side keeps its
// prepared statements. The store is built once by SQL through the store's
// own table and column names, and cached in the build tree
// (entry-list-bench-cache/).

#include "QMCore/Criteria/QMFilteredEntriesCriteria.h"
#include "QMCore/Entries/QMEntry.h"
#include "QMCore/Journals/QMJournal.h"
#include "QMCore/Lists/QMFilteredEntriesResultsController.h"
#include "QMCore/Store/QMManagedObjectContext.h"
#include "QMCore/Store/QMQuillmarkModel.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kListEntries = 100000;
constexpr int kFirstScreenRows = 50;
// One pinned entry in this many.
constexpr int kPinnedEvery = 10000;

[[noreturn]] void listBenchFailure(const QString& message)
{
    std::fprintf(stderr, "entry_list_bench: %s\n", qPrintable(message));
    std::exit(1);
}

void checkListSQL(sqlite3* db, int status, const char* what)
{
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        listBenchFailure(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// The store's names for what the SQLite side reads.
struct ListBenchSchema {
    QString entryTable;
    QString journalTable;
    QString entryRestriction; // empty when every row of the entry table is an entry
    QString uuid, normalizedDate, creationDate, sectionKey, pinned, journal, hidden, text;
};

ListBenchSchema schemaOf(const platform::PersistentStore& store)
{
    const platform::SchemaMapping& mapping = store.mapping();
    const platform::EntityDescription* entry = QMQuillmarkModel().entityNamed(QStringLiteral("Entry"));
    const platform::EntityDescription* journal = QMQuillmarkModel().entityNamed(QStringLiteral("Journal"));
    const auto column = [&](const platform::EntityDescription* entity, const char* name) {
        const QString key = QString::fromLatin1(name);
        if (const auto* attribute = entity->attributeNamed(key))
            return mapping.columnName(attribute);
        return mapping.columnName(entity->relationshipNamed(key));
    };
    ListBenchSchema schema;
    schema.entryTable = mapping.tableName(entry);
    schema.journalTable = mapping.tableName(journal);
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

// Entries straight into the entry table in one transaction, all in the
// one journal, ~26 minutes apart from 2015 on (about five years of months).
void fillListEntries(const QString& file, const ListBenchSchema& schema, qint64 journalPK)
{
    sqlite3* db = nullptr;
    checkListSQL(db, sqlite3_open(file.toUtf8().constData(), &db), "open");
    checkListSQL(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
    const QByteArray insert =
        QStringLiteral("INSERT INTO %1 (Z_PK, Z_ENT, Z_OPT, %2, %3, %4, %5, %6, %7, %8) "
                       "SELECT Z_MAX + ?1, Z_ENT, 1, ?2, ?3, ?3, ?4, ?5, ?6, ?7 FROM Z_PRIMARYKEY WHERE Z_NAME = 'Entry'")
            .arg(schema.entryTable, schema.uuid, schema.creationDate, schema.normalizedDate, schema.sectionKey,
                 schema.pinned, schema.journal, schema.text)
            .toUtf8();
    sqlite3_stmt* statement = nullptr;
    checkListSQL(db, sqlite3_prepare_v2(db, insert.constData(), -1, &statement, nullptr), "prepare");
    const QDateTime start(QDate(2015, 1, 1), QTime(8, 0), QTimeZone::utc());
    for (int index = 1; index <= kListEntries; ++index) {
        const QDateTime date = start.addSecs(qint64(index) * 26 * 60);
        const bool pinned = index % kPinnedEvery == 0;
        const QByteArray uuid = QStringLiteral("%1").arg(index, 32, 16, QLatin1Char('0')).toUpper().toLatin1();
        const QByteArray key =
            (pinned ? QMEntry::pinnedSectionKey() : QMEntry::gregorianSectionKeyForNormalizedGMTDate(date)).toLatin1();
        const QByteArray text = QStringLiteral("Entry %1: a day of writing, walking and reading.").arg(index).toUtf8();
        sqlite3_bind_int64(statement, 1, index);
        sqlite3_bind_text(statement, 2, uuid.constData(), int(uuid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 3, date.toMSecsSinceEpoch());
        sqlite3_bind_text(statement, 4, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(statement, 5, pinned ? 1 : 0);
        sqlite3_bind_int64(statement, 6, journalPK);
        sqlite3_bind_text(statement, 7, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        checkListSQL(db, sqlite3_step(statement), "insert");
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    const QByteArray counter =
        QStringLiteral("UPDATE Z_PRIMARYKEY SET Z_MAX = Z_MAX + %1 WHERE Z_NAME = 'Entry'").arg(kListEntries).toUtf8();
    checkListSQL(db, sqlite3_exec(db, counter.constData(), nullptr, nullptr, nullptr), "counter");
    checkListSQL(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct ListBenchStore {
    QString file;
    ListBenchSchema schema;
};

ListBenchStore prepareListStore()
{
    const QString directory = QStringLiteral(QM_BENCH_CACHE_DIR "/entry-list-bench-cache");
    ListBenchStore store;
    store.file = QStringLiteral("%1/entries-%2.sqlite").arg(directory).arg(kListEntries);
    const QString ready = store.file + QStringLiteral(".ready");
    const bool cached = QFile::exists(ready);
    if (!cached) {
        QDir(directory).removeRecursively();
        QDir().mkpath(directory);
    }
    platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
    auto opened = coordinator.addPersistentStore(platform::SQLiteStoreType, store.file);
    if (!opened)
        listBenchFailure(opened.error().description());
    store.schema = schemaOf(**opened);
    if (cached)
        return store;

    qint64 journalPK = 0;
    {
        QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
        context.setPersistentStoreCoordinator(&coordinator);
        context.performAndWait([&] {
            QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
            journal->setName(QStringLiteral("Journal"));
            journal->setSortOrderValue(0);
            journal->setHiddenValue(false);
            if (const QMStatus saved = context.save(); !saved.ok())
                listBenchFailure(saved.error().description());
            journalPK = journal->objectID().primaryKey();
        });
    }
    if (!coordinator.removePersistentStore(*opened).ok())
        listBenchFailure(QStringLiteral("cannot close the new store"));
    fillListEntries(store.file, store.schema, journalPK);
    QFile marker(ready);
    marker.open(QIODevice::WriteOnly);
    return store;
}

const ListBenchStore& listBenchStore()
{
    static const ListBenchStore store = prepareListStore();
    return store;
}

struct ListMean {
    double totalMilliseconds = 0;
    qint64 runs = 0;
    double value() const { return runs ? totalMilliseconds / double(runs) : 0; }
};
ListMean listMean;
ListMean sqliteMean;

void BM_EntryListFirstScreen(benchmark::State& state)
{
    const ListBenchStore& store = listBenchStore();
    platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
    if (!coordinator.addPersistentStore(platform::SQLiteStoreType, store.file)) {
        state.SkipWithError("cannot open the store");
        return;
    }
    qint64 rowsSeen = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        {
            QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
            context.setPersistentStoreCoordinator(&coordinator);
            auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context);
            criteria->setSortAscending(false);
            auto list = QMFilteredEntriesResultsController::create(&context, criteria);
            for (const auto& section : list->sections()) {
                benchmark::DoNotOptimize(section->sectionKey());
                benchmark::DoNotOptimize(section->numberOfObjects());
            }
            for (int row = 0; row < kFirstScreenRows; ++row) {
                const std::optional<QMResultPosition> position = list->positionForResultIndex(row, false);
                auto* entry = position ? dynamic_cast<QMEntry*>(list->objectAtPosition(*position).object()) : nullptr;
                if (!entry) {
                    state.SkipWithError("a row of the first screen is missing");
                    return;
                }
                benchmark::DoNotOptimize(entry->uuid());
                benchmark::DoNotOptimize(entry->normalizedGMTDate());
                ++rowsSeen;
            }
        }
        const auto end = std::chrono::steady_clock::now();
        listMean.totalMilliseconds += std::chrono::duration<double, std::milli>(end - begin).count();
        ++listMean.runs;
    }
    state.counters["rows"] = double(rowsSeen) / double(state.iterations());
}
BENCHMARK(BM_EntryListFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SQLiteFirstScreen(benchmark::State& state)
{
    const ListBenchStore& store = listBenchStore();
    const ListBenchSchema& s = store.schema;
    sqlite3* db = nullptr;
    checkListSQL(db, sqlite3_open_v2(store.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    const QString visible = QStringLiteral("FROM %1 e JOIN %2 j ON e.%3 = j.Z_PK WHERE j.%4 = 0%5")
                                .arg(s.entryTable, s.journalTable, s.journal, s.hidden,
                                     s.entryRestriction.isEmpty() ? QString() : QStringLiteral(" AND ") + s.entryRestriction);
    const QByteArray rowsSQL = QStringLiteral("SELECT e.Z_PK, e.%1, e.%2 %3 ORDER BY e.%4 DESC, e.%2 DESC, e.%1 ASC LIMIT %5")
                                   .arg(s.uuid, s.normalizedDate, visible, s.pinned)
                                   .arg(kFirstScreenRows)
                                   .toUtf8();
    const QByteArray sectionsSQL = QStringLiteral("SELECT e.%1, COUNT(*) %2 GROUP BY e.%1 ORDER BY MAX(e.%3) DESC")
                                       .arg(s.sectionKey, visible, s.normalizedDate)
                                       .toUtf8();
    sqlite3_stmt* rows = nullptr;
    sqlite3_stmt* sections = nullptr;
    checkListSQL(db, sqlite3_prepare_v2(db, rowsSQL.constData(), -1, &rows, nullptr), "prepare rows");
    checkListSQL(db, sqlite3_prepare_v2(db, sectionsSQL.constData(), -1, &sections, nullptr), "prepare sections");
    qint64 rowsSeen = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        while (sqlite3_step(sections) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(sections, 0));
            benchmark::DoNotOptimize(sqlite3_column_int64(sections, 1));
        }
        sqlite3_reset(sections);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(rows, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(rows, 1));
            benchmark::DoNotOptimize(sqlite3_column_int64(rows, 2));
            ++rowsSeen;
        }
        sqlite3_reset(rows);
        const auto end = std::chrono::steady_clock::now();
        sqliteMean.totalMilliseconds += std::chrono::duration<double, std::milli>(end - begin).count();
        ++sqliteMean.runs;
    }
    state.counters["rows"] = double(rowsSeen) / double(state.iterations());
    sqlite3_finalize(rows);
    sqlite3_finalize(sections);
    sqlite3_close(db);
}
BENCHMARK(BM_SQLiteFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    // Preferences the criteria read live in the cache, not in the user's home.
    qputenv("QUILLMARK_HOME", QByteArrayLiteral(QM_BENCH_CACHE_DIR "/entry-list-bench-cache/home"));
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (listMean.runs && sqliteMean.runs)
        std::printf("first screen of %d entries: list %.1f ms, SQLite %.2f ms, ratio %.1f\n", kListEntries,
                    listMean.value(), sqliteMean.value(), listMean.value() / sqliteMean.value());
    return 0;
}

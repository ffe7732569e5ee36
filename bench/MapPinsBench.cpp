// The entries map's pins for 100,000 located entries: the annotation
// provider's dictionary fetch (entry identifier, latitude, longitude,
// journal colour through the window's criteria), the pins made of its rows
// and their clustering at a whole-world view, against plain SQLite on the
// same store file selecting the same coordinates and colours. Prints both
// means and their ratio.
//
// The store is generated once and cached in the build tree
// (map-pins-bench-cache/): four coloured journals, entries 105 minutes
// apart over 20 years, each at a place of its own spread over Europe.

#include "BenchMain.h"
#include "BenchStoreCache.h"

#include "QMXKit/Map/QMMAnnotationClustering.h"
#include "QMXKit/Map/QMMMapGeometry.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Queries/QMEntryQueries.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMEntryAnnotationProvider.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"

#include "platform/objectstore/model/EntityDescription.h"
#include "platform/objectstore/predicate/Expression.h"
#include "platform/objectstore/sql/SchemaMapping.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QTimeZone>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

// Also part of the cached file's name, so another count gets a file of its own. Both benchmarks
// compare their row counts with it.
constexpr int kLocatedEntries = 100000;
constexpr int kJournals = 4;
constexpr qint32 kJournalColors[kJournals] = { 0x3366CC, 0xCC6633, 0x33AA66, 0xAA3399 };
// The world in a 1200-pixel-wide view, clustered by 44-pixel cells.
constexpr double kWorldZoom = std::log2(1200.0 / 256);
constexpr double kClusterPixels = 44;

// Table and column names as the store's mapping gives them, so the hand-written SQL follows the
// model instead of repeating its names. The restriction is an SQL condition and may be empty.
struct MapBenchSchema {
    QString entryTable, locationTable, journalTable, entryRestriction;
    QString uuid, creationDate, normalizedDate, sectionKey, entryJournal, entryLocation, latitude, longitude, color;
};

struct MapBenchStore {
    QString file;
    MapBenchSchema schema;
};

// Accepts DONE and ROW besides OK, so it can wrap sqlite3_step as well as open, prepare and exec.
// It must run right after the call it checks, because sqlite3_errmsg describes the connection's
// latest call.
void checkSQL(sqlite3* db, int status, const char* what)
{
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        benchcache::benchStoreFailure(
            QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

MapBenchSchema schemaOf(const platform::PersistentStore& store)
{
    const platform::SchemaMapping& mapping = store.mapping();
    const auto* entry = QMQuillmarkModel().entityNamed(QStringLiteral("Entry"));
    const auto* location = QMQuillmarkModel().entityNamed(QStringLiteral("Location"));
    const auto* journal = QMQuillmarkModel().entityNamed(QStringLiteral("Journal"));
    // Tries attributes first, then relationships: "uuid" is found at once, "journal" by the second
    // lookup. A name passed in must be one of the two.
    const auto column = [&](const platform::EntityDescription* entity, const char* name) {
        const QString key = QString::fromLatin1(name);
        if (const auto* attribute = entity->attributeNamed(key))
            return mapping.columnName(attribute);
        return mapping.columnName(entity->relationshipNamed(key));
    };
    MapBenchSchema schema;
    schema.entryTable = mapping.tableName(entry);
    schema.locationTable = mapping.tableName(location);
    schema.journalTable = mapping.tableName(journal);
    // Written for the alias e, so a query that appends this condition has to call the entry table
    // e.
    schema.entryRestriction = mapping.entityRestriction(entry, QStringLiteral("e"));
    schema.uuid = column(entry, "uuid");
    schema.creationDate = column(entry, "creationDate");
    schema.normalizedDate = column(entry, "normalizedGMTDate");
    schema.sectionKey = column(entry, "gregorianSectionKey");
    schema.entryJournal = column(entry, "journal");
    schema.entryLocation = column(entry, "location");
    schema.latitude = column(location, "latitude");
    schema.longitude = column(location, "longitude");
    schema.color = column(journal, "colorHex");
    return schema;
}

// One location per entry, then the entries pointing at them, in one
// transaction; the journals' primary keys are given.
void fillLocatedEntries(const QString& file, const MapBenchSchema& schema, const QList<qint64>& journals)
{
    sqlite3* db = nullptr;
    checkSQL(db, sqlite3_open(file.toUtf8().constData(), &db), "open");
    // One transaction spares a commit per row and keeps the file free of half the entries: nothing
    // inserted below lasts unless COMMIT is reached. IMMEDIATE takes the write lock now, not at
    // the first insert.
    checkSQL(db, sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), "begin");
    // The entity number and the highest key so far come from the store's own Z_PRIMARYKEY row, and
    // ?1 is added to that key. With Z_MAX at 0, index 7 gets key 7.
    const QByteArray insertLocation
        = QStringLiteral("INSERT INTO %1 (Z_PK, Z_ENT, Z_OPT, %2, %3) "
                         "SELECT Z_MAX + ?1, Z_ENT, 1, ?2, ?3 FROM Z_PRIMARYKEY WHERE Z_NAME = 'Location'")
              .arg(schema.locationTable, schema.latitude, schema.longitude)
              .toUtf8();
    // ?3 fills both date columns. The subquery repeats the location's key sum with the same ?1, so
    // entry 7 points at location 7. This holds only while the Location counter stays unchanged,
    // which is why the counters move after the loop.
    const QByteArray insertEntry = QStringLiteral(
        "INSERT INTO %1 (Z_PK, Z_ENT, Z_OPT, %2, %3, %4, %5, %6, %7) "
        "SELECT Z_MAX + ?1, Z_ENT, 1, ?2, ?3, ?3, ?4, ?5, "
        "(SELECT Z_MAX + ?1 FROM Z_PRIMARYKEY WHERE Z_NAME = 'Location') FROM Z_PRIMARYKEY WHERE Z_NAME = 'Entry'")
                                       .arg(schema.entryTable, schema.uuid, schema.creationDate, schema.normalizedDate,
                                           schema.sectionKey, schema.entryJournal, schema.entryLocation)
                                       .toUtf8();
    sqlite3_stmt* location = nullptr;
    sqlite3_stmt* entry = nullptr;
    checkSQL(db, sqlite3_prepare_v2(db, insertLocation.constData(), -1, &location, nullptr), "prepare location");
    checkSQL(db, sqlite3_prepare_v2(db, insertEntry.constData(), -1, &entry, nullptr), "prepare entry");
    const QDateTime start(QDate(2005, 1, 1), QTime(8, 0), QTimeZone::utc());
    for (int index = 1; index <= kLocatedEntries; ++index) {
        // A spread of places over Europe, more of them around a few towns.
        const double t = index * 0.61803398875;
        // Latitude runs from 36 to 60 degrees and longitude from -9 to 29, with a shift of at most
        // 0.02 degrees in latitude on four entries in five. Index 1 gives t = 0.618, so about
        // 46.52 and 8.92. Nothing is random, so a newly made file holds the same places.
        const double latitude = 36 + std::fmod(t * 17.0, 24.0) + (index % 5 == 0 ? 0 : 0.02 * std::sin(index));
        const double longitude = -9 + std::fmod(t * 29.0, 38.0);
        sqlite3_bind_int64(location, 1, index);
        sqlite3_bind_double(location, 2, latitude);
        sqlite3_bind_double(location, 3, longitude);
        checkSQL(db, sqlite3_step(location), "insert location");
        // A statement that has been stepped must be reset before its parameters can be bound
        // again. The old bindings survive the reset, and the next round overwrites each of them.
        sqlite3_reset(location);
        // Entry 1 falls on 1 January 2005 at 09:45 UTC, entry 100,000 on 19 December 2024 at
        // 00:00. The product is widened first, since an int would overflow beyond 340,870 entries.
        const QDateTime date = start.addSecs(qint64(index) * 105 * 60);
        const QByteArray uuid = QStringLiteral("%1").arg(index, 32, 16, QLatin1Char('0')).toUpper().toLatin1();
        // Year and two-digit month, such as 2005-01, taken from the UTC date. It is the same for
        // all entries of a month.
        const QByteArray key = QStringLiteral("%1-%2")
                                   .arg(date.date().year())
                                   .arg(date.date().month(), 2, 10, QLatin1Char('0'))
                                   .toLatin1();
        sqlite3_bind_int64(entry, 1, index);
        sqlite3_bind_text(entry, 2, uuid.constData(), int(uuid.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(entry, 3, date.toMSecsSinceEpoch());
        sqlite3_bind_text(entry, 4, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        // Deals the entries out in turn: entry 1 goes to the second journal, entry 4 to the first.
        // With four journals each gets 25,000.
        sqlite3_bind_int64(entry, 5, journals[index % journals.size()]);
        checkSQL(db, sqlite3_step(entry), "insert entry");
        sqlite3_reset(entry);
    }
    sqlite3_finalize(location);
    sqlite3_finalize(entry);
    // Raises both counters past the inserted keys, within the same transaction, so that objects
    // the store creates later don't get a key already taken.
    for (const char* name : { "Location", "Entry" }) {
        const QByteArray counter = QStringLiteral("UPDATE Z_PRIMARYKEY SET Z_MAX = Z_MAX + %1 WHERE Z_NAME = '%2'")
                                       .arg(kLocatedEntries)
                                       .arg(QLatin1String(name))
                                       .toUtf8();
        checkSQL(db, sqlite3_exec(db, counter.constData(), nullptr, nullptr, nullptr), "counter");
    }
    checkSQL(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), "commit");
    // Moves the committed rows from the write-ahead log into the main file and empties the log, so
    // the cached file holds the data by itself.
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

MapBenchStore prepareStore()
{
    const benchcache::CachedStoreFile cache = benchcache::cachedStoreFile(QStringLiteral(QM_BENCH_CACHE_DIR),
        QStringLiteral("map-pins-bench-cache"), QStringLiteral("located-%1.sqlite").arg(kLocatedEntries));
    MapBenchStore store;
    store.file = cache.file;
    // Opened even when the file is already cached, because the table and column names can only be
    // read from an open store.
    platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
    auto opened = coordinator.addPersistentStore(platform::SQLiteStoreType, store.file);
    if (!opened)
        benchcache::benchStoreFailure(opened.error().description());
    store.schema = schemaOf(**opened);
    if (cache.cached)
        return store;
    QList<qint64> journals;
    {
        // Scoped so that the context is gone before the store is removed from the coordinator
        // below.
        QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
        context.setPersistentStoreCoordinator(&coordinator);
        context.performAndWait([&] {
            QList<QMJournal*> made;
            for (int i = 0; i < kJournals; ++i) {
                QMJournal* journal = QMJournal::insertInManagedObjectContext(&context);
                journal->setName(QStringLiteral("Journal %1").arg(i + 1));
                journal->setSortOrderValue(i);
                journal->setHiddenValue(false);
                journal->setColorHexValue(kJournalColors[i]);
                made.append(journal);
            }
            if (const QMStatus saved = context.save(); !saved.ok())
                benchcache::benchStoreFailure(saved.error().description());
            // Keys are collected only after the save has succeeded, in creation order, so position
            // i here belongs to the journal with colour i.
            for (QMJournal* journal : made)
                journals.append(journal->objectID().primaryKey());
        });
    }
    // The store is closed first because the next step writes rows and key counters through a plain
    // SQLite connection, unseen by the coordinator.
    if (!coordinator.removePersistentStore(*opened).ok())
        benchcache::benchStoreFailure(QStringLiteral("cannot close the new store"));
    fillLocatedEntries(store.file, store.schema, journals);
    // Comes last, after the rows are committed, so a run that stops midway never marks a partly
    // filled file as ready.
    benchcache::markCachedStoreReady(cache);
    return store;
}

const MapBenchStore& mapBenchStore()
{
    // Prepared on the first call and shared by both benchmarks. They call it before their loops,
    // so generating the file is never timed.
    static const MapBenchStore store = prepareStore();
    return store;
}

// Spans a whole iteration, while the next three means split it into fetch, making pins and
// clustering.
BenchMean pinsMean;
BenchMean fetchMean;
BenchMean pinsPartMean;
BenchMean clusterMean;
BenchMean sqliteMean;

void BM_MapPinsFetchAndCluster(benchmark::State& state)
{
    const MapBenchStore& store = mapBenchStore();
    // The store is opened once, outside the loop, unlike a launch measurement: what is timed is a
    // fetch on a store already in use. The coordinator is declared before the context so that it
    // outlives it.
    platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
    if (!coordinator.addPersistentStore(platform::SQLiteStoreType, store.file)) {
        state.SkipWithError("cannot open the store");
        return;
    }
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context);
    QMMAnnotationClustering clustering;
    // Converts the 44 pixels into map points, the unit of the inputs' positions. In a world 1200
    // pixels wide, a cell side is about 3.7 % of its width.
    const double cellSide = kClusterPixels * QMMMapPointsPerPixel(kWorldZoom);
    size_t clusters = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // The provider's request, as it sends it for the pane's list.
        platform::FetchRequest request = QMEntryQueries::fetchRequestWithPredicate(criteria->predicate(), false);
        // Rows come back as plain dictionaries holding just the requested values, so the fetch
        // doesn't return an entry object per pin.
        request.resultType = platform::FetchRequestResultType::Dictionaries;
        request.expressions = { platform::ExpressionDescription {
            QStringLiteral("objectID"), platform::Expression::evaluatedObject() } };
        request.propertiesToFetch = { QMEntryAnnotationProvider::latitudePropertyString(),
            QMEntryAnnotationProvider::longitudePropertyString(), QMEntryAnnotationProvider::journalColorString() };
        const QMResult<platform::FetchRequestResult> fetched = context.executeFetchRequest(request);
        if (!fetched.ok()) {
            state.SkipWithError("the fetch failed");
            return;
        }
        const QList<QMEntryAnnotation> annotations
            = QMEntryAnnotationProvider::annotationsFromRows(fetched->dictionaries);
        // Taken after the rows are turned into annotations, so that conversion counts as fetching
        // and not as making pins.
        const auto fetchedAt = std::chrono::steady_clock::now();
        // A run that lost entries on the way would look faster than it is, so it ends here before
        // adding to any of the means.
        if (annotations.size() != kLocatedEntries) {
            state.SkipWithError("not every located entry became a pin");
            return;
        }
        std::vector<QMMAnnotationClustering::Input> inputs;
        inputs.reserve(size_t(annotations.size()));
        // Each annotation gets a pin of its own, paired with its coordinate projected to map
        // points, so projecting is part of the pin time and clustering starts from ready
        // positions.
        for (const QMEntryAnnotation& annotation : annotations) {
            auto pin = std::make_shared<QMMPointAnnotation>(
                QMLocationCoordinate2D { annotation.latitude, annotation.longitude }, QStringLiteral("entries"));
            inputs.push_back({ pin, MKMapPointForCoordinate(pin->coordinate()) });
        }
        const auto pinsAt = std::chrono::steady_clock::now();
        clustering.cluster(inputs, cellSide);
        clusters = clustering.items().size();
        fetchMean.add(fetchedAt - begin);
        pinsPartMean.add(pinsAt - fetchedAt);
        clusterMean.add(std::chrono::steady_clock::now() - pinsAt);
        benchmark::DoNotOptimize(clusters);
        pinsMean.add(std::chrono::steady_clock::now() - begin);
    }
    state.counters["clusters"] = double(clusters);
    state.counters["fetch_ms"] = fetchMean.value();
    state.counters["pins_ms"] = pinsPartMean.value();
    state.counters["cluster_ms"] = clusterMean.value();
}

void BM_SQLiteCoordinatesAndColours(benchmark::State& state)
{
    const MapBenchStore& store = mapBenchStore();
    const MapBenchSchema& s = store.schema;
    // Connection and statement are made once before the loop, matching the other side's open
    // store, so an iteration measures only stepping through the rows.
    sqlite3* db = nullptr;
    checkSQL(db, sqlite3_open_v2(store.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    const QString restriction = s.entryRestriction.isEmpty() ? QString() : QStringLiteral(" AND ") + s.entryRestriction;
    // %1 and %2 occur twice, in the column list and in the null checks. The joins drop entries
    // without a location or journal. %9 is empty or starts with its own AND.
    const QByteArray select = QStringLiteral("SELECT e.Z_PK, l.%1, l.%2, j.%3 FROM %4 e JOIN %5 l ON e.%6 = l.Z_PK "
                                             "JOIN %7 j ON e.%8 = j.Z_PK WHERE l.%1 IS NOT NULL AND l.%2 IS NOT NULL%9")
                                  .arg(s.latitude, s.longitude, s.color, s.entryTable, s.locationTable, s.entryLocation,
                                      s.journalTable, s.entryJournal, restriction)
                                  .toUtf8();
    sqlite3_stmt* statement = nullptr;
    checkSQL(db, sqlite3_prepare_v2(db, select.constData(), -1, &statement, nullptr), "prepare");
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        int rows = 0;
        double sum = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // All four columns are read and added up so that SQLite has to deliver each value. The
            // total itself means nothing and is only kept from being optimized away.
            sum += sqlite3_column_double(statement, 1) + sqlite3_column_double(statement, 2)
                + double(sqlite3_column_int64(statement, 3)) + double(sqlite3_column_int64(statement, 0));
            ++rows;
        }
        // Rewinds the statement so the next iteration runs the same query from its first row.
        sqlite3_reset(statement);
        benchmark::DoNotOptimize(sum);
        if (rows != kLocatedEntries) {
            state.SkipWithError("SQLite found another number of located entries");
            // Leaves the loop instead of returning, so the statement and connection below are
            // still released. The wrong run isn't added to the mean.
            break;
        }
        sqliteMean.add(std::chrono::steady_clock::now() - begin);
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

// The library times these itself, whole loop body included, while the printed ratio comes from the
// means gathered with steady_clock inside the loops.
BENCHMARK(BM_SQLiteCoordinatesAndColours)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MapPinsFetchAndCluster)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    return qmRunBenchmarks<QCoreApplication>(argc, argv, [] {
        // Needs runs on both sides, as a filter may have skipped one. 60 ms against 20 ms would
        // print a ratio of 3.00.
        if (sqliteMean.runs > 0 && pinsMean.runs > 0) {
            std::printf("map pins (fetch, pins, clustering): %.2f ms, SQLite select: %.2f ms, ratio %.2f\n",
                pinsMean.value(), sqliteMean.value(), pinsMean.value() / sqliteMean.value());
        }
    });
}

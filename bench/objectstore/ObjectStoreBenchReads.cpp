// The reads: one month sorted by date, the first 50, counts per journal and
// per tag, faulting 10,000 objects one by one, and a new coordinator's open
// plus the first 50 in a warm process.
//
// "warm": one coordinator serves every iteration, so its row cache (and
// SQLite's page cache on both sides) survives from one to the next.
// "cold": before each iteration (untimed) another connection commits, as a
// save elsewhere would, so the store's row cache and each connection's page
// cache are out of date on both sides.

#include "ObjectStoreBenchHarness.h"

#include <QHash>

using namespace platform;

namespace objectstorebench {

namespace {

using Benchmark = std::pair<const char*, void (*)(benchmark::State&)>;

// The 100,000-entry store the reads share (a scratch copy, so the cached
// file stays untouched).
const QString& readStorePath()
{
    static const QString path = scratchCopy(storeEntries, QStringLiteral("read"));
    return path;
}

PersistentStoreCoordinator& sharedCoordinator()
{
    static OpenStore open = openStore(readStorePath());
    return *open.coordinator;
}

// Before each iteration of a cold variant.
void makeColdIf(bool cold)
{
    static OtherWriter writer(readStorePath());
    if (cold)
        writer.commit();
}

const QDateTime monthStart(QDate(2021, 6, 1), QTime(0, 0), Qt::UTC);
const QDateTime monthEnd(QDate(2021, 7, 1), QTime(0, 0), Qt::UTC);

// ---- Fetch one month sorted by date ----

void FetchMonth_objectstore(benchmark::State& state, bool cold)
{
    PersistentStoreCoordinator& coordinator = sharedCoordinator();
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    const Expression date = Expression::keyPath(QStringLiteral("creationDate"));
    request.predicate = date.greaterThanOrEqualTo(monthStart) && date.lessThan(monthEnd);
    request.sortDescriptors = { { QStringLiteral("creationDate"), true, false } };
    qint64 rows = 0;
    for (auto _ : state) {
        makeColdIf(cold);
        timed(state, [&] {
            inContext(coordinator, [&](ManagedObjectContext& context) {
                const FetchRequestResult result = must(context.executeFetchRequest(request), "fetch month");
                qint64 sum = 0;
                for (ManagedObject* o : result.objects)
                    sum += touch(o);
                benchmark::DoNotOptimize(sum);
                rows = result.objects.size();
            });
        });
    }
    state.counters["rows"] = double(rows);
}

void FetchMonth_sqlite(benchmark::State& state, bool cold)
{
    sqlite3* db = openRaw(readStorePath(), false);
    const std::string sql
        = std::string(entryColumns) + "WHERE ZCREATIONDATE >= ?1 AND ZCREATIONDATE < ?2 ORDER BY ZCREATIONDATE";
    sqlite3_stmt* statement = prepareRaw(db, sql.c_str());
    qint64 rows = 0;
    for (auto _ : state) {
        makeColdIf(cold);
        timed(state, [&] {
            std::vector<RawEntry> entries;
            sqlite3_bind_int64(statement, 1, monthStart.toMSecsSinceEpoch());
            sqlite3_bind_int64(statement, 2, monthEnd.toMSecsSinceEpoch());
            while (sqlite3_step(statement) == SQLITE_ROW)
                entries.push_back(readRawEntry(statement));
            sqlite3_reset(statement);
            qint64 sum = 0;
            for (const RawEntry& e : entries)
                sum += touch(e);
            benchmark::DoNotOptimize(sum);
            rows = qint64(entries.size());
        });
    }
    sqlite3_finalize(statement);
    closeRaw(db);
    state.counters["rows"] = double(rows);
}

// ---- The first 50 by date ----

void First50_objectstore(benchmark::State& state, bool cold)
{
    PersistentStoreCoordinator& coordinator = sharedCoordinator();
    const FetchRequest request = first50Request();
    for (auto _ : state) {
        makeColdIf(cold);
        timed(state, [&] {
            inContext(coordinator, [&](ManagedObjectContext& context) {
                const FetchRequestResult result = must(context.executeFetchRequest(request), "first 50");
                qint64 sum = 0;
                for (ManagedObject* o : result.objects)
                    sum += touch(o);
                benchmark::DoNotOptimize(sum);
            });
        });
    }
}

std::vector<RawEntry> rawFirst50(sqlite3_stmt* statement)
{
    std::vector<RawEntry> entries;
    while (sqlite3_step(statement) == SQLITE_ROW)
        entries.push_back(readRawEntry(statement));
    sqlite3_reset(statement);
    return entries;
}

void First50_sqlite(benchmark::State& state, bool cold)
{
    sqlite3* db = openRaw(readStorePath(), false);
    sqlite3_stmt* statement = prepareRaw(db, first50SQL.c_str());
    for (auto _ : state) {
        makeColdIf(cold);
        timed(state, [&] {
            const std::vector<RawEntry> entries = rawFirst50(statement);
            qint64 sum = 0;
            for (const RawEntry& e : entries)
                sum += touch(e);
            benchmark::DoNotOptimize(sum);
        });
    }
    sqlite3_finalize(statement);
    closeRaw(db);
}

// ---- Counts per journal and per tag ----

void CountPerJournal_objectstore(benchmark::State& state, bool cold)
{
    PersistentStoreCoordinator& coordinator = sharedCoordinator();
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    request.resultType = FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QStringLiteral("journal") };
    request.expressions
        = { { QStringLiteral("count"), Expression::evaluatedObject(), ExpressionDescription::Function::Count } };
    request.propertiesToGroupBy = { QStringLiteral("journal") };
    qint64 total = 0;
    for (auto _ : state) {
        makeColdIf(cold);
        timed(state, [&] {
            inContext(coordinator, [&](ManagedObjectContext& context) {
                const FetchRequestResult result = must(context.executeFetchRequest(request), "count per journal");
                QHash<ManagedObjectID, qint64> counts;
                for (const QVariantMap& row : result.dictionaries)
                    counts.insert(row.value(QStringLiteral("journal")).value<ManagedObjectID>(),
                        row.value(QStringLiteral("count")).toLongLong());
                total = 0;
                for (qint64 c : std::as_const(counts))
                    total += c;
            });
        });
    }
    if (total != storeEntries)
        abortWith(QStringLiteral("counted %1 entries per journal").arg(total));
}

void CountPerJournal_sqlite(benchmark::State& state, bool cold)
{
    sqlite3* db = openRaw(readStorePath(), false);
    sqlite3_stmt* statement = prepareRaw(db, "SELECT ZJOURNAL, COUNT(*) FROM ZENTRY GROUP BY ZJOURNAL");
    qint64 total = 0;
    for (auto _ : state) {
        makeColdIf(cold);
        timed(state, [&] {
            QHash<qint64, qint64> counts;
            while (sqlite3_step(statement) == SQLITE_ROW)
                counts.insert(sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1));
            sqlite3_reset(statement);
            total = 0;
            for (qint64 c : std::as_const(counts))
                total += c;
        });
    }
    sqlite3_finalize(statement);
    closeRaw(db);
    if (total != storeEntries)
        abortWith(QStringLiteral("counted %1 entries per journal").arg(total));
}

// Grouping happens on the fetched entity's own properties, so the per-tag
// count is a per-row "entries.@count" of each tag.
void CountPerTag_objectstore(benchmark::State& state, bool cold)
{
    PersistentStoreCoordinator& coordinator = sharedCoordinator();
    FetchRequest request;
    request.entityName = QStringLiteral("Tag");
    request.resultType = FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = { QStringLiteral("name") };
    request.expressions = { { QStringLiteral("count"), Expression::keyPath(QStringLiteral("entries")).count(),
        ExpressionDescription::Function::Value } };
    for (auto _ : state) {
        makeColdIf(cold);
        timed(state, [&] {
            inContext(coordinator, [&](ManagedObjectContext& context) {
                const FetchRequestResult result = must(context.executeFetchRequest(request), "count per tag");
                QHash<QString, qint64> counts;
                for (const QVariantMap& row : result.dictionaries)
                    counts.insert(
                        row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("count")).toLongLong());
                if (counts.size() != tagCount)
                    abortWith(QStringLiteral("counted %1 tags").arg(counts.size()));
            });
        });
    }
}

// The same correlated count the store runs (a LEFT JOIN with GROUP BY is
// slower here).
void CountPerTag_sqlite(benchmark::State& state, bool cold)
{
    sqlite3* db = openRaw(readStorePath(), false);
    sqlite3_stmt* statement = prepareRaw(
        db, "SELECT t.ZNAME, (SELECT COUNT(*) FROM Z_ENTRY_TAGS j WHERE j.Z_PK2 = t.Z_PK) FROM ZTAG t ORDER BY t.Z_PK");
    for (auto _ : state) {
        makeColdIf(cold);
        timed(state, [&] {
            QHash<QString, qint64> counts;
            while (sqlite3_step(statement) == SQLITE_ROW)
                counts.insert(textColumn(statement, 0), sqlite3_column_int64(statement, 1));
            sqlite3_reset(statement);
            if (counts.size() != tagCount)
                abortWith(QStringLiteral("counted %1 tags").arg(counts.size()));
        });
    }
    sqlite3_finalize(statement);
    closeRaw(db);
}

// ---- Fault 10,000 objects one by one ----

qint64 faultKey(int i)
{
    return 1 + qint64(i) * (storeEntries / faultCount);
}

void Fault10k_objectstore(benchmark::State& state, bool cold)
{
    PersistentStoreCoordinator& coordinator = sharedCoordinator();
    const QString storeID = coordinator.persistentStores().first()->identifier();
    for (auto _ : state) {
        makeColdIf(cold);
        timed(state, [&] {
            inContext(coordinator, [&](ManagedObjectContext& context) {
                qint64 sum = 0;
                for (int i = 0; i < faultCount; ++i) {
                    ManagedObject* o = context.objectWithID(
                        ManagedObjectID::permanent(QStringLiteral("Entry"), faultKey(i), storeID));
                    sum += o->valueForKey(QStringLiteral("markdownText")).toString().size();
                }
                benchmark::DoNotOptimize(sum);
            });
        });
    }
}

void Fault10k_sqlite(benchmark::State& state, bool cold)
{
    sqlite3* db = openRaw(readStorePath(), false);
    const std::string sql = std::string(entryColumns) + "WHERE Z_PK = ?1";
    sqlite3_stmt* statement = prepareRaw(db, sql.c_str());
    for (auto _ : state) {
        makeColdIf(cold);
        timed(state, [&] {
            std::vector<RawEntry> entries;
            entries.reserve(faultCount);
            qint64 sum = 0;
            for (int i = 0; i < faultCount; ++i) {
                sqlite3_bind_int64(statement, 1, faultKey(i));
                if (sqlite3_step(statement) != SQLITE_ROW)
                    abortWith(QStringLiteral("missing row"));
                entries.push_back(readRawEntry(statement));
                sqlite3_reset(statement);
                sum += entries.back().markdownText.size();
            }
            benchmark::DoNotOptimize(sum);
        });
    }
    sqlite3_finalize(statement);
    closeRaw(db);
}

// ---- Open plus the first 50 in a warm process ----
// A new coordinator and new connections each iteration, in a process that
// has opened the store before (code, SQLite's and the OS's caches warm; the
// first open in a fresh process is in ObjectStoreBenchProcesses.cpp); one
// untimed open of the file before the timed ones, on both sides. The
// counter "retained_bytes" is the heap held while the first 50 are loaded,
// compared between a 10,000 and a 100,000-entry store.

void OpenFirst50_objectstore(benchmark::State& state)
{
    const QString path = scratchCopy(int(state.range(0)), QStringLiteral("reopen-os"));
    const FetchRequest request = first50Request();
    double retained = 0;
    const auto openAndRead = [&] {
        const std::size_t before = heapBytesInUse();
        OpenStore open = openStore(path);
        inContext(*open.coordinator, [&](ManagedObjectContext& context) {
            const FetchRequestResult result = must(context.executeFetchRequest(request), "open + first 50");
            qint64 sum = 0;
            for (ManagedObject* o : result.objects)
                sum += touch(o);
            benchmark::DoNotOptimize(sum);
            retained = double(heapBytesInUse()) - double(before);
        });
    };
    // Untimed, as on the raw side: the process's first open of this file.
    openAndRead();
    for (auto _ : state)
        timed(state, openAndRead);
    state.counters["retained_bytes"] = retained;
}

void OpenFirst50_sqlite(benchmark::State& state)
{
    const QString path = scratchCopy(int(state.range(0)), QStringLiteral("reopen-raw"));
    double retained = 0;
    const auto openAndRead = [&] {
        const std::size_t before = heapBytesInUse();
        sqlite3* db = openRaw(path, false);
        checkRawMetadata(db);
        sqlite3_stmt* statement = prepareRaw(db, first50SQL.c_str());
        const std::vector<RawEntry> entries = rawFirst50(statement);
        qint64 sum = 0;
        for (const RawEntry& e : entries)
            sum += touch(e);
        benchmark::DoNotOptimize(sum);
        retained = double(heapBytesInUse()) - double(before);
        sqlite3_finalize(statement);
        closeRaw(db);
    };
    // Untimed: the process's first open of this file (its pages and SQLite's
    // one-time set-up) belongs to the fresh-process measurement.
    openAndRead();
    for (auto _ : state)
        timed(state, openAndRead);
    state.counters["retained_bytes"] = retained;
}

} // namespace

void registerReadBenchmarks()
{
    const auto pair
        = [](const std::string& name, void (*store)(benchmark::State&, bool), void (*raw)(benchmark::State&, bool)) {
              for (const bool cold : { false, true }) {
                  const std::string variant = name + (cold ? "_cold" : "_warm");
                  benchmark::RegisterBenchmark((variant + "_objectstore").c_str(), store, cold)
                      ->UseManualTime()
                      ->Unit(benchmark::kMillisecond);
                  benchmark::RegisterBenchmark((variant + "_sqlite").c_str(), raw, cold)
                      ->UseManualTime()
                      ->Unit(benchmark::kMillisecond);
              }
          };
    pair("FetchMonth", FetchMonth_objectstore, FetchMonth_sqlite);
    pair("First50", First50_objectstore, First50_sqlite);
    pair("CountPerJournal", CountPerJournal_objectstore, CountPerJournal_sqlite);
    pair("CountPerTag", CountPerTag_objectstore, CountPerTag_sqlite);
    pair("Fault10k", Fault10k_objectstore, Fault10k_sqlite);
    for (auto [name, fn] : { Benchmark { "OpenFirst50_warmprocess_objectstore", OpenFirst50_objectstore },
             Benchmark { "OpenFirst50_warmprocess_sqlite", OpenFirst50_sqlite } }) {
        benchmark::RegisterBenchmark(name, fn)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Arg(10000)
            ->Arg(storeEntries);
    }
}

} // namespace objectstorebench

// The object store against the same work done with plain SQLite prepared
// statements, on a generated store of 100,000 entries (20 journals, 200
// tags, 0-5 tags per entry). Every measurement has an "objectstore" and a
// "sqlite" variant; the table printed at the end gives their ratio.
//
//   build-bench/bin/objectstore_bench [--benchmark_filter=FetchMonth]

#include "ObjectStoreBenchSupport.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/objectstore/context/ManagedObjectContext.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"

#include <QCoreApplication>
#include <QHash>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

using namespace platform;
using namespace objectstorebench;

namespace {

// Runs each measurement twice, once through the object store and once through hand-written SQLite
// statements, and compares the CPU time used. The read benchmarks share one scratch copy of the
// store, while those that write, and the cold-open pair, work on copies of their own. Nearly every
// body has the same shape: prepare outside the timer, pass the work to timed(), and abort through
// fail() when a result is wrong. registerAll() gives both variants the same name but for
// "_objectstore" and "_sqlite", and RatioReporter depends on that to pair them for the final
// table.
constexpr int storeEntries = 100000;
// Entries per save. The raw variant also reserves this many primary keys at once, so both sides
// must use the same number.
constexpr int batchSize = 1000;
// Must not be larger than storeEntries, or faultKey() would divide down to a step of 0 and return
// the same key each time.
constexpr int faultCount = 10000;
constexpr int mergeCount = 1000;

using Clock = std::chrono::steady_clock;

// Aborts the process at once, so a wrong result can't reach the ratio table. Code after a call to
// it can count on the checked condition.
[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "object-store bench: %s\n", qPrintable(what));
    std::abort();
}

// Unwraps a result or ends the program with the step's name and the error. The value is moved out,
// so results that can't be copied work as well.
template <typename T>
T must(QMResult<T> result, const char* what)
{
    if (!result)
        fail(QStringLiteral("%1: %2").arg(QLatin1String(what), result.error().description()));
    return std::move(*result);
}

// Adds up the CPU time of all the threads in the process, so work done on a context's queue thread
// is counted too. 2 s and 500,000,000 ns give 2.5.
double processCPUSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs `work` and records the CPU time of the whole process (the object
// store works on its context's queue thread) as the iteration's time: on a
// shared machine wall time mostly measures the scheduler. Wall time is
// kept as the counter "wall_ms" (what an fsync costs shows only there).
void timed(benchmark::State& state, const std::function<void()>& work)
{
    const auto start = Clock::now();
    const double cpuStart = processCPUSeconds();
    work();
    // Has an effect just because add() registers each benchmark with UseManualTime().
    state.SetIterationTime(processCPUSeconds() - cpuStart);
    // The counter collects a sum, and this flag has the library divide it by the number of
    // iterations when it reports. Three iterations of 10, 12 and 14 ms add up to 36 and are shown
    // as 12.
    state.counters["wall_ms"].flags = benchmark::Counter::kAvgIterations;
    state.counters["wall_ms"] += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The store's identifier is kept next to the coordinator because object IDs are built from it. The
// coordinator is held by pointer, so its address stays the same when this struct is moved, and
// contexts can go on referring to it.
struct OpenStore {
    std::unique_ptr<PersistentStoreCoordinator> coordinator;
    QString storeID;
};

OpenStore openStore(const QString& path)
{
    // The new coordinator gets exactly one store. If that can't be opened the program ends here,
    // so callers get a usable pair.
    OpenStore open{std::make_unique<PersistentStoreCoordinator>(benchModel()), {}};
    auto store = must(open.coordinator->addPersistentStore(SQLiteStoreType, path), "open store");
    open.storeID = store->identifier();
    return open;
}

// A private-queue context on `coordinator`, running `work` inside it and
// discarding it afterwards (its objects with it).
void inContext(PersistentStoreCoordinator& coordinator, const std::function<void(ManagedObjectContext&)>& work)
{
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(&coordinator);
    // Waits until the work is done, which is what lets callers capture their local variables by
    // reference. Objects fetched inside must not be kept, as the context ends with this function.
    context.performAndWait([&] { work(context); });
}

// The 100,000-entry store the read benchmarks share (a scratch copy, so
// the cached file stays untouched).
const QString& readStorePath()
{
    // Copied on the first call, which the read benchmarks make before they start timing. Both
    // variants then read the same file.
    static const QString path = scratchCopy(storeEntries, QStringLiteral("read"));
    return path;
}

PersistentStoreCoordinator& sharedCoordinator()
{
    // Opened once for all the object-store reads, so opening is not part of their times; each
    // iteration still gets a new context. The cold-open benchmark measures opening and does not
    // use this.
    static OpenStore open = openStore(readStorePath());
    return *open.coordinator;
}

// Start and end of June 2021 in UTC. The start is included and the end is not, so an entry at
// midnight on 1 July is left out on both sides.
const QDateTime monthStart(QDate(2021, 6, 1), QTime(0, 0), Qt::UTC);
const QDateTime monthEnd(QDate(2021, 7, 1), QTime(0, 0), Qt::UTC);

// What a reader of the results touches, so neither side can skip decoding.
qint64 touch(ManagedObject* o)
{
    return o->valueForKey(QStringLiteral("markdownText")).toString().size() +
           o->valueForKey(QStringLiteral("creationDate")).toDateTime().toMSecsSinceEpoch() % 7;
}
// The same sum for a raw row. The remainder adds 0 to 6, enough to make the result depend on the
// date without outweighing the text length.
qint64 touch(const RawEntry& e)
{
    return e.markdownText.size() + e.creationDate.toMSecsSinceEpoch() % 7;
}

FetchRequest first50Request()
{
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    // The first flag is the sort direction: false here goes with DESC in the raw query, true in
    // the month fetch with ascending order.
    request.sortDescriptors = {{QStringLiteral("creationDate"), false, false}};
    request.fetchLimit = 50;
    return request;
}

// The shared start of the raw entry queries. It ends in a space so that a WHERE or ORDER BY can be
// added directly. The rows of these queries all go to readRawEntry(), so a change in the columns
// or their order has to be made there too.
const char* const entryColumns = "SELECT Z_PK, ZUUID, ZCREATIONDATE, ZMARKDOWNTEXT, ZSTARRED, ZJOURNAL FROM ZENTRY ";

// ---- Insert and save in batches of 1,000 ----

void Insert1000_objectstore(benchmark::State& state)
{
    // A copy of its own, as this benchmark adds entries and the shared store has to keep its
    // 100,000.
    const QString path = scratchCopy(storeEntries, QStringLiteral("insert-os"));
    OpenStore open = openStore(path);
    // Numbers carry on from the existing entries and across iterations: the first batch uses
    // 100,000 to 100,999 and the second starts at 101,000.
    qint64 next = storeEntries;
    for (auto _ : state) {
        // The values are made before the timer starts, so generating them counts for neither side.
        std::vector<EntryValues> batch;
        for (int i = 0; i < batchSize; ++i)
            batch.push_back(entryValues(next++));
        timed(state, [&] {
            inContext(*open.coordinator, [&](ManagedObjectContext& context) {
                QList<ManagedObject*> journals;
                QList<ManagedObject*> tags;
                // Journals and tags are addressed by IDs made from their primary keys, without a
                // fetch request. Keys begin at 1 and list positions at 0, so journal index 0 is
                // the object with key 1.
                for (int j = 1; j <= journalCount; ++j)
                    journals.append(context.objectWithID(ManagedObjectID::permanent("Journal", j, open.storeID)));
                for (int t = 1; t <= tagCount; ++t)
                    tags.append(context.objectWithID(ManagedObjectID::permanent("Tag", t, open.storeID)));
                for (const EntryValues& v : batch) {
                    ManagedObject* e = context.insertNewObjectForEntityForName(QStringLiteral("Entry"));
                    e->setValueForKey(QStringLiteral("uuid"), v.uuid);
                    e->setValueForKey(QStringLiteral("creationDate"), v.creationDate);
                    e->setValueForKey(QStringLiteral("markdownText"), v.markdownText);
                    e->setValueForKey(QStringLiteral("starred"), v.starred);
                    e->setValueForKey(QStringLiteral("journal"), QVariant::fromValue(journals.at(v.journal)));
                    for (int t : v.tags)
                        e->addObject(QStringLiteral("tags"), tags.at(t));
                }
                // The save is part of the timed work. It matches the single COMMIT of the raw
                // variant, one transaction for each batch.
                if (QMStatus s = context.save(); !s)
                    fail(s.error().description());
            });
        });
    }
    state.SetItemsProcessed(state.iterations() * batchSize);
}

void Insert1000_sqlite(benchmark::State& state)
{
    const QString path = scratchCopy(storeEntries, QStringLiteral("insert-raw"));
    sqlite3* db = openRaw(path, false);
    // Reserves a block of keys in one step and returns the new maximum. If it was 100,000, the
    // result is 101,000; taking 1,000 off gives 100,000, and the loop adds 1 before each use, so
    // the keys run from 100,001 to 101,000.
    sqlite3_stmt* allocate =
        prepareRaw(db, "UPDATE Z_PRIMARYKEY SET Z_MAX = Z_MAX + ?1 WHERE Z_NAME = 'Entry' RETURNING Z_MAX, Z_ENT");
    sqlite3_stmt* insertEntry =
        prepareRaw(db, "INSERT INTO ZENTRY (Z_PK, Z_ENT, Z_OPT, ZUUID, ZCREATIONDATE, ZMARKDOWNTEXT, ZSTARRED, ZJOURNAL) "
                       "VALUES (?1, ?2, 1, ?3, ?4, ?5, ?6, ?7)");
    sqlite3_stmt* insertTag = prepareRaw(db, "INSERT INTO Z_ENTRY_TAGS (Z_PK1, Z_PK2) VALUES (?1, ?2)");
    qint64 next = storeEntries;
    for (auto _ : state) {
        std::vector<EntryValues> batch;
        for (int i = 0; i < batchSize; ++i)
            batch.push_back(entryValues(next++));
        timed(state, [&] {
            // Takes the write lock at the start, before the first key is reserved, so no other
            // connection can take keys in between. All 1,000 entries then share one commit.
            execRaw(db, "BEGIN IMMEDIATE");
            sqlite3_bind_int(allocate, 1, batchSize);
            if (sqlite3_step(allocate) != SQLITE_ROW)
                fail(QStringLiteral("key allocation"));
            qint64 pk = sqlite3_column_int64(allocate, 0) - batchSize;
            const int ent = sqlite3_column_int(allocate, 1);
            // Ends the statement so that it can be bound and run again in the next iteration, and
            // so that it is not still open at the COMMIT.
            sqlite3_reset(allocate);
            for (const EntryValues& v : batch) {
                ++pk;
                sqlite3_bind_int64(insertEntry, 1, pk);
                sqlite3_bind_int(insertEntry, 2, ent);
                bindText(insertEntry, 3, v.uuid);
                sqlite3_bind_int64(insertEntry, 4, v.creationDate.toMSecsSinceEpoch());
                bindText(insertEntry, 5, v.markdownText);
                sqlite3_bind_int(insertEntry, 6, v.starred ? 1 : 0);
                // The generated journal number counts from 0 and the primary keys from 1; the tags
                // below are shifted in the same way.
                sqlite3_bind_int64(insertEntry, 7, v.journal + 1);
                if (sqlite3_step(insertEntry) != SQLITE_DONE)
                    fail(QStringLiteral("insert entry"));
                // A reset keeps the old bindings. Every parameter is bound again for the next
                // entry, so nothing is carried over.
                sqlite3_reset(insertEntry);
                for (int t : v.tags) {
                    sqlite3_bind_int64(insertTag, 1, pk);
                    sqlite3_bind_int64(insertTag, 2, t + 1);
                    if (sqlite3_step(insertTag) != SQLITE_DONE)
                        fail(QStringLiteral("insert tag"));
                    sqlite3_reset(insertTag);
                }
            }
            execRaw(db, "COMMIT");
        });
    }
    // Statements are finalized before their connection is closed, since SQLite won't close one
    // that still has them.
    for (sqlite3_stmt* s : {allocate, insertEntry, insertTag})
        sqlite3_finalize(s);
    closeRaw(db);
    state.SetItemsProcessed(state.iterations() * batchSize);
}

// ---- Fetch one month sorted by date ----

void FetchMonth_objectstore(benchmark::State& state)
{
    PersistentStoreCoordinator& coordinator = sharedCoordinator();
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    const Expression date = Expression::keyPath(QStringLiteral("creationDate"));
    // The same half-open range as the raw query's ">= ?1" and "< ?2".
    request.predicate = date.greaterThanOrEqualTo(monthStart) && date.lessThan(monthEnd);
    request.sortDescriptors = {{QStringLiteral("creationDate"), true, false}};
    qint64 rows = 0;
    for (auto _ : state) {
        timed(state, [&] {
            inContext(coordinator, [&](ManagedObjectContext& context) {
                // The rows are read inside the context because the objects belong to it and are
                // gone once inContext() returns.
                const FetchRequestResult result = must(context.executeFetchRequest(request), "fetch month");
                qint64 sum = 0;
                for (ManagedObject* o : result.objects)
                    sum += touch(o);
                benchmark::DoNotOptimize(sum);
                // The last iteration's row count. Both variants report it, so a difference between
                // the two shows that they did not fetch the same entries.
                rows = result.objects.size();
            });
        });
    }
    state.counters["rows"] = double(rows);
}

void FetchMonth_sqlite(benchmark::State& state)
{
    sqlite3* db = openRaw(readStorePath(), false);
    const std::string sql =
        std::string(entryColumns) + "WHERE ZCREATIONDATE >= ?1 AND ZCREATIONDATE < ?2 ORDER BY ZCREATIONDATE";
    // Compiled once before the loop, so the raw times are for binding, stepping and decoding, not
    // for parsing SQL.
    sqlite3_stmt* statement = prepareRaw(db, sql.c_str());
    qint64 rows = 0;
    for (auto _ : state) {
        timed(state, [&] {
            // The rows are collected before they are summed, so that the raw side also holds the
            // full result in memory, as the object store does.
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

void First50_objectstore(benchmark::State& state)
{
    PersistentStoreCoordinator& coordinator = sharedCoordinator();
    // One request is reused by all the iterations, but each runs it in a new context that holds no
    // objects yet.
    const FetchRequest request = first50Request();
    for (auto _ : state) {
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

// Runs a prepared query to its end and resets it, so the same statement can be used again. The
// caller still owns it and has to finalize it.
std::vector<RawEntry> rawFirst50(sqlite3_stmt* statement)
{
    std::vector<RawEntry> entries;
    while (sqlite3_step(statement) == SQLITE_ROW)
        entries.push_back(readRawEntry(statement));
    sqlite3_reset(statement);
    return entries;
}

// The primary key settles the order of entries with equal dates, so the same 50 come back each
// time.
const std::string first50SQL = std::string(entryColumns) + "ORDER BY ZCREATIONDATE DESC, Z_PK LIMIT 50";

void First50_sqlite(benchmark::State& state)
{
    sqlite3* db = openRaw(readStorePath(), false);
    sqlite3_stmt* statement = prepareRaw(db, first50SQL.c_str());
    for (auto _ : state) {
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

void CountPerJournal_objectstore(benchmark::State& state)
{
    PersistentStoreCoordinator& coordinator = sharedCoordinator();
    FetchRequest request;
    request.entityName = QStringLiteral("Entry");
    // Asks for plain rows in place of objects: one for each journal, holding the journal and the
    // number of entries in its group.
    request.resultType = FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = {QStringLiteral("journal")};
    request.expressions = {{QStringLiteral("count"), Expression::evaluatedObject(), ExpressionDescription::Function::Count}};
    request.propertiesToGroupBy = {QStringLiteral("journal")};
    qint64 total = 0;
    for (auto _ : state) {
        timed(state, [&] {
            inContext(coordinator, [&](ManagedObjectContext& context) {
                const FetchRequestResult result = must(context.executeFetchRequest(request), "count per journal");
                QHash<ManagedObjectID, qint64> counts;
                // The journal comes back as an object ID, not as an object, and serves as the key
                // of the hash.
                for (const QVariantMap& row : result.dictionaries)
                    counts.insert(row.value(QStringLiteral("journal")).value<ManagedObjectID>(),
                                  row.value(QStringLiteral("count")).toLongLong());
                total = 0;
                for (qint64 c : std::as_const(counts))
                    total += c;
            });
        });
    }
    // The counts have to add up to all 100,000 entries. A group that was lost or counted twice
    // ends the run before a ratio is printed.
    if (total != storeEntries)
        fail(QStringLiteral("counted %1 entries per journal").arg(total));
}

void CountPerJournal_sqlite(benchmark::State& state)
{
    sqlite3* db = openRaw(readStorePath(), false);
    sqlite3_stmt* statement = prepareRaw(db, "SELECT ZJOURNAL, COUNT(*) FROM ZENTRY GROUP BY ZJOURNAL");
    for (auto _ : state) {
        timed(state, [&] {
            // The counts go into a hash here too, so that both sides pay for building one.
            QHash<qint64, qint64> counts;
            while (sqlite3_step(statement) == SQLITE_ROW)
                counts.insert(sqlite3_column_int64(statement, 0), sqlite3_column_int64(statement, 1));
            sqlite3_reset(statement);
            benchmark::DoNotOptimize(counts.size());
        });
    }
    sqlite3_finalize(statement);
    closeRaw(db);
}

// Grouping happens on the fetched entity's own properties, so the per-tag
// count is a per-row "entries.@count" of each tag.
void CountPerTag_objectstore(benchmark::State& state)
{
    PersistentStoreCoordinator& coordinator = sharedCoordinator();
    FetchRequest request;
    request.entityName = QStringLiteral("Tag");
    request.resultType = FetchRequestResultType::Dictionaries;
    request.propertiesToFetch = {QStringLiteral("name")};
    // Function::Value takes the expression as it is for each tag, where the journal count used
    // Function::Count over a group.
    request.expressions = {{QStringLiteral("count"), Expression::keyPath(QStringLiteral("entries")).count(),
                            ExpressionDescription::Function::Value}};
    for (auto _ : state) {
        timed(state, [&] {
            inContext(coordinator, [&](ManagedObjectContext& context) {
                const FetchRequestResult result = must(context.executeFetchRequest(request), "count per tag");
                QHash<QString, qint64> counts;
                for (const QVariantMap& row : result.dictionaries)
                    counts.insert(row.value(QStringLiteral("name")).toString(),
                                  row.value(QStringLiteral("count")).toLongLong());
                // The hash is keyed by name, so a missing tag, or two tags with the same name,
                // would make it smaller than expected and end the run.
                if (counts.size() != tagCount)
                    fail(QStringLiteral("counted %1 tags").arg(counts.size()));
            });
        });
    }
}

void CountPerTag_sqlite(benchmark::State& state)
{
    sqlite3* db = openRaw(readStorePath(), false);
    // The LEFT JOIN keeps tags that no entry uses. COUNT on the joined column skips its nulls, so
    // such a tag gets 0 and still has a row for the check below.
    sqlite3_stmt* statement =
        prepareRaw(db, "SELECT t.ZNAME, COUNT(j.Z_PK1) FROM ZTAG t LEFT JOIN Z_ENTRY_TAGS j ON j.Z_PK2 = t.Z_PK "
                       "GROUP BY t.Z_PK");
    for (auto _ : state) {
        timed(state, [&] {
            QHash<QString, qint64> counts;
            while (sqlite3_step(statement) == SQLITE_ROW)
                counts.insert(textColumn(statement, 0), sqlite3_column_int64(statement, 1));
            sqlite3_reset(statement);
            if (counts.size() != tagCount)
                fail(QStringLiteral("counted %1 tags").arg(counts.size()));
        });
    }
    sqlite3_finalize(statement);
    closeRaw(db);
}

// ---- Cold open plus the first 50 ----
// "Cold": a new coordinator and new connections (the OS page cache stays
// warm). The counter "retained_bytes" is the heap held while the first 50
// are loaded, compared between a 10,000 and a 100,000-entry store.

void ColdOpenFirst50_objectstore(benchmark::State& state)
{
    // The argument is the size of the store, 10,000 or 100,000 entries as registered below.
    const QString path = scratchCopy(int(state.range(0)), QStringLiteral("cold-os"));
    const FetchRequest request = first50Request();
    double retained = 0;
    for (auto _ : state) {
        timed(state, [&] {
            // Read before the store is opened, so the difference covers the coordinator and its
            // connections as well as the objects.
            const std::size_t before = heapBytesInUse();
            // Belongs to the timed block, so closing the store at its end is timed too, as
            // closeRaw() is in the raw variant.
            OpenStore open = openStore(path);
            inContext(*open.coordinator, [&](ManagedObjectContext& context) {
                const FetchRequestResult result = must(context.executeFetchRequest(request), "cold first 50");
                qint64 sum = 0;
                for (ManagedObject* o : result.objects)
                    sum += touch(o);
                benchmark::DoNotOptimize(sum);
                // Measured while the context and its 50 objects are still alive. Both sizes become
                // doubles before the subtraction, because an unsigned difference would wrap round
                // to a huge number if the heap had shrunk: 400 - 500 has to give -100. Each
                // iteration overwrites the value, so the last one is reported.
                retained = double(heapBytesInUse()) - double(before);
            });
        });
    }
    state.counters["retained_bytes"] = retained;
}

void ColdOpenFirst50_sqlite(benchmark::State& state)
{
    const QString path = scratchCopy(int(state.range(0)), QStringLiteral("cold-raw"));
    double retained = 0;
    for (auto _ : state) {
        timed(state, [&] {
            const std::size_t before = heapBytesInUse();
            sqlite3* db = openRaw(path, false);
            // The raw side checks its schema version as an application would.
            sqlite3_stmt* version = prepareRaw(db, "SELECT Z_VERSION, Z_UUID, Z_PLIST FROM Z_METADATA");
            if (sqlite3_step(version) != SQLITE_ROW)
                fail(QStringLiteral("no metadata"));
            benchmark::DoNotOptimize(textColumn(version, 1));
            sqlite3_finalize(version);
            // Unlike in the warm variant, preparing the query is timed, because a fresh connection
            // has no compiled statements.
            sqlite3_stmt* statement = prepareRaw(db, first50SQL.c_str());
            const std::vector<RawEntry> entries = rawFirst50(statement);
            qint64 sum = 0;
            for (const RawEntry& e : entries)
                sum += touch(e);
            benchmark::DoNotOptimize(sum);
            // Taken while the entries, the statement and the connection are all still held, to
            // match the moment chosen on the object-store side.
            retained = double(heapBytesInUse()) - double(before);
            sqlite3_finalize(statement);
            closeRaw(db);
        });
    }
    state.counters["retained_bytes"] = retained;
}

// ---- Fault 10,000 objects one by one ----

qint64 faultKey(int i)
{
    // Spreads the keys evenly over the table: with a step of 100,000 / 10,000 = 10 they are 1, 11,
    // 21 and so on up to 99,991, all within the stored range.
    return 1 + qint64(i) * (storeEntries / faultCount);
}

void Fault10k_objectstore(benchmark::State& state)
{
    PersistentStoreCoordinator& coordinator = sharedCoordinator();
    // The shared coordinator was opened with a single store, so the first one is the store that
    // holds the entries.
    const QString storeID = coordinator.persistentStores().first()->identifier();
    for (auto _ : state) {
        timed(state, [&] {
            inContext(coordinator, [&](ManagedObjectContext& context) {
                qint64 sum = 0;
                for (int i = 0; i < faultCount; ++i) {
                    // Asks for one object by its ID and then reads a value from it, so the rows
                    // are called for singly and not by one fetch for all of them.
                    ManagedObject* o =
                        context.objectWithID(ManagedObjectID::permanent(QStringLiteral("Entry"), faultKey(i), storeID));
                    sum += o->valueForKey(QStringLiteral("markdownText")).toString().size();
                }
                benchmark::DoNotOptimize(sum);
            });
        });
    }
}

void Fault10k_sqlite(benchmark::State& state)
{
    sqlite3* db = openRaw(readStorePath(), false);
    const std::string sql = std::string(entryColumns) + "WHERE Z_PK = ?1";
    sqlite3_stmt* statement = prepareRaw(db, sql.c_str());
    for (auto _ : state) {
        timed(state, [&] {
            std::vector<RawEntry> entries;
            // Space for all the rows is set aside first, so the vector does not have to move them
            // as it grows. The rows are kept until the end, as the context keeps its objects.
            entries.reserve(faultCount);
            qint64 sum = 0;
            for (int i = 0; i < faultCount; ++i) {
                sqlite3_bind_int64(statement, 1, faultKey(i));
                if (sqlite3_step(statement) != SQLITE_ROW)
                    fail(QStringLiteral("missing row"));
                entries.push_back(readRawEntry(statement));
                // The row has been copied out by now. The reset is needed before the next key can
                // be bound.
                sqlite3_reset(statement);
                sum += entries.back().markdownText.size();
            }
            benchmark::DoNotOptimize(sum);
        });
    }
    sqlite3_finalize(statement);
    closeRaw(db);
}

// ---- Merge a 1,000-object save made through another coordinator ----
// Another coordinator on the same file changes 1,000 entries this context
// holds; the context merges the did-save notification and shows the new
// values. The plain-SQLite side re-reads the same 1,000 rows it holds.

qint64 mergeKey(int i)
{
    // Keys 20,001, 20,008 and so on up to 26,994, well inside the 100,000 entries. Both merge
    // variants use them, so they touch the same rows.
    return 20001 + qint64(i) * 7;
}

void Merge1000_objectstore(benchmark::State& state)
{
    const QString path = scratchCopy(storeEntries, QStringLiteral("merge-os"));
    // Two coordinators on one file stand for two independent users of the store; neither is told
    // directly what the other saves.
    OpenStore here = openStore(path);
    OpenStore there = openStore(path);
    NotificationCenter center;
    ManagedObjectContext context(ManagedObjectContextConcurrencyType::PrivateQueue);
    context.setPersistentStoreCoordinator(here.coordinator.get());
    ManagedObjectContext writer(ManagedObjectContextConcurrencyType::PrivateQueue);
    writer.setPersistentStoreCoordinator(there.coordinator.get());
    // The writer posts to a notification center of this function's own. The observer below is also
    // tied to the writer, so saves by other contexts don't replace the stored notification.
    writer.setNotificationCenter(center);
    Notification saved;
    ObserverToken token = center.addObserver(ManagedObjectContextDidSaveNotification, &writer, Executor(),
                                             [&](const Notification& n) { saved = n; });
    // An object ID includes the store's identifier, so the list is made from the coordinator that
    // will use it: "here" for the reader and "there" for the writer.
    const auto idsIn = [](const QString& storeID) {
        QList<ManagedObjectID> ids;
        for (int i = 0; i < mergeCount; ++i)
            ids.append(ManagedObjectID::permanent(QStringLiteral("Entry"), mergeKey(i), storeID));
        return ids;
    };
    // These pointers stay in use over all the iterations, which works because the context that
    // owns the objects lives until the function ends.
    QList<ManagedObject*> held;
    context.performAndWait([&] {
        FetchRequest request;
        request.entityName = QStringLiteral("Entry");
        request.predicate = Expression::evaluatedObject().in(idsIn(here.storeID));
        held = must(context.executeFetchRequest(request), "load held entries").objects;
    });
    // The merge is meant to refresh exactly 1,000 loaded entries, so a partial load would make the
    // measurement meaningless and ends the run.
    if (held.size() != mergeCount)
        fail(QStringLiteral("holding %1 entries").arg(held.size()));
    int round = 0;
    for (auto _ : state) {
        ++round;
        // A new text in each round, so the check after the merge can't be met by values left from
        // the round before.
        const QString text = QStringLiteral("edited in round %1").arg(round);
        writer.performAndWait([&] {
            for (const ManagedObjectID& id : idsIn(there.storeID))
                writer.objectWithID(id)->setValueForKey(QStringLiteral("markdownText"), text);
            if (QMStatus s = writer.save(); !s)
                fail(s.error().description());
            // The writer drops its 1,000 objects after the save, still outside the timed part.
            writer.reset();
        });
        // Just the merge and the reading of the held objects are timed, not the save that caused
        // them. The comparison makes each object deliver its new value, so a merge that put off
        // loading would still be charged for it.
        timed(state, [&] {
            context.performAndWait([&] {
                context.mergeChangesFromContextDidSaveNotification(saved);
                for (ManagedObject* o : held) {
                    if (o->valueForKey(QStringLiteral("markdownText")).toString() != text)
                        fail(QStringLiteral("a merged entry kept its old text"));
                }
            });
        });
    }
}

void Merge1000_sqlite(benchmark::State& state)
{
    const QString path = scratchCopy(storeEntries, QStringLiteral("merge-raw"));
    sqlite3* db = openRaw(path, false);
    sqlite3* other = openRaw(path, false);
    const std::string sql = std::string(entryColumns) + "WHERE Z_PK = ?1";
    sqlite3_stmt* read = prepareRaw(db, sql.c_str());
    // Raises Z_OPT along with the text, so the raw update changes the row's counter column as well
    // as its content.
    sqlite3_stmt* write = prepareRaw(other, "UPDATE ZENTRY SET ZMARKDOWNTEXT = ?1, Z_OPT = Z_OPT + 1 WHERE Z_PK = ?2");
    // The raw counterpart of the loaded objects: rows by primary key, filled once here and
    // overwritten in each round.
    QHash<qint64, RawEntry> held;
    for (int i = 0; i < mergeCount; ++i) {
        sqlite3_bind_int64(read, 1, mergeKey(i));
        if (sqlite3_step(read) == SQLITE_ROW)
            held.insert(mergeKey(i), readRawEntry(read));
        sqlite3_reset(read);
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        const QString text = QStringLiteral("edited in round %1").arg(round);
        // The other connection writes all 1,000 rows in one transaction before the timer starts.
        // It has to commit first, or the reading connection would still see the old text.
        execRaw(other, "BEGIN IMMEDIATE");
        QList<qint64> changed;
        for (int i = 0; i < mergeCount; ++i) {
            bindText(write, 1, text);
            sqlite3_bind_int64(write, 2, mergeKey(i));
            sqlite3_step(write);
            sqlite3_reset(write);
            changed.append(mergeKey(i));
        }
        execRaw(other, "COMMIT");
        timed(state, [&] {
            // Reads each changed row again by its key and replaces the held copy.
            for (qint64 pk : changed) {
                sqlite3_bind_int64(read, 1, pk);
                if (sqlite3_step(read) == SQLITE_ROW)
                    held[pk] = readRawEntry(read);
                sqlite3_reset(read);
            }
            // Goes over all the held rows as the object-store variant does, which also shows that
            // the updates arrived.
            for (const RawEntry& e : std::as_const(held)) {
                if (e.markdownText != text)
                    fail(QStringLiteral("a re-read entry kept its old text"));
            }
        });
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    closeRaw(db);
    closeRaw(other);
}

// Prints the usual console output, then each objectstore/sqlite pair's ratio
// of mean CPU time per iteration, and of mean wall time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Failed runs have no usable time, and aggregates such as means would be stored beside
            // the single runs, so both are left out.
            if (run.error_occurred || run.run_type != Run::RT_Iteration)
                continue;
            // Time per iteration in the run's own unit, which is the CPU time that timed() handed
            // over. With repetitions the later run of the same name replaces the earlier one.
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
            m_units[run.benchmark_name()] = run.time_unit;
            const auto wall = run.counters.find("wall_ms");
            // The library has already divided the counter by the iterations here, so this is the
            // mean wall time in milliseconds.
            if (wall != run.counters.end())
                m_wall[run.benchmark_name()] = double(wall->second.value);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::FILE* out = stdout;
        std::fprintf(out, "\nCPU time per iteration (wall-clock ratio beside it)\n");
        std::fprintf(out, "%-36s %14s %14s %8s %8s\n", "measurement", "objectstore", "sqlite", "ratio", "wall");
        for (const auto& [name, time] : m_times) {
            // Finds the marker anywhere in the name, since the library adds parts such as "/10000"
            // after it. Names of the raw variants don't contain it and are passed over, so each
            // pair gives one line.
            const std::string::size_type at = name.find("_objectstore");
            if (at == std::string::npos)
                continue;
            std::string raw = name;
            raw.replace(at, std::string("_objectstore").size(), "_sqlite");
            const auto other = m_times.find(raw);
            // The partner is missing when a filter left it out or it failed. There is no ratio to
            // print then.
            if (other == m_times.end())
                continue;
            const char* unit = benchmark::GetTimeUnitString(m_units[name]);
            std::string label = name;
            label.erase(at, std::string("_objectstore").size());
            // Looking up a missing name in the map gives 0, and the check turns that into a ratio
            // of 0 and not a division by zero.
            const double wallRatio = m_wall[raw] > 0 ? m_wall[name] / m_wall[raw] : 0;
            // Both times are printed with the object store's unit, which fits because all
            // benchmarks are registered in milliseconds. 30 ms against 10 ms prints 3.00x, so a
            // ratio above 1 means that the object store took longer.
            std::fprintf(out, "%-36s %11.3f %-2s %11.3f %-2s %7.2fx %7.2fx\n", label.c_str(), time, unit,
                         other->second, unit, time / other->second, wallRatio);
        }
    }

private:
    // The three maps share the full benchmark name as their key. Being sorted, they put the table
    // in alphabetical order and not in the order of running.
    std::map<std::string, double> m_times;
    std::map<std::string, benchmark::TimeUnit> m_units;
    std::map<std::string, double> m_wall;
};

void registerAll()
{

    // Registers one variant and returns it so that arguments or a fixed count can be chained on.
    // UseManualTime() has to stay, or the times from timed() would be ignored.
    const auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        return benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    // Ten iterations on both sides. Each adds 1,000 entries, so with counts chosen by the library
    // the two stores could grow to different sizes and no longer be comparable.
    add("Insert1000_objectstore", Insert1000_objectstore)->Iterations(10);
    add("Insert1000_sqlite", Insert1000_sqlite)->Iterations(10);
    add("FetchMonth_objectstore", FetchMonth_objectstore);
    add("FetchMonth_sqlite", FetchMonth_sqlite);
    add("First50_objectstore", First50_objectstore);
    add("First50_sqlite", First50_sqlite);
    add("CountPerJournal_objectstore", CountPerJournal_objectstore);
    add("CountPerJournal_sqlite", CountPerJournal_sqlite);
    add("CountPerTag_objectstore", CountPerTag_objectstore);
    add("CountPerTag_sqlite", CountPerTag_sqlite);
    // Runs once for each store size. Both variants need the same arguments, because the size is
    // part of the name by which they are paired.
    add("ColdOpenFirst50_objectstore", ColdOpenFirst50_objectstore)->Arg(10000)->Arg(storeEntries);
    add("ColdOpenFirst50_sqlite", ColdOpenFirst50_sqlite)->Arg(10000)->Arg(storeEntries);
    add("Fault10k_objectstore", Fault10k_objectstore);
    add("Fault10k_sqlite", Fault10k_sqlite);
    // Each round also makes a save of 1,000 entries that is not timed; the fixed count sets a
    // limit to that hidden work.
    add("Merge1000_objectstore", Merge1000_objectstore)->Iterations(10);
    add("Merge1000_sqlite", Merge1000_sqlite)->Iterations(10);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize() has taken out the options it knows, so whatever is left is a mistake, and the
    // program stops before it spends time on building stores.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Built (or found in the build tree) before anything is timed.
    (void)cachedStore(10000);
    (void)cachedStore(storeEntries);
    registerAll();
    RatioReporter reporter;
    // The reporter is passed in so that its Finalize() prints the ratio table after the last
    // benchmark.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

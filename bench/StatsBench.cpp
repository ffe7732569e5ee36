// Journal statistics over 100,000 entries (200,000 attachments, 5,000 tags,
// 3,000 places): the fourteen counts of QMJournalStats for all journals and
// for a criteria (one tag and a year), against one hand-written SQLite query
// computing the same fourteen counts on the same file. And the on-this-day
// entries of a twenty-year journal through QMTodayEntriesManager against one
// SQLite query on the stored day keys. Prints each pair's means and ratio.
//
// The store is the generated one of StatsBenchStore.h, cached in the build
// tree.

#include "BenchMain.h"
#include "StatsBenchStore.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Entries/Days/QMTodayEntriesManager.h"
#include "core/services/Lists/QMJournalStats.h"
#include "core/foundation/Scheduling/QMClock.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"
#include "core/entities/Tags/QMTag.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QTimeZone>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace statsbench;

namespace {

using Mean = BenchMean;
// Filled by the benchmarks and read by printRatio through the same literal keys. A misspelt key
// raises no error, because operator[] adds an empty mean for it.
std::map<std::string, Mean> means;

// The day the on-this-day runs ask for: entries of every one of the twenty
// years fall on it.
const QDateTime kOnThisDay(QDate(2026, 3, 14), QTime(12, 0), QTimeZone::utc());

// The coordinator is a member, so it exists before the constructor body adds the store. Contexts
// receive a pointer to it, so an OpenStore has to be declared before them and outlive them.
struct OpenStore {
    platform::PersistentStoreCoordinator coordinator { QMQuillmarkModel() };
    explicit OpenStore(const StatsBenchStore& store)
    {
        if (!coordinator.addPersistentStore(platform::SQLiteStoreType, store.file))
            benchStoreFailure(QStringLiteral("cannot open the store"));
    }
};

// Times only the calculation: opening the store, finding the tag and building the predicate happen
// once, before the loop.
void runStats(benchmark::State& state, bool filtered)
{
    const StatsBenchStore& store = statsBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
    OpenStore open(store);
    QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
    context.setPersistentStoreCoordinator(&open.coordinator);
    auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context);
    // The tag name and the two dates are repeated as literals in runSQLiteStats and statsSQL. They
    // must change together, or the two sides count different entries.
    if (filtered) {
        criteria->setTags(QSet<QMTag*> { QMTag::existingTagWithName(QStringLiteral("tag17"), context) });
        criteria->setStartDate(QDateTime(QDate(2016, 1, 1), QTime(0, 0), QTimeZone::utc()));
        criteria->setEndDate(QDateTime(QDate(2017, 1, 1), QTime(0, 0), QTimeZone::utc()));
    }
    const platform::Predicate predicate = criteria->predicate();
    QMJournalStatValues values {};
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        values = QMJournalStats::calculate(predicate, context);
        means[filtered ? "stats-criteria" : "stats-all"].add(std::chrono::steady_clock::now() - begin);
        benchmark::DoNotOptimize(values);
    }
    // Values of the last run, published under the same names by the SQLite benchmark, so differing
    // counts show up side by side in the results.
    for (int i = 0; i < QMJournalStatCount; ++i)
        state.counters[QMJournalStats::statNames()[size_t(i)].toStdString()] = double(values[size_t(i)]);
}

void BM_JournalStatsAllJournals(benchmark::State& state)
{
    runStats(state, false);
}
BENCHMARK(BM_JournalStatsAllJournals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_JournalStatsCriteria(benchmark::State& state)
{
    runStats(state, true);
}
BENCHMARK(BM_JournalStatsCriteria)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Serves opening and preparing, which return SQLITE_OK, as well as stepping, which returns
// SQLITE_ROW or SQLITE_DONE. Any other status is reported with the connection's own message.
void check(sqlite3* db, int status, const char* what)
{
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        benchStoreFailure(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// The fourteen counts in one statement: a CTE of the matching entries, then
// one scalar subquery per count.
QByteArray statsSQL(const StatsBenchSchema& s, bool filtered, qint64 tagPK)
{
    // Read once, so the week bounds and today's date come from the same instant. Days are taken in
    // UTC.
    const QDateTime now = QMClock::currentDateUtc();
    const QDate today = now.date();
    // Qt numbers Monday 1 to Sunday 7, so this goes back to Monday: a Wednesday gives 1 - 3 = -2
    // days, and a Monday gives 0.
    const QDate weekStart = today.addDays(1 - today.dayOfWeek());
    const qint64 weekFrom = QDateTime(weekStart, QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // Exclusive upper bound, the midnight that starts the following Monday.
    const qint64 weekTo = QDateTime(weekStart.addDays(7), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    // The condition on the joined journal leaves out entries of hidden journals, and the inner
    // join leaves out entries without a journal.
    QString where = QStringLiteral("j.%1 = 0").arg(s.hidden);
    if (!s.entryRestriction.isEmpty())
        where += QStringLiteral(" AND ") + s.entryRestriction;
    // The year is a half-open range, so midnight of 1 January 2017 is already outside. In both
    // fragments the column names fill the lowest place markers and the numbers take those that
    // remain.
    if (filtered) {
        where += QStringLiteral(" AND e.Z_PK IN (SELECT %1 FROM %2 WHERE %3 = %4)")
                     .arg(s.tagJoinEntry, s.tagJoinTable, s.tagJoinTag)
                     .arg(tagPK);
        where += QStringLiteral(" AND e.%1 >= %2 AND e.%1 < %3")
                     .arg(s.normalizedDate)
                     .arg(QDateTime(QDate(2016, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch())
                     .arg(QDateTime(QDate(2017, 1, 1), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch());
    }
    // Still a template: each use fills in the first and last entity number of one attachment kind,
    // both included. The "a." prefix is why the subqueries over att name it a again.
    const QString kind = QStringLiteral("a.Z_ENT BETWEEN %1 AND %2");
    const QString photo = kind.arg(s.photoFirst).arg(s.photoLast);
    // Each arg() call fills the lowest markers left: the first takes %1 to %9, the second %10 to
    // %14, and the single ones %15 to %19. The second literal starts again at %1 and has its own
    // chain, which is complete before the two strings are joined. A new marker in either half
    // therefore means renumbering that half and moving its argument to the same position.
    const QString sql
        = QStringLiteral(
              "WITH m AS (SELECT e.Z_PK AS pk, e.%1 AS d, e.%2 AS mo, e.%3 AS y, e.%4 AS nd, e.%5 AS st, e.%6 AS loc "
              "FROM %7 e JOIN %8 j ON e.%9 = j.Z_PK WHERE %10), "
              "att AS (SELECT a.Z_ENT, a.%11 AS sketch, a.%12 AS duration FROM %13 a WHERE a.%14 IN (SELECT pk FROM "
              "m)) "
              "SELECT (SELECT COUNT(*) FROM m), "
              "(SELECT COUNT(*) FROM (SELECT DISTINCT d, mo, y FROM m)), "
              "(SELECT COUNT(*) FROM m WHERE nd >= %15 AND nd < %16), "
              "(SELECT COUNT(*) FROM m WHERE d = %17 AND mo = %18 AND y = %19), "
              "(SELECT COUNT(*) FROM m WHERE st = 1), "
              "(SELECT COUNT(*) FROM att), ")
              .arg(s.gregorianDay, s.gregorianMonth, s.gregorianYear, s.normalizedDate, s.starred, s.location,
                  s.entryTable, s.journalTable, s.journal)
              .arg(where, s.isSketch, s.duration, s.attachmentTable, s.attachmentEntry)
              .arg(weekFrom)
              .arg(weekTo)
              .arg(today.day())
              .arg(today.month())
              .arg(today.year())
        + QStringLiteral("(SELECT COUNT(*) FROM att a WHERE %1), (SELECT COUNT(*) FROM att a WHERE %2), "
                         "(SELECT CAST(COALESCE(SUM(duration), 0) AS INTEGER) FROM att a WHERE %2), "
                         "(SELECT COUNT(*) FROM att a WHERE %3), "
                         "(SELECT COUNT(*) FROM att a WHERE %3 AND COALESCE(sketch, 0) = 0), "
                         "(SELECT COUNT(*) FROM att a WHERE %3 AND sketch = 1), "
                         "(SELECT COUNT(DISTINCT %4) FROM %5 WHERE %6 IN (SELECT pk FROM m)), "
                         "(SELECT COUNT(*) FROM (SELECT DISTINCT l.%7, l.%8, l.%9, l.%10, l.%11 FROM %12 l "
                         "WHERE l.Z_PK IN (SELECT loc FROM m)))")
              .arg(kind.arg(s.videoFirst).arg(s.videoLast), kind.arg(s.audioFirst).arg(s.audioLast), photo,
                  s.tagJoinTag, s.tagJoinTable, s.tagJoinEntry, s.placeName, s.localityName, s.administrativeArea)
              .arg(s.country, s.userLabel, s.locationTable);
    // An empty selection still yields numbers: SUM over no rows is NULL, which COALESCE turns into
    // 0, and the cast drops the fraction of the total, so 12.9 becomes 12. A NULL sketch flag
    // counts as not a sketch. Two location rows that agree in all five name columns count as one
    // place.
    return sql.toUtf8();
}

void runSQLiteStats(benchmark::State& state, bool filtered)
{
    const StatsBenchStore& store = statsBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(store.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    // Stays 0 if the lookup finds no row. The key is written into the SQL text, so it has to be
    // known before the statement is built, and the unfiltered query ignores it.
    qint64 tagPK = 0;
    {
        sqlite3_stmt* tag = nullptr;
        const QByteArray tagSQL = QStringLiteral("SELECT Z_PK FROM %1 WHERE %2 = 'tag17'")
                                      .arg(store.schema.tagTable, store.schema.tagName)
                                      .toUtf8();
        if (sqlite3_prepare_v2(db, tagSQL.constData(), -1, &tag, nullptr) == SQLITE_OK
            && sqlite3_step(tag) == SQLITE_ROW)
            tagPK = sqlite3_column_int64(tag, 0);
        // Also reached when the prepare failed, where finalizing a null statement does nothing.
        sqlite3_finalize(tag);
    }
    // Built and prepared once, outside the timing, so the runs measure execution alone and share
    // the same week and day.
    const QByteArray sql = statsSQL(store.schema, filtered, tagPK);
    sqlite3_stmt* statement = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), "prepare statistics");
    QMJournalStatValues values {};
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // One step is enough, because a SELECT made only of scalar subqueries returns exactly one
        // row.
        check(db, sqlite3_step(statement), "statistics");
        // Columns are matched to names by position, so the subqueries in statsSQL must keep the
        // order of statNames(): column 0 is the entries, 5 the attachments, 8 the summed audio
        // duration and 13 the places.
        for (int i = 0; i < QMJournalStatCount; ++i)
            values[size_t(i)] = quint64(sqlite3_column_int64(statement, i));
        // Makes the next step run the query afresh instead of carrying on past its single row.
        sqlite3_reset(statement);
        means[filtered ? "sql-criteria" : "sql-all"].add(std::chrono::steady_clock::now() - begin);
    }
    for (int i = 0; i < QMJournalStatCount; ++i)
        state.counters[QMJournalStats::statNames()[size_t(i)].toStdString()] = double(values[size_t(i)]);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

void BM_SQLiteStatsAllJournals(benchmark::State& state)
{
    runSQLiteStats(state, false);
}
BENCHMARK(BM_SQLiteStatsAllJournals)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_SQLiteStatsCriteria(benchmark::State& state)
{
    runSQLiteStats(state, true);
}
BENCHMARK(BM_SQLiteStatsCriteria)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The coordinator stays open across the runs. The clock starts before the inner block and stops
// after it, so creating and destroying the context and the manager are part of each measurement.
void BM_OnThisDay(benchmark::State& state)
{
    const StatsBenchStore& store = statsBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
    OpenStore open(store);
    qint64 found = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        {
            // A fresh context each run: the list a window shows when it opens.
            QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
            context.setPersistentStoreCoordinator(&open.coordinator);
            QMTodayEntriesManager manager(context);
            const QList<QMEntry*> entries = manager.allEntriesFromAllYearsOnDay(kOnThisDay);
            // Reads the uuid of each entry, the same value the SQLite run fetches for each row.
            for (QMEntry* entry : entries)
                benchmark::DoNotOptimize(entry->uuid());
            // Only the number leaves the block, because the entries belong to the context that
            // ends there.
            found = entries.size();
        }
        means["onthisday"].add(std::chrono::steady_clock::now() - begin);
    }
    state.counters["entries"] = double(found);
}
BENCHMARK(BM_OnThisDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SQLiteOnThisDay(benchmark::State& state)
{
    const StatsBenchStore& store = statsBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
    const StatsBenchSchema& s = store.schema;
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(store.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    // Markers are filled by number and not by where they stand, so %9 near the start is the last
    // argument, uuid. There is no condition on the year: day 14 and month 3 match in every year,
    // newest year first, and entries of one day follow by ascending creation date.
    const QByteArray sql = QStringLiteral("SELECT e.Z_PK, e.%9 FROM %1 e JOIN %2 j ON e.%3 = j.Z_PK "
                                          "WHERE e.%4 = ?1 AND e.%5 = ?2 AND j.%6 = 0 "
                                          "ORDER BY e.%7 DESC, e.%5 DESC, e.%4 DESC, e.%8 ASC")
                               .arg(s.entryTable, s.journalTable, s.journal, s.gregorianDay, s.gregorianMonth, s.hidden,
                                   s.gregorianYear, s.creationDate, s.uuid)
                               .toUtf8();
    sqlite3_stmt* statement = nullptr;
    check(db, sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr), "prepare on this day");
    qint64 found = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        // Bound inside the timed part on each run, which is possible because the statement was
        // reset at the end of the run before.
        sqlite3_bind_int(statement, 1, kOnThisDay.date().day());
        sqlite3_bind_int(statement, 2, kOnThisDay.date().month());
        found = 0;
        // Steps through all rows and reads column 1, the uuid, so that fetching it is included in
        // the time.
        while (sqlite3_step(statement) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(statement, 1));
            ++found;
        }
        sqlite3_reset(statement);
        means["sql-onthisday"].add(std::chrono::steady_clock::now() - begin);
    }
    state.counters["entries"] = double(found);
    sqlite3_finalize(statement);
    sqlite3_close(db);
}
BENCHMARK(BM_SQLiteOnThisDay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The program's key comes first and the SQLite key second. Both must be keys that the benchmarks
// add to.
void printRatio(const char* what, const char* ours, const char* baseline)
{
    qmPrintSQLiteRatio(what, means[ours], means[baseline]);
}

} // namespace

int main(int argc, char** argv)
{
    // Nothing here uses widgets, so a QCoreApplication is enough. The lambda reads the means that
    // the benchmarks gathered.
    return qmRunBenchmarks<QCoreApplication>(argc, argv, [] {
        printRatio("Statistics, all journals", "stats-all", "sql-all");
        printRatio("Statistics, tag and year", "stats-criteria", "sql-criteria");
        printRatio("On this day, 20 years", "onthisday", "sql-onthisday");
    });
}

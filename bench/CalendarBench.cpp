// The calendar pane's months over the generated 100,000-entry store of
// twenty years (StatsBenchStore.h): the data source's full rebuild (the
// months of the window's journals, which a criteria change or a reload
// asks for) against one grouped SQLite query of the same months on the same
// file; and the first screen (the rebuild plus every day of the three
// months of the last entries, as their grids ask) against the same query
// followed by one SQLite select of those months' entries. Prints the means
// and ratios.

#include "BenchMain.h"
#include "StatsBenchStore.h"

#include "Quillmark/Calendar/QMXCalendarViewDataSource.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

using namespace statsbench;

namespace {

std::map<std::string, BenchMean> means;

struct OpenStore {
    platform::PersistentStoreCoordinator coordinator { QMQuillmarkModel() };
    explicit OpenStore(const StatsBenchStore& store)
    {
        if (!coordinator.addPersistentStore(platform::SQLiteStoreType, store.file))
            benchStoreFailure(QStringLiteral("cannot open the store"));
    }
};

void check(sqlite3* db, int status, const char* what)
{
    if (status != SQLITE_OK && status != SQLITE_DONE && status != SQLITE_ROW)
        benchStoreFailure(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

// Reads every day of the data source's last three months with entries.
qint64 readLastMonths(QMXCalendarViewDataSource& source)
{
    qint64 found = 0;
    int months = 0;
    const auto& models = source.rowModels();
    for (qsizetype i = models.size() - 1; i >= 0 && months < 3; --i) {
        const QDate month = models[i]->monthDate();
        qint64 inMonth = 0;
        for (int day = 1; day <= month.daysInMonth(); ++day)
            inMonth += source.entriesForDay(QDate(month.year(), month.month(), day), nullptr).size();
        if (inMonth > 0)
            ++months;
        found += inMonth;
    }
    return found;
}

void runCalendar(benchmark::State& state, bool firstScreen)
{
    const StatsBenchStore& store = statsBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
    OpenStore open(store);
    qint64 months = 0;
    qint64 entries = 0;
    for (auto _ : state) {
        // A fresh context: nothing of an earlier run is registered.
        QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
        context.setPersistentStoreCoordinator(&open.coordinator);
        auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context);
        criteria->setSortAscending(true);
        auto filter = QMFilteredEntriesResultsController::create(&context, criteria);
        const auto begin = std::chrono::steady_clock::now();
        QMXCalendarViewDataSource source(filter);
        if (firstScreen)
            entries = readLastMonths(source);
        means[firstScreen ? "screen" : "rebuild"].add(std::chrono::steady_clock::now() - begin);
        months = source.countOfSections();
    }
    state.counters["months"] = double(months);
    state.counters["entries"] = double(entries);
}

void BM_CalendarMonthRebuild(benchmark::State& state)
{
    runCalendar(state, false);
}
BENCHMARK(BM_CalendarMonthRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_CalendarFirstScreen(benchmark::State& state)
{
    runCalendar(state, true);
}
BENCHMARK(BM_CalendarFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void runSQLite(benchmark::State& state, bool firstScreen)
{
    const StatsBenchStore& store = statsBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
    const StatsBenchSchema& s = store.schema;
    sqlite3* db = nullptr;
    check(db, sqlite3_open_v2(store.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    QString where = QStringLiteral("j.%1 = 0").arg(s.hidden);
    if (!s.entryRestriction.isEmpty())
        where += QStringLiteral(" AND ") + s.entryRestriction;
    const QByteArray monthsSQL
        = QStringLiteral("SELECT e.%1, e.%2 FROM %3 e JOIN %4 j ON e.%5 = j.Z_PK WHERE %6 "
                         "GROUP BY e.%1, e.%2 ORDER BY e.%1, e.%2")
              .arg(s.gregorianYear, s.gregorianMonth, s.entryTable, s.journalTable, s.journal, where)
              .toUtf8();
    const QByteArray entriesSQL = QStringLiteral("SELECT e.Z_PK, e.%1, e.%2, e.%7 FROM %3 e JOIN %4 j ON e.%5 = j.Z_PK "
                                                 "WHERE %6 AND e.%8 * 100 + e.%9 >= ?1")
                                      .arg(s.creationDate, s.journal, s.entryTable, s.journalTable, s.journal, where,
                                          s.gregorianDay, s.gregorianYear, s.gregorianMonth)
                                      .toUtf8();
    sqlite3_stmt* months = nullptr;
    sqlite3_stmt* entries = nullptr;
    check(db, sqlite3_prepare_v2(db, monthsSQL.constData(), -1, &months, nullptr), "prepare months");
    check(db, sqlite3_prepare_v2(db, entriesSQL.constData(), -1, &entries, nullptr), "prepare entries");
    qint64 monthCount = 0;
    qint64 entryCount = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        monthCount = 0;
        QList<qint64> keys;
        while (sqlite3_step(months) == SQLITE_ROW) {
            keys.append(sqlite3_column_int64(months, 0) * 100 + sqlite3_column_int64(months, 1));
            ++monthCount;
        }
        sqlite3_reset(months);
        if (firstScreen && keys.size() >= 3) {
            sqlite3_bind_int64(entries, 1, keys[keys.size() - 3]);
            entryCount = 0;
            while (sqlite3_step(entries) == SQLITE_ROW) {
                benchmark::DoNotOptimize(sqlite3_column_int64(entries, 1));
                ++entryCount;
            }
            sqlite3_reset(entries);
        }
        means[firstScreen ? "sql-screen" : "sql-rebuild"].add(std::chrono::steady_clock::now() - begin);
    }
    state.counters["months"] = double(monthCount);
    state.counters["entries"] = double(entryCount);
    sqlite3_finalize(months);
    sqlite3_finalize(entries);
    sqlite3_close(db);
}

void BM_SQLiteGroupedMonths(benchmark::State& state)
{
    runSQLite(state, false);
}
BENCHMARK(BM_SQLiteGroupedMonths)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_SQLiteMonthsAndLastEntries(benchmark::State& state)
{
    runSQLite(state, true);
}
BENCHMARK(BM_SQLiteMonthsAndLastEntries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void printRatio(const char* what, const char* ours, const char* baseline)
{
    qmPrintSQLiteRatio(what, means[ours], means[baseline]);
}

} // namespace

int main(int argc, char** argv)
{
    return qmRunBenchmarks<QApplication>(argc, argv, [] {
        printRatio("Calendar months, 20 years", "rebuild", "sql-rebuild");
        printRatio("Calendar first screen (three months read)", "screen", "sql-screen");
    });
}

// The first screen of a 100,000-entry timeline (its sections and the first
// 50 rows) through QMFilteredEntriesResultsController, against plain SQLite
// on the same store file doing the least the same screen needs: the first
// 50 rows by `ORDER BY … LIMIT 50` and the month sections by `GROUP BY`.
// Prints both means and their ratio.
//
// Each list run starts from a new context on an open coordinator (the
// screen a window shows when it opens a journal); the SQLite side keeps its
// prepared statements. The store is the shared generated one
// (EntryListBenchStore.h).

#include "BenchMean.h"
#include "EntryListBenchStore.h"

#include "core/services/Criteria/QMFilteredEntriesCriteria.h"
#include "core/entities/Entries/Entry/QMEntry.h"
#include "core/entities/Journals/QMJournal.h"
#include "core/services/Lists/QMFilteredEntriesResultsController.h"
#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"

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

using namespace entrylistbench;

namespace {

// Each benchmark gets the store file from listBenchStore, so the first to run pays for generating
// it, before its timed loop starts. The list side builds a context, criteria and results
// controller in every pass, while the SQLite side replays two statements whose names come from
// ListBenchSchema. Both take their own steady_clock samples beside the library's timing and add
// them to a file-level mean, which main reads after all benchmarks have finished.
constexpr int kFirstScreenRows = 50;

using ListMean = BenchMean;
// With repetitions switched on, a benchmark function runs again and its samples join the same
// object.
ListMean listMean;
ListMean sqliteMean;

void BM_EntryListFirstScreen(benchmark::State& state)
{
    const ListBenchStore& store = listBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
    // Opened once, ahead of the loop, so a pass does not pay for opening the file. It has to
    // outlive every context attached to it below.
    platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
    if (!coordinator.addPersistentStore(platform::SQLiteStoreType, store.file)) {
        state.SkipWithError("cannot open the store");
        return;
    }
    qint64 rowsSeen = 0;
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        {
            // This block closes before `end` is read, so destroying the list, the criteria and the
            // context counts towards the pass too.
            QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
            context.setPersistentStoreCoordinator(&coordinator);
            auto criteria = QMFilteredEntriesCriteria::criteriaWithContext(&context);
            criteria->setSortAscending(false);
            auto list = QMFilteredEntriesResultsController::create(&context, criteria);
            // Walks the whole section list, not just the sections the first 50 rows fall in; the
            // GROUP BY on the SQLite side covers every month as well.
            for (const auto& section : list->sections()) {
                benchmark::DoNotOptimize(section->sectionKey());
                benchmark::DoNotOptimize(section->numberOfObjects());
            }
            for (int row = 0; row < kFirstScreenRows; ++row) {
                // The position is empty when the list has no such row, and the cast gives null for
                // an object of another class. Both end the benchmark, and the unfinished pass
                // never reaches listMean.
                const std::optional<QMResultPosition> position = list->positionForResultIndex(row, false);
                auto* entry = position ? dynamic_cast<QMEntry*>(list->objectAtPosition(*position).object()) : nullptr;
                if (!entry) {
                    state.SkipWithError("a row of the first screen is missing");
                    return;
                }
                // These are the two values the SQL rows carry beside their key, so both sides
                // deliver the same data for a row.
                benchmark::DoNotOptimize(entry->uuid());
                benchmark::DoNotOptimize(entry->normalizedGMTDate());
                ++rowsSeen;
            }
        }
        const auto end = std::chrono::steady_clock::now();
        listMean.add(end - begin);
    }
    // 20 passes of 50 rows give 1000 / 20 = 50. The SQLite benchmark should report the same
    // number; a difference means the two sides did not read the same screen.
    state.counters["rows"] = double(rowsSeen) / double(state.iterations());
}
// The fixed count yields exactly 20 samples, with no calibration runs mixed into the mean. Real
// time matches the steady_clock samples; the library would otherwise go by CPU time.
BENCHMARK(BM_EntryListFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_SQLiteFirstScreen(benchmark::State& state)
{
    const ListBenchStore& store = listBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
    const ListBenchSchema& s = store.schema;
    sqlite3* db = nullptr;
    checkListSQL(db, sqlite3_open_v2(store.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
    // Shared by both statements so that they count and list the same entries. The inner join also
    // drops an entry that has no journal.
    const QString visible
        = QStringLiteral("FROM %1 e JOIN %2 j ON e.%3 = j.Z_PK WHERE j.%4 = 0%5")
              .arg(s.entryTable, s.journalTable, s.journal, s.hidden,
                  s.entryRestriction.isEmpty() ? QString() : QStringLiteral(" AND ") + s.entryRestriction);
    // The first arg call fills %1 to %4 in one go, and the second puts the row limit into the
    // remaining %5. Pinned entries sort first: the store has 100,000 / 10,000 = 10 of them, so the
    // 50 rows are those 10 and the 40 newest others. The uuid settles equal dates.
    const QByteArray rowsSQL
        = QStringLiteral("SELECT e.Z_PK, e.%1, e.%2 %3 ORDER BY e.%4 DESC, e.%2 DESC, e.%1 ASC LIMIT %5")
              .arg(s.uuid, s.normalizedDate, visible, s.pinned)
              .arg(kFirstScreenRows)
              .toUtf8();
    // Sections are ordered by their newest entry. Entry 100,000 is both pinned and the latest, so
    // the pinned section comes out first.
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
        // A statement must be reset before it can be stepped from its first row again in the next
        // pass.
        sqlite3_reset(sections);
        while (sqlite3_step(rows) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(rows, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(rows, 1));
            benchmark::DoNotOptimize(sqlite3_column_int64(rows, 2));
            ++rowsSeen;
        }
        sqlite3_reset(rows);
        const auto end = std::chrono::steady_clock::now();
        sqliteMean.add(end - begin);
    }
    state.counters["rows"] = double(rowsSeen) / double(state.iterations());
    // Both statements have to be finalized first, because sqlite3_close refuses to close a
    // connection that still has any.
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
    // A filter can leave one benchmark out. Its mean then has no runs and there is no ratio to
    // print.
    if (listMean.runs && sqliteMean.runs)
        std::printf("first screen of %d entries: list %.1f ms, SQLite %.2f ms, ratio %.1f\n", kListEntries,
            listMean.value(), sqliteMean.value(), listMean.value() / sqliteMean.value());
    return 0;
}

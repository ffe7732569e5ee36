// Opening a journal window on the generated 100,000-entry store
// (EntryListBenchStore.h) until it is painted with its sidebar and the first
// screen of its timeline, on the offscreen platform, against plain SQLite
// opening the same file and reading what that screen needs: the first 50
// entries by date and the month sections by `GROUP BY`. Each run opens the
// store afresh on both sides. Prints both means and their ratio.

#include "BenchMain.h"
#include "EntryListBenchStore.h"

#include "Quillmark/JournalWindow/JournalWindowRootViewController.h"
#include "Quillmark/JournalWindow/MainWindowController.h"
#include "Quillmark/JournalWindow/QMXJournalContentsViewController.h"
#include "Quillmark/Timeline/QMXTimeLineViewController.h"
#include "Quillmark/Timeline/QMXTimelineModel.h"

#include "QMXKit/Preferences/QMXPrefs.h"

#include "core/model/Store/QMManagedObjectContext.h"
#include "core/model/Store/QMQuillmarkModel.h"
#include "core/model/Transformers/QMArchiveTransformers.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/objectstore/store/PersistentStoreCoordinator.h"
#include "platform/objectstore/store/StoreConstants.h"
#include "platform/ui/Window.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPixmap>

#include <cstdio>
#include <memory>

using namespace entrylistbench;

namespace {

constexpr int kFirstScreenRows = 50;

using Mean = BenchMean;
// Both means hold milliseconds, one value added per completed iteration, and are read by the
// closing callback in main once the benchmarks have run.
Mean windowMean, sqliteMean;

// One turn of the main loop by hand, since no event loop runs here. Queue blocks go first, so
// events they post are delivered in the same turn.
void settle()
{
    platform::DispatchQueue::drainMainQueue();
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
}

// Rows of the window's timeline; 0 while it has none.
int timelineRows(MainWindowController& controller)
{
    // Contents, timeline and model are each checked for null. The caller therefore can't tell "not
    // built yet" from "built but empty": both read as 0 and keep it waiting.
    QMXJournalContentsViewController* contents = controller.rootViewController()->journalContents();
    QMXTimeLineViewController* timeline = contents ? contents->timeline() : nullptr;
    return timeline && timeline->model() ? timeline->model()->rowCount() : 0;
}

void BM_JournalWindowFirstPaint(benchmark::State& state)
{
    // Looked up before the loop, so whatever it takes to prepare the store stays out of the
    // measured time.
    const ListBenchStore& store = listBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
    // Every window opens on all entries, as after a first launch.
    QMXPrefs::s().setSelectedJournalIDs(QVariantList());
    qint64 rows = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            // Built inside the loop so that each run opens the file anew. Declaration order
            // matters: the controller is destroyed first, then the context, then the coordinator
            // whose address the context was given.
            platform::PersistentStoreCoordinator coordinator(QMQuillmarkModel());
            if (!coordinator.addPersistentStore(platform::SQLiteStoreType, store.file)) {
                state.SkipWithError("cannot open the store");
                return;
            }
            QMManagedObjectContext context(platform::ManagedObjectContextConcurrencyType::MainQueue);
            context.setPersistentStoreCoordinator(&coordinator);
            {
                MainWindowController controller(nullptr, &context);
                controller.applyDefaults();
                controller.showWindow();
                // Stops at the first turn that yields rows and gives up after 20, so a window that
                // never fills can't hang the run. Zero rows after that is reported as an error
                // instead of being timed as a very fast launch.
                for (int turn = 0; turn < 20 && timelineRows(controller) == 0; ++turn)
                    settle();
                rows = timelineRows(controller);
                if (rows == 0) {
                    state.SkipWithError("the timeline stayed empty");
                    return;
                }
                // Painted as the screen would get it.
                benchmark::DoNotOptimize(controller.window()->grab().cacheKey());
                state.PauseTiming();
                controller.setSaveDefaultsOnClose(false);
                controller.close();
                settle();
                state.ResumeTiming();
            }
        }
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        windowMean.add(elapsed);
        // The clock gives milliseconds but the library expects seconds: 250 ms is passed on as
        // 0.25.
        state.SetIterationTime(elapsed / 1000);
    }
    state.counters["timeline_rows"] = double(rows);
}
// With manual time the library reports what SetIterationTime was given, not its own clock. The
// fixed count keeps it from choosing how many windows to open.
BENCHMARK(BM_JournalWindowFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_SQLiteOpenAndFirstScreen(benchmark::State& state)
{
    const ListBenchStore& store = listBenchStore(QStringLiteral(QM_BENCH_CACHE_DIR));
    const ListBenchSchema& s = store.schema;
    // Tail shared by both queries: entries joined to their journal, hidden journals left out. The
    // entity restriction brings its own AND only when there is one, as a dangling AND would not
    // parse.
    const QString visible
        = QStringLiteral("FROM %1 e JOIN %2 j ON e.%3 = j.Z_PK WHERE j.%4 = 0%5")
              .arg(s.entryTable, s.journalTable, s.journal, s.hidden,
                  s.entryRestriction.isEmpty() ? QString() : QStringLiteral(" AND ") + s.entryRestriction);
    // The first arg call fills %1 to %4, the second puts 50 into the remaining %5. Result columns
    // are 0 key, 1 uuid, 2 date and 3 text, which the reading loop below addresses by number.
    const QByteArray rowsSQL = QStringLiteral("SELECT e.Z_PK, e.%1, e.%2, e.%3 %4 ORDER BY e.%2 DESC LIMIT %5")
                                   .arg(s.uuid, s.normalizedDate, s.text, visible)
                                   .arg(kFirstScreenRows)
                                   .toUtf8();
    // One row per month key with its number of entries, ordered by the newest entry in each group
    // so that the latest month comes first.
    const QByteArray sectionsSQL = QStringLiteral("SELECT e.%1, COUNT(*) %2 GROUP BY e.%1 ORDER BY MAX(e.%3) DESC")
                                       .arg(s.sectionKey, visible, s.normalizedDate)
                                       .toUtf8();
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        sqlite3* db = nullptr;
        checkListSQL(db, sqlite3_open_v2(store.file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr), "open");
        sqlite3_stmt* rows = nullptr;
        sqlite3_stmt* sections = nullptr;
        checkListSQL(db, sqlite3_prepare_v2(db, rowsSQL.constData(), -1, &rows, nullptr), "prepare rows");
        checkListSQL(db, sqlite3_prepare_v2(db, sectionsSQL.constData(), -1, &sections, nullptr), "prepare sections");
        while (sqlite3_step(sections) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(sections, 0));
            benchmark::DoNotOptimize(sqlite3_column_int64(sections, 1));
        }
        while (sqlite3_step(rows) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_int64(rows, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(rows, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(rows, 3));
        }
        // Statements must be finalized before the close: sqlite3_close refuses with SQLITE_BUSY
        // while any is left, and each iteration would then leak a connection.
        sqlite3_finalize(rows);
        sqlite3_finalize(sections);
        sqlite3_close(db);
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        sqliteMean.add(elapsed);
        state.SetIterationTime(elapsed / 1000);
    }
}
BENCHMARK(BM_SQLiteOpenAndFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // Set before the benchmarks start, so that code reading QUILLMARK_HOME afterwards gets a
    // directory in the bench cache. The macro has to be a string literal, as it is joined to the
    // path at compile time.
    qputenv("QUILLMARK_HOME", QByteArrayLiteral(QM_BENCH_CACHE_DIR "/entry-list-bench-cache/home"));
    return qmRunBenchmarks<QApplication>(argc, argv, [] {
        // A benchmark filter can leave one side without runs; the line is then left out, as the
        // ratio would have nothing to divide by. Means of 300 ms and 2 ms would print a ratio of
        // 150.00.
        if (windowMean.runs && sqliteMean.runs)
            std::printf("journal window on %d entries, open to first paint: window %.1f ms, SQLite open and first "
                        "screen %.2f ms, ratio %.2f\n",
                kListEntries, windowMean.value(), sqliteMean.value(), windowMean.value() / sqliteMean.value());
    });
}
